// The tournament's client against the real server (in-process, loopback): join, report, the
// window's end reached by setting the server's clock, the owed result claimed once, and a second
// sign-in of the same account that gets nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "engine/platform/http.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/prefs.h"
#include "game/events/tournament/tournament.h"
#include "tests/server/event_test_schedule.h"
#include "tests/game/events/event_contract_support.h"
#include "tests/server/test_server.h"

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
    EventClock clock{[&server] { return server.now_ms() / 1000; }, [&real] { return real; }};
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

class EventContract : public ::testing::Test {
 protected:
  EventContract()
      : server([this](server::ServerSettings& s) {
          const std::string path = server_dir.File("events.json");
          std::ofstream(path) << kSchedule;
          s.events_file = path;
          s.id_token_ttl_seconds = 60LL * 86400;  // the clock jumps a day ahead
        }) {
    log::SetEnabled(true);
    std::string error;
    config = *ParseEventsConfig(kSchedule, &error);
    server.SetNowMs((kTuesday + 3600) * 1000);
  }
  ~EventContract() override { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }

  static bool Until(const std::function<bool()>& done) { return testing::Until(done); }
  static void Claim(Device& d, bool& granted, ClaimReply& reply) { testing::ClaimAndWait(d.sys(), granted, reply); }

  server::testing::TempDir server_dir;
  TestServer server;
  HttpClient http;
  EventsConfig config;
  double real = 1000;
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
  server.SetNowMs((kDayEnd + 60) * 1000);
  for (int i = 0; i < 4 && !a.sys().PendingResult(); ++i) {
    real += 31;
    a.sys().Tick();
    Until([&] { return a.sys().PendingResult().has_value(); });
  }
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
  TestServer::Session second = TestServer::ToSession(
      server.Post("/auth/v1/signIn", Json{{"email", "player@example.com"}, {"password", "secret-1"}}));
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
