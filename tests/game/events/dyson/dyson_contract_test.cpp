// The Dyson event's client against the real server (in-process, loopback, the event engine with the
// Dyson rules), its clock set by the test: two accounts in one bucket join and get seats of their
// own, report, claim ring cells through the economy's wanted column, and see the star drain from
// the server's figure, the same for both, which one member's forged drain does not move. Then the
// window's end, the owed results, a claim granted once, and a second device of the same account
// that gets nothing to claim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/platform/prefs.h"
#include "game/events/dyson/dyson_event_system.h"
#include "tests/support/event_contract_fixture.h"
#include "tests/support/memory_event_state.h"

namespace orv::events {
namespace {

using server::testing::TestServer;

constexpr std::int64_t kStart = 1800230400;  // 2027-01-18 00:00 UTC, the rolling anchor
constexpr std::int64_t kEnd = kStart + 3 * 86400;
constexpr const char* kKey = "2027-01-18";

// Rolling 3-day windows in buckets of 4; stars of 1000 energy times the square, so two members
// drain the first in well under a minute; a home of 6 columns four cells high (24 cells); the
// growth bound starts high enough for a full seat at once.
constexpr const char* kSchedule = R"({
  "dyson": {"rolling": true, "rollingAnchorDateUtc": "2027-01-18", "durationHours": 72, "bucketSize": 4,
    "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 80}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}],
    "ring": {"homeColumns": 6, "gapColumns": 2, "gapPerPlanet": 1},
    "planets": {"firstEnergy": 1000, "energyExponent": 2, "heights": [4]}, "growth": {"firstSlack": 6}}
})";
constexpr std::int32_t kHomeCells = 24;

// The economy as the system sees it: points, cells draining one energy a second each from an
// anchor the server's row may raise, and the side it wants its next column on until the server
// grants one there.
struct FakeEconomy {
  std::function<std::int64_t()> now;
  double points = 0;
  std::int32_t cells = 0;
  double base = 0;
  std::int64_t base_at = 0;
  double forged = 0;  // a drained figure the device claims beside what its cells drained
  std::string wanted;
  DysonSeatRecord heard;

  double Drained() const { return std::max(forged, base + cells * static_cast<double>(now() - base_at)); }
  void SetCells(std::int32_t n) {
    base = Drained();
    base_at = now();
    cells = n;
  }
  DysonEconomyPort Port() {
    DysonEconomyPort p;
    p.score = [this] { return EventScore::FromValue(points); };
    p.enter = [this](const std::string&) { base_at = now(); };
    p.drained = [this] { return Drained(); };
    p.rate = [this] { return static_cast<double>(cells); };
    p.cells = [this] { return cells; };
    p.server_seat = [this](const DysonSeatRecord& seat, double drained_now) {
      base = std::max(base + cells * static_cast<double>(now() - base_at), drained_now);
      base_at = now();
      if ((wanted == "right" && seat.claim_r > heard.claim_r) || (wanted == "left" && seat.claim_l > heard.claim_l))
        wanted.clear();
      heard = seat;
    };
    p.wanted_column = [this] { return wanted; };
    return p;
  }
};

// One install: its own record, its session's token and the event over the real transport.
struct Device {
  Device(TestServer& server, HttpClient& http, TestServer::Session s, const EventsConfig& config, double& real)
      : session(std::move(s)) {
    functions = testing::ServerFunctions(server, http, [this] { return session.id_token; });
    econ.now = [&server] { return server.now_ms() / 1000; };
    DysonEventSystem::Sources src;
    src.functions = functions.get();
    src.clock = testing::ServerClock(server, real);
    src.identity = {[this] { return session.uid; }, [] { return std::string(); }, [] { return std::string("DE"); }};
    src.grants.gems = [this](std::int64_t n, const std::string&) { gems += n; };
    src.planets_completed = [] { return 1000; };
    DysonHost host;
    host.in_scene = [this] { return in_scene; };
    host.enter_scene = [this] { in_scene = true; };
    host.exit_scene = [this] { in_scene = false; };
    dyson = std::make_unique<DysonEventSystem>(config, state, src, econ.Port(), host);
    dyson->PlanetCompleted.Connect([this](const DysonPlanetCompletion& c) { completions.push_back(c); });
  }
  EventSystem& sys() { return dyson->system(); }
  bool Idle() { return !sys().SubmitInFlight() && !dyson->IsExpandInFlight(); }

  TestServer::Session session;
  std::unique_ptr<online::FunctionsClient> functions;
  MemoryState state;
  FakeEconomy econ;
  bool in_scene = false;
  std::unique_ptr<DysonEventSystem> dyson;
  std::vector<DysonPlanetCompletion> completions;
  std::int64_t gems = 0;
};

class DysonContract : public testing::EventContractTest {
 protected:
  DysonContract() : EventContractTest(kSchedule, kStart + 3600) { SetPrefs(std::make_unique<MemoryPreferenceStore>()); }

  void Join(Device& d) {
    bool joined = false;
    d.dyson->Join([&](const BoardReply& r) {
      EXPECT_TRUE(r.answer.success) << r.answer.message << r.answer.error;
      joined = true;
    });
    ASSERT_TRUE(Until([&] { return joined; }));
  }
  // One frame inside the scene, its requests answered.
  static void Frame(Device& d) {
    d.dyson->Tick(0.1f);
    ASSERT_TRUE(Until([&] { return d.Idle(); }));
  }
  static void Board(Device& d) {
    bool done = false;
    d.sys().OpenBoard([&](const BoardReply&) { done = true; }, true);
    ASSERT_TRUE(Until([&] { return done; }));
  }
  // The server's own figure: every seat's stored drain anchor carried on at its stored rate.
  double ServerDrained(const std::vector<const Device*>& members) {
    const std::int64_t now = server.now_ms() / 1000;
    double total = 0;
    for (const Device* d : members) {
      const auto s = server.server().events()->seats().SeatOf("dyson", kKey, d->session.uid);
      EXPECT_TRUE(s);
      if (s) total += s->drained + s->rate * static_cast<double>(std::max<std::int64_t>(0, now - s->drained_at));
    }
    return total;
  }
  Json OpenAnswer(const Device& d) {
    return server.Post("/functions/opendysonevent", Json{{"includeBoard", false}}, d.session.id_token).body;
  }
};

TEST_F(DysonContract, TwoMembersShareTheServersStarUntilTheResultIsClaimedOnce) {
  Device a(server, http, server.EmailUser("ring@example.com"), config, real);
  Device b(server, http, server.Anonymous(), config, real);
  ASSERT_TRUE(a.sys().Window().IsActive);
  ASSERT_EQ(a.sys().Window().Key, kKey);
  Join(a);
  Join(b);
  ASSERT_TRUE(a.sys().IsJoined() && b.sys().IsJoined());
  EXPECT_GE(a.dyson->Seat().seat, 0);
  EXPECT_GE(b.dyson->Seat().seat, 0);
  EXPECT_NE(a.dyson->Seat().seat, b.dyson->Seat().seat) << "one bucket, a seat each";

  // Both enter with a full home block; the first reports go at once and the first board's star
  // (the first) is adopted without a completion.
  a.econ.cells = b.econ.cells = kHomeCells;
  a.econ.points = 40;
  b.econ.points = 20;
  ASSERT_TRUE(a.dyson->TryEnter());
  ASSERT_TRUE(b.dyson->TryEnter());
  for (Device* d : {&a, &b}) {
    Frame(*d);
    Board(*d);
    Frame(*d);
    EXPECT_TRUE(d->sys().BoardLoaded());
    EXPECT_EQ(d->dyson->Planet(), 1);
  }
  EXPECT_EQ(a.sys().state().Best(), EventScore::FromValue(40));
  EXPECT_EQ(a.econ.heard.rate, kHomeCells) << "the server holds the reported rate";

  // Claiming a cell: the economy wants the right column; the server grants a whole column of the
  // gap (four cells) and the other member sees it on its ring.
  a.econ.wanted = "right";
  for (int i = 0; i < 5 && a.dyson->Seat().claim_r == 0; ++i) Frame(a);
  EXPECT_EQ(a.dyson->Seat().claim_r, 4);
  EXPECT_EQ(a.dyson->Seat().claim_l, 0);
  EXPECT_TRUE(a.econ.wanted.empty());
  a.econ.SetCells(kHomeCells + 4);
  Board(b);
  const std::vector<DysonMember> others = b.dyson->Others();
  ASSERT_EQ(others.size(), 1u);
  EXPECT_EQ(others[0].user_id, a.session.uid);
  EXPECT_EQ(others[0].seat.claim_r, 4);

  // A minute on, both report; their star is drained by the server's figure and both see the
  // same total and the same second star, announced once each.
  Pass(61);
  a.econ.points = 45;
  b.econ.points = 25;
  for (Device* d : {&a, &b}) Frame(*d);
  for (Device* d : {&a, &b}) Board(*d);
  const double total = ServerDrained({&a, &b});
  EXPECT_GT(total, 1000) << "past the first star's energy";
  EXPECT_LT(total, 4000) << "short of the third star's start";
  EXPECT_NEAR(a.dyson->BucketDrained(), total, 1e-6);
  EXPECT_NEAR(b.dyson->BucketDrained(), total, 1e-6);
  EXPECT_EQ(OpenAnswer(a)["planet"], 2);
  for (Device* d : {&a, &b}) {
    Frame(*d);
    EXPECT_EQ(d->dyson->Planet(), 2);
    ASSERT_EQ(d->completions.size(), 1u);
    EXPECT_EQ(d->completions[0].CompletedPlanet, 1);
    EXPECT_EQ(d->completions[0].NextPlanet, 2);
  }
  EXPECT_EQ(a.completions[0].Rank, 1);
  EXPECT_EQ(b.completions[0].Rank, 2);

  // The second member forges its drain: beyond any ceiling the report is refused; within the
  // clock's slack it is taken at the server's own figure. Either way the first member's total
  // stays the server's, and its star does not move.
  struct Forgery {
    const char* what;
    double ahead;  // energy beyond what b's cells drained
  };
  for (const Forgery& f : {Forgery{"far beyond", 1e9}, Forgery{"within the clock slack", 20.0 * kHomeCells}}) {
    SCOPED_TRACE(f.what);
    Pass(6);
    b.econ.forged = b.econ.Drained() + f.ahead;
    b.econ.points += 1;
    b.dyson->FlushReport();
    ASSERT_TRUE(Until([&] { return b.Idle(); }));
    Board(a);
    EXPECT_NEAR(a.dyson->BucketDrained(), ServerDrained({&a, &b}), 1e-6);
    EXPECT_LT(a.dyson->BucketDrained(), 4000);
    Frame(a);
    EXPECT_EQ(a.dyson->Planet(), 2);
    EXPECT_EQ(a.completions.size(), 1u);
    EXPECT_EQ(OpenAnswer(a)["planet"], 2);
    b.econ.forged = 0;
  }

  // The window ends inside: the final report is taken in the grace, both are taken out.
  a.econ.points = 60;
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
      d->dyson->TickOutside();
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
  TestServer::Session second = SignInAgain("ring@example.com");
  ASSERT_EQ(second.uid, a.session.uid);
  Device other(server, http, second, config, real);
  other.sys().state().SetRewardPending(true);
  testing::ClaimAndWait(other.sys(), granted, reply);
  EXPECT_TRUE(reply.answer.success);
  EXPECT_TRUE(reply.answer.nothing_to_claim);
  EXPECT_FALSE(granted);
  EXPECT_EQ(other.gems, 0);
}

}  // namespace
}  // namespace orv::events
