// The gates event's system against the real server (in-process, loopback, the event engine with
// the gates rules), its clock set by the test: two accounts join one bucket, enter and clear
// levels that are reported as they are cleared; a report two levels above the best is refused and
// leaves the best; the window's end takes them out; then the owed results and a claim granted once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "game/events/gates/gates_config_io.h"
#include "game/events/gates/gates_event_system.h"
#include "game/state/save_scheduler.h"
#include "tests/support/event_contract_fixture.h"
#include "tests/server/test_server.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kStart = 1800316800;  // 2027-01-19 00:00 UTC, a Tuesday
constexpr std::int64_t kEnd = kStart + 72 * 3600;
constexpr const char* kKey = "2027-01-19";

constexpr const char* kSchedule = R"({
  "gates": {"maxLevelStep": 1, "bucketSize": 4, "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 70}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 4}]}]}
})";

// One install: its own record under its own key, its session's token and the event over the real
// transport; the scene and the runner are flags.
struct Device {
  Device(TestServer& server, HttpClient& http, TestServer::Session s, const EventsConfig& events, double& real,
         const std::string& save_key)
      : session(std::move(s)), state(save_key) {
    functions = testing::ServerFunctions(server, http, [this] { return session.id_token; });
    GatesEventSystem::Sources src;
    src.functions = functions.get();
    src.clock = testing::ServerClock(server, real);
    src.identity = {[this] { return session.uid; }, [] { return std::string(); }, [] { return std::string("DE"); }};
    src.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    src.planets_completed = [] { return 1000; };
    src.ignore_unlock = [] { return false; };
    src.track = [](const std::string&, const std::string&, const std::vector<AnalyticsValue>&) {};
    EventSceneHost host;
    host.in_scene = [this] { return inside; };
    host.enter_scene = [this] { inside = true; };
    host.exit_scene = [this] { inside = false; };
    GatesSessionPort port;
    port.begin = [this](std::function<void(const GatesRunOutcome&)> ended) { end = std::move(ended); };
    gates = std::make_unique<GatesEventSystem>(events, ::orv::gates::DefaultGatesEventConfig(), state, src, host, port);
    gates->Init();
  }
  EventSystem& sys() { return gates->system(); }
  bool Idle() { return !sys().IsWriteInFlight(); }
  void Clear() {
    Start();
    Finish();
  }
  void Start() { ASSERT_TRUE(gates->TryStartRun()); }
  void Finish() {
    GatesRunOutcome r;
    r.Level = state.Run().RunInFlightLevel;
    r.Outcome = GatesOutcome::Won;
    auto e = std::move(end);
    e(r);
  }

  TestServer::Session session;
  std::unique_ptr<online::FunctionsClient> functions;
  GatesEventState state;
  bool inside = false;
  std::function<void(const GatesRunOutcome&)> end;
  std::unique_ptr<GatesEventSystem> gates;
  std::int64_t gems = 0;
};

class GatesContract : public testing::SavedStateContractTest {
 protected:
  GatesContract() : SavedStateContractTest(kSchedule, kStart + 3600) {}

  static void Join(Device& d) { JoinAndWait(*d.gates); }
};

TEST_F(GatesContract, JoinClearLevelsWindowEndAndTheResultClaimedOnce) {
  Device a(server, http, server.EmailUser("gate@example.com"), config, real, "gates.a");
  Device b(server, http, server.Anonymous(), config, real, "gates.b");
  ASSERT_TRUE(a.sys().Window().IsActive);
  ASSERT_EQ(a.sys().Window().Key, kKey);
  Join(a);
  Join(b);
  ASSERT_TRUE(a.gates->TryEnter());
  ASSERT_TRUE(b.gates->TryEnter());
  Settle(a);
  Settle(b);

  // Each clear is reported with the board as it happens (past the server's spacing).
  for (int level = 1; level <= 3; ++level) {
    Pass(6);
    a.Clear();
    Settle(a);
    EXPECT_EQ(a.state.BestLevel(), level);
  }
  Pass(6);
  b.Clear();
  Settle(b);
  EXPECT_EQ(b.state.BestLevel(), 1);
  EXPECT_EQ(a.gates->RankFor(3), 1);
  EXPECT_EQ(b.gates->RankFor(1), 2);
  EXPECT_EQ(a.sys().MemberCount(), 2);

  // Two levels above the best in one report: refused for good, the best stays.
  Pass(6);
  bool answered = false;
  a.sys().Submit(kKey, EventScore::FromValue(5), 0, false, [&](const BoardReply& r) {
    EXPECT_FALSE(r.answer.success);
    EXPECT_EQ(r.answer.error, "SCORE_TOO_HIGH");
    answered = true;
  });
  ASSERT_TRUE(Until([&] { return answered; }));
  EXPECT_FALSE(a.state.HasPendingSubmit());
  EXPECT_EQ(a.state.BestLevel(), 3);

  // A run started before the end and cleared a few seconds after it still counts; then the end
  // takes both out.
  SetServerSeconds(kEnd - a.gates->RunSeconds());
  a.Start();
  SetServerSeconds(kEnd + 2);
  real += 11;
  a.Finish();
  Settle(a);
  EXPECT_FALSE(a.state.HasPendingSubmit()) << "taken in the grace after the end";
  for (Device* d : {&a, &b}) {
    d->gates->Tick();
    Settle(*d);
    EXPECT_FALSE(d->inside) << "taken out";
  }

  SetServerSeconds(kEnd + 120);
  AwaitResult(a.sys(), 40);
  AwaitResult(b.sys(), 40);
  ASSERT_TRUE(a.sys().PendingResult());
  ASSERT_TRUE(b.sys().PendingResult());
  EXPECT_EQ(a.sys().PendingResult()->key, kKey);
  EXPECT_EQ(a.sys().PendingResult()->final_rank, 1);
  EXPECT_EQ(a.sys().PendingResult()->best, EventScore::FromValue(4)) << "the server's score: the highest level cleared";
  EXPECT_EQ(b.sys().PendingResult()->final_rank, 2);

  const std::int64_t before = a.gems;
  bool granted = false;
  ClaimReply reply;
  Claim(a.sys(), granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(a.gems - before, 70);
  PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);  // the acknowledgement
  Claim(a.sys(), granted, reply);
  EXPECT_FALSE(granted);
  EXPECT_EQ(a.gems - before, 70);
  Claim(b.sys(), granted, reply);
  EXPECT_TRUE(granted);
}

}  // namespace
}  // namespace orv::events
