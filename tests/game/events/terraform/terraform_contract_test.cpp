// The terraform event's client against the real server (in-process, loopback, the event engine
// with the terraform rules), its clock set by the test: two accounts in one bucket join, report the
// POP earned and their planets and see each other's planets on the board; a forged score is not
// taken. Then the window's end with the final report, the owed results and a claim granted once.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/terraform/terraform_event_system.h"
#include "tests/support/idle_contract_fixture.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kStart = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
constexpr std::int64_t kEnd = kStart + 72 * 3600;
constexpr const char* kKey = "2027-01-19";

constexpr const char* kSchedule = R"({
  "lineup": {"weekend": "terraform", "weekday": "terraform"},
  "terraform": {"durationHours": 72, "bucketSize": 4, "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 80}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}]}
})";

// One install: its own record, its session's token, an economy of plain figures and the system
// over the real transport.
struct Device : testing::IdleContractDevice<TerraformEventSystem, TerraformEconomyPort> {
  Device(TestServer& server, HttpClient& http, TestServer::Session s, const EventsConfig& config, double& real,
         const std::string& name)
      : IdleContractDevice(server, http, std::move(s), real, name) {
    TerraformEconomyPort port;
    port.score = [this] { return EventScore::FromValue(pop); };
    port.planet = [this] { return planet; };
    Start(config, std::move(port));
  }

  double pop = 0;
  std::int32_t planet = 1;
};

class TerraformContract : public testing::IdleModeContractTest {
 protected:
  TerraformContract() : IdleModeContractTest(kSchedule, kStart + 3600) { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }
};

TEST_F(TerraformContract, TwoMembersReportTheirPlanetsAndClaimOnce) {
  Device a(server, http, server.EmailUser("planets@example.com"), config, real, "<b>Terra</b>");
  Device b(server, http, server.Anonymous(), config, real, "Gaia");
  ASSERT_TRUE(a.sys().Window().IsActive);
  ASSERT_EQ(a.sys().Window().Key, kKey);
  Join(a);
  Join(b);
  ASSERT_TRUE(a.sys().IsJoined() && b.sys().IsJoined());

  a.pop = 400;
  a.planet = 3;
  b.pop = 200;
  ASSERT_TRUE(a.system->TryEnter());
  ASSERT_TRUE(b.system->TryEnter());
  for (Device* d : {&a, &b}) {
    Frame(*d);
    Board(*d);
    EXPECT_TRUE(d->sys().BoardLoaded());
  }
  EXPECT_EQ(a.system->ServerPlanet(), 3) << "the server echoes the planet";
  EXPECT_EQ(a.sys().state().Best(), EventScore::FromValue(400));
  const auto seen = b.system->Others();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].user_id, a.session.uid);
  EXPECT_EQ(seen[0].planet, 3);
  EXPECT_EQ(seen[0].name.find('<'), std::string::npos) << "names are plain text: " << seen[0].name;

  // A forged score far beyond what the run could earn since the join is not taken.
  Pass(61);
  b.pop = 1e200;
  Frame(b);
  Board(a);
  const auto others = a.system->Others();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_LT(others[0].points, 1e200);
  b.pop = 250;

  // The window ends inside: the final report is taken in the grace, both are taken out.
  a.pop = 600;
  SetServerSeconds(kEnd + 2);
  real += 11;
  for (Device* d : {&a, &b}) {
    Frame(*d);
    EXPECT_FALSE(d->in_scene) << "taken out";
  }
  EXPECT_FALSE(a.sys().state().HasPendingSubmit()) << "the final report was taken";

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
  EXPECT_EQ(a.sys().PendingResult()->best, EventScore::FromValue(600)) << "the final report counts";
  EXPECT_EQ(b.sys().PendingResult()->final_rank, 2);

  bool granted = false;
  ClaimReply reply;
  testing::ClaimAndWait(a.sys(), granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(a.gems, 80);
  PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);
  testing::ClaimAndWait(a.sys(), granted, reply);
  EXPECT_FALSE(granted) << "claimed once";
  EXPECT_EQ(a.gems, 80);
  testing::ClaimAndWait(b.sys(), granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(b.gems, 5);
}

}  // namespace
}  // namespace orv::events
