// The Prestige tab drawn for real (headless GL, 720 x 1280) over the HUD: the balance, the rows
// of the revealed upgrades with their effects and prices, and the prestige button.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/views/prestige_page.h"
#include "game/mining/sector_progress.h"
#include "game/state/player_data.h"
#include "game/hud/hud_view.h"
#include "game/ui/widgets/pointers.h"
#include "tests/game/state/state_fixture.h"
#include "tests/support/gl_screen.h"
#include "tests/support/image_compare.h"

namespace orv::test {
namespace {

using test_support::Image;
// The screen size in pixels, shared by the headless window, the UI scene and the bounds of the
// pixel counts.
constexpr int kW = 720, kH = 1280;

// Opens a headless window of fixed size on top of the state fixture and gives tests a way to count
// pixels of a colour inside a widget. Counting with lower bounds, instead of comparing whole
// images, lets small changes in layout or glyph shapes pass.
class PrestigeScreenshotTest : public test_support::HeadlessScreenTest<kW, kH, StateTest> {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    ASSERT_TRUE(Window::IsOpen());
    test_support::ResetUiScene(kW, kH);
    test_support::AddMainCamera(ui::kit::Theme::Current().palette.backdrop);
    // Language and culture are pinned because the text drawn, and with it the pixel counts, would
    // otherwise depend on the machine.
    Prefs().SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
    PrestigeSystem::Installed = {};
    // The system keeps a pointer to the fixture's member, so a test can fill config_ after SetUp
    // and the system reads those values.
    PrestigeSystem::Config = &config_;
    PrestigeUpgrades::Install();
    progression::PrestigePageHooks::Reset();
    widgets::TutorialUI::ResetRegistry();
  }
  void TearDown() override {
    widgets::TutorialUI::ResetRegistry();
    anim::Tweens::Clear();
    Engine::Reset();
    // config_ is destroyed with the fixture, so the static pointer to it must be cleared first.
    PrestigeSystem::Config = nullptr;
    PrestigeSystem::Installed = {};
    StateTest::TearDown();
  }
  // Pixels within `tol` of `c` inside a rectangle's on-screen area.
  static int CountIn(const Image& img, ui::RectTransform* rt, Color32 c, int tol) {
    Vec3 w[4];
    rt->GetWorldCorners(w);
    int n = 0;
    // Corners 0 and 2 are taken as the lowest and highest x and y, and world units as pixels. Both
    // ranges are cut to the screen so that At is never asked for a pixel outside the image, and a
    // rectangle wholly off screen counts 0.
    for (int y = std::max(0, static_cast<int>(w[0].y)); y < std::min(kH, static_cast<int>(w[2].y)); ++y)
      for (int x = std::max(0, static_cast<int>(w[0].x)); x < std::min(kW, static_cast<int>(w[2].x)); ++x)
        if (test_support::ChannelDistance(img.At(x, y), c) <= tol) ++n;
    return n;
  }
  static ui::RectTransform* RectOf(const Component* c) { return c->gameObject()->GetComponent<ui::RectTransform>(); }

  PrestigeConfig config_;
  // Time moves in steps of 1/30 s, so half a second is 15 updates however fast the machine is.
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(PrestigeScreenshotTest, PageShowsTheBalanceRowsAndPrices) {
  PrestigeConfig::UpgradeDef credit, damage;
  credit.Effect = PrestigeEffectId::CreditMult;
  credit.EffectCurve = {CurveShape::Linear, 1.1, 2};
  damage.Effect = PrestigeEffectId::DamageMult;
  damage.EffectCurve = {CurveShape::Linear, 1.1, 2};
  // Three upgrades are configured but only two get revealed below, so the third must not produce a
  // row.
  config_.GeneralUpgrades = {credit, damage, credit};
  // Enough for the next level of both rows: 39 x 1.28^3 = 81.8, rounded to 82, for the first at
  // level 2, and 39 x 1.05 x 1.28 = 52.4, rounded to 52, for the second at level 0.
  PlayerData::AwardPrestige(1000, "test");
  PlayerData::IncrementPrestigeUpgradeUnlockCount();
  PlayerData::IncrementPrestigeUpgradeUnlockCount();
  PlayerData::SetPrestigeUpgradeLevel(0, 2);
  run::SectorProgress::SetCurrent(4);

  std::vector<gameui::TabData> tabs = gameui::DefaultTabs();
  // The prestige page must be in the tab list before the list is moved into the options and the
  // HUD is built from it.
  progression::InstallPrestigeScreens(tabs);
  gameui::HudViewOptions options;
  options.tabs = std::move(tabs);
  gameui::GameplayUI* hud = gameui::BuildHud(std::move(options));
  hud->Init(nullptr);
  hud->TabBar->OpenTabByTabId(gameui::TabIds::Prestige);
  // Gives the opened tab time to lay out and finish any opening animation before the screen is
  // read.
  driver.RunSeconds(0.5);
  auto pages = FindObjectsOfType<progression::PrestigePage>();
  ASSERT_EQ(pages.size(), 1u);
  progression::PrestigePage* page = pages.front();
  ASSERT_EQ(page->rows().size(), 2u);

  const Image shot = test_support::ReadScreen();
  // Saved ahead of the colour checks, so a failing run leaves a picture to look at.
  test_support::SavePng(std::string(ORV_BINARY_DIR) + "/prestige_page.png", shot);
  ASSERT_FALSE(shot.empty());
  const ui::kit::Palette& p = ui::kit::Theme::Current().palette;
  // Expected colours come from the active theme, so a palette change does not need new numbers
  // here.
  const Color32 violet = Color32::FromColor(p.gems), cyan = Color32::FromColor(p.action);
  const Color32 raised = Color32::FromColor(p.raised);

  // The balance in violet on its pill; the prestige button filled violet.
  EXPECT_GT(CountIn(shot, RectOf(page->PrestigeBalanceText.get()), violet, 50), 150);
  // The count is far higher than for the balance text, because a filled button is expected and
  // violet lettering alone should not pass.
  EXPECT_GT(CountIn(shot, RectOf(page->PrestigeButton.get()), violet, 30), 8000);
  for (std::size_t i = 0; i < page->rows().size(); ++i) {
    SCOPED_TRACE(i);
    const progression::PrestigeUpgradeElementUI* row = page->rows()[i].get();
    // A raised card under cyan effect text, a violet-rimmed price button with violet text.
    EXPECT_GT(CountIn(shot, RectOf(row), raised, 6), 20000);
    // The wide tolerance of 50 lets blended pixels at glyph edges count, while the flat card above
    // gets by with 6.
    EXPECT_GT(CountIn(shot, RectOf(row->EffectText.get()), cyan, 50), 200);
    EXPECT_GT(CountIn(shot, RectOf(row->UpgradeButton.get()), violet, 50), 600);
  }
  // The empty-list note is hidden and the requirement note with it (planet 4 can prestige).
  EXPECT_FALSE(page->NoUpgradesText->activeInHierarchy());
  EXPECT_FALSE(page->PrestigeRequirementText->activeInHierarchy());
}

}  // namespace
}  // namespace orv::test
