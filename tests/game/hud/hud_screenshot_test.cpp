// The HUD over a seeded mid-run state, drawn for real (headless GL) on both phone shapes: the
// readouts say what the state holds, the wallet bar and tab bar draw in the theme's colours and
// a badge reads as a warm dot.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/kit/kit.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"
#include "tests/game/hud/hud_fixture.h"
#include "tests/support/image_compare.h"

namespace orv::gameui::testing {
namespace {

using test_support::Image;

class HudScreenshotTest : public HudTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  // A headless window of the phone shape, the renderer and a main camera.
  void SetUp() override {
    HudTest::SetUp();
    const auto [w, h] = GetParam();
    WindowOptions o;
    o.headless = true;
    o.width = w;
    o.height = h;
    ASSERT_TRUE(Window::Open(o)) << "no headless GL context";
    Renderer::Install();
    Input::SetScreenSize(w, h);
    ui::kit::MakeMainCamera();
  }
  void TearDown() override {
    HudTest::TearDown();
    Window::Close();
  }
};

int CountNear(const Image& img, int x0, int y0, int x1, int y1, Color want, int tol) {
  const Color32 w = Color32::FromColor(want);
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Color32 c = img.At(x, y);
      if (std::abs(c.r - w.r) <= tol && std::abs(c.g - w.g) <= tol && std::abs(c.b - w.b) <= tol) ++n;
    }
  return n;
}

TEST_P(HudScreenshotTest, ReadoutsMatchTheSeededState) {
  const auto [w, h] = GetParam();
  PlayerData::GrantStartingCredits(BigDouble(1.2345e7));
  PlayerData::AwardGems(1250 - PlayerData::Gems(), "test");
  if (PlayerData::Energy() < 73) PlayerData::AwardEnergy(73 - PlayerData::Energy());
  else PlayerData::TrySpendEnergy(PlayerData::Energy() - 73);
  run::SectorProgress::SetCurrent(12);
  HookHandle chest_badge = HudTabs::Badge(TabIds::Shop, {.shown = [] { return true; }});
  Build();
  auto grid = MakeGrid(340);
  hud->OnPlanetBuilt(grid.get());
  Break(*grid, 57);
  driver.RunFrames(3);

  EXPECT_EQ(Text(hud->CellCountText), "57/340");
  EXPECT_EQ(Text(hud->CreditText), GameUtilities::FormatCost(BigDouble(1.2345e7)));
  EXPECT_EQ(Text(hud->EnergyText), "73/" + std::to_string(PlayerData::MaxEnergy));
  EXPECT_EQ(Text(hud->PlanetText), Loc::Planet(12));

  int sw = 0, sh = 0;
  auto px = Renderer::ReadScreenPixels(&sw, &sh);
  const Image shot = Image::FromPixels(sw, sh, std::move(px));
  ASSERT_EQ(sw, w);
  const std::string path = std::string(ORV_BINARY_DIR) + "/hud_" + std::to_string(w) + ".png";
  ASSERT_TRUE(test_support::SavePng(path, shot));

  const auto& pal = ui::kit::Theme::Current().palette;
  const float s = static_cast<float>(h) / 1280.f;
  const int top = static_cast<int>(132 * s), bar = static_cast<int>(148 * s);
  // Gold credit digits in the middle of the wallet bar, violet gems on the left, cyan energy on the right.
  EXPECT_GT(CountNear(shot, w / 2 - w / 6, h - top, w / 2 + w / 6, h, pal.credits, 40), 60 * s * s) << path;
  EXPECT_GT(CountNear(shot, 0, h - top, w / 3, h, pal.gems, 40), 40 * s * s) << path;
  EXPECT_GT(CountNear(shot, w * 2 / 3, h - top, w, h, pal.action, 40), 40 * s * s) << path;
  // The shop's badge: a warm dot in the third sixth of the tab bar.
  EXPECT_GT(CountNear(shot, w * 2 / 6, 0, w * 3 / 6, bar, pal.warning, 40), 200 * s * s) << path;
  EXPECT_EQ(CountNear(shot, w * 4 / 6, 0, w, bar, pal.warning, 40), 0) << "no other badge";
}

TEST_P(HudScreenshotTest, TheIconColumnAndAToastDrawWhereTheyBelong) {
  const auto [w, h] = GetParam();
  HookHandle entry = HudIcons::Register(IconSlot::Foot1, {.visible = [] { return true; }});
  Build();
  hud->Icons->SetButton(IconSlot::Foot1, BuildIconButton(kIconGem, "3d"));
  driver.RunFrames(3);
  auto shoot = [&] {
    int sw = 0, sh = 0;
    auto px = Renderer::ReadScreenPixels(&sw, &sh);
    return Image::FromPixels(sw, sh, std::move(px));
  };
  const Image before = shoot();
  hud->ShowMilestoneToast("Planet 12 cleared!");
  driver.RunSeconds(0.8);
  const Image shot = shoot();
  IconsHooks::Reset();
  const std::string path = std::string(ORV_BINARY_DIR) + "/hud_icons_" + std::to_string(w) + ".png";
  ASSERT_TRUE(test_support::SavePng(path, shot));

  const auto& th = ui::kit::Theme::Current();
  const float s = static_cast<float>(h) / 1280.f;
  auto Y = [&](float from_top) { return h - static_cast<int>(from_top * s); };
  // The exotic stand-in under the settings button, in the gem glyph's violet, on the left edge only.
  const Color violet = th.IconColor(kIconGem);
  const int band_top = Y(244 + 88 + 18), band_bottom = Y(244 + 2 * 88 + 18);
  EXPECT_GT(CountNear(shot, 0, band_bottom, static_cast<int>(120 * s), band_top, violet, 40), 80 * s * s) << path;
  EXPECT_EQ(CountNear(shot, w / 3, band_bottom, w, band_top, violet, 40), 0) << path;
  // The toast's text lights up its box above the tab bar, where nothing was drawn before.
  const int toast_bottom = static_cast<int>((148 + 150) * s), toast_top = static_cast<int>((148 + 150 + 84) * s);
  const int lit_before = CountNear(before, w / 4, toast_bottom, w * 3 / 4, toast_top, th.palette.text, 40);
  const int lit = CountNear(shot, w / 4, toast_bottom, w * 3 / 4, toast_top, th.palette.text, 40);
  EXPECT_EQ(lit_before, 0) << path;
  EXPECT_GT(lit, 150 * s * s) << path;
}

INSTANTIATE_TEST_SUITE_P(PhoneShapes, HudScreenshotTest, ::testing::Values(std::pair{720, 1280}, std::pair{1080, 1920}),
                         [](const auto& info) { return std::to_string(info.param.first); });

}  // namespace
}  // namespace orv::gameui::testing
