// What the event client sends over time, against a scripted server and a clock the test moves:
// a server whose schedule file differs from the bundled one, the owed-result checks of many users
// after a window's end, refusals that can never succeed, and claims worth more than any band.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/scripted_event_server.h"
#include "game/events/tournament/tournament.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a bundled tournament window starts

const ModeDescriptor& TournamentD() { return ModeDescriptors::Of(EventModeId::Tournament); }

// The server's copy of the schedule file, edited by an operator: Monday, Thursday and Saturday.
EventSchedule EditedSchedule() {
  ScheduleParams p;
  p.weekdays = {1, 4, 6};
  return EventSchedule(WindowModel::Weekdays, EventId::None, p);
}

HttpResponse Status(long status, const BoardAnswer& a) {
  HttpResponse r;
  r.answered = true;
  r.status = status;
  r.body = EventWire::WriteBoard(TournamentD(), a).dump();
  return r;
}

// One install of the tournament over a scripted server; the clock moves both times together.
class Device {
 public:
  Device(ScriptedEventServer& server, std::string uid, double jitter, std::int64_t now)
      : uid_(std::move(uid)), jitter_(jitter), now(now) {
    EventClock clock{[this] { return this->now; }, [this] { return real; }, [this] { return jitter_; }};
    EventIdentity identity{[this] { return uid_; }, [] { return std::string("Nova"); },
                           [] { return std::string("DE"); }};
    TournamentGrants g;
    t = std::make_unique<Tournament>(EventsConfig::Defaults(), &server.functions(), std::move(clock),
                                     std::move(identity), g, [this] { return credits; });
  }
  EventSystem& sys() { return t->system(); }
  // Ticks once a second for `seconds`.
  void Run(int seconds) {
    for (int i = 0; i < seconds; ++i) {
      ++now;
      real += 1;
      sys().Tick();
    }
  }

  std::string uid_;
  double jitter_;
  std::int64_t now;
  double real = 1000;
  BigDouble credits{0};
  std::unique_ptr<Tournament> t;
};

class EventTrafficTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetSink([](log::Level, const std::string&) {});
  }
  void TearDown() override {
    log::SetSink(nullptr);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  static ScriptedEventServer::Bucket Joined() {
    ScriptedEventServer::Bucket b;
    b.members = 12;
    b.own_rank = 4;
    b.score = [](std::int32_t rank) { return EventScore::From(BigDouble(1e9 / rank)); };
    return b;
  }
};

// The bundled schedule says Tuesday's window runs, the server's says Monday's: the client holds
// the server's window from its answers on, and a restart costs one check, not one a second.
TEST_F(EventTrafficTest, DisagreeingSchedulesCostABoundedNumberOfRequests) {
  const std::int64_t start = kTuesday + 3600;
  const EventWindow server_window = EditedSchedule().WindowAt(start);
  ASSERT_TRUE(server_window.IsActive);
  ScriptedEventServer server(EventModeId::Tournament);
  server.SetBucket(server_window, Joined());

  auto dev = std::make_unique<Device>(server, "me", 0.5, start);
  ASSERT_NE(dev->sys().Window().Key, server_window.Key) << "the fixture's schedules must disagree";
  dev->sys().Join(nullptr);
  ASSERT_EQ(server.Requests(), 1);
  EXPECT_EQ(dev->sys().Window().Key, server_window.Key);
  EXPECT_EQ(dev->sys().Window().EndsAt, server_window.EndsAt);
  EXPECT_TRUE(dev->sys().IsJoined());
  dev->Run(600);
  EXPECT_EQ(server.Requests(), 1) << "no request while the joined window runs";
  EXPECT_FALSE(dev->sys().ResultDue());

  // A restart knows only the bundled schedule until the server answers once.
  const std::int64_t now = dev->now;
  dev.reset();
  dev = std::make_unique<Device>(server, "me", 0.5, now);
  dev->Run(600);
  EXPECT_EQ(server.Requests(), 2) << "one check after the restart";
  EXPECT_TRUE(dev->sys().IsJoined()) << "the server's answer restores the joined window";
  EXPECT_EQ(dev->sys().Window().Key, server_window.Key);
  EXPECT_FALSE(dev->sys().ResultDue());
}

// A window only the server's schedule opens, on a day the bundled one has none: a player who has
// not joined it hears of it from one open within the first check's delay after the start, and
// the held window costs nothing more; while the bundled window runs no such open is sent.
TEST_F(EventTrafficTest, AWindowOnlyTheServerOpensIsHeardFromOneOpen) {
  const std::int64_t monday = kTuesday - 86400 + 3600;
  const EventWindow server_window = EditedSchedule().WindowAt(monday);
  ASSERT_TRUE(server_window.IsActive);
  ScriptedEventServer server(EventModeId::Tournament);
  ScriptedEventServer::Bucket open;
  open.members = 12;
  server.SetBucket(server_window, open);
  Device dev(server, "me", 0.5, monday);
  ASSERT_FALSE(dev.sys().Window().IsActive) << "the fixture's bundled schedule must have no window";
  dev.Run(9);
  EXPECT_EQ(server.Requests(), 0) << "the start's delay is kept";
  dev.Run(2);
  ASSERT_EQ(server.Requests(), 1);
  EXPECT_EQ(server.Calls().back(), "opentournament");
  EXPECT_TRUE(dev.sys().Window().IsActive);
  EXPECT_EQ(dev.sys().Window().Key, server_window.Key);
  EXPECT_FALSE(dev.sys().IsJoined());
  dev.Run(7200);
  EXPECT_EQ(server.Requests(), 1) << "nothing more while the held window runs";

  ScriptedEventServer quiet(EventModeId::Tournament);
  Device running(quiet, "me", 0.5, kTuesday + 3600);
  ASSERT_TRUE(running.sys().Window().IsActive);
  running.Run(7200);
  EXPECT_EQ(quiet.Requests(), 0) << "a running bundled window needs no open";
}

// After the server's window ends: one owed check, whether the server moves on to its next window
// or keeps answering with the one that ended.
TEST_F(EventTrafficTest, TheEndOfTheServersWindowIsCheckedOnce) {
  for (const bool moves_on : {true, false}) {
    SCOPED_TRACE(moves_on ? "the server moves on" : "the server repeats the ended window");
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    const EventWindow server_window = EditedSchedule().WindowAt(kTuesday + 3600);
    ScriptedEventServer server(EventModeId::Tournament);
    server.SetBucket(server_window, Joined());
    Device dev(server, "me", 0.5, kTuesday + 3600);
    dev.sys().Join(nullptr);
    dev.now = server_window.EndsAt - 5;
    dev.Run(10);
    EXPECT_TRUE(dev.sys().ResultDue()) << "the joined window ended";
    if (moves_on) {
      ScriptedEventServer::Bucket none;
      none.members = 0;
      server.SetBucket(EditedSchedule().WindowAt(server_window.EndsAt + 60), none);
    }
    const int before = server.Requests();
    dev.Run(600);
    EXPECT_EQ(server.Requests(), before + 1);
    EXPECT_FALSE(dev.sys().ResultDue()) << "settled with nothing owed";
    dev.Run(600);
    EXPECT_EQ(server.Requests(), before + 1);
  }
}

TEST(SettleSlotTest, UsersSpreadOverThirteenSeconds) {
  struct Case {
    const char* uid;
    std::int64_t slot;
  } cases[] = {{"", 0}, {"me", 9}, {"u7", 3}, {"\xC3\xA9", 12}};
  for (const Case& c : cases) EXPECT_EQ(EventSystem::SettleSlotSeconds(c.uid), c.slot) << c.uid;
}

// Many installs see a window end in the same second; their first owed checks fall after their
// settle slot and 90 to 600 s after the end, spread by user instead of all at end + 45 s.
TEST_F(EventTrafficTest, FirstOwedChecksAfterAnEndAreSpreadPerUser) {
  std::mt19937 gen(7);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::int64_t> after_end;
  std::set<std::int64_t> slots;
  for (int i = 0; i < 40; ++i) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    const std::string uid = "user" + std::to_string(i * 7919);
    ScriptedEventServer server(EventModeId::Tournament);
    Device dev(server, uid, u(gen), kTuesday + 3600);
    const EventWindow w = dev.sys().Window();
    server.SetBucket(w, Joined());
    dev.sys().Join(nullptr);
    ASSERT_EQ(server.Requests(), 1);
    dev.now = w.EndsAt - 1;
    std::int64_t asked = -1;
    for (int s = 0; s < 700 && asked < 0; ++s) {
      dev.Run(1);
      if (server.Requests() > 1) asked = dev.now - w.EndsAt;
    }
    SCOPED_TRACE(uid);
    ASSERT_GE(asked, 0) << "no check within 700 s";
    const std::int64_t settled = dev.sys().config().grace_seconds + EventSystem::kSettleDelaySeconds;
    EXPECT_GE(asked, settled + EventSystem::SettleSlotSeconds(uid));
    EXPECT_GE(asked, 90);
    EXPECT_LE(asked, 601);
    after_end.push_back(asked);
    slots.insert(EventSystem::SettleSlotSeconds(uid));
  }
  std::sort(after_end.begin(), after_end.end());
  EXPECT_GT(after_end.back() - after_end.front(), 300) << "spread over minutes";
  EXPECT_GT(std::set<std::int64_t>(after_end.begin(), after_end.end()).size(), 30u) << "hardly two in a second";
  EXPECT_GT(slots.size(), 5u);
}

// Refusals of the score itself drop it; everything else keeps it for the next send.
TEST_F(EventTrafficTest, RefusalsThatCanNeverSucceedDropTheScore) {
  struct Case {
    const char* error;
    long status;
    bool rejected;
    bool kept;
  } cases[] = {
      {"SCORE_NOT_HIGHER", 409, false, false}, {"SCORE_TOO_HIGH", 409, true, false},
      {"INVALID_SCORE", 400, true, false},     {"INVALID_RATE", 400, true, false},
      {"INTERNAL", 500, false, true},          {"INVALID_REQUEST", 400, false, true},
      {"", 502, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    ScriptedEventServer server(EventModeId::Tournament);
    Device dev(server, "me", 0.5, kTuesday + 3600);
    server.SetBucket(dev.sys().Window(), Joined());
    dev.sys().Join(nullptr);
    BoardAnswer refusal;
    refusal.error = c.error;
    refusal.rejected = c.rejected;
    server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
      if (f != TournamentD().functions.submit) return std::nullopt;
      return Status(c.status, refusal);
    };
    dev.sys().Submit(dev.sys().Window().Key, EventScore::From(BigDouble(5e6)), 0, false, nullptr);
    EXPECT_EQ(dev.t->state().HasPendingSubmit(), c.kept);
    if (c.kept) { EXPECT_EQ(dev.t->state().PendingAttempts(), 1); }
  }
}

// The second device of one account: its live score is below the best the first one reported.
// Every report is refused as not higher; it is tried once per heartbeat, not every few seconds.
TEST_F(EventTrafficTest, ASecondDeviceBelowTheBestReportsOncePerHeartbeat) {
  ScriptedEventServer server(EventModeId::Tournament);
  Device dev(server, "me", 0.5, kTuesday + 3600);
  server.SetBucket(dev.sys().Window(), Joined());
  dev.sys().Join(nullptr);
  dev.t->OnPrestige(BigDouble(1));  // arms scoring
  int submits = 0;
  BoardAnswer refusal;
  refusal.error = "SCORE_NOT_HIGHER";
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f != TournamentD().functions.submit) return std::nullopt;
    ++submits;
    return Status(409, refusal);
  };
  for (int s = 0; s < 600; ++s) {
    dev.credits = BigDouble(1e6 + s);
    dev.t->OnCreditsChanged();
    dev.Run(1);
  }
  EXPECT_GE(submits, 1);
  EXPECT_LE(submits, 600 / 180 + 1);
}

// While a mode's entry is under way its unforced reports wait: none goes however long the hold
// lasts, the due one goes at the first chance after the release, and a forced one is not held.
TEST_F(EventTrafficTest, HeldLiveReportsGoOnlyAfterTheRelease) {
  ScriptedEventServer server(EventModeId::Tournament);
  Device dev(server, "me", 0.5, kTuesday + 3600);
  server.SetBucket(dev.sys().Window(), Joined());
  dev.sys().Join(nullptr);
  dev.t->OnPrestige(BigDouble(1));  // arms scoring
  int submits = 0;
  server.script = [&](const std::string& f) -> std::optional<HttpResponse> {
    if (f == TournamentD().functions.submit) ++submits;
    return std::nullopt;
  };
  auto earn = [&](double credits) {
    dev.credits = BigDouble(credits);
    dev.t->OnCreditsChanged();
    dev.Run(1);
  };
  dev.sys().HoldLiveReports(true);
  for (int s = 0; s < 400; ++s) earn(1e6 + s);  // two heartbeats' time
  EXPECT_EQ(submits, 0);
  dev.sys().HoldLiveReports(false);
  earn(2e6);
  EXPECT_EQ(submits, 1);

  dev.sys().HoldLiveReports(true);
  dev.Run(60);  // past the forced reports' spacing
  dev.credits = BigDouble(3e6);
  dev.sys().FlushLiveScore();
  EXPECT_EQ(submits, 2);
}

// A claim worth more than any band of the schedule file is held to the file's bounds.
TEST_F(EventTrafficTest, HugeClaimsAreHeldToTheSchedulesBounds) {
  ResultRecord r;
  r.key = "2026-12-29";
  for (int i = 0; i < 40; ++i) r.rewards.push_back({i % 2 ? "Gem" : "ChestTournament", 2'147'483'647});
  r.rewards.front().amount = -5;
  ClaimAnswer claim;
  claim.success = true;
  claim.result = r;
  BoardAnswer open;
  open.success = true;
  open.pending_result = r;
  open.last_result = r;
  // A mode of the event dialect carries both results of a board answer.
  const ModeDescriptor& gates = ModeDescriptors::Of(EventModeId::Gates);
  const ClaimReply c = EventClient::ReadClaim(gates, true, EventWire::WriteClaim(gates, claim).dump());
  const BoardReply b = EventClient::ReadBoard(gates, true, EventWire::WriteBoard(gates, open).dump());
  ASSERT_TRUE(c.answer.result && b.answer.pending_result && b.answer.last_result);
  for (const std::vector<Reward>* list : {&c.answer.result->rewards, &b.answer.pending_result->rewards,
                                          &b.answer.last_result->rewards}) {
    ASSERT_EQ(list->size(), kMaxRewardsPerBand);
    EXPECT_EQ(list->front().amount, 0);
    for (std::size_t i = 1; i < list->size(); ++i) EXPECT_EQ((*list)[i].amount, kMaxRewardAmount) << i;
  }

  // Through the claim to the grants.
  ScriptedEventServer server(EventModeId::Tournament);
  std::int64_t gems = 0, chests = 0;
  int batches = 0;
  TournamentGrants g;
  g.gems = [&](std::int32_t n) { gems += n; };
  g.chest_tournament = [&](std::int32_t n) { chests += n; };
  g.batch = [&](const std::function<void()>& body) {
    ++batches;
    body();
  };
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  Tournament t(EventsConfig::Defaults(), &server.functions(), {[&] { return now; }, [&] { return real; }},
               {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string(); }},
               g, [] { return BigDouble(0); });
  server.result = r;
  bool granted = false;
  t.system().Claim([&](const ClaimReply&, bool ok) { granted = ok; });
  EXPECT_TRUE(granted);
  EXPECT_EQ(gems, 8LL * kMaxRewardAmount);
  EXPECT_EQ(chests, 7LL * kMaxRewardAmount);
  EXPECT_EQ(batches, 1) << "one result, one batch";
}

}  // namespace
}  // namespace orv::events
