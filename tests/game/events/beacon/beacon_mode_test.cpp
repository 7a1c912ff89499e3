// The beacon mode, which only its own folder knows, through the framework's paths: the shared
// tables list it, its schedule and line-up token are read, a mode hook answers for it, its client
// joins, reports and claims through its descriptor, and its board opens from the field its screens
// name, with its HUD entry in place.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/views/event_board_popup.h"
#include "game/events/framework/views/event_popups.h"
#include "wire/events/event_wire.h"
#include "wire/events/events_config.h"
#include "wire/events/mode_descriptor.h"
#include "game/localization/localization.h"
#include "game/seams/event_mode_hooks.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/hud_modes.h"
#include "tests/game/events/beacon/beacon_mode.h"
#include "tests/game/online/online_fakes.h"
#include "tests/support/ui_scene.h"

namespace orv::events {
namespace {

using beacon::kMode;

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC
// Rolling 72 h windows from the Monday before: the test's clock is inside the first.
constexpr const char* kConfig = R"({
  "beacon": {"rolling": true, "rollingAnchorDateUtc": "2026-12-28", "durationHours": 72, "bucketSize": 5}
})";

const ModeDescriptor& D() { return ModeDescriptors::Of(kMode); }

// Its record: the framework's layer and nothing of its own.
struct BeaconRecord {
  EventRecord Event;
};
ORV_RECORD(BeaconRecord, Event)

EventsConfig Config() {
  std::string error;
  auto c = ParseEventsConfig(kConfig, &error);
  EXPECT_TRUE(c) << error;
  return c ? *c : EventsConfig::Defaults();
}

TEST(BeaconMode, TheSharedTablesListItFromItsRegistration) {
  const auto& all = ModeDescriptors::All();
  ASSERT_FALSE(all.empty());
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].id, all[i].id) << "in id order";
  EXPECT_EQ(all.back().id, kMode);
  EXPECT_EQ(ModeDescriptors::Find("beacon"), &D());
  EXPECT_EQ(ModeDescriptors::Find(kMode), &D());
  EXPECT_EQ(ModeDescriptors::Find(static_cast<EventModeId>(10)), nullptr);
  EXPECT_THROW(ModeDescriptors::Of(static_cast<EventModeId>(10)), std::out_of_range);

  // Its schedule member is read, its defaults come from its descriptor.
  EXPECT_EQ(EventsConfig::Defaults().Of(kMode).schedule.duration_hours, 72);
  const EventsConfig c = Config();
  EXPECT_EQ(c.Of(kMode).bucket_size, 5);
  EXPECT_TRUE(c.ScheduleOf(kMode).WindowAt(kTuesday + 3600, {false, "", nullptr}).IsActive);

  // Its line-up token, in the slot it calls home, picked when the plan names it and it is on.
  online::EventCalendar::Entry e;
  ASSERT_TRUE(online::EventCalendar::TryFind("beacon", e));
  EXPECT_EQ(e.Id, beacon::kLineupId);
  EXPECT_EQ(online::EventCalendar::HomeSlot(beacon::kLineupId), online::EventSlot::Weekday);
  EventsConfig lined = EventsConfig::Defaults();
  lined.lineup_weekday = "beacon";
  EXPECT_EQ(lined.Lineup().PickInWeek(online::EventSlot::Weekday, 3).Name, "beacon");
  lined.modes[static_cast<std::size_t>(kMode)].enabled = false;
  const std::string fallback = online::EventCalendar::TokenForWeek(
      online::EventCalendar::Parse(online::EventCalendar::DefaultFor(online::EventSlot::Weekday)), 3);
  EXPECT_EQ(lined.Lineup().PickInWeek(online::EventSlot::Weekday, 3).Name, fallback) << "off: the default's turn";
  EXPECT_NE(fallback, "beacon");

  // A mode hook keeps an answer for its number as for any built mode's.
  ModeHook<int(EventModeId)> hook{"BeaconModeTest::Hook"};
  HookHandle held = hook.Install(kMode, [] { return 9; });
  EXPECT_EQ(hook(kMode), 9);
  EXPECT_EQ(hook(EventModeId::Dyson), 0);
}

// Two modes never share a stored number, a wire name or a line-up token; no number lies past the
// tables indexed by id.
TEST(BeaconMode, ARegistrationThatWouldCollideIsRefused) {
  const std::size_t modes = ModeDescriptors::All().size();
  struct Case {
    const char* what;
    EventModeId id;
    const char* name;
  };
  const Case cases[] = {
      {"the beacon's number", kMode, "lighthouse"},
      {"a built mode's number", EventModeId::Dyson, "lighthouse"},
      {"the beacon's name", static_cast<EventModeId>(11), "beacon"},
      {"past the table", static_cast<EventModeId>(kMaxEventModes), "lighthouse"},
      {"a negative number", static_cast<EventModeId>(-1), "lighthouse"},
      {"no name", static_cast<EventModeId>(11), ""},
  };
  for (const Case& c : cases) {
    ModeDescriptor d = D();
    d.id = c.id;
    d.name = c.name;
    EXPECT_THROW(ModeDescriptors::Register(d), std::invalid_argument) << c.what;
  }
  EXPECT_EQ(ModeDescriptors::All().size(), modes);
  for (const char* token : {"beacon", "dyson", "none", ""})
    EXPECT_THROW(online::EventCalendar::Register({token, static_cast<online::EventId>(11), online::EventSlot::Weekday}),
                 std::invalid_argument)
        << token;
  EXPECT_THROW(online::EventCalendar::Register({"lighthouse", online::EventId::None, online::EventSlot::Weekday}),
               std::invalid_argument);
}

// One install: a store in memory, the functions client over a scripted transport, the test's clock.
class BeaconClientTest : public ::testing::Test {
 protected:
  BeaconClientTest() : functions_({}, tokens_.Bind(), net.Bind()) {}
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    mode.server = &D();
    mode.save_key = "test.beacon";
    mode.live_score = [this] { return EventScore::FromValue(points); };
    mode.enter = [this](const std::string&) { return ++entered > 0; };
    rewards.Register("Gem", 0, [this](std::int32_t n) { gems += n; });
    sys = std::make_unique<EventSystem>(
        mode, Config(), state, EventClient(D(), &functions_), rewards,
        EventClock{[this] { return now; }, [this] { return real; }},
        EventIdentity{[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string("DE"); }});
  }
  void TearDown() override {
    sys.reset();
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  std::string LastFunction() const {
    const std::string& url = net.sent.back().url;
    return url.substr(url.rfind('/') + 1);
  }
  Json LastBody() const { return *ParseJson(net.sent.back().body); }
  void Answer(const BoardAnswer& a) { net.Answer(200, EventWire::WriteBoard(D(), a).dump()); }
  BoardAnswer Ok(bool joined, EventScore best = {}) {
    BoardAnswer a;
    a.success = true;
    a.window = sys->Window();
    PlayerRecord p;
    p.user_id = "me";
    p.joined = joined;
    p.best = best;
    a.player = p;
    return a;
  }

  online::testing::FakeTransport net;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  ClientMode mode;
  StoredEventState<BeaconRecord> state{"test.beacon", "Beacon"};
  RewardRegistry rewards{"Beacon"};
  std::unique_ptr<EventSystem> sys;
  double points = 0;
  int entered = 0, gems = 0;

 private:
  online::testing::FakeTokens tokens_;
  online::FunctionsClient functions_;
};

TEST_F(BeaconClientTest, ItJoinsReportsAndClaimsThroughItsOwnFunctions) {
  EventModeRegistry registry;
  registry.Register(*sys);
  ASSERT_EQ(registry.Find(kMode), sys.get());
  const EventWindow w = sys->Window();
  ASSERT_TRUE(w.IsActive);

  sys->Join(nullptr);
  EXPECT_EQ(LastFunction(), "joinbeaconevent");
  Answer(Ok(true));
  EXPECT_TRUE(sys->TryEnter());
  EXPECT_EQ(entered, 1);

  points = 42;
  registry.FlushAll();
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_EQ(LastFunction(), "submitbeaconscore");
  EXPECT_EQ(LastBody()["points"], 42);
  Answer(Ok(true, EventScore::FromValue(42)));
  EXPECT_EQ(sys->state().Best(), EventScore::FromValue(42));

  // The window ends; the owed result is found and claimed once.
  now = w.EndsAt + 60;
  real += 10;
  registry.TickAll();
  ASSERT_EQ(net.pending.size(), 1u);
  EXPECT_EQ(LastFunction(), "openbeaconevent");
  BoardAnswer open = Ok(false);
  open.window = sys->Window();
  ResultRecord r;
  r.key = w.Key;
  r.final_rank = 1;
  r.member_count = 3;
  r.rewards = {{"Gem", 25}};
  open.pending_result = r;
  Answer(open);
  bool granted = false;
  sys->Claim([&](const ClaimReply&, bool g) { granted = g; });
  EXPECT_EQ(LastFunction(), "claimbeaconreward");
  ClaimAnswer c;
  c.success = true;
  c.result = r;
  net.Answer(200, EventWire::WriteClaim(D(), c).dump());
  EXPECT_TRUE(granted);
  EXPECT_EQ(gems, 25);
}

TEST_F(BeaconClientTest, ItsBoardOpensFromTheFieldItsScreensNameAndItsButtonHasItsSlot) {
  PlayerData::DropCache();
  Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
  test_support::ResetHeadlessUiScene(720, 1280);
  gameui::GamePopupController* popups = gameui::GamePopupController::Create();
  EventScreens::Register(beacon::Screens());
  EventModeRegistry::Main().Register(*sys);
  EXPECT_EQ(EventPopups::FieldName(kMode, EventPopupRole::Board), "BeaconEventBoardPopupPrefab");

  EXPECT_FALSE(EventPopups::Open(kMode, EventPopupRole::Board, {})) << "no template yet";
  *EventPopups::Field(*popups, kMode, EventPopupRole::Board) = EventBoardPopup::MakeTemplate(kMode);
  ASSERT_TRUE(EventPopups::Open(kMode, EventPopupRole::Board, {}));
  EventBoardPopup* board = nullptr;
  for (gameui::Popup* p : popups->OpenPopups())
    if (auto* b = dynamic_cast<EventBoardPopup*>(p)) board = b;
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->Mode, kMode);

  EXPECT_EQ(gameui::HudModes::Of(kMode).button, gameui::IconSlot::Event6);
  EXPECT_EQ(gameui::HudModes::OwnerOf(gameui::IconSlot::Event6), kMode);
  EXPECT_TRUE(gameui::HudModes::Is(kMode, gameui::HudModeEntry::Layout::Overlay));

  EventModeRegistry::Main().Unregister(*sys);
  anim::Tweens::Clear();
  Engine::Reset();
  Input::Reset();
}

}  // namespace
}  // namespace orv::events
