// The solar event's system against the real server (in-process, loopback, the event engine with
// the solar rules), its clock set by the test: two accounts join one bucket, enter, mine and
// report the run's credits, complete a stop, and are taken out at the window's end with their
// final reports taken; then the owed results, a claim granted once, and nothing more.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "game/events/solar/solar_event_system.h"
#include "game/state/save_scheduler.h"
#include "tests/support/event_contract_fixture.h"
#include "tests/server/test_server.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kStart = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
constexpr std::int64_t kEnd = kStart + 72 * 3600;
constexpr const char* kKey = "2027-01-19";

constexpr const char* kSchedule = R"({
  "lineup": {"weekend": "solar", "weekday": "solar"},
  "solar": {"durationHours": 72, "bucketSize": 4, "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 80}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}]}
})";

// One install: its own record under its own key, its session's token and the event over the real
// transport (or `transport`, which may hold answers back); the run host is a flag.
struct Device {
  using Transport = std::function<void(HttpRequest, HttpCallback)>;
  Device(TestServer& server, HttpClient& http, TestServer::Session s, const EventsConfig& events, double& real,
         const std::string& save_key, Transport transport = nullptr)
      : session(std::move(s)), state(save_key) {
    functions = testing::ServerFunctions(server, http, [this] { return session.id_token; });
    if (transport) {
      online::FunctionEndpoints ep;
      ep.primary_template = server.base_url() + "/functions/{name}";
      ep.alternate_base = server.base_url() + "/functions";
      functions = std::make_unique<online::FunctionsClient>(
          ep, [this](bool, std::function<void(std::optional<std::string>)> cb) { cb(session.id_token); },
          std::move(transport));
    }
    SolarEventSystem::Sources src;
    src.functions = functions.get();
    src.clock = {[&server] { return server.now_ms() / 1000; }, [&real] { return real; }};
    src.identity = {[this] { return session.uid; }, [] { return std::string(); }, [] { return std::string("DE"); }};
    src.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    src.planets_completed = [] { return 1000; };
    src.ignore_unlock = [] { return false; };
    src.track = [](const std::string&, const std::string&, const std::vector<AnalyticsValue>&) {};
    SolarHost host;
    host.in_event = [this] { return inside; };
    host.enter_run = [this] { return inside = true; };
    host.exit_run = [this](bool) { inside = false; };
    solar = std::make_unique<SolarEventSystem>(events, config, state, src, host);
  }
  EventSystem& sys() { return solar->system(); }
  bool Idle() { return !sys().IsWriteInFlight(); }
  void Earn(double scr) {
    state.Economy()->Earned += scr;
    solar->OnCellDestroyed(scr);
  }

  TestServer::Session session;
  std::unique_ptr<online::FunctionsClient> functions;
  SolarEventConfig config;
  SolarEventState state;
  bool inside = false;
  std::unique_ptr<SolarEventSystem> solar;
  std::int64_t gems = 0;
};

class SolarContract : public testing::SavedStateContractTest {
 protected:
  SolarContract() : SavedStateContractTest(kSchedule, kStart + 3600) {}

  static void Join(Device& d) { JoinAndWait(*d.solar); }
};

TEST_F(SolarContract, JoinReportStopsWindowEndAndTheResultClaimedOnce) {
  Device a(server, http, server.EmailUser("sun@example.com"), config, real, "solar.a");
  Device b(server, http, server.Anonymous(), config, real, "solar.b");
  ASSERT_TRUE(a.sys().Window().IsActive);
  ASSERT_EQ(a.sys().Window().Key, kKey);
  Join(a);
  Join(b);
  ASSERT_TRUE(a.solar->IsJoined() && b.solar->IsJoined());
  EXPECT_EQ(a.state.RunKey(), kKey);

  ASSERT_TRUE(a.solar->TryEnter());
  ASSERT_TRUE(b.solar->TryEnter());
  Settle(a);
  Settle(b);
  // The first score of each goes at once; the server holds it as the best.
  a.Earn(400);
  b.Earn(200);
  Settle(a);
  Settle(b);
  EXPECT_EQ(a.state.Best(), EventScore::FromValue(400));
  EXPECT_EQ(b.state.Best(), EventScore::FromValue(200));

  // A stop completed a few minutes on: its milestone's solar gems once, and the higher score
  // reported with the board.
  Pass(200);
  a.Earn(300);
  Settle(a);
  const SolarStopResult done = a.solar->CompleteStop();
  Settle(a);
  EXPECT_EQ(done.solar_gems_awarded, 10);
  EXPECT_EQ(a.solar->CurrentStop(), 2);
  EXPECT_EQ(a.state.Best(), EventScore::FromValue(700));
  EXPECT_EQ(a.sys().CurrentRank(), 1);
  EXPECT_EQ(a.sys().MemberCount(), 2);

  // The window ends inside: the final reports are taken in the grace, both are taken out.
  a.Earn(100);
  SetServerSeconds(kEnd + 2);
  real += 11;
  for (Device* d : {&a, &b}) {
    d->solar->Tick(0.1f);
    Settle(*d);
    EXPECT_FALSE(d->inside) << "taken out";
  }
  EXPECT_FALSE(a.state.HasPendingSubmit()) << "the final report was taken";

  SetServerSeconds(kEnd + 120);
  for (int i = 0; i < 40 && !(a.sys().PendingResult() && b.sys().PendingResult()); ++i) {
    real += 31;
    for (Device* d : {&a, &b}) {
      d->solar->TickOutside();
      Until([&] { return d->Idle(); });
      PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);
    }
  }
  ASSERT_TRUE(a.sys().PendingResult());
  ASSERT_TRUE(b.sys().PendingResult());
  EXPECT_EQ(a.sys().PendingResult()->key, kKey);
  EXPECT_EQ(a.sys().PendingResult()->final_rank, 1);
  EXPECT_EQ(a.sys().PendingResult()->best, EventScore::FromValue(800)) << "the final report counts";
  EXPECT_EQ(b.sys().PendingResult()->final_rank, 2);

  bool granted = false;
  ClaimReply reply;
  Claim(a.sys(), granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(a.gems, 80);
  PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);  // the acknowledgement
  Claim(a.sys(), granted, reply);
  EXPECT_FALSE(granted);
  EXPECT_EQ(a.gems, 80);
  Claim(b.sys(), granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(b.gems, 5);
}

// The entry's board request is answered before the first report is sent but its answer comes
// after the report's (answers on parallel connections come in any order): the best the report
// stored stands, not the older one the board request read.
TEST_F(SolarContract, AnEntryAnswerOvertakenByTheReportsAnswerLeavesTheReportsBest) {
  bool hold = true;
  std::vector<std::function<void()>> held;
  Device a(server, http, server.Anonymous(), config, real, "solar.a", [&](HttpRequest r, HttpCallback cb) {
    if (!hold || r.url.find("/opensolarevent") == std::string::npos) {
      http.Start(std::move(r), std::move(cb));
      return;
    }
    http.Start(std::move(r), [&held, cb](HttpResponse answer) { held.push_back([cb, answer] { cb(answer); }); });
  });
  Join(a);
  ASSERT_TRUE(a.solar->TryEnter());
  ASSERT_TRUE(Until([&] { return held.size() == 1; })) << "the entry asked for the board";
  hold = false;
  a.Earn(400);
  Settle(a);
  ASSERT_EQ(a.state.Best(), EventScore::FromValue(400));
  for (auto& deliver : held) deliver();
  EXPECT_EQ(a.state.Best(), EventScore::FromValue(400)) << "the older answer came last";
  EXPECT_TRUE(a.sys().BoardLoaded()) << "its board is still taken";
}

}  // namespace
}  // namespace orv::events
