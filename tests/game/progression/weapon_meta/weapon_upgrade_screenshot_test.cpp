// The weapon upgrade grid drawn for real (headless GL, 720 x 1280): revealed cards in the raised
// panel colour with their violet rim, locked cards dimmed with the orange lock, the reveal button
// at the foot.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "tests/game/progression/weapon_meta/weapon_upgrade_views_fixture.h"
#include "tests/support/gl_screen.h"
#include "tests/support/image_compare.h"

namespace orv::test {
namespace {

using test_support::Image;
using test_support::Probe;
constexpr int kW = 720, kH = 1280;

class WeaponUpgradeScreenshotTest
    : public test_support::HeadlessScreenTest<kW, kH, WeaponUpgradeViewsBase<>> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    RunTest::SetUp();
    test_support::ResetUiScene(kW, kH);
    test_support::AddMainCamera(ui::kit::Theme::Current().palette.backdrop);
    SetUpViews();
  }
  void TearDown() override {
    TearDownViews();
    anim::Tweens::Clear();
    RunTest::TearDown();
  }
  static int Count(const Image& img, int x0, int y0, int x1, int y1, Color32 c, int tol) {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(kH, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(kW, x1); ++x)
        if (test_support::ChannelDistance(img.At(x, y), c) <= tol) ++n;
    return n;
  }
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(WeaponUpgradeScreenshotTest, GridWithTwoWeaponsRevealed) {
  PrestigeSystem::TrySummonWeapon(true);
  PrestigeSystem::TrySummonWeapon(true);
  PlayerData::AwardPrestige(500, "test");
  auto* popup = Open<progression::WeaponUpgradePopup>(progression::WeaponUpgradePopup::MakeTemplate());
  ASSERT_NE(popup, nullptr);
  popup->Show();
  driver.RunSeconds(0.6);
  ui::fonts::FinishRasterising();
  Renderer::RenderFrame();
  const Image shot = test_support::ReadScreen();
  test_support::SavePng(std::string(ORV_BINARY_DIR) + "/weapon_upgrade_grid.png", shot);
  ASSERT_FALSE(shot.empty());

  const ui::kit::Palette& p = ui::kit::Theme::Current().palette;
  const auto& cards = popup->cards();
  ASSERT_EQ(cards.size(), 10u);
  // Canvas corners and image rows share one origin, so card centres index the image directly.
  auto at = [](Vec2 c, float dx, float dy) { return std::pair<int, int>{static_cast<int>(c.x + dx), static_cast<int>(c.y + dy)}; };
  const Vec2 open = test_support::ScreenCentre(cards[0].get()), locked = test_support::ScreenCentre(cards[5].get());
  const auto [ox, oy] = at(open, -120, 0);
  const auto [lx, ly] = at(locked, -120, 0);
  const Probe probes[] = {
      {"revealed card body", ox, oy, Color32::FromColor(p.raised), 14, 2},
      {"backdrop outside the panel", 8, kH / 2, Color32::FromColor(p.backdrop), 20, 2},
  };
  const auto r = test_support::CheckProbes(shot, probes, std::string(ORV_BINARY_DIR) + "/weapon_upgrade_grid_probes.png");
  EXPECT_TRUE(r.ok) << r.message;
  // A locked card is darker than a revealed one and carries the orange lock; a revealed one none.
  EXPECT_LT(shot.At(lx, ly).r + shot.At(lx, ly).g + shot.At(lx, ly).b, shot.At(ox, oy).r + shot.At(ox, oy).g + shot.At(ox, oy).b);
  auto lock_pixels = [&](Vec2 c) {
    return Count(shot, static_cast<int>(c.x) + 60, static_cast<int>(c.y) - 60, static_cast<int>(c.x) + 136,
                 static_cast<int>(c.y) + 60, Color32::FromColor(p.warning), 90);
  };
  EXPECT_GT(lock_pixels(locked), 40);
  EXPECT_EQ(lock_pixels(open), 0);
  // The violet level of a revealed card, none on a locked one (its level is dimmed under the lock).
  auto violet = [&](Vec2 c) {
    return Count(shot, static_cast<int>(c.x) - 110, static_cast<int>(c.y) - 50, static_cast<int>(c.x) + 110,
                 static_cast<int>(c.y) + 50, Color32::FromColor(p.gems), 40);
  };
  EXPECT_GT(violet(open), 100);
  EXPECT_LT(violet(locked), 10);
}

}  // namespace
}  // namespace orv::test
