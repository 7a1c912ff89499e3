// Decorations and layout fixers: the flip-book's bounded clock, grid centring, fitting above a
// target, the spinner, instant interactable switches, the orbit and the ticking clock hand.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/line_renderer.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/kit/kit.h"
#include "game/ui/widgets/decorations.h"
#include "tests/engine/ui/ui_fixture.h"

namespace orv::widgets {
namespace {

// Checks the decoration helpers on two levels: pure functions and small structs get plain numbers,
// and components get a small scene advanced by a fixed-step driver. The component tests rely on
// the same arithmetic, so the grid's side of 70 and the flip-book's first frame 0 show up in both.
// Times are chosen shortly after an expected change, or well between two changes, so the frame
// step does not decide the result.
TEST(FlipBook, OneFramePerEngineFrameAndTheTimerStaysBounded) {
  FlipBookTimer t;
  EXPECT_FALSE(t.Step(0.5f, 1, 4));
  EXPECT_TRUE(t.Step(0.5f, 1, 4));
  EXPECT_EQ(t.index, 0);
  // Speed 3 at one-second frames: one frame each, and no backlog piles up.
  for (int i = 0; i < 1000; ++i) EXPECT_TRUE(t.Step(1, 3, 4));
  // The index was 0 before the loop and moves by one per call, so 1000 calls over 4 frames bring
  // it back to 0.
  EXPECT_EQ(t.index, 1000 % 4);
  EXPECT_LE(t.timer, 1);
  // Back to a slow speed, it slows at once instead of working off a thousand frames.
  int steps = 0;
  for (int i = 0; i < 10; ++i) steps += t.Step(0.1f, 1, 4) ? 1 : 0;
  // At most 1 is left in the timer and ten steps of 0.1 add 1 more, which allows two frames.
  EXPECT_LE(steps, 2);
  // With no frames there is nothing to show, and the index must not be wrapped by zero.
  EXPECT_FALSE(t.Step(1, 1, 0));
}

TEST(LayoutFixers, GridSidesCentreTheColumns) {
  // Four cells of 200 and three gaps of 20 use 860, and half of the remaining 140 goes to each
  // side.
  EXPECT_FLOAT_EQ(CenteredGridSide(1000, 200, 20, 10, 0), 70);  // 4 free columns, 860 used
  EXPECT_FLOAT_EQ(CenteredGridSide(1000, 200, 20, 10, 3), 180);  // 3 fixed columns, 640 used
  EXPECT_FLOAT_EQ(CenteredGridSide(100, 200, 20, 10, 0), 0);  // one cell wider than the grid
  // A negative result marks input that gives no layout, as opposed to 0, which is a valid side.
  EXPECT_LT(CenteredGridSide(1, 200, 20, 10, 0), 0);
  EXPECT_LT(CenteredGridSide(1000, 0, 20, 10, 0), 0);
}

TEST(LayoutFixers, FitAboveTargetClampsScaleAndHeight) {
  EXPECT_FLOAT_EQ(FitHeightAbove(500, 100, 12), 388);
  EXPECT_FLOAT_EQ(FitHeightAbove(100, 500, 12), 0);
  EXPECT_FLOAT_EQ(FitScaleAbove(300, 100, 8, 0.5f, 200), 1);      // room to spare: never above 1
  // The space left is 158 - 100 - 8 = 50, and the content needs 200 * 0.5 = 100, so it shrinks to
  // half.
  EXPECT_FLOAT_EQ(FitScaleAbove(158, 100, 8, 0.5f, 200), 0.5f);
  EXPECT_FLOAT_EQ(FitScaleAbove(-900, 100, 8, 0.5f, 200), 0.01f);  // never below 0.01
  // A factor of 0 would mean dividing by zero, so a negative value is returned instead of a scale.
  EXPECT_LT(FitScaleAbove(300, 100, 8, 0, 200), 0);
}

TEST(Orbit, PointsTangentsAndSides) {
  const EllipseOrbit o = EllipseOrbit::Default();
  EXPECT_NEAR(o.Point(0).x, 2.4f, 1e-5f);
  EXPECT_NEAR(o.Point(1.5707964f).y, 0.8f, 1e-5f);
  EXPECT_NEAR(o.Tangent(0).y, 1, 1e-5f);
  EXPECT_NEAR(o.OutwardNormal(0).x, 1, 1e-5f);
  // Angles are in radians: 1 lies on the upper half of the ellipse, which counts as far, and 4 on
  // the lower half.
  EXPECT_TRUE(EllipseOrbit::IsFarSide(1));
  EXPECT_FALSE(EllipseOrbit::IsFarSide(4));
  EllipseOrbit tilted = o;
  tilted.TiltDegrees = 90;
  // The tilt turns the whole ellipse, so the point at (2.4, 0) moves to (0, 2.4).
  EXPECT_NEAR(tilted.Point(0).y, 2.4f, 1e-4f);
  EllipseOrbit flat{{0, 0}, 0, 0, 0};
  // With both radii 0 there is no direction to normalise, and the tangent falls back to +x.
  EXPECT_FLOAT_EQ(flat.Tangent(1).x, 1);
  EXPECT_NEAR(ZoomScale(11, 1), std::exp(1.0f), 1e-4f);
}

class DecorationTest : public ui::testing::UiTest {
 protected:
  FixedStepDriver driver{1.0 / 60.0};
};

TEST_F(DecorationTest, SpinnerShowsWhileSpinningAndGivesBackTheHiddenParts) {
  Canvas* canvas = MakeCanvas();
  auto spinner = ui::kit::Icon(canvas, kIconSettings);
  auto label = ui::kit::Label(canvas, "Sync");
  anim::Tween turn;
  LoadingSpinner::Set(spinner.image(), true, turn, {label.object()});
  EXPECT_TRUE(spinner.object()->activeSelf());
  EXPECT_FALSE(label.object()->activeSelf());
  driver.RunSeconds(0.5);
  EXPECT_LT(spinner.transform()->localRotationZ(), -100);
  // Takes the same tween and the same parts as the call that started it: the tween is stopped
  // through this handle, and the parts are shown again from this list.
  LoadingSpinner::Set(spinner.image(), false, turn, {label.object()});
  EXPECT_FALSE(spinner.object()->activeSelf());
  EXPECT_TRUE(label.object()->activeSelf());
  EXPECT_FALSE(turn.IsActive());
}

TEST_F(DecorationTest, InstantInteractableLeavesAMatchingControlAlone) {
  Canvas* canvas = MakeCanvas();
  auto button = ui::kit::Button(canvas, "Go");
  ui::Selectable* s = button.button();
  // The button is already interactable, so this call must change nothing.
  UiUtilities::SetInteractableInstant(s, true);
  EXPECT_TRUE(s->interactable());
  UiUtilities::SetInteractableInstant(s, false);
  EXPECT_FALSE(s->interactable());
  UiUtilities::SetInteractableInstant(nullptr, false);
}

TEST_F(DecorationTest, ClockHandTicksAQuarterTurnAfterEachPause) {
  GameObject* go = GameObject::Create("Clock");
  GameObject* hand = GameObject::Create("Hand", go->transform());
  auto* clock = go->AddComponent<ClockAnimation>();
  clock->MinuteHand = hand->transform();
  clock->Play();
  driver.RunSeconds(1.1);
  // The hand rests before its first tick, so after 1.1 s it has not moved.
  EXPECT_NEAR(hand->transform()->localRotationZ(), 0, 1e-3f);
  driver.RunSeconds(0.6);  // 1.7 s: the first tick is done
  EXPECT_NEAR(hand->transform()->localRotationZ(), -90, 1e-2f);
  driver.RunSeconds(1.6);  // 3.3 s: the second too
  EXPECT_NEAR(hand->transform()->localRotationZ(), -180, 1e-2f);
  // Deactivating the object must also end the playback.
  go->SetActive(false);
  EXPECT_FALSE(clock->playing());
}

TEST_F(DecorationTest, SpriteChangerShowsFramesInTurn) {
  GameObject* go = GameObject::Create("Flip");
  auto* sr = go->AddComponent<SpriteRenderer>();
  auto* flip = go->AddComponent<SpriteChanger>();
  flip->sprites = {SpriteFactory::Circle(8), SpriteFactory::Triangle(8)};
  flip->speed = 10;
  driver.RunFrames(6);  // 0.1 s
  // At speed 10 a frame lasts 0.1 s, and the first step shows sprite 0 rather than skipping to
  // sprite 1.
  EXPECT_EQ(sr->GetSprite(), flip->sprites[0]);
  driver.RunFrames(6);
  EXPECT_EQ(sr->GetSprite(), flip->sprites[1]);
}

TEST_F(DecorationTest, GridColumnsAreCentredLateInTheFrame) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("Grid", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {1000, 400});
  auto* grid = rt->gameObject()->AddComponent<ui::GridLayoutGroup>();
  grid->cellSize = {200, 100};
  grid->spacing = {20, 20};
  rt->gameObject()->AddComponent<CenterGridColumns>();
  // One frame is enough for the component to write the padding, without a call from the test.
  driver.RunFrames(1);
  EXPECT_FLOAT_EQ(grid->padding.left, 70);
  EXPECT_FLOAT_EQ(grid->padding.right, 70);
}

}  // namespace
}  // namespace orv::widgets

namespace orv::widgets {
namespace {

TEST(RingedPlanet, GeneratedShipCoverage) {
  EXPECT_EQ(ShipTriangleCoverage(32, 32), 255);  // inside
  EXPECT_EQ(ShipTriangleCoverage(0, 0), 0);      // a bottom corner, outside
  EXPECT_EQ(ShipTriangleCoverage(0, 63), 0);
  // Along the slanted edges some pixels are partly covered, in quarter steps rounded half to even.
  bool partial = false;
  for (int x = 0; x < 64; ++x) {
    const int c = ShipTriangleCoverage(x, 40);
    // Four samples per pixel give these five values: 2 of 4 is 127.5, which rounds to 128, and 3
    // of 4 is 191.25, which rounds to 191.
    EXPECT_TRUE(c == 0 || c == 64 || c == 128 || c == 191 || c == 255) << c;
    partial = partial || (c > 0 && c < 255);
  }
  EXPECT_TRUE(partial);
}

class RingedPlanetTest : public ui::testing::UiTest {};

TEST_F(RingedPlanetTest, ShipPassesBehindThePlanetOnTheFarSide) {
  GameObject* go = GameObject::Create("Saturn");
  auto* view = go->AddComponent<SaturnPlanetView>();
  ASSERT_NE(view->ship(), nullptr);
  EXPECT_EQ(view->planetCircle()->PositionCount(), 72);
  EXPECT_EQ(view->ringBack()->PositionCount(), 49);
  EXPECT_EQ(view->ringBack()->SortingOrder(), -2);
  EXPECT_EQ(view->ringFront()->SortingOrder(), 2);
  EXPECT_TRUE(view->ship()->GetSprite());
  // At -1 the ship is drawn above the back ring at -2, and at 3 on the near side it is above the
  // front ring at 2.
  EXPECT_EQ(view->ship()->SortingOrder(), -1);  // angle 0 counts as the far side
  FixedStepDriver driver(1.0 / 60.0);
  driver.RunSeconds(4.0);  // 220 degrees: the near side
  EXPECT_EQ(view->ship()->SortingOrder(), 3);
  // 220 degrees is about 3.84 radians, past the half turn where the near side begins.
  EXPECT_GT(view->angle(), 3.1416f);
  view->PlanetSegments = 1000;
  view->ApplySettings();
  // The requested 1000 segments are capped at 256 when the settings are applied.
  EXPECT_EQ(view->planetCircle()->PositionCount(), 256);
}

}  // namespace
}  // namespace orv::widgets
