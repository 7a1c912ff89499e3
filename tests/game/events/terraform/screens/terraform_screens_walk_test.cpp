// The terraform screens on a headless screen over the scripted event: a walk that opens stations
// through the unlock row and levels one through its row, buys an upgrade and a boost through their
// popups; the rewarded-ad boost through its confirmation, which starts the boost only from a
// watched ad (not when declined, skipped or unavailable); the collector popup collecting once; the
// HUD strip's texts and badges and the tab bar's guard against stacking popups.
#include <gtest/gtest.h>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/events/framework/collector_badge.h"
#include "game/events/terraform/screens/terraform_generator_strip_ui.h"
#include "game/events/terraform/scene/terraform_screen_ui.h"
#include "game/events/terraform/scene/terraform_session.h"  // the screen's Session() needs it whole
#include "game/events/terraform/screens/terraform_hud.h"
#include "game/events/terraform/screens/terraform_popups.h"
#include "game/monetisation/views/ad_info_popup.h"
#include "game/seams/popup_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/disabled_button_tap.h"
#include "game/ui/warning_ui.h"
#include "game/ui/game_popup_controller.h"
#include "services/ads/rewarded_ads.h"
#include "tests/game/events/terraform/screens/terraform_screens_scope.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

class TerraformScreensWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    scope = std::make_unique<TerraformScreensScope>();
    test_support::ResetHeadlessUiScene(720, 1280);
    ads::RewardedAds::Install(nullptr);
    ui::kit::MakeMainCamera();
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    TerraformPopups::Uninstall();
    scope->demo.reset();
    ads::RewardedAds::Install(nullptr);
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    scope.reset();
  }
  TerraformScreensDemo& Start(TerraformScreensDemo::Options o = {}) {
    TerraformScreensDemo& d = scope->Make(std::move(o));
    TerraformPopups::Install(d.event(), popups);
    Frames();
    return d;
  }
  TerraformGeneratorStripUI* Strip() {
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    auto page = ui::kit::Rect(canvas, "Page").Fill(0);
    TerraformGeneratorStripUI* strip = TerraformGeneratorStripUI::Build(page.object()->transform(), scope->demo->event());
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
  void CloseAll() {
    while (popups->IsPopupActive()) {
      popups->CloseActivePopup(true, {});
      Frames(30);
    }
  }
  TerraformEconomy& Eco() { return scope->demo->economy(); }
  // POP earned as a frame of the run tells it: the wallet's notice waits its beat.
  void Earn(double pop) {
    Eco().Earn(pop);
    scope->demo->Wait(1);
    Eco().FlushWalletChanged();
  }

  std::unique_ptr<TerraformScreensScope> scope;
  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
};

TEST_F(TerraformScreensWalk, TheStripOpensStationsInOrderAndLevelsThemThroughTheirRows) {
  Start({.levels = {1}, .pop = 0});
  Eco().state().Run().Wallet = BigDouble(0);
  TerraformGeneratorStripUI* strip = Strip();
  ASSERT_TRUE(strip && strip->Unlock());
  ASSERT_EQ(strip->Rows().size(), 1u);
  EXPECT_EQ(strip->Unlock()->Shown().next, 1);
  EXPECT_FALSE(strip->Unlock()->Shown().interactable) << "the next station's price is out of reach";

  Earn(Eco().OpenCost(1));
  Frames(10);
  ASSERT_TRUE(strip->Unlock()->Shown().interactable);
  strip->Unlock()->OnButtonClicked();
  Frames(10);
  EXPECT_EQ(Eco().Level(1), 1);
  EXPECT_FALSE(Eco().IsOpen(2));
  ASSERT_EQ(strip->Rows().size(), 2u) << "an opened station gets its row";
  EXPECT_EQ(strip->Unlock()->Shown().next, 2);

  TerraformGeneratorRowUI* row = strip->Rows()[1].get();
  EXPECT_FALSE(row->Shown().affordable);
  EXPECT_EQ(row->Shown().disabled_reason, Loc::Get("Messages.Terraform.NotEnoughPop"));
  Earn(Eco().LevelCost(1));
  Frames(10);
  ASSERT_TRUE(row->Shown().affordable);
  TerraformGeneratorBuyer::Bought out;
  ASSERT_TRUE(row->Buyer()->Buy(out));
  Frames(10);
  EXPECT_EQ(Eco().Level(1), 2);
  EXPECT_EQ(row->Shown().level, "Lv. 2/" + std::to_string(Eco().StationCap(1)));

  // A new planet: the rows go and the first station is offered again.
  for (std::int32_t i = 0; i < Eco().StationCount(); ++i) Eco().SetLevel(i, Eco().StationCap(i), false);
  ASSERT_TRUE(Eco().CompletePlanet());
  Frames(10);
  EXPECT_TRUE(strip->Rows().empty());
  EXPECT_EQ(strip->Unlock()->Shown().next, 0);
}

TEST_F(TerraformScreensWalk, ATapOnAnOffButtonSaysWhy) {
  Start({.levels = {2}, .pop = 0, .terra_gems = 0});
  Eco().state().Run().Wallet = BigDouble(0);
  TerraformGeneratorStripUI* strip = Strip();
  ASSERT_TRUE(strip && !strip->Rows().empty());
  auto tell = [&](ui::Button* b) -> std::string {
    gameui::DisabledButtonTap* tap = b ? b->GetComponent<gameui::DisabledButtonTap>() : nullptr;
    if (!tap) return "no tap";
    popups->ResetForSceneReload();
    tap->Tapped.Emit();
    return popups->IsWarningActive() && popups->warning()->text ? popups->warning()->text->text() : std::string();
  };
  EXPECT_EQ(tell(strip->Rows()[0]->BuyButton.button()), Loc::Get("Messages.Terraform.NotEnoughPop"));
  // Levelled to its cap through the economy, with POP to spare.
  Eco().Earn(1e30);
  while (Eco().TryLevelUp(0)) {
  }
  ASSERT_TRUE(Eco().IsMaxed(0));
  Frames(10);
  EXPECT_EQ(tell(strip->Rows()[0]->BuyButton.button()), Loc::Get("Messages.Terraform.StationMaxed"));

  ASSERT_TRUE(TerraformPopups::OpenShop());
  Frames();
  auto* shop = Open<TerraformShopPopup>();
  ASSERT_TRUE(shop && shop->Cards.size() == 7u);
  EXPECT_EQ(tell(shop->Cards[6].Button.get()), Loc::Get("Messages.Terraform.NotEnoughTerraGems")) << "the x5 boost";
  EXPECT_EQ(tell(shop->Cards[3].Button.get()), Loc::Get("Common.NotAvailable")) << "no store price in the test";
}

TEST_F(TerraformScreensWalk, AnUpgradeAndABoostBoughtThroughTheirPopups) {
  Start({.terra_gems = 0});
  ASSERT_TRUE(TerraformPopups::OpenUpgrades());
  Frames();
  EXPECT_FALSE(TerraformPopups::OpenShop()) << "not over another popup";
  auto* up = Open<TerraformUpgradesPopup>();
  ASSERT_TRUE(up);
  ASSERT_EQ(up->Shown().size(), 5u);
  up->OnUpgradeClicked(0);  // no Terra Gems: a warning, nothing bought
  Frames();
  EXPECT_EQ(Eco().UpgradeLevel(TerraformUpgradeKind::PopMultiplier), 0);
  Eco().AwardDirect(Eco().UpgradeNextCost(TerraformUpgradeKind::PopMultiplier) + scope->demo->event().config()->BoostX5Cost);
  Frames();
  ASSERT_TRUE(up->Shown()[0].interactable);
  up->OnUpgradeClicked(0);
  Frames();
  EXPECT_EQ(Eco().UpgradeLevel(TerraformUpgradeKind::PopMultiplier), 1);
  EXPECT_EQ(Open<TerraformUpgradesPopup>()->Shown()[0].level, "Lv. 2");
  CloseAll();

  ASSERT_TRUE(TerraformPopups::OpenShop());
  Frames();
  auto* shop = Open<TerraformShopPopup>();
  ASSERT_TRUE(shop);
  ASSERT_TRUE(shop->Shown().boosts[1].buyable);
  shop->OnBuyClicked(6);
  Frames();
  EXPECT_TRUE(Eco().BoostActive(true));
  EXPECT_EQ(Eco().Gems(), 0);
  EXPECT_TRUE(shop->Shown().boosts[1].active);
  shop->OnBuyClicked(6);  // running: neither extended nor paid again
  Frames();
  EXPECT_EQ(Eco().Gems(), 0);
}

TEST_F(TerraformScreensWalk, TheAdBoostStartsOnlyFromAWatchedAdAfterItsConfirmation) {
  Start();
  struct Case {
    const char* what;
    bool loaded, reward, confirm;
    double seconds;  // the ad boost's seconds after
  };
  const double per_ad = scope->demo->event().config()->AdBoostSecondsPerAd;
  const Case cases[] = {
      {"declined", true, true, false, 0},
      {"skipped", true, false, true, 0},
      {"no ad to show", false, true, true, 0},
      {"watched", true, true, true, per_ad},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    ads::StandInRewardedAds* ads = ads::RewardedAds::StandIn();
    ASSERT_TRUE(ads);
    ads->loaded = c.loaded;
    ads->reward = c.reward;
    const int shows = ads->shows;
    ASSERT_TRUE(TerraformPopups::OpenBoostInfo());
    Frames();
    auto* boost = Open<TerraformBoostInfoPopup>();
    ASSERT_TRUE(boost);
    ASSERT_TRUE(boost->OnAdClicked());
    Frames();
    auto* confirm = Open<monetisation::AdInfoPopup>();
    ASSERT_TRUE(confirm) << "the ad asks first";
    EXPECT_EQ(ads->shows, shows) << "no ad before the confirmation";
    EXPECT_DOUBLE_EQ(Eco().AdSecondsLeft(), 0);
    if (c.confirm) confirm->OnMainButton();
    else confirm->OnCloseButton();
    Frames(30);
    EXPECT_NEAR(Eco().AdSecondsLeft(), c.seconds, 1.0);
    CloseAll();
  }
}

TEST_F(TerraformScreensWalk, TheCollectorPopupCollectsOnce) {
  Start({.terra_gems = 0});
  scope->demo->Wait(static_cast<std::int64_t>(Eco().CollectorIntervalSeconds() * 4) + 1);
  ASSERT_TRUE(TerraformPopups::OpenCollector());
  Frames();
  auto* popup = Open<TerraformCollectorPopup>();
  ASSERT_TRUE(popup && popup->CollectButton);
  EXPECT_TRUE(popup->CollectButton->interactable());
  EXPECT_TRUE(popup->OnCollectClicked());
  Frames();
  EXPECT_EQ(Eco().Gems(), 4);
  EXPECT_FALSE(popup->OnCollectClicked()) << "nothing left to collect";
  Frames();
  EXPECT_EQ(Eco().Gems(), 4);
  EXPECT_FALSE(popup->CollectButton->interactable());
}

// The right side of the HUD in every phone shape: on a tall screen the minimap in the corner with
// the multiplier and the collector under it; on a wide one the minimap beside the station rows,
// under the planet's view and over the tab bar, and the two buttons up in the corner. Nothing of
// the three overlaps another or the rows.
TEST_F(TerraformScreensWalk, TheMinimapAndItsButtonsKeepClearOfTheRowsAndEachOtherInEveryShape) {
  Start({.levels = {40, 22}});
  TerraformScreenUI* scene_screen = TerraformScreenUI::Build(nullptr, scope->demo->event());
  ASSERT_TRUE(scene_screen && scene_screen->Minimap());
  const TerraformScreenFrame::Parts parts = TerraformScreenFrame::BuildOn(*scene_screen, scope->demo->event());
  TerraformScreenFrame* screen = parts.frame;
  ASSERT_TRUE(screen && screen->Hud() && screen->Strip() && !screen->Strip()->Rows().empty());
  TerraformEventHudUI* hud = screen->Hud();
  using S = TerraformScreenFrame;
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    SCOPED_TRACE(test_support::Name(shape));
    Input::SetScreenSize(shape.width, shape.height);
    Frames();
    const Rect canvas = ui::RectTransform::On(scene_screen->Canvas()->gameObject())->rect();
    ASSERT_GT(canvas.height, 0);
    const float scale = static_cast<float>(shape.height) / canvas.height;
    const float page_top = screen->PageTopOnScreen() * static_cast<float>(shape.height);
    const Rect map = test_support::WorldBox(scene_screen->Minimap());
    const Rect mult = test_support::WorldBox(hud->MultiplierButton.get());
    const Rect collector = test_support::WorldBox(hud->CollectorButton.get());
    const Rect row = test_support::WorldBox(screen->Strip()->Rows().front().get());
    for (const Rect& a : {map, mult, collector})
      EXPECT_TRUE(a.xMin() >= row.xMax() - 0.5f || a.yMin() >= row.yMax() - 0.5f) << "clear of the rows";
    EXPECT_FALSE(map.Overlaps(mult) || map.Overlaps(collector) || mult.Overlaps(collector));
    const float corner = static_cast<float>(shape.height) - TerraformEventHudUI::kRightInset * scale;
    if (shape.width > shape.height) {
      EXPECT_LE(map.yMax(), page_top + 1) << "under the planet's view";
      EXPECT_GE(map.yMin(), S::kWeaponPageBottom * scale - 1) << "over the tab bar";
      EXPECT_NEAR(mult.yMax(), corner, 1) << "the buttons up in the corner";
    } else {
      EXPECT_NEAR(map.yMax(), static_cast<float>(shape.height) - TerraformScreenUI::kMinimapInset * scale, 1);
      EXPECT_LT(mult.yMax(), map.yMin()) << "the buttons under the minimap";
    }
  }
  // A hidden minimap (no field to show) leaves the rows the whole width of a wide screen.
  Input::SetScreenSize(1280, 720);
  scene_screen->Minimap()->gameObject()->SetActive(false);
  Frames();
  const float scale = 720.0f / ui::RectTransform::On(scene_screen->Canvas()->gameObject())->rect().height;
  const Rect row = test_support::WorldBox(screen->Strip()->Rows().front().get());
  EXPECT_NEAR(row.xMax(), 1280 - (16 + S::kWeaponPageInset) * scale, 1);
}

TEST_F(TerraformScreensWalk, TheHudStripShowsThePlanetAndItsExtrasAndTheTabBarOpensOnePopupAtATime) {
  Start({.levels = {40, 22}, .terra_gems = 0});
  TerraformScreenUI* scene_screen = TerraformScreenUI::Build(nullptr, scope->demo->event());
  ASSERT_TRUE(scene_screen);
  const TerraformScreenFrame::Parts parts = TerraformScreenFrame::BuildOn(*scene_screen, scope->demo->event());
  TerraformScreenFrame* screen = parts.frame;
  ASSERT_TRUE(screen && screen->Hud() && screen->Strip() && parts.tabs);
  TerraformEventTabBar* tabs = parts.tabs;
  bool ad_mode = false;
  tabs->ad_mode = [&] { return ad_mode; };
  Frames();
  // Laid into the scene screen's safe area, the page still tells the scene how far up it reaches.
  EXPECT_NEAR(screen->PageTopOnScreen(), EventScreenFrame::kWeaponPageShare, 1e-3f);
  TerraformEventHudUI* hud = screen->Hud();
  hud->Refresh();
  hud->RefreshExtras();
  EXPECT_EQ(hud->PlanetText->text(), scope->demo->event().config().PlanetName(1));
  const std::int32_t percent = TerraformScreenModels::ProgressPercent(Eco().PlanetProgress01(), false);
  EXPECT_EQ(hud->EnergyText->text(), std::to_string(percent) + "% alive");
  EXPECT_EQ(hud->MultiplierText->text(), "x1.00");
  EXPECT_FALSE(hud->CollectorBadgeShown());
  // The collector button's foot sweeps from empty to full once every cycle, full or not.
  ASSERT_TRUE(hud->CollectorFill);
  EXPECT_NEAR(hud->CollectorFill->fillAmount(),
              ::orv::events::CollectorBadge::Sweep(Time::unscaledTimeAsDouble(), hud->FillCycleSeconds), 0.05f);
  const float before = hud->CollectorFill->fillAmount();
  Frames(20);
  EXPECT_NE(hud->CollectorFill->fillAmount(), before) << "the sweep moves with the frames";

  // Terra Gems held back while they fly: the readout never reads below 0, and shows all once landed.
  Eco().AwardDirect(3);
  hud->HoldGems(5);
  EXPECT_EQ(hud->GemsText->text(), TerraformScreenModels::Gems(scope->demo->event().config(), 0));
  hud->ReleaseGems(5);
  EXPECT_EQ(hud->GemsText->text(), TerraformScreenModels::Gems(scope->demo->event().config(), 3));
  ASSERT_TRUE(Eco().TrySpendGems(3));
  ASSERT_TRUE(hud->AdBoostText);
  EXPECT_FALSE(hud->AdBoostText->gameObject()->activeSelf()) << "no ad boost running";

  // The x2 boost doubles the multiplier; a full collector shows its badge; the ad boost its timer.
  Eco().AwardDirect(scope->demo->event().config()->BoostX2Cost);
  ASSERT_TRUE(Eco().TryUseBoost(false));
  scope->demo->Wait(24 * 3600);
  Eco().GrantAdBoost(2);
  hud->Refresh();
  hud->RefreshExtras();
  EXPECT_EQ(hud->MultiplierText->text(), "x4.00");
  EXPECT_TRUE(hud->CollectorBadgeShown());
  EXPECT_TRUE(hud->AdBoostText->gameObject()->activeSelf());
  EXPECT_EQ(hud->AdBoostText->text(), TerraformHudRules::AdBoostText(2, Eco().AdSecondsLeft()));

  // The tab bar: the ad boost's button only in the ad mode, the upgrades badge while one is affordable.
  tabs->RefreshBadge();
  EXPECT_FALSE(tabs->BoostButton->gameObject()->activeSelf());
  EXPECT_FALSE(tabs->BadgeShown());
  ad_mode = true;
  Eco().AwardDirect(Eco().UpgradeNextCost(TerraformUpgradeKind::CycleSpeed));
  tabs->RefreshBadge();
  EXPECT_TRUE(tabs->BoostButton->gameObject()->activeSelf());
  EXPECT_TRUE(tabs->BadgeShown());
  ASSERT_TRUE(tabs->OpenShop());
  Frames();
  EXPECT_FALSE(tabs->OpenUpgrades()) << "not over the shop";
  EXPECT_FALSE(tabs->OpenAdBoost());
  EXPECT_TRUE(Open<TerraformShopPopup>());
  EXPECT_FALSE(Open<TerraformUpgradesPopup>());
  CloseAll();
  EXPECT_TRUE(tabs->OpenUpgrades());
  CloseAll();

  // The event ended before its screen went (the scene switched off first, as its teardown does):
  // the screen's destruction, which clears the held gems, reads the event no more.
  scene_screen->gameObject()->SetActive(false);
  TerraformPopups::Uninstall();
  scope->demo.reset();
  hud->ClearHeldGems();
  Destroy(scene_screen->gameObject());
  Frames();
}

TEST(TerraformHudRules, TimerAndAdBoostTexts) {
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  Loc::SetLanguage("en");
  EXPECT_EQ(TerraformHudRules::Timer(-30), TerraformHudRules::Timer(0)) << "an ended window reads as none left";
  EXPECT_EQ(TerraformHudRules::AdBoostText(2, 59.2), "x2  1:00");
}

}  // namespace
}  // namespace orv::events
