// The widgets drawn for real (headless GL, 720 x 1280): gems of a reward fly in flight between the
// reward and the gem readout, a message toast with credit pop-ups, and the recycled leaderboard's
// rows where the list's arithmetic puts them.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/font.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/ui/widgets/pointers.h"
#include "game/ui/widgets/widget_showcase.h"
#include "tests/support/gl_screen.h"
#include "tests/support/image_compare.h"
#include "tests/support/ui_scene.h"

namespace orv::widgets {
namespace {

using test_support::Image;
using test_support::Probe;
constexpr int kW = 720, kH = 1280;

class WidgetsScreenshotTest : public test_support::HeadlessScreenTest<kW, kH> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    test_support::ResetUiScene(kW, kH);
    test_support::AddMainCamera(ui::kit::Theme::Current().palette.backdrop);
  }
  void TearDown() override {
    GemFlyHud::Installed = nullptr;
    anim::Tweens::Clear();
    Engine::Reset();
  }
  Image Shot(const std::string& name) {
    Image img = test_support::ReadScreen();
    test_support::SavePng(std::string(ORV_BINARY_DIR) + "/" + name + ".png", img);
    return img;
  }
  static int Count(const Image& img, int x0, int y0, int x1, int y1, Color32 c, int tol) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (test_support::ChannelDistance(img.At(x, y), c) <= tol) ++n;
    return n;
  }
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(WidgetsScreenshotTest, RewardFlyInFlightBetweenTheRewardAndTheReadout) {
  Showcase s = BuildRewardFlyShowcase(100);
  driver.RunSeconds(1.2);
  const Image shot = Shot("widgets_reward_fly");
  ASSERT_FALSE(shot.empty());
  const ui::kit::Palette& p = ui::kit::Theme::Current().palette;
  const Vec2 reward = test_support::ScreenCentre(s.reward.get());
  const Vec2 readout = test_support::ScreenCentre(s.gem_readout.get());
  // Icons in the open space between the panel's top and the bar, drawn in the gem violet.
  const int violet = Count(shot, 0, static_cast<int>(reward.y + 210), kW, static_cast<int>(readout.y - 60),
                           Color32::FromColor(ui::kit::Theme::Current().IconColor(kIconGem)), 70);
  EXPECT_GT(violet, 150) << "no gems in flight";
  const Probe probes[] = {
      {"space between", 60, kH / 2 + 300, Color32::FromColor(p.backdrop), 6},
      {"claim button", static_cast<int>(reward.x + 200), static_cast<int>(reward.y - 120), Color32::FromColor(p.success), 10, 2},
  };
  const auto r = test_support::CheckProbes(shot, probes, std::string(ORV_BINARY_DIR) + "/widgets_reward_fly_probes.png");
  EXPECT_TRUE(r.ok) << r.message;
}

TEST_F(WidgetsScreenshotTest, ToastPopupsAndTheRecycledList) {
  Showcase s = BuildToastShowcase(100);
  driver.RunSeconds(0.5);
  const Image shot = Shot("widgets_toast");
  ASSERT_FALSE(shot.empty());
  const ui::kit::Palette& p = ui::kit::Theme::Current().palette;
  // The toast's green text in its band, the gold pop-ups below it.
  EXPECT_GT(Count(shot, 80, kH / 2 + 340, 640, kH / 2 + 460, Color32::FromColor(p.success), 40), 300);
  EXPECT_GT(Count(shot, 60, kH / 2 + 120, 660, kH / 2 + 320, Color32::FromColor(p.credits), 40), 300);
  // Rows drawn where the list's arithmetic places them: 84 high with 10 between.
  VirtualScrollList* list = s.list.get();
  ASSERT_NE(list, nullptr);
  ASSERT_GE(list->poolSize(), 3);
  for (int j = 0; j < 3; ++j) {
    RectTransform* row = list->poolRow(j);
    EXPECT_FLOAT_EQ(row->anchoredPosition().y, -(8 + 94.0f * j));
    const Vec2 c = test_support::ScreenCentre(row);
    const Probe probe{"row " + std::to_string(j), static_cast<int>(c.x), static_cast<int>(c.y + 30),
                      Color32::FromColor(p.raised), 12, 2};
    const auto r = test_support::CheckProbes(shot, std::span<const Probe>(&probe, 1));
    EXPECT_TRUE(r.ok) << r.message;
  }
  // The gap between two rows shows the panel, not a row.
  const Vec2 c0 = test_support::ScreenCentre(list->poolRow(0)), c1 = test_support::ScreenCentre(list->poolRow(1));
  const int gap_y = static_cast<int>((c0.y + c1.y) / 2);
  EXPECT_GT(test_support::ChannelDistance(shot.At(static_cast<int>(c0.x), gap_y), Color32::FromColor(p.raised)), 4);
}

// On a short landscape screen the toast keeps its share of the room under the wallets' bar: on
// screen, below the bar, and above the credit pop-ups as on the tall reference.
TEST(WidgetsToastPlace, TheToastStaysOnScreenUnderTheBarWhenLandscape) {
  constexpr test_support::ScreenShape shape{1280, 720};
  test_support::ResetHeadlessUiScene(shape.width, shape.height);
  ui::fonts::EnsureSystemFonts();
  BuildToastShowcase(100);
  FixedStepDriver{1.0 / 30.0}.RunFrames(3);
  const RectTransform* toast = nullptr;
  float lowest_pop_top = 1e9f;
  for (TextUI* t : FindObjectsOfType<TextUI>()) {
    auto* rt = t->GetComponent<RectTransform>();
    if (rt->sizeDelta().x > 500) {
      toast = rt;
    } else {
      Vec3 c[4];
      rt->GetWorldCorners(c);
      lowest_pop_top = std::min(lowest_pop_top, c[1].y);
    }
  }
  ASSERT_NE(toast, nullptr);
  EXPECT_TRUE(test_support::OnScreen(toast, shape));
  Vec3 c[4];
  toast->GetWorldCorners(c);
  EXPECT_LE(c[1].y, shape.height - 112.f + 0.5f) << "under the bar";
  EXPECT_GE(c[0].y, lowest_pop_top) << "above the pop-ups";
  Engine::Reset();
}

}  // namespace
}  // namespace orv::widgets
