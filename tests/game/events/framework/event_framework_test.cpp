// The event framework headless: the report spacing, the unsent score over failures, throttles and
// junk answers, owed results and claims granted once, rewards by type, the saved layer, the view
// model, the tournament on top, and a test mode that is only a descriptor and its own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/event_system.h"
#include "game/events/framework/event_view_model.h"
#include "game/events/framework/result_fetch.h"
#include "game/events/tournament/tournament.h"
#include "wire/save/saved_keys.h"
#include "tests/game/online/online_fakes.h"
#include "game/events/tournament/tournament_saved_keys.h"

namespace orv::events {
namespace {

using online::testing::FakeTokens;
using online::testing::FakeTransport;

constexpr std::int64_t kTuesday = 1798502400;  // 2026-12-29 00:00 UTC: a tournament window starts

// Returned by reference from the descriptor table, so the tests write their answers with the same
// field names the tournament's client reads.
const ModeDescriptor& TournamentD() { return ModeDescriptors::Of(EventModeId::Tournament); }

// Turns an answer into the JSON text a server would send, in the dialect of the given mode. A body
// written with another mode's descriptor may not read back, so the descriptor must be that of the
// system under test.
std::string Body(const ModeDescriptor& d, const BoardAnswer& a) { return EventWire::WriteBoard(d, a).dump(); }
std::string Body(const ModeDescriptor& d, const ClaimAnswer& a) { return EventWire::WriteClaim(d, a).dump(); }

// A successful answer about the player "me", the same id that Install::Identity gives. It carries
// league 2 and neither rows nor an owed result, so tests that need those add them to the returned
// value.
BoardAnswer Ok(const EventWindow& w, bool joined, EventScore best = {}) {
  BoardAnswer a;
  a.success = true;
  a.window = w;
  PlayerRecord p;
  p.user_id = "me";
  p.joined = joined;
  p.best = best;
  p.league_index = 2;
  a.player = p;
  return a;
}

// A refusal as the server words it: the error text decides which one flag is set, and an error not
// listed here sets none. Only "THROTTLED" carries a wait, 30,000 ms, which the tests see as 30 s
// on the real clock.
BoardAnswer Refused(const std::string& error) {
  BoardAnswer a;
  a.error = error;
  a.throttled = error == "THROTTLED";
  a.not_active = error == "NOT_ACTIVE";
  a.not_joined = error == "NOT_JOINED";
  a.pending_reward_blocked = error == "PENDING_REWARD";
  if (a.throttled) a.retry_after_ms = 30'000;
  return a;
}

// A settled result that moves the player from league 2 to league 3, so a test can tell by the
// league index alone whether the result was applied. Unless the caller says otherwise it is
// unclaimed.
ResultRecord Result(const std::string& key, std::vector<Reward> rewards, bool claimed = false) {
  ResultRecord r;
  r.key = key;
  r.final_rank = 3;
  r.member_count = 40;
  r.league_index = 2;
  r.new_league_index = 3;
  r.rewards = std::move(rewards);
  r.claimed = claimed;
  return r;
}

// One install: a store in memory, the functions client over a scripted transport, a clock the test
// moves, and one event system.
class Install {
 public:
  // The client is bound to the tokens and the transport, so functions_ must stay declared after
  // net and tokens_: members are built in the order of declaration.
  Install() : functions_({}, tokens_.Bind(), net.Bind()) {}

  online::FunctionsClient* functions() { return &functions_; }
  // Both functions read the members at each call, so a test moves time by assigning now (UTC
  // seconds, which place the window) or real (seconds that measure spacings and waits). They hold
  // this pointer, so the Install must stay where it is and outlive whatever took the clock.
  EventClock Clock() {
    return {[this] { return now; }, [this] { return real; }};
  }
  EventIdentity Identity() {
    return {[] { return std::string("me"); }, [] { return std::string("Nova"); }, [] { return std::string("DE"); }};
  }
  // The last path segment of the newest request, so ".../opentournament" gives "opentournament".
  // At least one request must have been sent, since back() on an empty list is undefined.
  std::string LastFunction() const {
    const std::string& url = net.sent.back().url;
    return url.substr(url.rfind('/') + 1);
  }
  // Dereferences the parse result without a check: the newest request must exist and have a JSON
  // body.
  Json LastBody() const { return *ParseJson(net.sent.back().body); }

  FakeTransport net;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;

 private:
  FakeTokens tokens_;
  online::FunctionsClient functions_;
};

class EventFrameworkTest : public ::testing::Test {
 protected:
  // Each test gets an empty store, so no record of an earlier test is read. The sink keeps
  // warnings only, which lets a test count them exactly.
  void SetUp() override {
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    log::SetEnabled(true);
    log::SetSink([this](log::Level level, const std::string& line) {
      if (level == log::Level::Warning) warnings.push_back(line);
    });
  }
  // The sink captures this fixture, so it is removed before the fixture is destroyed. A later log
  // line would otherwise write into a dead vector.
  void TearDown() override {
    log::SetSink(nullptr);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
  }
  std::vector<std::string> warnings;
};

// --- the tournament over the framework ---

class TournamentTest : public EventFrameworkTest {
 protected:
  // The base comes first: the tournament must be built over the fresh store and with the warning
  // sink in place.
  void SetUp() override {
    EventFrameworkTest::SetUp();
    Make();
  }
  // Also called inside the table tests, after a new store is set, to start a case with no cached
  // state. It leaves gems, chests, credits and both clocks as they are, so a case that counts gems
  // has to zero them itself.
  void Make() {
    TournamentGrants g;
    g.gems = [this](std::int32_t n) { gems += n; };
    g.chest_tournament = [this](std::int32_t n) { chests += n; };
    t = std::make_unique<Tournament>(EventsConfig::Defaults(), dev.functions(), dev.Clock(), dev.Identity(), g,
                                     [this] { return credits; });
  }
  EventSystem& sys() { return t->system(); }
  // Asks again at each call and so follows dev.now. A test that moves the clock past the end takes
  // a copy first, because the ended window's key and end are what it needs afterwards.
  EventWindow W() { return sys().Window(); }
  // Joined, armed by a first prestige, and credits earned in the armed run.
  void JoinAndArm(double run_credits) {
    sys().Join(nullptr);
    dev.net.Answer(200, Body(TournamentD(), Ok(W(), true)));
    // The 5 credits of this run only arm scoring. The credits set next belong to the armed run,
    // and nothing is sent until the test calls OnCreditsChanged or flushes.
    t->OnPrestige(BigDouble(5));
    credits = BigDouble(run_credits);
  }
  void AnswerBoard(const BoardAnswer& a) { dev.net.Answer(200, Body(TournamentD(), a)); }

  // Declared before t, so it is destroyed after it: the tournament uses this install's client and
  // clock functions.
  Install dev;
  std::unique_ptr<Tournament> t;
  BigDouble credits{0};
  int gems = 0, chests = 0;
};

// The short spacing holds from 300 seconds left down to 1, both included. At 0 and below the
// window is over and the spacing is 180 again, as it is at 301.
TEST(ReportSpacingTest, HeartbeatBySecondsLeft) {
  const ReportSpacing s;
  struct Case {
    std::int64_t left;
    double spacing;
  } cases[] = {{301, 180}, {300, 20}, {250, 20}, {1, 20}, {0, 180}, {-5, 180}, {86400, 180}};
  for (const Case& c : cases) EXPECT_EQ(s.For(c.left), c.spacing) << c.left;
}

TEST_F(TournamentTest, FirstPrestigeOnlyArmsAndReportsFollowTheHeartbeat) {
  sys().Join(nullptr);
  AnswerBoard(Ok(W(), true));
  credits = BigDouble(2e6);
  t->OnCreditsChanged();
  EXPECT_TRUE(dev.net.pending.empty()) << "not armed: nothing is sent";
  // The 7e9 of the ended run is deliberately far above the 2e6 in credits: if the arming run were
  // counted, it would be staged here and the next check would fail.
  t->OnPrestige(BigDouble(7e9));
  EXPECT_TRUE(t->ScoringArmed());
  EXPECT_FALSE(t->state().HasPendingSubmit()) << "the run that armed scoring does not count";
  EXPECT_TRUE(dev.net.pending.empty());
  t->OnCreditsChanged();
  ASSERT_EQ(dev.net.pending.size(), 1u) << "the first report after the start is never held back";
  EXPECT_EQ(dev.LastFunction(), "submittournamentscore");
  // The answer must come before the next step, because a report in flight holds back the following
  // one whatever the spacing says.
  AnswerBoard(Ok(W(), true, EventScore::From(BigDouble(2e6))));

  credits = BigDouble(3e6);
  // Reports go out at 1000, 1180 and 1200 on the real clock. At 1179 the 180 s are not over and at
  // exactly 1180 they are, so the bound is inclusive.
  dev.real += 179;
  t->OnCreditsChanged();
  EXPECT_TRUE(dev.net.pending.empty()) << "180 s apart normally";
  dev.real += 1;
  t->OnCreditsChanged();
  ASSERT_EQ(dev.net.pending.size(), 1u);
  AnswerBoard(Ok(W(), true, EventScore::From(BigDouble(3e6))));

  // The last 300 s of the window: 20 s apart.
  dev.now = W().EndsAt - 250;
  credits = BigDouble(4e6);
  // Counted from the report at 1180: 1199 is one second short of the 20 s spacing, 1200 is enough.
  // Only dev.now decides which spacing applies, while dev.real measures it.
  dev.real += 19;
  t->OnCreditsChanged();
  EXPECT_TRUE(dev.net.pending.empty());
  dev.real += 1;
  t->OnCreditsChanged();
  EXPECT_EQ(dev.net.pending.size(), 1u);
}

// Whatever goes wrong, the score is kept unsent; only the answers that say it can never count drop it.
TEST_F(TournamentTest, UnsentScoreOverFailuresThrottlesAndJunk) {
  struct Case {
    const char* name;
    long status;        // 0: no answer (server down, timed out)
    std::string body;   // "" with status: from `answer`
    BoardAnswer answer;
    bool kept;
    int attempts;
    bool throttled;
  };
  // A send counts as an attempt when no usable answer came back, whether the server was silent,
  // failed or sent junk. A throttle is a proper answer, so the score stays with 0 attempts. The
  // attempts column is not checked in the rows that drop the score.
  const std::vector<Case> cases = {
      {"down", 0, "", {}, true, 1, false},
      {"server error", 500, "<html>oops</html>", {}, true, 1, false},
      {"not json", 200, "{\"success\":tru", {}, true, 1, false},
      {"wrong type", 200, R"({"success":"yes","player":7})", {}, true, 1, false},
      {"array", 200, "[1,2]", {}, true, 1, false},
      {"throttled", 200, "", Refused("THROTTLED"), true, 0, true},
      {"not active", 200, "", Refused("NOT_ACTIVE"), false, 0, false},
      {"not joined", 200, "", Refused("NOT_JOINED"), false, 0, false},
      {"reward pending", 200, "", Refused("PENDING_REWARD"), false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The staged score and the throttle would carry over from the case before, so each case gets a
    // new store and a new tournament.
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Make();
    JoinAndArm(2e6);
    t->OnCreditsChanged();
    ASSERT_EQ(dev.net.pending.size(), 1u);
    if (c.status == 0) dev.net.NoAnswer();
    else dev.net.Answer(c.status, c.body.empty() ? Body(TournamentD(), c.answer) : c.body);
    EXPECT_EQ(t->state().HasPendingSubmit(), c.kept);
    if (c.kept) {
      EXPECT_EQ(t->state().PendingKey(), W().Key);
      EXPECT_EQ(EventScore::Compare(t->state().PendingScore(), EventScore::From(BigDouble(2e6))), 0);
      EXPECT_EQ(t->state().PendingAttempts(), c.attempts);
    }
    // The wait is kept as a moment on the real clock, so it is compared with dev.real and not with
    // dev.now. In the throttled row it lies 30 s ahead.
    EXPECT_EQ(sys().ThrottledUntil() > dev.real, c.throttled);
    EXPECT_FALSE(sys().SubmitInFlight()) << "every answer ends the report";
  }
}

TEST_F(TournamentTest, ThrottledScoreWaitsForTheServerAndIsSentAgain) {
  JoinAndArm(2e6);
  t->OnCreditsChanged();
  AnswerBoard(Refused("THROTTLED"));  // retryAfterMs 30 000
  // Throttled at 1000 with a wait of 30 s: at 1029 neither the live flush nor the pending flush
  // sends, at 1030 the pending one does.
  dev.real += 29;
  sys().FlushLiveScore();
  sys().FlushPendingSubmit();
  EXPECT_TRUE(dev.net.pending.empty()) << "nothing before the server's wait is over";
  dev.real += 1;
  sys().FlushPendingSubmit();
  ASSERT_EQ(dev.net.pending.size(), 1u);
  // The score of 2e6 goes out with sm 2.0, which shows that the kept score was sent and not an
  // empty one.
  EXPECT_DOUBLE_EQ(dev.LastBody()["sm"].get<double>(), 2.0);
  AnswerBoard(Ok(W(), true, EventScore::From(BigDouble(2e6))));
  EXPECT_FALSE(t->state().HasPendingSubmit());
  EXPECT_EQ(EventScore::Compare(t->state().Best(), EventScore::From(BigDouble(2e6))), 0);
}

TEST_F(TournamentTest, UnsentScoreIsGivenUpAfterSixFailedSends) {
  JoinAndArm(2e6);
  t->OnCreditsChanged();
  // The first send came from OnCreditsChanged, and each tick 3 s after a failure sends again. That
  // makes one send and five repeats; the tick after the sixth failure drops the score, with a
  // single warning, and sends nothing.
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(dev.net.pending.size(), 1u) << "attempt " << i;
    dev.net.NoAnswer();
    dev.real += 3;
    sys().Tick();
  }
  EXPECT_TRUE(dev.net.pending.empty());
  EXPECT_FALSE(t->state().HasPendingSubmit());
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("Giving up on an unsent score"), std::string::npos);
}

TEST_F(TournamentTest, SlowServerKeepsOneReportInFlightAndSendsTheForcedOneAfter) {
  JoinAndArm(2e6);
  t->OnCreditsChanged();
  credits = BigDouble(5e6);
  // 200 s is past the 180 s spacing, so it is only the unanswered report that holds the next one
  // back.
  dev.real += 200;
  t->OnCreditsChanged();
  sys().FlushLiveScore();
  sys().FlushLiveScore();
  EXPECT_EQ(dev.net.pending.size(), 1u) << "one report in flight";
  // The two flushes made while waiting are remembered as one request. The answer releases it, and
  // it takes the credits of that moment, 5e6, although the answer itself confirms only 2e6.
  AnswerBoard(Ok(W(), true, EventScore::From(BigDouble(2e6))));
  ASSERT_EQ(dev.net.pending.size(), 1u) << "the forced report follows the answer, once";
  EXPECT_DOUBLE_EQ(dev.LastBody()["sm"].get<double>(), 5.0);
}

TEST_F(TournamentTest, FinalReportInTheGraceAfterTheEnd) {
  JoinAndArm(2e6);
  t->OnCreditsChanged();
  dev.net.NoAnswer();
  // Copied while the window still runs: the times below are counted from this window's end, even
  // after the clock has passed it.
  const EventWindow w = W();
  // The grace runs for 15 s after the end: at 14 s the kept score is sent, at 15 s it is dropped.
  // The 3 s added to the real clock before each tick make sure that the retry wait is not what
  // decides.
  dev.now = w.EndsAt + 14;
  dev.real += 3;
  sys().Tick();
  ASSERT_EQ(dev.net.pending.size(), 1u) << "14 s after the end the unsent score still goes";
  dev.net.NoAnswer();
  dev.now = w.EndsAt + 15;
  dev.real += 3;
  sys().Tick();
  EXPECT_TRUE(dev.net.pending.empty());
  EXPECT_FALSE(t->state().HasPendingSubmit()) << "dropped once the grace is over";
  // Leaving the window turns the joined key into an owed reward. Both must change together, or the
  // player would be neither in the event nor waiting for its result.
  EXPECT_TRUE(t->state().RewardPending());
  EXPECT_TRUE(t->state().JoinedKey().empty());
}

// After the end: the owed check, the claim granted once, the league moved, the grant acknowledged.
TEST_F(TournamentTest, OwedResultIsClaimedOnceAndAcknowledged) {
  JoinAndArm(2e6);
  const EventWindow w = W();
  // 20 s is past the 15 s grace, so this tick leaves the window and marks the result due. The
  // question to the server has to wait for the settlement delay, which starts at the end of the
  // grace.
  dev.now = w.EndsAt + 20;
  sys().Tick();
  EXPECT_TRUE(sys().ResultDue());
  EXPECT_TRUE(dev.net.pending.empty()) << "results are asked for after the settlement delay";
  dev.now = w.EndsAt + 20 + EventSystem::kSettleDelaySeconds;
  dev.real += 1;
  sys().Tick();
  ASSERT_EQ(dev.net.pending.size(), 1u);
  EXPECT_EQ(dev.LastFunction(), "opentournament");
  // By now the clock is past the ended window, so the answer describes the window of the present
  // moment, not joined, while the owed result names the old key.
  BoardAnswer open = Ok(sys().Window(), false);
  open.pending_result = Result(w.Key, {{"Gem", 50}, {"ChestTournament", 2}, {"Foo", 3}});
  AnswerBoard(open);
  ASSERT_TRUE(sys().PendingResult());

  bool granted = false;
  sys().Claim([&](const ClaimReply&, bool g) { granted = g; });
  ClaimAnswer c;
  c.success = true;
  c.result = open.pending_result;
  // The one answer sets off the whole chain: known rewards are granted, the unknown type is
  // skipped with a warning, the league moves from 2 to 3, the key is noted as granted, and an
  // acknowledgement naming that key is sent.
  dev.net.Answer(200, Body(TournamentD(), c));
  EXPECT_TRUE(granted);
  EXPECT_EQ(gems, 50);
  EXPECT_EQ(chests, 2);
  ASSERT_EQ(warnings.size(), 1u) << "one warning for the unknown type";
  EXPECT_NE(warnings[0].find("Unknown reward type 'Foo' x3"), std::string::npos);
  EXPECT_EQ(sys().LeagueIndex(), 3);
  EXPECT_FALSE(sys().ResultDue());
  ASSERT_EQ(dev.net.pending.size(), 1u) << "the grant is acknowledged";
  EXPECT_EQ(dev.LastBody()["grantedKey"], w.Key);
  AnswerBoard(Ok(sys().Window(), false));

  // The same answer again (a repeat from the same sign-in) grants nothing more.
  c.already_claimed = true;
  // The key of this result was noted as granted by the first claim. That note, and not the
  // server's flag, is what stops a second grant.
  sys().Claim([&](const ClaimReply&, bool g) { granted = g; });
  dev.net.Answer(200, Body(TournamentD(), c));
  EXPECT_FALSE(granted);
  EXPECT_EQ(gems, 50);
}

TEST_F(TournamentTest, ClaimAnswersGrantAtMostOnce) {
  struct Case {
    const char* name;
    bool already_claimed, nothing_to_claim, has_result;
    std::string granted_key;  // on this device before the claim
    bool granted;
    int league;
  };
  // A result is granted when the answer holds one, does not say nothing_to_claim, and its key is
  // not the one granted on this device. already_claimed alone does not block it, since the first
  // answer may have been lost. The league follows the result even when the grant is skipped: row
  // three gives 3 but no gems. Where there is nothing to claim it stays at 1.
  const Case cases[] = {
      {"fresh claim", false, false, true, "", true, 3},
      {"lost answer, same sign-in", true, false, true, "", true, 3},
      {"already granted here", true, false, true, "K", false, 3},
      {"another device", true, true, false, "", false, 1},
      {"another device with a stale result", true, true, true, "", false, 1},
      {"nothing at all", false, true, false, "", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    Make();
    gems = 0;
    if (!c.granted_key.empty()) t->state().MarkResultGranted(c.granted_key);
    t->state().SetRewardPending(true);
    // Starts as true, so in the rows that expect no grant a callback that never ran would show up
    // as a failure.
    bool granted = true;
    sys().Claim([&](const ClaimReply&, bool g) { granted = g; });
    ClaimAnswer a;
    a.success = true;
    a.already_claimed = c.already_claimed;
    a.nothing_to_claim = c.nothing_to_claim;
    if (c.has_result) a.result = Result("K", {{"Gem", 10}}, c.already_claimed);
    dev.net.Answer(200, Body(TournamentD(), a));
    EXPECT_EQ(granted, c.granted);
    EXPECT_EQ(gems, c.granted ? 10 : 0);
    // Any successful answer settles the question, granted or not. Otherwise the player would be
    // asked to claim the same result for ever.
    EXPECT_FALSE(t->state().RewardPending());
    EXPECT_EQ(sys().LeagueIndex(), c.league);
    while (!dev.net.pending.empty()) dev.net.NoAnswer();
  }
}

// Without an answer the reward stays pending, so the claim can be tried again. The callback still
// runs, with granted false, so that a waiting caller is released.
TEST_F(TournamentTest, FailedClaimChangesNothing) {
  t->state().SetRewardPending(true);
  bool called = false;
  sys().Claim([&](const ClaimReply& r, bool g) {
    called = true;
    EXPECT_FALSE(g);
    EXPECT_TRUE(r.connection_failed);
  });
  dev.net.NoAnswer();
  EXPECT_TRUE(called);
  EXPECT_TRUE(t->state().RewardPending());
}

// The tournament is destroyed while its join is in flight, and the late answer must not reach it.
// There is no value to compare: the test passes if delivering the answer touches nothing that is
// gone. An empty window stands in the body because W() needs the tournament.
TEST_F(TournamentTest, AnswerAfterTheSystemIsGoneIsDropped) {
  sys().Join(nullptr);
  t.reset();
  AnswerBoard(Ok(EventWindow{}, true));
  SUCCEED();
}

// An unclaimed result is owed even if its key was granted here. A claimed one is owed only when
// its key differs from the granted key, which is the case of a claim whose answer never arrived:
// "B" is owed, "A" is not.
TEST_F(TournamentTest, OwedByClaimedFlagAndGrantedKey) {
  t->state().MarkResultGranted("A");
  EXPECT_FALSE(sys().IsOwed(std::nullopt));
  EXPECT_TRUE(sys().IsOwed(Result("A", {}, false)));
  EXPECT_FALSE(sys().IsOwed(Result("A", {}, true)));
  EXPECT_TRUE(sys().IsOwed(Result("B", {}, true)));
}

TEST_F(TournamentTest, NoFunctionsClientStagesAndAnswersNotReady) {
  TournamentGrants g;
  Tournament offline(EventsConfig::Defaults(), nullptr, dev.Clock(), dev.Identity(), g, [this] { return credits; });
  std::string message;
  // With no client the callback runs before Join returns, so the message can be read on the next
  // line.
  offline.system().Join([&](const BoardReply& r) { message = r.answer.message; });
  EXPECT_EQ(message, kNotReady);
  // A submit that cannot be sent is still staged, so the score is not lost.
  offline.system().Submit("2026-12-29", EventScore::From(BigDouble(9e3)), 0, false, nullptr);
  EXPECT_TRUE(offline.state().HasPendingSubmit());

  // Joined and armed without a client: the live score is staged once per spacing, not on every
  // credit change (each staging writes the record).
  const std::string key = offline.system().Window().Key;
  // Joining and arming are written straight into the state, since no server answer can bring them
  // here.
  offline.state().ApplyServerState(key, true, 1, {});
  offline.state().Record().ScoringArmedKey = key;
  dev.real += 200;
  credits = BigDouble(2e6);
  offline.OnCreditsChanged();
  EXPECT_EQ(offline.state().PendingScore(), EventScore::From(BigDouble(2e6)));
  credits = BigDouble(3e6);
  dev.real += 1;
  offline.OnCreditsChanged();
  EXPECT_EQ(offline.state().PendingScore(), EventScore::From(BigDouble(2e6)));
  // The first staging was at 1200. At 1201 the higher credits are ignored, and at 1381, 181 s
  // later, they are staged.
  dev.real += 180;
  offline.OnCreditsChanged();
  EXPECT_EQ(offline.state().PendingScore(), EventScore::From(BigDouble(3e6)));
}

TEST_F(TournamentTest, CachedRewardTableIsReadWithTypeChecks) {
  // A type the game does not know, such as "X", does not make the read fail; it is left out later,
  // when the view is built. Text that is not JSON, or whose rankRewards is missing or not an
  // object, gives no table at all.
  const auto ok = Tournament::ReadLeagueRewards(
      R"({"bucketSize":100,"rankRewards":{"1":[{"minRank":1,"maxRank":1,"rewards":[{"type":"ChestLarge","amount":1},{"type":"Gem","amount":5},{"type":"X","amount":2}]}]}})");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->at(1).size(), 1u);
  for (const char* junk : {R"({"rankRewards":[]})", R"({"ranks":{}})", "not json"})
    EXPECT_FALSE(Tournament::ReadLeagueRewards(junk)) << junk;
  // League by league: a league with a member of the wrong type is left out and named, the others read.
  for (const char* bad : {R"("one":[])", R"("1":[{"minRank":"1","maxRank":2}])",
                          R"("1":[{"minRank":1,"maxRank":2,"rewards":[{"type":5,"amount":1}]}])", R"("1":{})"}) {
    SCOPED_TRACE(bad);
    std::vector<std::string> faults;
    // Puts the bad league next to a good league 2, for example {"rankRewards":{"1":{},"2":[...]}}.
    // One bad league costs one fault and must not take its neighbour with it.
    const auto read = Tournament::ReadLeagueRewards(
        std::string(R"({"rankRewards":{)") + bad + R"(,"2":[{"minRank":1,"maxRank":1,"rewards":[]}]}})", &faults);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->count(1), 0u);
    EXPECT_EQ(read->count(2), 1u);
    EXPECT_EQ(faults.size(), 1u);
  }

  t->state().SetConfig("v1",
                       R"({"rankRewards":{"2":[{"minRank":1,"maxRank":3,"rewards":[{"type":"ChestLarge","amount":1},{"type":"Gem","amount":5},{"type":"X","amount":2}]}]}})");
  const LeagueRewardsView v = t->RewardsView(2);
  ASSERT_EQ(v.ranges.size(), 1u);
  ASSERT_EQ(v.ranges[0].rewards.size(), 2u) << "the unknown type is not shown";
  EXPECT_EQ(v.ranges[0].rewards[0].type, "Gem") << "by display order";

  // A league the cached table cannot give shows the schedule file's, as with no cache; the others
  // show the cached ones.
  t->state().SetConfig("v0", "");
  // With an empty cache the view comes from the schedule file. This copy is what league 2 is
  // compared with once its cached entry is broken.
  const LeagueRewardsView scheduled = t->RewardsView(2);
  t->state().SetConfig("v2", R"({"rankRewards":{"2":[{"minRank":"x"}],"3":[{"minRank":7,"maxRank":9,"rewards":[]}]}})");
  const LeagueRewardsView kept = t->RewardsView(2);
  ASSERT_EQ(kept.ranges.size(), scheduled.ranges.size());
  for (std::size_t i = 0; i < kept.ranges.size(); ++i) EXPECT_EQ(kept.ranges[i].min_rank, scheduled.ranges[i].min_rank);
  // League 3 comes from the same cached text whose league 2 is unusable. Its lowest rank of 7 can
  // only be the cached value, so the fallback is made for each league and not for the whole table.
  ASSERT_EQ(t->RewardsView(3).ranges.size(), 1u);
  EXPECT_EQ(t->RewardsView(3).ranges[0].min_rank, 7);
}

TEST_F(TournamentTest, BadgeUntilSeenAndWhileARewardIsPending) {
  EXPECT_TRUE(sys().ShowNotification());
  // Seeing the event clears the badge for the window, but a pending reward brings it back whether
  // or not the window was seen.
  sys().MarkSeen();
  EXPECT_FALSE(sys().ShowNotification());
  t->state().SetRewardPending(true);
  EXPECT_TRUE(sys().ShowNotification());
}

// --- the saved layer ---

TEST_F(EventFrameworkTest, UnreadableRecordIsKeptAsideAndBoundsHold) {
  // The text is cut short by one brace, so it cannot be parsed. The state starts from its
  // defaults, and the old text is copied to a second key before any later write can replace it.
  Prefs().SetString(TournamentSavedKeys::kRecord, "{\"Event\":{\"LeagueIndex\":\"x\"}");
  TournamentState s(TournamentSavedKeys::kRecord, "Tournament");
  EXPECT_EQ(s.LeagueIndex(), 1);
  EXPECT_FALSE(s.Best().HasScore());
  EXPECT_EQ(Prefs().GetString(std::string(TournamentSavedKeys::kRecord) + ".unreadable"), "{\"Event\":{\"LeagueIndex\":\"x\"}");

  // This record parses, but its values are out of range: league -4 reads as 1, a negative best
  // reads as no score, and a staged score without a window key counts as none.
  Prefs().SetString(TournamentSavedKeys::kRecord, R"({"Event":{"LeagueIndex":-4,"BestSm":-2,"BestSe":9,"PendingKey":"","PendingSm":3}})");
  // The state answers from its cache, so without this it would not see the text just put into the
  // store.
  s.DropCache();
  EXPECT_EQ(s.LeagueIndex(), 1);
  EXPECT_FALSE(s.Best().HasScore());
  EXPECT_FALSE(s.PendingScore().HasScore());
}

TEST_F(EventFrameworkTest, StagedScoreOnlyRisesWithinAWindow) {
  // Within window "A" the score goes from {5, 3} to {6, 3} and skips {4, 3}, and the one failed
  // attempt stays counted, so a rising score cannot put off giving up. Window "B" replaces it with
  // {1, 2}, though that is lower, and the count starts again at 0.
  TournamentState s(TournamentSavedKeys::kRecord, "Tournament");
  s.StagePendingSubmit("A", {5, 3}, 0);
  s.MarkPendingSubmitFailed();
  s.StagePendingSubmit("A", {4, 3}, 0);
  EXPECT_EQ(s.PendingScore(), (EventScore{5, 3}));
  s.StagePendingSubmit("A", {6, 3}, 0);
  EXPECT_EQ(s.PendingAttempts(), 1) << "a higher score of the window keeps the count";
  s.StagePendingSubmit("B", {1, 2}, 0);
  EXPECT_EQ(s.PendingScore(), (EventScore{1, 2}));
  EXPECT_EQ(s.PendingAttempts(), 0);
  s.DropCache();
  EXPECT_EQ(s.PendingKey(), "B") << "written at once";
}

// --- rewards ---

TEST_F(EventFrameworkTest, RewardRegistrySkipsUnknownTypes) {
  RewardRegistry r("Test");
  int gems = 0;
  r.Register("Gem", 0, [&](std::int32_t n) { gems += n; });
  // Registered with no grant function: these two types are here only for their place in the
  // display order.
  r.Register("ChestLarge", 2, nullptr);
  r.Register("SatelliteCurrency", 1, nullptr);
  // Returns the number of rewards granted, not the amount. Only the Gem of 50 counts: names are
  // case-sensitive, so "gem" is unknown like "Foo", while the zero amount and the empty type are
  // passed over without a warning.
  EXPECT_EQ(r.GrantAll({{"Gem", 50}, {"gem", 4}, {"Foo", 3}, {"Gem", 0}, {"", 5}}), 1);
  EXPECT_EQ(gems, 50);
  ASSERT_EQ(warnings.size(), 2u) << "only the unknown types warn";
  EXPECT_NE(warnings[0].find("'gem' x4"), std::string::npos);
  // The numbers given at registration set the order: 0, 1, 2. Types that are not registered come
  // last.
  const auto sorted = r.Sorted({{"ChestLarge", 1}, {"Foo", 1}, {"SatelliteCurrency", 10}, {"Gem", 5}});
  EXPECT_EQ(sorted[0].type, "Gem");
  EXPECT_EQ(sorted[1].type, "SatelliteCurrency");
  EXPECT_EQ(sorted[2].type, "ChestLarge");
  EXPECT_EQ(sorted[3].type, "Foo");
}

// --- the client over junk ---

TEST(EventClientTest, AnswersAreReadWithTypeChecks) {
  const ModeDescriptor& d = TournamentD();
  struct Case {
    const char* name;
    bool ok;
    std::optional<std::string> body;
    bool success, connection_failed, unreadable;
  };
  BoardAnswer good;
  good.success = true;
  // No body and an empty body both mean the connection failed; text that cannot be read as an
  // answer is unreadable. A readable body under a failed status is neither, but its success is not
  // believed. The last row is 2 MiB of blanks.
  const Case cases[] = {
      {"no answer", false, std::nullopt, false, true, false},
      {"empty", true, std::string(), false, true, false},
      {"html", false, std::string("<h1>502</h1>"), false, false, true},
      {"wrong type", true, std::string(R"({"success":true,"player":"x"})"), false, false, true},
      {"success on 500", false, Body(d, good), false, false, false},
      {"success", true, Body(d, good), true, false, false},
      {"huge", true, std::string(2 << 20, ' '), false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BoardReply r = EventClient::ReadBoard(d, c.ok, c.body);
    EXPECT_EQ(r.answer.success, c.success);
    EXPECT_EQ(r.connection_failed, c.connection_failed);
    EXPECT_EQ(r.unreadable, c.unreadable);
  }
  BoardAnswer throttled = Refused("THROTTLED");
  // 10^12 ms would silence reports for over thirty years. The reader cuts the wait to 3,600,000
  // ms, one hour.
  throttled.retry_after_ms = 1'000'000'000'000;
  EXPECT_EQ(EventClient::ReadBoard(d, true, Body(d, throttled)).answer.retry_after_ms, 3'600'000) << "bounded";
}

// --- the view model ---

TEST_F(TournamentTest, BoardPinsTheOwnRowBelowTheTopTen) {
  BoardAnswer a = Ok(W(), true);
  a.rows_included = true;
  a.promote_count = 3;
  a.demote_count = 3;
  // Scores fall from 999 to 986 as ranks rise from 1 to 14, so order by score and by rank agree.
  // The own row is rank 12, just outside the ten shown, and must be added as the eleventh.
  for (int i = 1; i <= 14; ++i) {
    RowRecord r;
    r.user_id = i == 12 ? "me" : "u" + std::to_string(i);
    r.player_name = i == 2 ? "<color=red>Bold</color>" : "P" + std::to_string(i);
    r.best = EventScore::FromValue(1000 - i);
    r.rank = i;
    a.rows.push_back(r);
  }
  sys().Join(nullptr);
  AnswerBoard(a);
  const BoardView v = EventViewModel::Board(sys());
  ASSERT_EQ(v.rows.size(), 11u);
  EXPECT_TRUE(v.own_pinned);
  EXPECT_EQ(v.rows.back().rank, 12);
  EXPECT_TRUE(v.rows.back().own);
  EXPECT_EQ(v.rows[1].name, "<color=red>Bold</color>") << "kept as plain text for SetPlainText";
  // Three are promoted: index 2 is rank 3 and is the last of them, index 3 is rank 4.
  EXPECT_TRUE(v.rows[2].promotes);
  EXPECT_FALSE(v.rows[3].promotes);
  // Eleven rows, 999 to 989, lie above 988, so it ranks 12th. A row with an equal score does not
  // push the rank down.
  EXPECT_EQ(sys().RankFor(EventScore::FromValue(1000 - 12)), 12);
}

TEST(EventViewModelTest, TimerText) {
  struct Case {
    // Shows the two largest units, the second padded to two digits: 65 s is 1 minute and 5
    // seconds, "1m 05s". A negative time reads as "0s".
    std::int64_t s;
    const char* text;
  } cases[] = {{0, "0s"}, {65, "1m 05s"}, {3600 * 3 + 60 * 12, "3h 12m"}, {86400 * 2 + 3600 * 3, "2d 03h"}, {-4, "0s"}};
  for (const Case& c : cases) EXPECT_EQ(EventViewModel::Timer(c.s), c.text);
}

TEST_F(TournamentTest, ButtonShowsTheRunningTimerThenResults) {
  ButtonView b = EventViewModel::Button(sys());
  EXPECT_EQ(b.phase, ButtonPhase::Running);
  EXPECT_EQ(b.seconds, W().EndsAt - dev.now);
  EXPECT_TRUE(b.badge);
  t->state().SetRewardPending(true);
  // The window is still running here, so an owed reward takes precedence over the timer.
  EXPECT_EQ(EventViewModel::Button(sys()).phase, ButtonPhase::Results);
}

// --- a second mode: only its descriptor and its own code ---

// A level-scored mode on the weekly window, declared here: its record is the framework layer
// plus its own run field, and its own code is the level it reached.
struct LadderRecord {
  EventRecord Event;
  std::int32_t Level = 0;
};
ORV_RECORD(LadderRecord, Event, Level)

TEST_F(EventFrameworkTest, ASecondModeNeedsOnlyItsDescriptorAndItsOwnCode) {
  Install dev;
  StoredEventState<LadderRecord> state("test.ladder", "Ladder");
  ClientMode mode;
  // The server side of the mode, its function names and dialect, is borrowed from an existing
  // descriptor; all else is defined in this test.
  mode.server = &ModeDescriptors::Of(EventModeId::Gates);
  mode.save_key = "test.ladder";
  // Reads the record when asked, so a level set later is picked up by the next flush without
  // telling the event system.
  mode.live_score = [&] { return EventScore::FromValue(state.Record().Level); };
  int entered = 0;
  mode.enter = [&](const std::string&) { return ++entered > 0; };
  RewardRegistry rewards("Ladder");
  int gems = 0;
  rewards.Register("Gem", 0, [&](std::int32_t n) { gems += n; });
  EventSystem ladder(mode, EventsConfig::Defaults(), state, EventClient(*mode.server, dev.functions()), rewards,
                     dev.Clock(), dev.Identity());
  EventModeRegistry registry;
  // The registry hands back the address of this very object, so the system must outlive it. Here
  // it does, being declared first.
  registry.Register(ladder);
  ASSERT_EQ(registry.Find(EventModeId::Gates), &ladder);

  // Into a running window of its own schedule.
  const EventWindow w0 = ladder.Window();
  // The weekly window need not be open at the install's start time. If it is not, Window() gives a
  // coming one, and the clock moves to 60 s after its start. The window is then read again, as w0
  // still says it is not active.
  dev.now = w0.IsActive ? dev.now : w0.StartsAt + 60;
  const EventWindow w = ladder.Window();
  ASSERT_TRUE(w.IsActive);
  EXPECT_FALSE(ladder.TryEnter()) << "not joined";
  ladder.Join(nullptr);
  EXPECT_EQ(dev.LastFunction(), "joingatesevent");
  dev.net.Answer(200, Body(*mode.server, Ok(w, true)));
  EXPECT_TRUE(ladder.TryEnter());
  EXPECT_EQ(entered, 1);

  state.Record().Level = 7;
  registry.FlushAll();
  // The flush reports level 7 at once, under the name this mode's dialect uses, "level", and not
  // as the tournament's sm.
  ASSERT_EQ(dev.net.pending.size(), 1u);
  EXPECT_EQ(dev.LastFunction(), "submitgateslevel");
  EXPECT_EQ(dev.LastBody()["level"], 7);
  dev.net.Answer(200, Body(*mode.server, Ok(w, true, EventScore::FromValue(7))));
  EXPECT_EQ(ladder.state().Best(), EventScore::FromValue(7));

  // The window ends; the result is found, claimed once.
  dev.now = w.EndsAt + 60;
  dev.real += 10;
  // 60 s after the end both the grace and the settlement delay are over, so one tick leaves the
  // window and asks for the result.
  registry.TickAll();
  ASSERT_EQ(dev.net.pending.size(), 1u);
  EXPECT_EQ(dev.LastFunction(), "opengatesevent");
  BoardAnswer open = Ok(ladder.Window(), false);
  open.player->joined = false;
  open.pending_result = Result(w.Key, {{"Gem", 30}});
  dev.net.Answer(200, Body(*mode.server, open));
  bool granted = false;
  ladder.Claim([&](const ClaimReply&, bool g) { granted = g; });
  ClaimAnswer c;
  c.success = true;
  c.result = open.pending_result;
  dev.net.Answer(200, Body(*mode.server, c));
  EXPECT_TRUE(granted);
  EXPECT_EQ(gems, 30);
  // The answers did carry leagues, 2 in the player and 3 in the result; a mode without leagues
  // must ignore both.
  EXPECT_EQ(ladder.LeagueIndex(), 1) << "no leagues in this mode";
  EXPECT_EQ(state.Record().Level, 7) << "its own field is untouched";
}

// A mode of the event dialect, joined in a window that has ended, for the result popup's fetch.
class ResultFetchTest : public EventFrameworkTest {
 protected:
  void SetUp() override {
    EventFrameworkTest::SetUp();
    Make();
  }
  void Make() {
    // The event system was built over *state, so it has to go before state is replaced below.
    sys.reset();
    state = std::make_unique<StoredEventState<LadderRecord>>("test.ladder", "Ladder");
    mode.server = &ModeDescriptors::Of(EventModeId::Gates);
    mode.save_key = "test.ladder";
    sys = std::make_unique<EventSystem>(mode, EventsConfig::Defaults(), *state, EventClient(*mode.server, dev.functions()),
                                        rewards, dev.Clock(), dev.Identity());
    const EventWindow w0 = sys->Window();
    dev.now = w0.IsActive ? dev.now : w0.StartsAt + 60;
    w = sys->Window();
    sys->Join(nullptr);
    AnswerBoard(Ok(w, true));
  }
  void AnswerBoard(const BoardAnswer& a) { dev.net.Answer(200, Body(*mode.server, a)); }
  // The first moment at which results may be asked for. It is counted from w, so it is valid only
  // after Make has run.
  std::int64_t Due() const { return w.EndsAt + sys->config().grace_seconds + EventSystem::kSettleDelaySeconds; }

  Install dev;
  ClientMode mode;
  RewardRegistry rewards{"Ladder"};
  std::unique_ptr<StoredEventState<LadderRecord>> state;
  // Declared after the install, the mode, the rewards and the state it is built over, so it is
  // destroyed before them.
  std::unique_ptr<EventSystem> sys;
  EventWindow w;
};

// The result popup's own fetch: the answers it gets -> how it ends, how often it asked, and the
// wait before each next ask (2 s while unsettled; 2, 4, 6, 8, 10 s plus the jitter after failures).
TEST_F(ResultFetchTest, RetriesUnsettledAndFailedAnswersAsFarAsTheyMay) {
  using O = ResultFetch::Outcome;
  struct Case {
    const char* what;
    std::string answers;  // r: settled with a result, n: settled and nothing owed, u: unsettled,
                          // f: no answer (500), d: the event is disabled
    O outcome;
  } cases[] = {
      {"settled with a result", "r", O::Result},
      {"settled with nothing owed", "n", O::NoResult},
      {"unsettled twice, then the result", "uur", O::Result},
      {"eleven unsettled answers", "uuuuuuuuuuu", O::Failed},
      {"a failing server is asked six times", "ffffff", O::Failed},
      {"failures, then unsettled, then the result", "ffur", O::Result},
      {"disabled ends at once", "d", O::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetPrefs(std::make_unique<MemoryPreferenceStore>());
    // The case before left the clock past the end. It goes back before Make, which has to join a
    // running window.
    dev.now = kTuesday + 3600;
    Make();
    dev.now = Due() + 1;
    ASSERT_EQ(sys->SecondsUntilResults(), 0);
    // A fixed jitter of 0.5 makes the waits exact: the first failure is followed by 2.5 s, the
    // second by 4.5 s.
    ResultFetch fetch(*sys, [this] { return dev.real; }, [] { return 0.5; });
    fetch.Start();
    EXPECT_FALSE(fetch.leavable()) << "results already due keep the popup unleavable";
    int failures = 0;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      ASSERT_EQ(dev.net.pending.size(), 1u) << "ask " << i + 1;
      const char a = c.answers[i];
      // Unchanged, this is the answer "n": settled, with nothing owed. The lines below turn it
      // into the others.
      BoardAnswer open = Ok(sys->Window(), false);
      if (a == 'r') open.pending_result = Result(w.Key, {{"Gem", 50}});
      if (a == 'u') open.unsettled = true;
      if (a == 'd') {
        open = BoardAnswer{};
        open.disabled = true;
      }
      if (a == 'f') dev.net.Answer(500, "");
      else AnswerBoard(open);
      if (i + 1 == c.answers.size()) break;
      // Only failures move along the table; an unsettled answer waits a flat 2 s without jitter.
      // For "ffur" the waits are 2.5, 4.5 and 2 s. The increment happens here, before the check of
      // leavable() below.
      const double wait = a == 'u' ? 2.0 : ResultFetch::kFetchRetrySeconds[static_cast<std::size_t>(failures++)] + 0.5;
      // The first failure lets the player leave, and an unsettled answer after it does not take
      // that back. Unsettled answers alone keep the popup closed to leaving.
      EXPECT_EQ(fetch.leavable(), failures > 0);
      // Stops 0.05 s short of the wait and then goes 0.05 s past it, so an ask that comes early or
      // late is caught without comparing doubles for equality.
      dev.real += wait - 0.05;
      fetch.Step();
      EXPECT_TRUE(dev.net.pending.empty()) << "no ask before its wait of " << wait << " s";
      dev.real += 0.1;
      fetch.Step();
    }
    EXPECT_EQ(fetch.outcome(), c.outcome);
    EXPECT_EQ(fetch.asks(), static_cast<int>(c.answers.size()));
    EXPECT_EQ(fetch.result().has_value(), c.outcome == O::Result);
    // 60 s is longer than the longest wait, 10.5 s, so a retry still planned would show.
    dev.real += 60;
    fetch.Step();
    EXPECT_TRUE(dev.net.pending.empty()) << "an ended fetch asks no more";
  }
}

TEST_F(ResultFetchTest, WaitsForTheSettlementAndMayBeLeftMeanwhile) {
  // Past the grace but before the settlement delay is over, so there is something to wait for.
  dev.now = w.EndsAt + 20;
  ASSERT_GE(sys->SecondsUntilResults(), 1);
  auto fetch = std::make_unique<ResultFetch>(*sys, [this] { return dev.real; });
  fetch->Start();
  EXPECT_TRUE(fetch->leavable());
  EXPECT_TRUE(fetch->waiting());
  // Only the event clock makes results due; 100 s on the real clock change nothing while dev.now
  // stands still.
  dev.real += 100;
  fetch->Step();
  EXPECT_TRUE(dev.net.pending.empty()) << "nothing is asked before the results are due";
  dev.now = Due();
  fetch->Step();
  ASSERT_EQ(dev.net.pending.size(), 1u);
  // The popup closes before the answer: the answer reaches the event system only.
  fetch.reset();
  BoardAnswer open = Ok(sys->Window(), false);
  open.pending_result = Result(w.Key, {{"Gem", 50}});
  AnswerBoard(open);
  EXPECT_TRUE(sys->PendingResult());
}

// The live clock's jitter is fixed per install and spread across installs: each id reads one value
// in [0, 1) on every start, ids that differ by a character land apart, and a thousand installs
// fill every tenth of the range.
TEST(EventClockJitter, FixedPerInstallAndSpreadAcrossInstalls) {
  struct Case {
    const char* id;
  };
  for (const Case& c : std::vector<Case>{{"a"}, {"b"}, {"0f8fad5b-d9cb-469f-a165-70867728950e"}, {"\xff\xfe"}}) {
    const double u = EventClock::JitterOf(c.id);
    EXPECT_GE(u, 0.0) << c.id;
    EXPECT_LT(u, 1.0) << c.id;
    EXPECT_EQ(u, EventClock::JitterOf(c.id)) << c.id;
  }
  // Without an id there is nothing to spread by, so the middle of the range is used.
  EXPECT_EQ(EventClock::JitterOf(""), 0.5);
  EXPECT_NE(EventClock::JitterOf("install-1"), EventClock::JitterOf("install-2"));
  std::vector<int> tenths(10, 0);
  for (int i = 0; i < 1000; ++i) {
    // A thousand ids give about 100 for each tenth; more than 50 is asked, which leaves room for
    // chance. The clamp keeps the index inside the ten slots even if a value were out of range.
    const double u = EventClock::JitterOf("install-" + std::to_string(i));
    ++tenths[static_cast<std::size_t>(std::clamp(static_cast<int>(u * 10), 0, 9))];
  }
  for (int n : tenths) EXPECT_GT(n, 50) << "a tenth of the range got few installs";

  // The install's value comes from its stored id, made once and kept across starts.
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  // The store is empty, so this call has to create the id and save it under "device_id", where the
  // next lines find it.
  const std::function<double()> first = EventClock::InstallJitter();
  ASSERT_TRUE(first);
  const std::string id = Prefs().GetString("device_id", "");
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(first(), EventClock::JitterOf(id));
  EXPECT_EQ(first(), first());
  EXPECT_EQ(EventClock::InstallJitter()(), first());
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  // An id already in the store must be used as it is; a new one would change the install's jitter
  // at every start.
  Prefs().SetString("device_id", "install-7");
  EXPECT_EQ(EventClock::InstallJitter()(), EventClock::JitterOf("install-7"));
  // This test has no fixture to clean up after it, so it leaves an empty store behind itself.
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
}

}  // namespace
}  // namespace orv::events
