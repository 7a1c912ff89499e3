// The solar screens on a headless screen over the scripted event: a boost bought through the shop's
// card, an upgrade bought through its row, the tab bar and the HUD opening nothing over another
// popup, the board with the own row at its place and pinned once scrolled away, the owed result
// claimed once, the stop-completed popup handing its gems to the readout once, and the collector
// paying once through its button.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "engine/render/icon_sheet.h"
#include "engine/ui/scroll_view.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_hold_button.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/events/solar/screens/solar_demo.h"
#include "game/events/solar/screens/solar_hud.h"
#include "game/events/solar/screens/solar_popups.h"
#include "game/events/solar/screens/solar_screens.h"
#include "game/events/solar/screens/solar_stop_icons.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/save_scheduler.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/hud_view.h"
#include "game/ui/widgets/flying_icon_animator.h"
#include "game/ui/widgets/virtual_scroll_list.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

class SolarViews : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    SaveScheduler::EnsureRunner = [] {};
    SaveScheduler::Attach([] { return 0.0; });
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    test_support::ResetHeadlessUiScene(720, 1280);
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    if (demo) EventModeRegistry::Main().Unregister(demo->system());
    SolarPopups::Uninstall();
    demo.reset();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    SaveScheduler::Discard();
    SaveScheduler::Detach();
    SaveScheduler::EnsureRunner = nullptr;
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  void Start(SolarDemo::Options o = {}) {
    demo = std::make_unique<SolarDemo>(o);
    EventModeRegistry::Main().Register(demo->system());
    SolarScreens::Install(demo->solar(), popups);
    SolarPopups::Install(demo->solar(), popups);
    Frames();
  }
  void Frames(int n = 3) { driver.RunFrames(n); }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }
  SolarEconomy& Eco() { return demo->economy(); }

  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<SolarDemo> demo;
};

// The mode's button draws its own glyph: the sun, not the planet the other modes on a planet show.
TEST_F(SolarViews, TheButtonsGlyphIsTheModesOwn) {
  Start();
  const EventScreens* screens = EventScreens::Of(EventModeId::Solar);
  ASSERT_NE(screens, nullptr);
  EXPECT_EQ(screens->glyph, kIconSun);
}

TEST_F(SolarViews, ABoostBoughtThroughItsCardAndAnUpgradeThroughItsRow) {
  Start({.solar_gems = 400});
  ASSERT_TRUE(SolarPopups::OpenIfFree(SolarPopups::Shop));
  Frames();
  SolarShopPopup* shop = Open<SolarShopPopup>();
  ASSERT_TRUE(shop);
  ASSERT_EQ(shop->Cards.size(), 7u);
  ASSERT_TRUE(shop->Cards[6].Button->IsInteractable()) << "the x5 boost for 300 of 400";
  shop->Cards[6].Button->onClick.Emit();
  Frames();
  EXPECT_EQ(Eco().gems.Balance(), 100);
  EXPECT_TRUE(Eco().boosts.IsActive(true));
  EXPECT_FALSE(shop->Cards[6].Button->gameObject()->activeSelf()) << "a running boost hides its buy button";
  EXPECT_FALSE(shop->Cards[5].Button->IsInteractable()) << "the x2 for 150 of 100";
  shop->OnBuyClicked(5);
  EXPECT_EQ(Eco().gems.Balance(), 100) << "a short balance buys nothing";
  shop->Close();
  Frames(20);

  ASSERT_TRUE(SolarPopups::OpenIfFree(SolarPopups::Upgrades));
  Frames();
  SolarShipUpgradesPopup* up = Open<SolarShipUpgradesPopup>();
  ASSERT_TRUE(up);
  ASSERT_EQ(up->Shown().size(), 7u);
  EXPECT_EQ(up->BalanceText->text(), Eco().gems.Format(100));
  up->Cards[0].Button->onClick.Emit();  // the weapon slots for 25
  Frames();
  EXPECT_EQ(Eco().upgrades.Level(SolarShipUpgradeKind::WeaponSlots), 1);
  EXPECT_EQ(Eco().gems.Balance(), 75);
  EXPECT_EQ(up->Shown()[0].effect, "4 \xE2\x86\x92 5");
  EXPECT_EQ(up->BalanceText->text(), Eco().gems.Format(75)) << "the balance follows the purchase";
}

TEST_F(SolarViews, TheTabBarAndTheHudOpenNothingOverAnotherPopup) {
  Start();
  SolarEventTabBar* tabs = SolarEventTabBar::Build(nullptr);
  SolarEventHudUI* hud = SolarEventHudUI::Build(GameObject::Create("Root"));
  Frames();
  ASSERT_TRUE(SolarPopups::OpenIfFree(SolarPopups::BoostInfo));
  Frames();
  tabs->OpenShop();
  tabs->OpenUpgrades();
  hud->OpenShop();
  hud->OpenBoard();
  Frames();
  EXPECT_EQ(popups->OpenPopups().size(), 1u) << "only the boost info";
  EXPECT_FALSE(SolarPopups::OpenIfFree(SolarPopups::Collector));
  Open<SolarBoostInfoPopup>()->Close();
  Frames(20);
  tabs->OpenUpgrades();
  Frames();
  EXPECT_TRUE(Open<SolarShipUpgradesPopup>());
  // The HUD's texts as the panel writes them.
  EXPECT_EQ(hud->StopText->text(), demo->solar().StopName(4));
  EXPECT_EQ(hud->RankText->text(), "Rank 9");
  EXPECT_FALSE(hud->BoostX2Text->gameObject()->activeSelf()) << "no boost running";
}

// The panel and the tab bar stand on one screen: the tab bar's exit is the one way out, the
// panel's foot keeps the board and the shop.
TEST_F(SolarViews, ThePanelAndTheTabBarShowOneWayOut) {
  Start();
  SolarEventTabBar* tabs = SolarEventTabBar::Build(nullptr);
  SolarEventHudUI* hud = SolarEventHudUI::Build(GameObject::Create("Root"));
  Frames();
  EXPECT_FALSE(hud->LeaveButton) << "the panel shows no second leave button";
  EXPECT_TRUE(hud->LeaderboardButton && hud->ShopButton);
  ASSERT_TRUE(demo->solar().InEvent());
  tabs->ExitButton->onClick.Emit();
  Frames();
  EXPECT_FALSE(demo->solar().InEvent()) << "the tab bar's exit leaves the event";
}

// The solar gem readout in the main gems' place follows the solar balance as it moves inside the
// run (a stop's pay, a purchase), and the main gems moving leave it alone.
TEST_F(SolarViews, TheSolarGemReadoutFollowsTheSolarBalance) {
  Start();  // 640 solar gems
  PlayerData::EnsureLoaded();
  ui::kit::MakeMainCamera();
  gameui::GameplayUI* hud = gameui::BuildHud();
  SolarHudLayout layout = SolarHudLayout::Build(*hud);
  hud->Init(nullptr);
  Frames();
  ASSERT_TRUE(hud->EventGemText);
  hud->UpdateEventGemUI();  // as the mode's switch draws it
  auto shown = [&] {
    const std::string t = hud->EventGemText->text();
    const std::size_t end = t.find_last_not_of("0123456789");
    return t.substr(end == std::string::npos ? 0 : end + 1);
  };
  EXPECT_EQ(shown(), "640");
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* expected;
  };
  const Step steps[] = {
      {"a stop's pay", [&] { Eco().gems.AwardDirect(60); }, "700"},
      {"a purchase", [&] { ASSERT_TRUE(Eco().gems.TrySpend(100)); }, "600"},
      {"main gems", [] { PlayerData::AwardGems(1500, "test"); }, "600"},
  };
  for (const Step& step : steps) {
    step.act();
    Frames(1);
    EXPECT_EQ(shown(), step.expected) << step.what;
  }
  layout.Destroy();
}

TEST_F(SolarViews, TheBoardShowsTheOwnRowAtItsPlaceAndPinsItOnceScrolledAway) {
  Start({.members = 40, .own_rank = 30});
  ASSERT_TRUE(EventPopups::Open(EventModeId::Solar, EventPopupRole::Board, {}));
  Frames(10);
  EventBoardPopup* board = Open<EventBoardPopup>();
  ASSERT_TRUE(board);
  EXPECT_EQ(board->OwnIndex(), 29) << "the live score's place";
  EXPECT_FALSE(board->Sticky().pinned()) << "centred on it at first";
  widgets::VirtualScrollList* list = board->List.get();
  ASSERT_TRUE(list);
  ui::ScrollView* view = list->scrollRect ? list->scrollRect : list->GetComponent<ui::ScrollView>();
  ASSERT_TRUE(view);
  view->StopMovement();
  view->setVerticalNormalizedPosition(1);
  Frames(10);
  EXPECT_EQ(board->Sticky().edge(), StickyEdge::Bottom) << "the leaders in view: the own row sticks to the foot";
}

TEST_F(SolarViews, TheOwedResultIsClaimedOnce) {
  Start({.own_rank = 0, .result_owed = true});
  demo->system().OpenBoard(nullptr, false);  // the status fetch brings the owed result
  ASSERT_TRUE(demo->system().PendingResult());
  int granted = 0, answers = 0;
  for (int i = 0; i < 2; ++i)
    demo->system().Claim([&](const ClaimReply& r, bool g) {
      ++answers;
      if (r.answer.success && g) ++granted;
    });
  Frames();
  EXPECT_EQ(answers, 2);
  EXPECT_EQ(granted, 1) << "the second claim grants nothing";
}

TEST_F(SolarViews, TheStopCompletedPopupHandsItsGemsOnce) {
  Start();
  int flown = 0, released = 0;
  std::int64_t amount = 0;
  HookHandles hooks;
  hooks += SolarStopCompletedPopup::FlyGems.Install([&](std::int64_t g, Vec2) {
    ++flown;
    amount = g;
  });
  hooks += SolarStopCompletedPopup::ReleaseGems.Install([&](std::int64_t) { ++released; });
  SolarStopResult stop;
  stop.stop_name = "Saturn";
  stop.next_stop_name = "Jupiter";
  stop.rank_before = 14;
  stop.solar_gems_awarded = 120;
  int closed = 0;
  ASSERT_TRUE(popups->Open(SolarPopups::StopCompleted, [&] { ++closed; }, false, gameui::HandOver(stop)));
  Frames();
  SolarStopCompletedPopup* p = Open<SolarStopCompletedPopup>();
  ASSERT_TRUE(p);
  EXPECT_EQ(p->Target(), 9) << "the bucket is loaded: it aims at the rank now";
  EXPECT_EQ(p->ClimbText->text(), "\xE2\x96\xB2" "5");
  EXPECT_TRUE(p->RewardText->gameObject()->activeSelf());
  p->AimAt(9);
  EXPECT_EQ(p->Target(), 9) << "the same rank again does not replay";
  p->Continue();
  Frames(30);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(flown, 1);
  EXPECT_EQ(amount, 120);
  EXPECT_EQ(released, 0) << "flown, not released as well";
}

// The popup shows the cleared stop's own planet, the picture every other solar screen draws for
// it, beside the gems and the rank; a supernova stage has none, and no empty box stands for it.
TEST_F(SolarViews, TheStopCompletedPopupShowsTheStopsPicture) {
  struct Case {
    const char* what;
    bool wide;
    bool supernova;
  };
  for (const Case& c : {Case{"a named stop, tall", false, false}, Case{"a named stop, wide", true, false},
                        Case{"a supernova stage", false, true}}) {
    TearDown();
    SetUp();
    Start();
    const SolarEventConfig& config = demo->solar().config();
    SolarStopResult stop;
    stop.completed_stop = c.supernova ? static_cast<std::int32_t>(config->Stops.size()) + 1 : 4;
    ASSERT_EQ(config.IsSupernova(stop.completed_stop), c.supernova) << c.what;
    stop.stop_name = config.StopName(stop.completed_stop);
    stop.rank_before = 14;
    stop.solar_gems_awarded = 120;
    ASSERT_TRUE(popups->Open(SolarPopups::StopCompleted, {}, false, gameui::HandOver(stop)));
    Frames();
    SolarStopCompletedPopup* p = Open<SolarStopCompletedPopup>();
    ASSERT_TRUE(p && p->StopIcon) << c.what;
    p->LayOut(c.wide);
    EXPECT_EQ(p->StopIcon->gameObject()->activeSelf(), !c.supernova) << c.what;
    if (c.supernova) continue;
    EXPECT_EQ(p->StopIcon->sprite().get(), SolarStopIcons::Get(config, 4).get()) << c.what << ": the stop's own picture";
    // Inside the panel, under the title's line and above the board's rows and the buttons.
    auto box = [](ui::RectTransform* r) {
      Vec3 w[4];
      r->GetWorldCorners(w);
      return Rect::MinMaxRect(w[0].x, w[0].y, w[2].x, w[2].y);
    };
    const Rect icon = box(p->StopIcon->rectTransform()), panel = box(p->PanelRect()), board = box(p->BoardRect.get());
    const Rect next = box(p->NextText->rectTransform()), go = box(p->BoostButton->GetComponent<ui::RectTransform>());
    EXPECT_GT(icon.width, 0) << c.what;
    EXPECT_GE(icon.xMin(), panel.xMin()) << c.what;
    EXPECT_LE(icon.yMax(), next.yMin() + 0.5f) << c.what << ": below the next stop's line";
    EXPECT_GT(icon.yMin(), go.yMax()) << c.what << ": above the buttons";
    EXPECT_TRUE(icon.xMax() <= board.xMin() || icon.yMin() >= board.yMax()) << c.what << ": clear of the board";
  }
}

TEST_F(SolarViews, TheCollectorPaysOnceThroughItsButton) {
  Start({.collector_seconds = 12 * 360});
  int flights = 0;
  HookHandle fly = SolarCollectorPopup::FlyGems.Install([&](std::int64_t, Vec2) { ++flights; });
  const std::int64_t before = Eco().gems.Balance();
  ASSERT_TRUE(SolarPopups::OpenIfFree(SolarPopups::Collector));
  Frames();
  SolarCollectorPopup* p = Open<SolarCollectorPopup>();
  ASSERT_TRUE(p);
  ASSERT_TRUE(p->CollectButton->IsInteractable());
  p->CollectButton->onClick.Emit();
  p->CollectButton->onClick.Emit();
  Frames();
  EXPECT_EQ(Eco().gems.Balance(), before + 12) << "two quick taps collect once";
  EXPECT_EQ(flights, 1);
  EXPECT_FALSE(p->CollectButton->IsInteractable());
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

TEST_F(SolarViews, TheRewardTableOpensWithTheStopsMilestones) {
  Start();
  ASSERT_TRUE(EventPopups::Open(EventModeId::Solar, EventPopupRole::Rewards, {}));
  Frames(5);
  EventRewardsPopup* p = Open<EventRewardsPopup>();
  ASSERT_TRUE(p);
  // The player 9th of 40 is marked in one band only; the stops' milestones follow, three paid.
  int marked = 0, paid = 0;
  bool milestones = false;
  for (const EventRewardsPopup::Band& b : p->Bands) {
    if (!b.Root || !b.Root->activeSelf()) continue;
    const std::string label = b.RankText->text();
    const bool check = label.rfind(kit::SpriteTag(kIconCheck), 0) == 0;
    if (label == Loc::Get("Events.Solar.Rewards.PlanetTitle")) milestones = true;
    else if (check) ++(milestones ? paid : marked);
  }
  EXPECT_EQ(marked, 1);
  EXPECT_TRUE(milestones);
  EXPECT_EQ(paid, 3);
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

TEST_F(SolarViews, HoldingAnUpgradesButtonBuysUntilTheGemsRunOut) {
  Start({.solar_gems = 90 + 135 + 202 + 10});
  ASSERT_TRUE(SolarPopups::OpenIfFree(SolarPopups::Upgrades));
  Frames();
  SolarShipUpgradesPopup* up = Open<SolarShipUpgradesPopup>();
  ASSERT_TRUE(up);
  ui::Button* damage = up->Cards[1].Button.get();
  auto* hold = damage->GetComponent<EventHoldButton>();
  ASSERT_TRUE(hold);
  ui::PointerEventData e;
  hold->OnPointerDown(e);
  for (int i = 0; i < 60 && hold->Held(); ++i) hold->Step(0.05);
  EXPECT_EQ(Eco().upgrades.Level(SolarShipUpgradeKind::DamageMultiplier), 3) << "90, 135 and 202, then short";
  EXPECT_EQ(Eco().gems.Balance(), 10);
  hold->OnPointerUp(e);
  damage->onClick.Emit();
  EXPECT_EQ(Eco().upgrades.Level(SolarShipUpgradeKind::DamageMultiplier), 3) << "the release ending the hold buys nothing";
  Eco().gems.AwardDirect(304);
  Frames();
  hold->OnPointerDown(e);
  hold->OnPointerUp(e);
  damage->onClick.Emit();
  EXPECT_EQ(Eco().upgrades.Level(SolarShipUpgradeKind::DamageMultiplier), 4) << "a tap buys one level";
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

TEST_F(SolarViews, TheTabBarMakesRoomForTheBoostAndTheCollectorButtonBadgesAFullCollector) {
  Start({.collector_seconds = 0});
  bool boost = false;
  ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
  SolarEventTabBar* tabs = SolarEventTabBar::Build(canvas->transform());
  tabs->boost_shown = [&] { return boost; };
  Frames();
  const float shop = tabs->ShopButtonRoot->anchoredPosition().x, upgrades = tabs->UpgradesButtonRoot->anchoredPosition().x;
  EXPECT_FALSE(tabs->BoostButtonRoot->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(upgrades, 0);
  boost = true;
  tabs->ApplyLayout();
  EXPECT_TRUE(tabs->BoostButtonRoot->gameObject()->activeSelf());
  const float boost_right = tabs->BoostButtonRoot->anchoredPosition().x + tabs->BoostButtonRoot->sizeDelta().x / 2;
  const float up_left = tabs->UpgradesButtonRoot->anchoredPosition().x - tabs->UpgradesButtonRoot->sizeDelta().x / 2;
  EXPECT_GT(tabs->UpgradesButtonRoot->anchoredPosition().x, upgrades) << "the upgrades make way";
  EXPECT_LE(boost_right, up_left) << "the boost's button and the upgrades' do not overlap";
  EXPECT_FLOAT_EQ(tabs->ShopButtonRoot->anchoredPosition().x, shop) << "the shop mirrors the exit";
  boost = false;
  tabs->ApplyLayout();
  EXPECT_FLOAT_EQ(tabs->UpgradesButtonRoot->anchoredPosition().x, upgrades) << "back to the authored place";

  SolarCollectorButtonUI* button = BuildSolarCollectorButton(canvas, 64);
  Frames();
  EXPECT_FALSE(button->BadgeShown());
  demo->SetNow(demo->Now() + 5 * 3600);
  Frames();
  EXPECT_TRUE(button->BadgeShown()) << "a full collector";
  EXPECT_FLOAT_EQ(SolarCollectorButtonUI::FillAt(3.0, 2), 0.5f) << "the fill loops every two seconds";
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

TEST_F(SolarViews, TheStopCompletedGemsGoOnceHoweverThePopupEnds) {
  enum class End { Continue, Backdrop, Destroyed };
  struct Case {
    const char* what;
    End end;
    std::int64_t gems;
    int flown, released;
  };
  for (const Case& c : {Case{"continue", End::Continue, 120, 1, 0}, Case{"the backdrop", End::Backdrop, 120, 1, 0},
                        Case{"destroyed unseen", End::Destroyed, 120, 0, 1},
                        Case{"a stop that paid nothing", End::Continue, 0, 0, 0}}) {
    TearDown();
    SetUp();
    Start();
    int flown = 0, released = 0;
    std::optional<Vec2> from;
    HookHandles hooks;
    hooks += SolarStopCompletedPopup::FlyGems.Install([&](std::int64_t, Vec2 at) {
      ++flown;
      from = at;
    });
    hooks += SolarStopCompletedPopup::ReleaseGems.Install([&](std::int64_t) { ++released; });
    SolarStopResult stop;
    stop.rank_before = 14;
    stop.solar_gems_awarded = c.gems;
    ASSERT_TRUE(popups->Open(SolarPopups::StopCompleted, {}, false, gameui::HandOver(stop)));
    Frames();
    SolarStopCompletedPopup* p = Open<SolarStopCompletedPopup>();
    ASSERT_TRUE(p) << c.what;
    EXPECT_EQ(p->RewardText->gameObject()->activeSelf(), c.gems > 0) << c.what;
    const Vec2 button = widgets::GemFlyFx::ScreenPosOf(p->ContinueButton->GetComponent<ui::RectTransform>());
    switch (c.end) {
      case End::Continue: p->Continue(); break;
      case End::Backdrop:
        ASSERT_TRUE(p->OnDarkImageClicked());
        p->Close();
        break;
      case End::Destroyed: Destroy(p->gameObject()); break;
    }
    Frames(30);
    EXPECT_EQ(flown, c.flown) << c.what;
    EXPECT_EQ(released, c.released) << c.what;
    if (c.flown) {
      ASSERT_TRUE(from) << c.what;
      EXPECT_FLOAT_EQ(from->x, button.x) << c.what << ": from the continue button";
      EXPECT_FLOAT_EQ(from->y, button.y) << c.what;
    }
  }
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

// The board shows names: joining from the entry popup goes out only once the player has chosen
// one; without it the tap asks for the name and sends nothing.
TEST_F(SolarViews, AJoinWaitsForALeaderboardName) {
  struct Case {
    const char* name;
    bool joins;
  };
  for (const Case& c : {Case{"You", true}, Case{"", false}}) {
    SCOPED_TRACE(c.name);
    if (demo) EventModeRegistry::Main().Unregister(demo->system());
    popups->CloseAllPopups({});
    Frames();
    Start({.own_rank = 0, .inside = false, .player_name = c.name});
    ASSERT_FALSE(demo->system().IsJoined());
    EventPopups::Open(EventModeId::Solar, EventPopupRole::Join, {});
    Frames();
    auto* entry = Open<EventJoinPopup>();
    ASSERT_NE(entry, nullptr);
    entry->OnJoinClicked();
    Frames(12);
    EXPECT_EQ(demo->system().IsJoined(), c.joins);
    EXPECT_EQ(demo->solar().InEvent(), c.joins) << "a join enters the first stop";
  }
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

// Every named stop has its planet's picture, one per stop wherever it is shown (the route, the
// HUD, the board, the result, the reward table); the supernova stages past the named stops have
// none, so the screens show no stand-in there.
TEST_F(SolarViews, EachNamedStopHasItsOwnPlanetPicture) {
  Start();
  const SolarEventConfig& config = demo->solar().config();
  const auto named = static_cast<std::int32_t>(config->Stops.size());
  ASSERT_GE(named, 2);
  std::vector<const Sprite*> seen;
  for (std::int32_t stop = 1; stop <= named; ++stop) {
    SCOPED_TRACE(stop);
    SpritePtr icon = SolarStopIcons::Get(config, stop);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon.get(), SolarStopIcons::Get(config, stop).get()) << "drawn once and kept";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), icon.get()), 0) << "another stop's picture";
    seen.push_back(icon.get());
  }
  for (std::int32_t stop : {0, -3, named + 1, named + 40}) EXPECT_FALSE(SolarStopIcons::Get(config, stop)) << stop;
  // The route of the entry popup draws the same pictures.
  const EventScreens* screens = EventScreens::Of(EventModeId::Solar);
  ASSERT_TRUE(screens && screens->route);
  const std::vector<RouteStop> route = screens->route();
  ASSERT_FALSE(route.empty());
  for (std::size_t i = 0; i < route.size(); ++i) {
    ASSERT_TRUE(route[i].make_icon) << i;
    EXPECT_EQ(route[i].make_icon().get(), seen[i]) << i;
  }
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

// The result popup waits for the server to settle the ended window at the player's own slot (0 to
// 12 s from the user id) plus 25 s after its end: counted down from there, never past it, and 0
// once due.
TEST_F(SolarViews, TheResultsWaitForThePlayersSettleSlot) {
  Start();
  ASSERT_TRUE(demo->system().IsJoined());
  const std::int64_t end = demo->system().Window().EndsAt;
  const std::int64_t slot = EventSystem::SettleSlotSeconds(demo->system().Uid());
  ASSERT_GE(slot, 0);
  ASSERT_LE(slot, 12);
  struct Case {
    std::int64_t after_end, left;
  };
  for (const Case& c : {Case{0, slot + 25}, Case{10, slot + 15}, Case{slot + 24, 1}, Case{slot + 25, 0}, Case{3600, 0}}) {
    demo->SetNow(end + c.after_end);
    EXPECT_EQ(demo->system().SecondsUntilResults(), c.left) << c.after_end << " s after the end";
  }
  demo->SetNow(end - 60);
  EXPECT_EQ(demo->system().SecondsUntilResults(), 0) << "the window still runs";
}

}  // namespace
}  // namespace orv::events

namespace orv::events {
namespace {

// The route's planet pictures are generated: the entry popup opens on the stops' tinted glyphs and
// puts the pictures in one a frame, in route order, so its first frame does not make them all.
TEST_F(SolarViews, TheEntryRoutePutsItsPicturesInOneAFrame) {
  Start({.own_rank = 0, .inside = false});
  const SolarEventConfig& config = demo->solar().config();
  EventPopups::Open(EventModeId::Solar, EventPopupRole::Join, {});
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  const std::size_t stops = entry->Route().size();
  ASSERT_GE(stops, 2u);
  auto shown = [&] {
    std::string row;
    for (std::size_t i = 0; i < stops; ++i) {
      const ui::Image* icon = entry->Route()[i].get();
      const SpritePtr picture = SolarStopIcons::Get(config, static_cast<std::int32_t>(i) + 1);
      row += icon && picture && icon->sprite() == picture ? '1' : '0';
    }
    return row;
  };
  EXPECT_EQ(shown(), std::string(stops, '0')) << "none made as the popup opens";
  Frames(1);
  EXPECT_EQ(shown(), "1" + std::string(stops - 1, '0'));
  Frames(static_cast<int>(stops));
  EXPECT_EQ(shown(), std::string(stops, '1'));
}

}  // namespace
}  // namespace orv::events
