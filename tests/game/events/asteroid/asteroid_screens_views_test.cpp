// The asteroid event's screens headless over the scripted server of the scenarios: the demo's
// joined run, the entry popup that enters once joined, the weapon pick's unlock, a refused fleet
// upgrade's warning, the field-completed popup held behind another popup and its climb towards
// the rank now.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "game/events/asteroid/screens/asteroid_collector_button_ui.h"
#include "game/events/asteroid/screens/asteroid_demo.h"
#include "game/events/asteroid/screens/asteroid_field_completed_popup.h"
#include "game/events/asteroid/screens/asteroid_field_icons.h"
#include "game/events/asteroid/screens/asteroid_popup.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/events/asteroid/screens/asteroid_upgrades_popup.h"
#include "game/events/asteroid/screens/asteroid_weapon_info_popup.h"
#include "game/events/asteroid/screens/asteroid_weapon_pick_popup.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_claim_popup.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/events/framework/views/event_popups.h"
#include "game/events/framework/views/event_rewards_popup.h"
#include "game/localization/localization.h"
#include "game/seams/popup_hooks.h"
#include "game/state/balance.h"
#include "game/ui/game_popup_controller.h"
#include "services/ads/rewarded_ads.h"
#include "tests/support/ui_scene.h"
#include "game/events/asteroid/screens/asteroid_popups.h"

namespace orv::events {
namespace {

class AsteroidScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    Balance::ResetToDefaults();
    test_support::ResetHeadlessUiScene(720, 1280);
    popups = gameui::GamePopupController::Create();
  }
  void TearDown() override {
    if (demo) EventModeRegistry::Main().Unregister(demo->system());
    AsteroidScreens::Uninstall();
    demo.reset();
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    PopupFactory::Installed = {};
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  void Start(AsteroidDemo::Options o) {
    demo = std::make_unique<AsteroidDemo>(o);
    EventModeRegistry::Main().Register(demo->system());
    AsteroidScreens::Install(demo->event(), popups);
    Frames();
  }
  void Frames(int n = 3) { driver.RunFrames(n); }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }

  FixedStepDriver driver{1.0 / 30.0};
  gameui::GamePopupController* popups = nullptr;
  std::unique_ptr<AsteroidDemo> demo;
};

TEST_F(AsteroidScreensTest, TheDemoJoinsAndScores) {
  Start({});
  EventSystem& sys = demo->system();
  EXPECT_TRUE(sys.Window().IsActive);
  EXPECT_TRUE(sys.IsJoined());
  EXPECT_TRUE(sys.LiveScore().HasScore());
  EXPECT_EQ(sys.CurrentRank(), 12);
}

// The HUD's button: shown while the window runs and the mode is unlocked, and after the window's
// end only while the player is still inside.
TEST_F(AsteroidScreensTest, TheButtonShowsWhileTheWindowRunsAndTheModeIsUnlocked) {
  const struct {
    const char* what;
    std::int32_t planets;
    bool after_end, inside, shown;
  } cases[] = {
      {"running and unlocked", 100, false, false, true},
      {"running but locked", 0, false, false, false},
      {"ended", 100, true, false, false},
      {"ended with the player inside", 100, true, true, true},
      {"locked, even inside", 0, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AsteroidDemo::Options o;
    o.planets_completed = c.planets;
    AsteroidDemo d(o);
    if (c.after_end) d.SetNow(d.system().Window().EndsAt + 60);
    AsteroidScreens::InEvent = [&] { return c.inside; };
    EXPECT_EQ(AsteroidScreens::ButtonVisible(d.event()), c.shown);
    AsteroidScreens::InEvent = nullptr;
  }
}

// The factory's result method opens the mode's result popup with the record it is given; without
// one the popup fetches the final result itself. What the server answers -> the state it ends in.
TEST_F(AsteroidScreensTest, TheResultPopupShowsTheRecordItIsGivenOrFetchesItsOwn) {
  using State = EventClaimPopup::State;
  struct Case {
    const char* what;
    bool given, owed;
    int failures;  // answers of 500 before the board
    bool disabled;
    State state;
  } cases[] = {
      {"a record handed over", true, false, 0, false, State::Rewards},
      {"no record, the server owes one", false, true, 0, false, State::Rewards},
      {"no record, nothing owed", false, false, 0, false, State::NoRewards},
      {"no record, a failure, then the owed one", false, true, 1, false, State::Rewards},
      {"no record, the event disabled", false, true, 0, true, State::Failed},
  };
  double real = 100;
  EventClaimPopup::Clock = [&real] { return real; };
  EventClaimPopup::Jitter = [] { return 0.0; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Start({.result_owed = c.owed});
    // The joined window has ended and its results are due.
    const EventWindow w = demo->system().Window();
    demo->SetNow(w.EndsAt + demo->system().config().grace_seconds + EventSystem::kSettleDelaySeconds + 5);
    ASSERT_EQ(demo->system().SecondsUntilResults(), 0);
    int failures = c.failures;
    const ModeDescriptor& d = ModeDescriptors::Of(EventModeId::Asteroid);
    demo->server().script = [&failures, &c, &d](const std::string& function) -> std::optional<HttpResponse> {
      if (function == d.functions.claim) return std::nullopt;
      HttpResponse r;
      r.answered = true;
      r.status = 200;
      if (failures > 0) {
        --failures;
        r.status = 500;
        return r;
      }
      if (!c.disabled) return std::nullopt;
      BoardAnswer off;
      off.disabled = true;
      r.body = EventWire::WriteBoard(d, off).dump();
      return r;
    };
    AsteroidPopups::OpenEventResult(*popups, c.given ? std::optional<ResultRecord>(demo->Result()) : std::nullopt, {},
                                         false, false);
    Frames();
    auto* popup = Open<EventClaimPopup>();
    ASSERT_NE(popup, nullptr);
    if (c.failures > 0) {
      EXPECT_EQ(popup->state(), State::Loading);
      EXPECT_TRUE(popup->CloseButton->gameObject()->activeSelf()) << "a failed ask lets the player leave";
      real += ResultFetch::kFetchRetrySeconds[0] + 0.1;
      Frames();
    }
    EXPECT_EQ(popup->state(), c.state);
    const bool rewards = c.state == State::Rewards;
    EXPECT_EQ(popup->ClaimButton->gameObject()->activeSelf(), rewards);
    EXPECT_EQ(popup->RewardsRoot->gameObject()->activeSelf(), rewards);
    EXPECT_EQ(popup->NoRewardText->gameObject()->activeSelf(), c.state == State::NoRewards);
    EXPECT_EQ(popup->CloseButton->gameObject()->activeSelf(), !rewards) << "a result to claim cannot be left";
    if (rewards) {
      // Every count reads "x" and the amount: 450 gems, one large chest.
      const std::string& text = popup->RewardsText->text();
      EXPECT_NE(text.find("> x450"), std::string::npos) << text;
      EXPECT_NE(text.find(Loc::Get("Content.Chest.Large") + " x1"), std::string::npos) << text;
      EXPECT_EQ(popup->RankText->text(), Loc::Get("Common.FinalRankLabel", "3"));
      EXPECT_EQ(popup->StageText->text(),
                Loc::Get("Events.Asteroid.Result.Reached", demo->event().config().FieldName(demo->Result().stage)));
    }
    if (c.state == State::NoRewards) {
      // Nothing owed: the score is what the run earned, not the server's cleared best.
      const EventScore earned = EventScore::From(demo->event().state().Run().Earned);
      ASSERT_TRUE(earned.HasScore());
      EXPECT_EQ(popup->ScoreText->text(),
                Loc::Get("Common.ScoreLabel", EventScreens::Of(EventModeId::Asteroid)->FormatScore(earned)));
    }
    // Whatever the state, the summary shows the field reached by its picture.
    ASSERT_TRUE(popup->StageIcon);
    EXPECT_TRUE(popup->StageIconRoot->gameObject()->activeSelf());
    ASSERT_NE(popup->StageIcon->sprite(), nullptr);
    EXPECT_EQ(popup->Fetch() != nullptr, !c.given) << "a handed record is not fetched again";
  }
  EventClaimPopup::Clock = nullptr;
  EventClaimPopup::Jitter = nullptr;
}

// A successful join enters at once, every popup closed; opened again while joined, the button
// enters; an entry waits while the main run finishes a planet.
TEST_F(AsteroidScreensTest, EntryJoinsThenEnters) {
  Start({.own_rank = 0});
  EventSystem& sys = demo->system();
  ASSERT_FALSE(sys.IsJoined());
  ASSERT_TRUE(EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Join, {}));
  Frames();
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->Mode, EventModeId::Asteroid) << "the template knows its mode";
  EXPECT_EQ(entry->JoinButtonText->text(), Loc::Get("Common.Join"));
  // The route holds every field; outside a run only the first is reached.
  auto opaque = [&] {
    std::string row;
    for (const Ref<ui::Image>& icon : entry->Route()) row += icon && icon->color().a > 0.99f ? '1' : '0';
    return row;
  };
  ASSERT_EQ(static_cast<std::int32_t>(entry->Route().size()), demo->event().config().FieldCount());
  EXPECT_EQ(opaque(), "1" + std::string(entry->Route().size() - 1, '0'));
  const std::int32_t before = demo->event().state().Run().Entries;
  entry->OnJoinClicked();
  Frames(12);
  ASSERT_TRUE(sys.IsJoined());
  EXPECT_EQ(demo->event().state().RunKey(), sys.Window().Key) << "the join starts the window's run";
  EXPECT_EQ(demo->event().state().Run().Entries, before + 1) << "one tap joins and enters";
  EXPECT_EQ(Open<EventJoinPopup>(), nullptr) << "entering closes every popup";

  ASSERT_TRUE(EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Join, {}));
  Frames();
  entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr) << "no hand-over to the board";
  EXPECT_EQ(entry->JoinButtonText->text(), Loc::Get("Common.Enter"));
  EXPECT_NE(entry->DescriptionText->text().find(demo->event().config().FieldName(1)), std::string::npos);
  // A run on its third field has reached three stops.
  demo->event().state().Run().Field = 3;
  entry->Refresh();
  EXPECT_EQ(opaque(), "111" + std::string(entry->Route().size() - 3, '0'));
  demo->event().state().Run().Field = 1;
  entry->Refresh();

  bool finishing_planet = true;
  AsteroidScreens::EnterWait = [&] { return finishing_planet; };
  const std::int32_t entries = demo->event().state().Run().Entries;
  entry->OnJoinClicked();
  Frames(12);
  EXPECT_EQ(Open<EventJoinPopup>(), nullptr) << "entering closes every popup";
  EXPECT_EQ(demo->event().state().Run().Entries, entries) << "waits for the planet";
  finishing_planet = false;
  Frames(2);
  EXPECT_EQ(demo->event().state().Run().Entries, entries + 1);
  AsteroidScreens::EnterWait = nullptr;
}

// The board's header: the own rank and score under their captions, and the field in play with
// its generated icon and the share cleared; the reward table is the only button.
TEST_F(AsteroidScreensTest, BoardHeaderShowsTheOwnPlaceAndTheField) {
  Start({});
  EventSystem& sys = demo->system();
  float cleared = 0.999f;
  AsteroidScreens::FieldProgress = [&] { return cleared; };
  demo->event().state().Run().Field = 3;
  ASSERT_TRUE(EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Board, {}));
  Frames();
  auto* board = Open<EventBoardPopup>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->RankHeaderText->text(), Loc::Get("Events.Board.Rank"));
  EXPECT_EQ(board->ScoreHeaderText->text(), Loc::Get("Events.Board.Score"));
  EXPECT_EQ(board->MyRankText->text(), "12");
  EXPECT_EQ(board->MyScoreText->text(), EventScreens::Of(EventModeId::Asteroid)->FormatScore(sys.LiveScore()));
  EXPECT_EQ(board->StageNameText->text(), demo->event().config().FieldName(3));
  ASSERT_TRUE(board->StageIcon->gameObject()->activeSelf());
  EXPECT_EQ(board->StageIcon->sprite(), AsteroidFieldIcons::Get(demo->event().config(), 3));
  EXPECT_NE(AsteroidFieldIcons::Get(demo->event().config(), 3), AsteroidFieldIcons::Get(demo->event().config(), 4));
  EXPECT_EQ(board->StageProgressText->text(), "99%") << "whole percents, rounded down";
  EXPECT_FLOAT_EQ(board->StageProgressFill->GetComponent<ui::RectTransform>()->anchorMax().x, 0.999f);
  // A field changed and cleared further is followed frame by frame.
  demo->event().state().Run().Field = 4;
  cleared = 0.25f;
  Frames(1);
  EXPECT_EQ(board->StageNameText->text(), demo->event().config().FieldName(4));
  EXPECT_EQ(board->StageProgressText->text(), "25%");
  EXPECT_FALSE(board->ProgressButton->gameObject()->activeSelf()) << "no store button on the board";
  EXPECT_TRUE(board->RewardsButton->gameObject()->activeSelf());
  AsteroidScreens::FieldProgress = nullptr;
}

// The reward table's field rows carry each field's icon before its name; the rank bands none.
TEST_F(AsteroidScreensTest, RewardTableFieldRowsShowTheirIcons) {
  Start({});
  ASSERT_TRUE(EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Rewards, {}));
  Frames();
  auto* table = Open<EventRewardsPopup>();
  ASSERT_NE(table, nullptr);
  const AsteroidEventConfig& c = demo->event().config();
  int fields = 0;
  for (const EventRewardsPopup::Band& b : table->Bands) {
    if (!b.Root || !b.Root->activeSelf()) continue;
    const std::string& label = b.RankText->text();
    std::int32_t field = 0;
    for (std::int32_t f = 1; f <= c.FieldCount(); ++f)
      if (label.find(c.FieldName(f)) != std::string::npos) field = f;
    EXPECT_EQ(b.Icon->gameObject()->activeSelf(), field > 0) << label;
    if (field > 0) {
      ++fields;
      EXPECT_EQ(b.Icon->sprite(), AsteroidFieldIcons::Get(c, field)) << label;
    }
  }
  EXPECT_GT(fields, 0);
}

// Every weapon's description fits the info popup's box (the longest, the prism lance's, too).
TEST_F(AsteroidScreensTest, EveryWeaponDescriptionFitsItsBox) {
  Start({});
  for (std::int32_t w = 0; w < kAsteroidWeaponKindCount; ++w) {
    SCOPED_TRACE(AsteroidWeaponKindName(static_cast<AsteroidWeaponKind>(w)));
    popups->CloseAllPopups({});
    Frames(12);
    AsteroidPopups::OpenWeaponInfo(*popups, w, {}, false);
    Frames();
    auto* info = Open<AsteroidWeaponInfoPopup>();
    ASSERT_NE(info, nullptr);
    ui::Label* d = info->DescriptionText.get();
    ASSERT_NE(d, nullptr);
    ASSERT_FALSE(d->text().empty());
    EXPECT_LE(d->preferredHeight(), d->rectTransform()->rect().height + 0.5f) << d->text();
  }
}

// The pick's cards are fixed when bound: short of ACR they stay off; with it a tap unlocks.
TEST_F(AsteroidScreensTest, WeaponPickUnlocksOnTheShipAndCloses) {
  Start({});
  AsteroidRun& run = demo->event().run();
  run.state().Run().Wallet = BigDouble(0);
  AsteroidPopups::OpenWeaponSelect(*popups, 0, {}, false);
  Frames();
  auto* pick = Open<AsteroidWeaponPickPopup>();
  ASSERT_NE(pick, nullptr);
  ASSERT_FALSE(pick->Shown().offer.empty());
  EXPECT_FALSE(pick->Cards[0].Button->interactable());
  const std::int32_t owned = run.economy.OwnedWeaponCount();
  pick->OnCardClicked(0);
  EXPECT_EQ(run.economy.OwnedWeaponCount(), owned) << "refused: no ACR";
  EXPECT_EQ(Open<AsteroidWeaponPickPopup>(), pick);

  run.state().Run().Wallet = run.economy.NextUnlockCost() * BigDouble(2);
  pick->Bind();
  EXPECT_TRUE(pick->Cards[0].Button->interactable());
  const std::int32_t weapon = pick->Shown().offer[0];
  pick->OnCardClicked(0);
  Frames(12);
  EXPECT_TRUE(run.economy.IsWeaponOwned(weapon));
  EXPECT_EQ(run.economy.WeaponShip(weapon), 0);
  EXPECT_EQ(Open<AsteroidWeaponPickPopup>(), nullptr);
}

// A purchase the gems do not cover changes nothing; a covered one redraws the rows.
TEST_F(AsteroidScreensTest, UpgradesBuyAndRefuse) {
  Start({.gems = 0});
  popups->Open(AsteroidPopups::Upgrades, {}, false);
  Frames();
  auto* up = Open<AsteroidUpgradesPopup>();
  ASSERT_NE(up, nullptr);
  AsteroidRun& run = demo->event().run();
  const std::size_t first = static_cast<std::size_t>(run.economy.ShipCount());
  ASSERT_LT(first, up->Shown().size());
  up->OnBuyClicked(first);
  EXPECT_EQ(run.upgrades.Level(AsteroidUpgradeKind::DamageMultiplier), 0);
  run.gems.AwardDirect(500, "test");
  Frames();
  EXPECT_TRUE(up->Shown()[first].affordable) << "the rows follow the gem balance";
  const std::int64_t before = run.gems.Balance();
  up->OnBuyClicked(first);
  EXPECT_EQ(run.upgrades.Level(AsteroidUpgradeKind::DamageMultiplier), 1);
  EXPECT_EQ(up->Shown()[first].level, Loc::Get("Common.LevelDot", 2));
  EXPECT_EQ(up->BalanceText->text(), run.gems.Format(before - 90));
}

// The completion waits behind an open popup, then climbs from the rank before the field to the
// rank now, counting every rank once.
TEST_F(AsteroidScreensTest, FieldCompletedWaitsThenClimbs) {
  Start({});
  popups->Open(AsteroidPopups::BoostInfo, {}, false);
  Frames();
  AsteroidFieldCompletion c;
  c.CompletedField = 3;
  c.FieldName = "Ryugu";
  c.NextFieldName = "Eros";
  c.RankBefore = 19;
  c.GemsAwarded = 40;
  bool closed = false;
  std::int64_t handed = 0;
  AsteroidFieldCompletedPopup::HandGems = [&](std::int64_t g) { handed += g; };
  ASSERT_TRUE(AsteroidScreens::OpenFieldCompleted(c, [&] { closed = true; }));
  AsteroidScreens::Tick();
  Frames();
  EXPECT_EQ(Open<AsteroidFieldCompletedPopup>(), nullptr) << "held while another popup shows";
  popups->CloseAllPopups({});
  Frames(12);
  AsteroidScreens::Tick();
  Frames();
  auto* done = Open<AsteroidFieldCompletedPopup>();
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->ClimbText->text(), "\xE2\x96\xB2" "7");
  ASSERT_TRUE(done->FieldIcon->gameObject()->activeSelf());
  EXPECT_EQ(done->FieldIcon->sprite(), AsteroidFieldIcons::Get(demo->event().config(), 3)) << "the cleared field's icon";
  std::vector<std::int32_t> shown;
  done->Climb->RankShown = [&](std::int32_t r) { shown.push_back(r); };
  Frames(90);  // the climb's 2.2 s
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 12);
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_LT(shown[i], shown[i - 1]) << "each rank once, upwards";
  EXPECT_FALSE(done->Climb->Climb().Running());
  done->Close();
  Frames(12);
  EXPECT_TRUE(closed);
  EXPECT_EQ(handed, 40) << "the held gems go to the HUD once";
  AsteroidFieldCompletedPopup::HandGems = nullptr;
}

// The entry button's badge lights for a full collector not seen yet, outside the event only, and
// again for the next fill after a collection.
TEST_F(AsteroidScreensTest, ButtonBadgeForAFullCollectorUnseen) {
  Start({});
  EventSystem& sys = demo->system();
  AsteroidEvent& e = demo->event();
  sys.MarkSeen();
  e.run().collector.StartIfNeeded();
  ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
  EventButtonUI* button = BuildEventButton(canvas, EventModeId::Asteroid);
  Frames();
  ASSERT_FALSE(button->Shown().badge);

  demo->SetNow(demo->Now() + 41 * 360);  // past the capacity of 40
  ASSERT_TRUE(e.run().collector.IsFull());
  ASSERT_TRUE(sys.IsJoined());
  ASSERT_EQ(e.state().RunKey(), sys.Window().Key);
  ASSERT_NE(EventScreens::Of(EventModeId::Asteroid), nullptr);
  ASSERT_TRUE(EventScreens::Of(EventModeId::Asteroid)->badge());
  button->Refresh();
  EXPECT_TRUE(button->Shown().badge);
  AsteroidScreens::InEvent = [] { return true; };
  button->Refresh();
  EXPECT_FALSE(button->Shown().badge) << "not while inside the event";
  AsteroidScreens::InEvent = nullptr;

  button->Open();
  button->Refresh();
  EXPECT_FALSE(button->Shown().badge) << "this fill was seen";
  Frames();
  EXPECT_NE(Open<EventJoinPopup>(), nullptr) << "a joined player meets the entry popup, where the field is entered again";
  popups->CloseAllPopups({});
  Frames(12);

  ASSERT_GT(e.run().collector.Collect(), 0);
  demo->SetNow(demo->Now() + 41 * 360);
  button->Refresh();
  EXPECT_TRUE(button->Shown().badge) << "a new fill is unseen again";
}

// After the joined window ends the button shows "!" until the owed check answers; once it says
// nothing is owed the mark and the badge clear.
TEST_F(AsteroidScreensTest, ButtonMarkClearsWhenNothingIsOwed) {
  struct Case {
    const char* what;
    bool by_result_popup;  // the result popup's fetch, else the system's own owed check
  };
  for (const Case& c : {Case{"owed check", false}, Case{"result popup", true}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Start({});
    EventSystem& sys = demo->system();
    sys.MarkSeen();
    ui::Canvas* canvas = ui::kit::MakeCanvas(ui::kit::CanvasPreset::Hud);
    EventButtonUI* button = BuildEventButton(canvas, EventModeId::Asteroid);
    Frames();
    const EventWindow w = sys.Window();
    demo->SetNow(w.EndsAt + 5);
    sys.RefreshLocalState();
    button->Refresh();
    EXPECT_EQ(button->TimerText->text(), "!");
    EXPECT_TRUE(button->Shown().badge);
    demo->SetNow(w.EndsAt + sys.config().grace_seconds + EventSystem::kSettleDelaySeconds + 5);
    demo->ServerMovesOn();
    if (c.by_result_popup) {
      AsteroidPopups::OpenEventResult(*popups, std::nullopt, {}, false, false);
      Frames(12);
      auto* popup = Open<EventClaimPopup>();
      ASSERT_NE(popup, nullptr);
      EXPECT_EQ(popup->state(), EventClaimPopup::State::NoRewards);
    } else {
      sys.Tick();
    }
    Frames(12);
    ASSERT_FALSE(sys.ResultDue()) << "nothing is owed";
    EXPECT_NE(button->TimerText->text(), "!");
    EXPECT_FALSE(button->Shown().badge);
  }
}

TEST(CollectorButtonFill, LoopsEveryCycle) {
  struct Case {
    double t;
    float fill;
  } cases[] = {{0, 0}, {0.5, 0.25f}, {1.9, 0.95f}, {2, 0}, {5, 0.5f}};
  for (const Case& c : cases) EXPECT_NEAR(AsteroidCollectorButtonUI::FillAt(c.t, 2), c.fill, 1e-5) << c.t;
  EXPECT_GE(AsteroidCollectorButtonUI::FillAt(3, 0), 0.0f) << "a zero cycle is bounded";
}

// The reroll: "Loading..." without an ad, locked while the ad plays (a tap and the backdrop do
// nothing), a new offer after the reward and no second reroll; the same offer after giving up.
TEST_F(AsteroidScreensTest, WeaponPickRerollsOncePerOfferAfterAnAd) {
  Start({});
  ads::StandInRewardedAds* stand_in = ads::RewardedAds::StandIn();
  ASSERT_NE(stand_in, nullptr);
  stand_in->loaded = false;
  stand_in->hold = true;
  AsteroidPopups::OpenWeaponSelect(*popups, 0, {}, false);
  Frames();
  auto* pick = Open<AsteroidWeaponPickPopup>();
  ASSERT_NE(pick, nullptr);
  ASSERT_TRUE(pick->Shown().can_reroll);
  EXPECT_FALSE(pick->RerollButton->interactable());
  EXPECT_EQ(pick->RerollText->text(), Loc::Get("Common.Loading"));
  stand_in->SetLoaded(true);
  Frames();
  EXPECT_TRUE(pick->RerollButton->interactable()) << "the loaded ad refreshes the button";

  const std::vector<std::int32_t> first = pick->Shown().offer;
  stand_in->reward = false;
  pick->OnRerollClicked();
  ASSERT_TRUE(pick->AdPending());
  EXPECT_FALSE(pick->OnDarkImageClicked());
  const std::int32_t owned = demo->event().run().economy.OwnedWeaponCount();
  pick->OnCardClicked(0);
  EXPECT_EQ(demo->event().run().economy.OwnedWeaponCount(), owned) << "a tap during the ad does nothing";
  ASSERT_TRUE(stand_in->Finish());
  EXPECT_FALSE(pick->AdPending());
  EXPECT_EQ(pick->Shown().offer, first) << "no reward: the same offer";
  EXPECT_TRUE(pick->Shown().can_reroll);

  stand_in->reward = true;
  pick->OnRerollClicked();
  ASSERT_TRUE(stand_in->Finish());
  EXPECT_NE(pick->Shown().offer, first);
  EXPECT_FALSE(pick->Shown().can_reroll);
  EXPECT_FALSE(pick->RerollButton->gameObject()->activeSelf());
  stand_in->hold = false;
}

// Every text of the mode's own popups at least the kit's smallest size on every phone shape: a
// popup too tall for a landscape screen lays itself out wide (the collector) or lets its scrolled
// cards or rows give way (the shop, the upgrades, the board, the reward table) instead of
// shrinking its text as a whole.
TEST_F(AsteroidScreensTest, ThePopupsTextStaysReadableOnEveryShape) {
  const struct {
    const char* what;
    std::function<void(gameui::GamePopupController&)> open;
  } popups_shown[] = {
      {"collector", [](gameui::GamePopupController& p) { p.Open(AsteroidPopups::Collector, {}, false); }},
      {"shop", [](gameui::GamePopupController& p) { p.Open(AsteroidPopups::Shop, {}, false); }},
      {"upgrades", [](gameui::GamePopupController& p) { p.Open(AsteroidPopups::Upgrades, {}, false); }},
      {"boost info", [](gameui::GamePopupController& p) { p.Open(AsteroidPopups::BoostInfo, {}, false); }},
      {"weapon pick", [](gameui::GamePopupController& p) { AsteroidPopups::OpenWeaponSelect(p, 0, {}, false); }},
      {"board", [](gameui::GamePopupController&) { EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Board, {}); }},
      {"rewards",
       [](gameui::GamePopupController&) { EventPopups::Open(EventModeId::Asteroid, EventPopupRole::Rewards, {}); }},
  };
  const float smallest = ui::kit::Theme::Current().type.minimum;
  for (const test_support::ScreenShape shape :
       {test_support::ScreenShape{720, 1280}, test_support::ScreenShape{720, 1560}, test_support::ScreenShape{1280, 720}}) {
    if (demo) EventModeRegistry::Main().Unregister(demo->system());
    AsteroidScreens::Uninstall();
    demo.reset();
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    popups = gameui::GamePopupController::Create();
    Start({});
    for (const auto& p : popups_shown) {
      SCOPED_TRACE(std::string(p.what) + " " + std::to_string(shape.width) + "x" + std::to_string(shape.height));
      p.open(*popups);
      Frames(12);
      const std::vector<gameui::Popup*> open = popups->OpenPopups();
      ASSERT_FALSE(open.empty());
      gameui::Popup* shown = open.back();
      std::string which;
      EXPECT_GE(test_support::SmallestTextSize(shown->gameObject(), popups->transform(), &which), smallest - 0.01f)
          << which;
      Transform* panel = shown->transform()->Find("Panel");
      ASSERT_NE(panel, nullptr);
      EXPECT_TRUE(test_support::OnScreen(panel->gameObject()->GetComponent<ui::RectTransform>(), shape));
      popups->CloseAllPopups({});
      Frames(12);
    }
  }
}

}  // namespace
}  // namespace orv::events
