// The exoplanet screens on a headless screen over the scripted event: a walk that opens the next
// orbit and builds and levels a planet through the strip and the upgrades popup, the tab bar's
// guard against stacking popups (and the prestige badge it leaves alone then), the storage
// greeting collecting the same through either button, and the HUD strip's texts.
#include <gtest/gtest.h>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/canvas.h"
#include "game/events/exoplanet/screens/exoplanet_generator_strip_ui.h"
#include "game/events/exoplanet/screens/exoplanet_hud.h"
#include "game/events/exoplanet/screens/exoplanet_popup_views.h"
#include "game/events/exoplanet/screens/exoplanet_popups.h"
#include "game/seams/popup_hooks.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/events/exoplanet/screens/exoplanet_test_scope.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

class ExoplanetScreensWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = std::make_unique<ExoplanetTestScope>();
    test_support::ResetHeadlessUiScene(720, 1280);
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    ExoplanetPopups::Uninstall();
    scope->demo.reset();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    scope.reset();
  }
  ExoplanetPopupsDemo& Start(ExoplanetPopupsDemo::Options o = {}) {
    ExoplanetPopupsDemo& d = scope->Make(std::move(o));
    ExoplanetPopups::Install(d.event(), popups);
    d.event().SetStoragePopup(ExoplanetPopups::Greeting().Flow());
    Frames();
    return d;
  }
  ExoplanetGeneratorStripUI* Strip() {
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    auto page = ui::kit::Rect(canvas, "Page").Fill(0);
    ExoplanetGeneratorStripUI* strip = ExoplanetGeneratorStripUI::Build(page.object()->transform(), scope->demo->event());
    Frames();
    return strip;
  }
  void Frames(int n = 3) { driver.RunFrames(n); }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }
  ExoplanetEconomy& Eco() { return scope->demo->economy(); }

  std::unique_ptr<ExoplanetTestScope> scope;
  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
};

TEST_F(ExoplanetScreensWalk, ANewOrbitBoughtInTheUpgradesLetsTheStripBuildAndLevelTheNextPlanet) {
  Start({.levels = {1}, .credits = 0, .points = 2, .orbits = 1});
  ExoplanetGeneratorStripUI* strip = Strip();
  ASSERT_TRUE(strip && strip->Unlock());
  ASSERT_EQ(strip->Rows().size(), 1u);
  EXPECT_EQ(strip->Unlock()->Shown().text, Loc::Get("Events.Exoplanet.Generator.NeedsOrbit"));

  // The closed orbit leads to the upgrades; New Orbit is paid there.
  strip->Unlock()->OnButtonClicked();
  Frames();
  ExoplanetUpgradesPopup* up = Open<ExoplanetUpgradesPopup>();
  ASSERT_TRUE(up);
  EXPECT_EQ(Eco().Level(1), 0) << "a closed orbit builds nothing";
  ASSERT_FALSE(up->Shown().empty());
  EXPECT_EQ(up->Shown()[0].kind, ExoplanetUpgradeKind::NewOrbit);
  up->OnUpgradeClicked(0);
  Frames();
  EXPECT_EQ(Eco().Orbits(), 2);
  EXPECT_DOUBLE_EQ(Eco().Points().ToDouble(), 0);
  EXPECT_EQ(Open<ExoplanetUpgradesPopup>()->Shown()[0].effect, "2 / 10 orbits");
  up->OnUpgradeClicked(0);  // no points left: a warning, nothing bought
  Frames();
  EXPECT_EQ(Eco().Orbits(), 2);
  popups->CloseActivePopup(true, {});
  Frames(30);

  // Ferros costs 60 credits: off below, built by the row at 60.
  EXPECT_FALSE(strip->Unlock()->Shown().interactable);
  Eco().EarnCredits(BigDouble(60));
  Frames(10);
  EXPECT_TRUE(strip->Unlock()->Shown().interactable);
  strip->Unlock()->OnButtonClicked();
  Frames(10);
  EXPECT_EQ(Eco().Level(1), 1);
  ASSERT_EQ(strip->Rows().size(), 2u) << "a built planet gets its row";

  // A level bought through the row's buy button.
  ExoplanetGeneratorRowUI* ferros = strip->Rows()[1].get();
  Eco().EarnCredits(Eco().CostOf(1, 1));
  Frames(10);
  ASSERT_TRUE(ferros->Shown().affordable);
  ExoplanetGeneratorBuyer::Bought out;
  ASSERT_TRUE(ferros->Buyer()->Buy(out));
  Frames(10);
  EXPECT_EQ(Eco().Level(1), 2);
  EXPECT_EQ(ferros->Shown().level, Loc::Get("Common.LevelDot", "2"));
}

TEST_F(ExoplanetScreensWalk, AMilestoneLevelBringsItsToastAndAStar) {
  Start({.levels = {24}, .credits = 1e12, .orbits = 1});
  ExoplanetGeneratorStripUI* strip = Strip();
  ASSERT_TRUE(strip && !strip->Rows().empty());
  ExoplanetGeneratorBuyer::Bought out;
  ASSERT_TRUE(strip->Rows()[0]->Buyer()->Buy(out));
  ASSERT_EQ(out.toasts.size(), 1u);
  EXPECT_EQ(out.toasts[0], Loc::Get("Events.Exoplanet.MilestoneToast", "Ember", "x2"));
  Frames(10);
  EXPECT_EQ(strip->Rows()[0]->Shown().doublings, 1);
}

TEST_F(ExoplanetScreensWalk, ATabOverAnOpenPopupOpensNothingAndLeavesTheBadgeAlone) {
  ExoplanetPopupsDemo& d = Start({.credits = 400000, .lifetime = 600000, .points = 0});
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  ExoplanetEventTabBar* tabs = ExoplanetEventTabBar::Build(canvas->transform());
  ASSERT_TRUE(tabs);
  ASSERT_TRUE(ExoplanetEventTabBar::PrestigeWorthIt());
  ASSERT_TRUE(popups->Open(ExoplanetPopups::Shop, {}, false));
  Frames();
  tabs->OpenPrestige();
  Frames();
  EXPECT_FALSE(Open<ExoplanetPrestigePopup>());
  EXPECT_FALSE(d.event().state().Run().PrestigeBadgeSeen) << "a refused press marks nothing seen";
  popups->CloseActivePopup(true, {});
  Frames(30);
  tabs->OpenPrestige();
  Frames();
  EXPECT_TRUE(Open<ExoplanetPrestigePopup>());
  EXPECT_TRUE(d.event().state().Run().PrestigeBadgeSeen);
  tabs->RefreshBadge();
  EXPECT_FALSE(tabs->BadgeShown());
}

TEST_F(ExoplanetScreensWalk, TheStorageGreetingCollectsTheSameThroughEitherButton) {
  for (bool close_button : {false, true}) {
    SCOPED_TRACE(close_button ? "the close button" : "the collect button");
    ExoplanetPopupsDemo& d = Start();
    d.AwayFor(40 * 60);
    Frames();
    ExoplanetStoragePopup* p = Open<ExoplanetStoragePopup>();
    ASSERT_TRUE(p);
    const BigDouble stored = Eco().Stored(), before = Eco().Credits();
    ASSERT_GT(stored.ToDouble(), 0);
    ui::Button* button = close_button ? p->CloseButton.get() : p->CollectButton.get();
    ASSERT_TRUE(button);
    button->onClick.Emit();
    button->onClick.Emit();  // a second tap during the close does nothing more
    Frames(30);
    EXPECT_NEAR(Eco().Credits().ToDouble(), (before + stored).ToDouble(), 1e-6 * stored.ToDouble());
    EXPECT_FALSE(Open<ExoplanetStoragePopup>());
    ExoplanetPopups::Uninstall();
  }
}

TEST_F(ExoplanetScreensWalk, TheHudStripCountsPlanetsAndShowsTheBoardsRankOutsideTheScene) {
  ExoplanetPopupsDemo& d = Start({.levels = {3, 2, 1}});
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  auto* hud = GameObject::Create("Hud", canvas->transform())->AddComponent<ExoplanetEventHudUI>();
  hud->Build(d.event(), nullptr);
  hud->Refresh();
  EXPECT_EQ(hud->EnergyText->text(), "3/10");
  EXPECT_EQ(hud->PlanetText->text(), Loc::Get("Events.Exoplanet.Hud.MySystem"));
  const std::int32_t rank = d.event().system().CurrentRank();
  EXPECT_EQ(hud->RankText->text(), Loc::Get("Common.RankLabel", rank > 0 ? std::to_string(rank) : std::string("-")));
  EXPECT_FALSE(hud->BoostX2Text->gameObject()->activeSelf()) << "no boost running: hidden";
  EXPECT_FALSE(hud->HomeButton->gameObject()->activeSelf()) << "no scene: no home button";
}

// The screen in every phone shape, with one planet and with more than the page holds: the page
// ends just under its rows (one planet and the unlock row leave no empty band above the tab bar)
// and grows with them up to its share, where the list scrolls; the minimap keeps clear of the
// rows, in the top right corner of a tall screen and beside the rows, under the galaxy's view, on
// a wide one.
TEST_F(ExoplanetScreensWalk, ThePageEndsUnderItsRowsAndTheMinimapKeepsClearOfThemInEveryShape) {
  using S = ExoplanetScreenUI;
  for (const std::vector<std::int32_t>& levels : {std::vector<std::int32_t>{1}, std::vector<std::int32_t>(8, 1)}) {
    ExoplanetPopupsDemo& d = Start({.levels = levels, .orbits = 10});
    S* screen = S::Build(nullptr, d.event(), nullptr);
    ASSERT_TRUE(screen && screen->Strip() && screen->Strip()->Unlock());
    auto* map = ui::RectTransform::On(ui::kit::Rect(screen->SafeArea(), "Map").object());
    screen->HoldMinimap(map);
    for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
      SCOPED_TRACE(test_support::Name(shape) + " with " + std::to_string(levels.size()) + " planets");
      Input::SetScreenSize(shape.width, shape.height);
      Frames();
      const Rect canvas = ui::RectTransform::On(screen->Canvas()->gameObject())->rect();
      ASSERT_GT(canvas.height, 0);
      const float scale = static_cast<float>(shape.height) / canvas.height;
      const float page_top = screen->PageTopOnScreen() * static_cast<float>(shape.height);
      const Rect first = test_support::WorldBox(screen->Strip()->Rows().front().get());
      const Rect unlock = test_support::WorldBox(screen->Strip()->Unlock());
      const float rows_floor = (S::kWeaponPageBottom + S::kWeaponPageInset) * scale;
      EXPECT_NEAR(first.yMax(), page_top - S::kWeaponPageInset * scale, 1) << "the rows start at the page's top";
      const float full = S::WeaponPageTop({canvas.width, canvas.height}) * static_cast<float>(shape.height);
      if (levels.size() == 1) {
        EXPECT_NEAR(unlock.yMin(), rows_floor, 1) << "the unlock row ends at the page's foot";
      } else {
        EXPECT_NEAR(page_top, full, 1) << "many rows: the page at its full share";
        EXPECT_LT(unlock.yMin(), rows_floor) << "the rows run on under the page's foot";
      }
      EXPECT_LE(page_top, full + 1);
      const Rect m = test_support::WorldBox(map);
      EXPECT_TRUE(m.xMin() >= first.xMax() || m.yMin() >= first.yMax()) << "the minimap stands clear of the rows";
      if (shape.width > shape.height) {
        EXPECT_LE(m.yMax(), page_top + 1) << "under the galaxy's view";
        EXPECT_GE(m.yMin(), S::kWeaponPageBottom * scale - 1) << "over the tab bar";
      } else {
        EXPECT_NEAR(m.yMax(), static_cast<float>(shape.height) - S::kMinimapEdge * scale, 1) << "in the top right corner";
      }
    }
    Destroy(screen->gameObject());
    ExoplanetPopups::Uninstall();
    Frames();
  }
}

}  // namespace
}  // namespace orv::events
