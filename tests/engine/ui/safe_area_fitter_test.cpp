/*
 * Checks how a safe area in pixels turns into anchor fractions, first through the static
 * calculation alone, then through a component on a live canvas that picks up a changed area when
 * frames run.
 */
#include "engine/ui/safe_area_fitter.h"

#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::UiTest;

TEST(SafeAreaAnchors, InsetsBecomeAnchorFractionsPerEdge) {
  struct Case {
    const char* what;
    Rect safe;
    // One switch per edge: with it off, that edge's anchor stays at the screen border whatever the
    // inset.
    bool l, r, t, b;
    Vec2 amin, amax;
  };
  // Y runs upwards, so a 612 px area starting at 36 on the 720 px screen gives 36/720 = 0.05 and
  // (36 + 612)/720 = 0.9.
  const Case cases[] = {
      {"whole screen", {0, 0, 480, 720}, true, true, true, true, {0, 0}, {1, 1}},
      {"notch and gesture bar", {0, 36, 480, 612}, true, true, true, true, {0, 0.05f}, {1, 0.9f}},
      {"top inset ignored", {0, 36, 480, 612}, true, true, false, true, {0, 0.05f}, {1, 1}},
      {"landscape side insets", {48, 0, 384, 720}, true, true, true, true, {0.1f, 0}, {0.9f, 1}},
      {"area outside the screen is clamped", {-20, -20, 600, 800}, true, true, true, true, {0, 0}, {1, 1}},
      {"empty area keeps the screen", {0, 0, 0, 0}, true, true, true, true, {0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vec2 amin, amax;
    SafeAreaFitter::AnchorsFor(c.safe, 480, 720, c.l, c.r, c.t, c.b, amin, amax);
    EXPECT_NEAR(amin.x, c.amin.x, 1e-6f);
    EXPECT_NEAR(amin.y, c.amin.y, 1e-6f);
    EXPECT_NEAR(amax.x, c.amax.x, 1e-6f);
    EXPECT_NEAR(amax.y, c.amax.y, 1e-6f);
  }
}

class SafeAreaFitterTest : public UiTest {};

TEST_F(SafeAreaFitterTest, FollowsTheReportedSafeArea) {
  Canvas* canvas = MakeCanvas();
  // Anchors, size and offset start away from the full-screen values, so the checks pass only if
  // the fitter overwrites them.
  RectTransform* rt = MakeRect("Safe", canvas, {0.2f, 0.2f}, {0.4f, 0.4f}, {10, 10}, {5, 5});
  rt->gameObject()->AddComponent<SafeAreaFitter>();
  driver.RunFrames(1);
  EXPECT_EQ(rt->anchorMin(), (Vec2{0, 0}));
  EXPECT_EQ(rt->anchorMax(), (Vec2{1, 1}));
  EXPECT_EQ(rt->sizeDelta(), (Vec2{0, 0}));

  // Anchors 72/720 = 0.1 and 648/720 = 0.9 span 0.8 of 720, hence the height of 576.
  Input::SetSafeArea({0, 72, 480, 576});
  driver.RunFrames(1);
  canvas->UpdateNow();
  EXPECT_NEAR(rt->anchorMin().y, 0.1f, 1e-6f);
  EXPECT_NEAR(rt->anchorMax().y, 0.9f, 1e-6f);
  EXPECT_NEAR(rt->rect().height, 576, 1e-3f);

  Input::ClearSafeArea();
  driver.RunFrames(1);
  EXPECT_EQ(rt->anchorMax(), (Vec2{1, 1}));
}

}  // namespace
}  // namespace orv::ui
