// The Dyson event played through the gameplay scene against the real server (in-process on
// loopback, its clock set by the test, the same schedule file on both sides): the icon column
// shows the button while the window runs; the player joins and enters, the generators pay
// credits, a prestige pays points, buying past the seat's cells claims a ring column through the
// server, the board gives the rank the server computed, leaving gives the main run back as it was,
// and after the window the result is claimed once.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "engine/core/scene.h"
#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/scene/dyson_mode_session.h"
#include "game/events/dyson/screens/dyson_hud.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/views/event_button_ui.h"
#include "game/events/framework/views/event_join_popup.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/run/fx/ship_trail_fx.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/shell/shell_scenes.h"
#include "game/state/player_data.h"
#include "game/ui/game_popup_controller.h"
#include "game/hud/gameplay_ui.h"
#include "game/hud/icons_ui.h"
#include "tests/support/event_contract_fixture.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/server/test_server.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kStart = 1800230400;  // 2027-01-18 00:00 UTC, the rolling anchor
constexpr std::int64_t kEnd = kStart + 3 * 86400;

// Rolling 3-day windows; a home of 6 columns four cells high, gaps of 2 columns beside it; the
// growth bound starts high enough for the full seat the walk buys with points it is given.
constexpr const char* kSchedule = R"({
  "dyson": {"rolling": true, "rollingAnchorDateUtc": "2027-01-18", "durationHours": 72, "bucketSize": 10,
    "graceSeconds": 20, "submitSpacingSeconds": 0, "resultDays": 60,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 80}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}],
    "ring": {"homeColumns": 6, "gapColumns": 2, "gapPerPlanet": 1},
    "planets": {"firstEnergy": 1e12, "energyExponent": 2, "heights": [4]}, "growth": {"firstSlack": 6}}
})";

class DysonLiveWalk : public test::DriverTest {
 protected:
  DysonLiveWalk()
      : server([this](server::ServerSettings& s) {
          const std::string path = dir.File("events.json");
          std::ofstream(path) << kSchedule;
          s.events_file = path;
          s.id_token_ttl_seconds = 60LL * 86400;  // the clock jumps days ahead
        }) {
    std::string error;
    schedule = *ParseEventsConfig(kSchedule, &error);
    server.SetNowMs((kStart + 3600) * 1000);
  }
  void SetUp() override {
    test::DriverTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    session = server.Anonymous();
    functions = testing::ServerFunctions(server, http, [this] { return session.id_token; });
    DysonEvent::Sources s;
    s.system.functions = functions.get();
    s.system.clock = {[this] { return server.now_ms() / 1000; }, [this] { return real; }};
    s.system.identity = {[this] { return session.uid; }, [] { return std::string("Ada"); }, [] { return std::string("DE"); }};
    s.system.planets_completed = [] { return 100; };
    s.system.grants.gems = [this](std::int64_t n, const std::string&) { granted_gems += n; };
    s.gems = [] { return PlayerData::Gems(); };
    s.spend_gems = [](std::int64_t n, const std::string& sink) { return PlayerData::TrySpendGems(n, sink); };
    s.award_gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
    event = std::make_unique<DysonEvent>(schedule, LoadDysonConfig(Loc::AssetDir()), s);
    popups = gameui::GamePopupController::Create();
    EventModeRegistry::Main().Register(event->system());
    RegisterShellScenes();
    SceneManager::LoadScene("GameplayScene");
    Frames(3);
    auto* f = GameObject::Find("GameplayFeatures");
    features = f ? f->GetComponent<features::GameplayFeatures>() : nullptr;
  }
  void TearDown() override {
    if (GameObject* f = GameObject::Find("GameplayFeatures")) Destroy(f);
    Frames(1);
    EventModeRegistry::Main().Unregister(event->system());
    event.reset();
    PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);
    test::DriverTest::TearDown();
  }
  // Frames until `done`, the server's answers taken as they come; false after 20 s.
  bool FramesUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
      if (done()) return true;
      Frames(1);
      PumpMainThreadUntil([&] { return http.pending() == 0; }, 5);
    }
    return done();
  }
  gameui::GameplayUI* Hud() const { return features->Parts().hud; }
  GameObject* EventButton() const {
    gameui::IconsUI* icons = Hud() ? Hud()->Icons.get() : nullptr;
    return icons ? icons->Button(gameui::IconsUI::SlotOf(EventModeId::Dyson)) : nullptr;
  }
  template <class P>
  P* Open() {
    for (gameui::Popup* p : popups->OpenPopups())
      if (auto* t = dynamic_cast<P*>(p)) return t;
    return nullptr;
  }

  server::testing::TempDir dir;
  TestServer server;
  HttpClient http;
  EventsConfig schedule;
  TestServer::Session session;
  std::unique_ptr<online::FunctionsClient> functions;
  double real = 1000;
  std::int64_t granted_gems = 0;
  std::unique_ptr<DysonEvent> event;
  gameui::GamePopupController* popups = nullptr;
  features::GameplayFeatures* features = nullptr;
};

TEST_F(DysonLiveWalk, JoinEarnPrestigeClaimACellReadTheBoardLeaveAndClaimTheResultOnce) {
  ASSERT_NE(features, nullptr);
  run::PlanetMiningSetup* driver = features->Parts().run;
  ASSERT_NE(driver, nullptr);
  ASSERT_NE(driver->Planet(), nullptr);
  EventSystem& sys = event->system();
  ASSERT_TRUE(sys.Window().IsActive);
  GameObject* button = EventButton();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->activeSelf()) << "the window runs";
  const int solid = driver->Planet()->Grid()->SolidCount();
  const double main_credits = PlayerData::Credits().ToDouble();
  const std::int32_t planet = run::SectorProgress::Current();

  // The button opens the entry popup; its join goes to the server, which gives a seat.
  button->GetComponent<EventButtonUI>()->Open();
  Frames(3);
  auto* entry = Open<EventJoinPopup>();
  ASSERT_NE(entry, nullptr);
  ASSERT_TRUE(FramesUntil([&] { return entry->JoinButton && entry->JoinButton->interactable(); }))
      << "the entry popup never had the server's window";
  entry->OnJoinClicked();
  ASSERT_TRUE(FramesUntil([&] { return sys.IsJoined() && DysonModeSession::Active(); }))
      << "the join did not reach the server or the mode did not start";
  EXPECT_EQ(driver->Planet(), nullptr) << "the main run is torn down while inside";
  const auto seat = server.server().events()->seats().SeatOf("dyson", sys.Window().Key, session.uid);
  ASSERT_TRUE(seat) << "the server gave no seat";
  // The run's ambient dust drifts around the scene's camera, and goes with the scene.
  GameObject* root = GameObject::Find("DysonEvent");
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(driver->Config() && driver->Config()->Fx.AmbientDustPrefab) << "the shipped run has a dust template";
  EXPECT_NE(root->GetComponent<run::AmbientDustFx>(), nullptr) << "no dust in the Dyson scene";

  // The generators pay credits as the scene runs.
  DysonEconomy& eco = event->economy();
  const BigDouble before = eco.Credits();
  Frames(180);
  EXPECT_GT(eco.Credits(), before) << "three seconds of generators paid nothing";

  // A prestige turns a million lifetime credits into points (69 at the shipped curve).
  eco.EarnCredits(BigDouble(1e6));
  ASSERT_TRUE(eco.CanPrestige());
  const BigDouble gain = eco.PrestigeGain();
  const BigDouble points = eco.Points();
  ASSERT_TRUE(eco.TryPrestige());
  EXPECT_EQ((eco.Points() - points).ToDouble(), gain.ToDouble());
  EXPECT_GE(gain.ToDouble(), 69);

  // Expand until the seat's home block is full; the next buy claims a column through the server.
  eco.AddPoints(BigDouble(1e9));
  const std::int64_t home = event->ExpandCapacity();
  ASSERT_GT(home, 0);
  for (int i = 0; i < 200 && eco.Cells() < home; ++i) ASSERT_TRUE(eco.BuyExpand());
  ASSERT_EQ(eco.Cells(), home);
  // A claim waits while a report is out (Busy); the walk taps when none is.
  ASSERT_TRUE(FramesUntil([&] { return !sys.SubmitInFlight(); }));
  bool answered = false;
  DysonExpandOutcome outcome{};
  event->expander().TryExpand([&](DysonExpandOutcome o) {
    outcome = o;
    answered = true;
  });
  ASSERT_TRUE(FramesUntil([&] { return answered; }));
  EXPECT_EQ(outcome, DysonExpandOutcome::Done);
  EXPECT_EQ(eco.Cells(), home + 1);
  EXPECT_GT(event->ExpandCapacity(), home) << "the claimed column adds room";
  const auto claimed = server.server().events()->seats().SeatOf("dyson", sys.Window().Key, session.uid);
  ASSERT_TRUE(claimed);
  EXPECT_EQ(claimed->claim_l + claimed->claim_r, 4) << "one column of the ring's height, stored by the server";

  // The score goes to the server; the board answers the rank it computed.
  real += 10;
  server.Advance(10'000);
  sys.TrySubmitLive(true);
  ASSERT_TRUE(FramesUntil([&] { return !sys.SubmitInFlight(); }));
  bool board = false;
  sys.OpenBoard([&](const BoardReply& r) { board = r.answer.success; }, true);
  ASSERT_TRUE(FramesUntil([&] { return board; }));
  EXPECT_EQ(sys.CurrentRank(), 1);
  auto* hud = root->GetComponentInChildren<DysonEventHudUI>();
  ASSERT_NE(hud, nullptr);
  Frames(30);
  EXPECT_EQ(hud->RankText->text(), Loc::Get("Common.RankLabel", "1"));

  // The exit tab leaves: the main run comes back as it was.
  GameObject* bar = Hud()->Layout(EventModeId::Dyson).TabBar.get();
  ASSERT_NE(bar, nullptr);
  auto* tabs = bar->GetComponent<DysonEventTabBar>();
  ASSERT_TRUE(tabs && tabs->ExitButton);
  tabs->ExitButton->onClick.Emit();
  ASSERT_TRUE(FramesUntil([&] { return !DysonModeSession::Active(); }));
  Frames(6);
  EXPECT_EQ(GameObject::Find("DysonEvent"), nullptr) << "the scene and its dust outlived the mode";
  ASSERT_NE(driver->Planet(), nullptr);
  EXPECT_EQ(run::SectorProgress::Current(), planet);
  EXPECT_EQ(driver->Planet()->Grid()->SolidCount(), solid);
  EXPECT_EQ(PlayerData::Credits().ToDouble(), main_credits);

  // After the window and its settlement the result is owed; claimed once, granted once.
  server.SetNowMs((kEnd + 120) * 1000);
  real += 4 * 86400;
  ASSERT_FALSE(sys.Window().IsActive && sys.Window().Key == "2027-01-18");
  ASSERT_TRUE(FramesUntil([&] {
    sys.Tick();
    return sys.ResultDue();
  })) << "no result was owed after the window";
  bool granted = false;
  ClaimReply reply;
  testing::ClaimAndWait(sys, granted, reply);
  EXPECT_TRUE(granted) << reply.answer.message;
  EXPECT_EQ(granted_gems, 80) << "the first rank's band";
  testing::ClaimAndWait(sys, granted, reply);
  EXPECT_FALSE(granted) << "a second claim grants nothing";
  EXPECT_EQ(granted_gems, 80);
}

}  // namespace
}  // namespace orv::events
