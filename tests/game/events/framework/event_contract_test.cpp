// The tournament's client against the real server (in-process, loopback): join, report, the
// window's end reached by setting the server's clock, the owed result claimed once, and a second
// sign-in of the same account that gets nothing.
#include <gtest/gtest.h>

#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/tournament/tournament.h"
#include "tests/server/event_test_schedule.h"
#include "tests/support/event_contract_fixture.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC
constexpr std::int64_t kDayEnd = kTuesday + 86400;

const char* const kSchedule = server::testing::kTournamentTestSchedule;

// One install: its own store, its session's token and a tournament over the real transport.
struct Device {
  Device(TestServer& server, HttpClient& http, TestServer::Session session, const EventsConfig& config, double& real)
      : session(std::move(session)) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    functions = testing::ServerFunctions(server, http, [this] { return this->session.id_token; });
    EventClock clock = testing::ServerClock(server, real);
    EventIdentity id{[this] { return this->session.uid; }, [] { return std::string(); }, [] { return std::string("DE"); }};
    TournamentGrants grants;
    grants.gems = [this](std::int32_t n) { gems += n; };
    tournament = std::make_unique<Tournament>(config, functions.get(), clock, id, grants, [this] { return credits; });
  }
  EventSystem& sys() { return tournament->system(); }

  TestServer::Session session;
  std::unique_ptr<online::FunctionsClient> functions;
  std::unique_ptr<Tournament> tournament;
  BigDouble credits{0};
  int gems = 0;
};

class EventContract : public testing::EventContractTest {
 protected:
  EventContract() : EventContractTest(kSchedule, kTuesday + 3600) {}
  static void Claim(Device& d, bool& granted, ClaimReply& reply) { EventContractTest::Claim(d.sys(), granted, reply); }
};

TEST_F(EventContract, JoinReportEndClaimOnceAcrossTwoSignIns) {
  TestServer::Session first = server.EmailUser("player@example.com");
  Device a(server, http, first, config, real);
  bool joined = false;
  a.sys().Join([&](const BoardReply& r) {
    EXPECT_TRUE(r.answer.success) << r.answer.message;
    joined = true;
  });
  ASSERT_TRUE(Until([&] { return joined; }));
  EXPECT_TRUE(a.sys().IsJoined());
  EXPECT_EQ(a.sys().Window().Key, "2027-01-19");

  a.tournament->OnPrestige(BigDouble(5));  // arms
  a.credits = BigDouble(2e6);
  a.tournament->OnCreditsChanged();
  ASSERT_TRUE(a.sys().SubmitInFlight());
  ASSERT_TRUE(Until([&] { return !a.sys().SubmitInFlight(); }));
  EXPECT_EQ(a.sys().state().Best(), EventScore::From(BigDouble(2e6)));
  EXPECT_FALSE(a.sys().state().HasPendingSubmit());

  // A report sooner than the server's spacing: throttled, kept unsent, sent after the wait.
  a.credits = BigDouble(3e6);
  real += 10;
  a.sys().FlushLiveScore();
  ASSERT_TRUE(Until([&] { return !a.sys().SubmitInFlight(); }));
  EXPECT_TRUE(a.sys().state().HasPendingSubmit()) << "throttled: kept";
  server.Advance(6000);
  real = a.sys().ThrottledUntil() + 1;
  a.sys().FlushPendingSubmit();
  ASSERT_TRUE(Until([&] { return !a.sys().SubmitInFlight(); }));
  EXPECT_FALSE(a.sys().state().HasPendingSubmit());
  EXPECT_EQ(a.sys().state().Best(), EventScore::From(BigDouble(3e6)));

  // The window ends; past the grace and the settlement delay the owed result is found.
  SetServerSeconds(kDayEnd + 60);
  AwaitResult(a.sys(), 4);
  ASSERT_TRUE(a.sys().PendingResult());
  EXPECT_EQ(a.sys().PendingResult()->final_rank, 1);

  bool granted = false;
  ClaimReply reply;
  Claim(a, granted, reply);
  EXPECT_TRUE(granted);
  EXPECT_EQ(a.gems, 100);
  EXPECT_EQ(a.sys().LeagueIndex(), 2) << "promoted";
  EXPECT_FALSE(a.sys().ResultDue());
  PumpMainThreadUntil([&] { return http.pending() == 0; }, 20);  // the acknowledgement

  Claim(a, granted, reply);
  EXPECT_FALSE(granted);
  EXPECT_EQ(a.gems, 100);

  // The same account signed in on a second device, without the local key: nothing.
  TestServer::Session second = SignInAgain("player@example.com");
  a.tournament.reset();
  Device b(server, http, second, config, real);
  b.sys().state().SetRewardPending(true);
  Claim(b, granted, reply);
  EXPECT_TRUE(reply.answer.success);
  EXPECT_TRUE(reply.answer.nothing_to_claim);
  EXPECT_FALSE(granted);
  EXPECT_EQ(b.gems, 0);
}

}  // namespace
}  // namespace orv::events
