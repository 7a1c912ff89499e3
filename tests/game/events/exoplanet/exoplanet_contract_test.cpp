// The exoplanet event's client against the real server (in-process, loopback, the event engine
// with the exoplanet rules), its clock set by the test: two accounts in one bucket join and get a
// system each, report points, open orbits and built planets, and see the bucket's systems in rank
// order; a member's forged score is not taken. Then the window's end, the owed results, a claim
// granted once, and a second device of the same account that gets nothing to claim.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/exoplanet/exoplanet_event_system.h"
#include "tests/support/idle_contract_fixture.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kStart = 1800230400;  // 2027-01-18 00:00 UTC, the rolling anchor
constexpr std::int64_t kEnd = kStart + 3 * 86400;
constexpr const char* kKey = "2027-01-18";

constexpr const char* kSchedule = R"({
  "exoplanet": {"rolling": true, "rollingAnchorDateUtc": "2027-01-18", "durationHours": 72, "bucketSize": 4,
    "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 80}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}]}
})";

// One install: its own record, its session's token, an economy of plain figures and the system
// over the real transport.
struct Device : testing::IdleContractDevice<ExoplanetEventSystem, ExoplanetEconomyPort> {
  Device(TestServer& server, HttpClient& http, TestServer::Session s, const EventsConfig& config, double& real,
         const std::string& name)
      : IdleContractDevice(server, http, std::move(s), real, name) {
    ExoplanetEconomyPort port;
    port.score = [this] { return EventScore::FromValue(points); };
    port.orbits = [this] { return orbits; };
    port.planets = [this] { return planets; };
    port.server_row = [this](const std::string&, const ExoplanetPlayerRow& row) { heard = row; };
    Start(config, std::move(port));
  }

  double points = 0;
  std::int32_t orbits = 1, planets = 1;
  ExoplanetPlayerRow heard;
};

class ExoplanetContract : public testing::IdleModeContractTest {
 protected:
  ExoplanetContract() : IdleModeContractTest(kSchedule, kStart + 3600) { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }
};

TEST_F(ExoplanetContract, TwoMembersReportSeeTheGalaxyInRankOrderAndClaimOnce) {
  Device a(server, http, server.EmailUser("galaxy@example.com"), config, real, "<b>Astra</b>");
  Device b(server, http, server.Anonymous(), config, real, "Vega");
  ASSERT_TRUE(a.sys().Window().IsActive);
  ASSERT_EQ(a.sys().Window().Key, kKey);
  Join(a);
  Join(b);
  ASSERT_TRUE(a.sys().IsJoined() && b.sys().IsJoined());
  EXPECT_GE(a.system->OwnSystem().seat, 0);
  EXPECT_GE(b.system->OwnSystem().seat, 0);
  EXPECT_NE(a.system->OwnSystem().seat, b.system->OwnSystem().seat) << "one bucket, a system each";
  EXPECT_EQ(a.heard.seat, a.system->OwnSystem().seat) << "the run keeps the seat";

  // Both enter and report: the server echoes the orbits and planets, and ranks by its points.
  a.points = 40;
  a.orbits = 3;
  a.planets = 2;
  b.points = 20;
  ASSERT_TRUE(a.system->TryEnter());
  ASSERT_TRUE(b.system->TryEnter());
  for (Device* d : {&a, &b}) {
    Frame(*d);
    Board(*d);
    EXPECT_TRUE(d->sys().BoardLoaded());
  }
  EXPECT_EQ(a.system->ServerOrbits(), 3);
  EXPECT_EQ(a.system->ServerPlanets(), 2);
  EXPECT_EQ(a.sys().state().Best(), EventScore::FromValue(40));
  const std::vector<ExoplanetMember> seen = b.system->Members();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].user_id, a.session.uid);
  EXPECT_EQ(seen[0].rank, 1);
  EXPECT_DOUBLE_EQ(seen[0].points, 40);
  EXPECT_EQ(seen[0].system.orbits, 3);
  EXPECT_EQ(seen[0].system.seat, a.system->OwnSystem().seat);
  EXPECT_EQ(seen[0].planets, 2);
  EXPECT_TRUE(seen[1].own);
  EXPECT_EQ(seen[1].rank, 2);

  // A forged score far beyond what the run could earn since the join is not taken: the board
  // keeps the server's figure.
  Pass(61);
  b.points = 1e15;
  Frame(b);
  Board(a);
  const std::vector<ExoplanetMember> others = a.system->Others();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_LT(others[0].points, 1e15);
  EXPECT_EQ(a.system->Members()[0].user_id, a.session.uid) << "still first";
  b.points = 25;

  // The window ends inside: the final report is taken in the grace, both are taken out.
  a.points = 60;
  SetServerSeconds(kEnd + 2);
  real += 11;
  for (Device* d : {&a, &b}) {
    Frame(*d);
    EXPECT_FALSE(d->in_scene) << "taken out";
  }
  EXPECT_FALSE(a.sys().state().HasPendingSubmit()) << "the final report was taken";

  // Past the grace and the settlement the owed results are found; the first member leads.
  SetServerSeconds(kEnd + 120);
  for (int i = 0; i < 40 && !(a.sys().PendingResult() && b.sys().PendingResult()); ++i) {
    real += 31;
    for (Device* d : {&a, &b}) {
      d->system->TickOutside();
      Until([&] { return d->Idle(); });
      PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);
    }
  }
  ASSERT_TRUE(a.sys().PendingResult());
  ASSERT_TRUE(b.sys().PendingResult());
  EXPECT_EQ(a.sys().PendingResult()->key, kKey);
  EXPECT_EQ(a.sys().PendingResult()->final_rank, 1);
  EXPECT_EQ(a.sys().PendingResult()->member_count, 2);
  EXPECT_EQ(a.sys().PendingResult()->best, EventScore::FromValue(60)) << "the final report counts";
  EXPECT_EQ(b.sys().PendingResult()->final_rank, 2);

  // Claimed once: the band's gems; a second claim grants nothing.
  bool granted = false;
  ClaimReply reply;
  testing::ClaimAndWait(a.sys(), granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(a.gems, 80);
  EXPECT_FALSE(a.sys().ResultDue());
  PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);  // the acknowledgement
  testing::ClaimAndWait(a.sys(), granted, reply);
  EXPECT_FALSE(granted);
  EXPECT_EQ(a.gems, 80);
  testing::ClaimAndWait(b.sys(), granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(b.gems, 5);

  // The same account signed in on a second device, without the local key: nothing to claim.
  TestServer::Session second = SignInAgain("galaxy@example.com");
  ASSERT_EQ(second.uid, a.session.uid);
  Device other(server, http, second, config, real, "Astra");
  other.sys().state().SetRewardPending(true);
  testing::ClaimAndWait(other.sys(), granted, reply);
  EXPECT_TRUE(reply.answer.success);
  EXPECT_TRUE(reply.answer.nothing_to_claim);
  EXPECT_FALSE(granted);
  EXPECT_EQ(other.gems, 0);
}

}  // namespace
}  // namespace orv::events
