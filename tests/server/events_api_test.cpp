// The tournament's functions against the real server (in-process, loopback) on SQLite, and on
// PostgreSQL with ORVANTIS_TEST_SERVER_ON_POSTGRES=1. The server's clock is the test's: window
// ends are reached by setting it, never by waiting.
#include <algorithm>
#include <fstream>
#include <tuple>
#include <set>
#include <thread>

#include "tests/server/event_test_schedule.h"
#include "tests/server/test_server.h"

namespace orv::server::testing {
namespace {

constexpr std::int64_t kMonday = 1800230400;  // 2027-01-18 00:00 UTC
constexpr std::int64_t kTuesday = kMonday + 86400;
constexpr std::int64_t kDayEnd = kTuesday + 86400;  // the tournament's 24 h window ends here

const char* const kSchedule = kTournamentTestSchedule;

class EventsApi : public ::testing::Test {
 protected:
  EventsApi()
      : server_([this](ServerSettings& s) {
          const std::string path = dir_.File("events.json");
          std::ofstream(path) << kSchedule;
          s.events_file = path;
          s.id_token_ttl_seconds = 60LL * 86400;  // the clock jumps days ahead
        }) {
    SetTime(kMonday);
  }

  void SetTime(std::int64_t unix_s) { server_.SetNowMs(unix_s * 1000); }
  Answer Call(const std::string& fn, const Json& body, const TestServer::Session& s) {
    return server_.Post("/functions/" + fn, body, s.id_token);
  }
  Answer Call(const std::string& fn, const std::string& raw, const TestServer::Session& s) {
    return server_.Post("/functions/" + fn, raw, s.id_token);
  }
  TestServer::Session Named(const std::string& name) {
    auto s = server_.Anonymous();
    EXPECT_EQ(Call("updatetournamentprofile", Json{{"playerName", name}, {"countryCode", "DE"}}, s).status, 200);
    return s;
  }
  static Json Score(double sm, std::int64_t se) { return {{"sm", sm}, {"se", se}, {"includeLeaderboard", true}}; }

  TempDir dir_;
  TestServer server_;
};

TEST_F(EventsApi, JoinSubmitAndWhatTheClientCannotDecide) {
  const auto a = Named("Star Miner");
  // Monday: no window, whatever the request says about always-on.
  auto r = Call("jointournament", Json{{"alwaysOn", true}, {"playerName", "Forged"}}, a);
  EXPECT_EQ(r.status, 200) << r.text;
  EXPECT_FALSE(r.body["success"].get<bool>());
  EXPECT_TRUE(r.body["notActive"].get<bool>());

  SetTime(kTuesday + 60);
  r = Call("jointournament", Json{{"playerName", "<b>Forged</b>"}}, a);
  EXPECT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["tournament"]["key"], "2027-01-19");
  EXPECT_EQ(r.body["tournament"]["endsAt"].get<std::int64_t>(), kDayEnd);
  EXPECT_EQ(r.body["player"]["playerName"], "Star Miner");  // the stored profile's, not the request's
  EXPECT_TRUE(r.body["player"]["hasChosenName"].get<bool>());
  EXPECT_EQ(r.body["player"]["leagueIndex"], 1);
  // Joining again changes nothing.
  r = Call("jointournament", Json::object(), a);
  EXPECT_TRUE(r.body["success"].get<bool>());
  EXPECT_TRUE(r.body["player"]["joined"].get<bool>());

  r = Call("submittournamentscore", Score(1.5, 6), a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_TRUE(r.body["improved"].get<bool>());
  EXPECT_EQ(r.body["player"]["rank"], 1);
  ASSERT_EQ(r.body["leaderboard"].size(), 1u);
  EXPECT_EQ(r.body["leaderboard"][0]["playerName"], "Star Miner");

  // At once again: throttled, a distinct answer the client keeps the score for.
  r = Call("submittournamentscore", Score(2, 6), a);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body["error"], "THROTTLED");
  EXPECT_TRUE(r.body["throttled"].get<bool>());
  EXPECT_GT(r.body["retryAfterMs"].get<std::int64_t>(), 0);

  struct Refused {
    const char* what;
    std::string body;
    int status;
    const char* code;
  };
  const Refused refused[] = {
      {"NaN is no JSON", R"({"sm":NaN,"se":3})", 400, "INVALID_REQUEST"},
      {"1e400", R"({"sm":1e400,"se":0})", 400, nullptr},
      {"a mantissa of 10", R"({"sm":10,"se":3})", 400, "INVALID_SCORE"},
      {"an exponent out of range", R"({"sm":1,"se":9000000000})", 400, "INVALID_SCORE"},
      {"a text", R"({"sm":"1","se":3})", 400, "INVALID_REQUEST"},
      {"lower than the best", R"({"sm":9,"se":5})", 409, "SCORE_NOT_HIGHER"},
      {"an impossible jump", R"({"sm":1,"se":300})", 409, "SCORE_TOO_HIGH"},
  };
  for (const Refused& x : refused) {
    server_.Advance(6000);
    r = Call("submittournamentscore", std::string(x.body), a);
    EXPECT_EQ(r.status, x.status) << x.what << ": " << r.text;
    if (x.code) EXPECT_EQ(r.body.value("error", ""), x.code) << x.what;
    else EXPECT_TRUE(r.body.value("error", "") == "INVALID_SCORE" || r.body.value("error", "") == "INVALID_REQUEST") << r.text;
  }
  // None of them moved the best.
  r = Call("opentournament", Json{{"includeLeaderboard", true}}, a);
  EXPECT_EQ(r.body["player"]["best"]["se"], 6);

  // A player who did not join is told so.
  const auto b = Named("Other One");
  r = Call("submittournamentscore", Score(1, 3), b);
  EXPECT_TRUE(r.body["notJoined"].get<bool>());
}

// A member's rank counts everyone ahead in its bucket: a higher exponent, then a higher mantissa,
// then on the same score whoever reached it first, joined first, then the lower id; members
// with no score yet are neither ranked nor counted. Checked against the order sorted here.
TEST_F(EventsApi, RanksCountEveryMemberAheadAndBreakTiesByWhoCameFirst) {
  EventStore& store = server_.server().events()->store();
  struct Case {
    double sm;
    std::int64_t se;
    std::int64_t best_ms, joined_ms;
  };
  const Case cases[] = {
      {5.0, 3, 900, 10}, {5.0, 3, 800, 20}, {5.0, 3, 800, 10}, {5.0, 3, 800, 10}, {7.5, 3, 999, 99},
      {9.9, 2, 100, 1},  {1.0, 4, 999, 99}, {0.0, 0, 0, 5},    {5.0, 3, 800, 10}, {4.9, 3, 1, 1},
  };
  std::vector<EventMember> members;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string uid = server_.Anonymous().uid;
    bool joined = false;
    const auto member = store.Join("tournament", "rank-test", uid, 1, 100, kDayEnd, "", c.joined_ms, &joined);
    ASSERT_TRUE(member && joined) << i;
    EventMember m = *member;
    if (c.sm > 0) {
      ASSERT_TRUE(store.SetBest(m, events::EventScore{c.sm, c.se}, 0, c.best_ms)) << i;
      m.best = events::EventScore{c.sm, c.se};
      m.best_ms = c.best_ms;
    }
    members.push_back(m);
  }
  ASSERT_EQ(members.front().bucket_id, members.back().bucket_id) << "one bucket";
  std::vector<const EventMember*> order;
  for (const auto& m : members)
    if (m.best.HasScore()) order.push_back(&m);
  std::sort(order.begin(), order.end(), [](const EventMember* a, const EventMember* b) {
    return std::make_tuple(-a->best.se, -a->best.sm, a->best_ms, a->joined_ms, a->uid) <
           std::make_tuple(-b->best.se, -b->best.sm, b->best_ms, b->joined_ms, b->uid);
  });
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::int32_t count = 0;
    const std::int32_t rank = store.RankOf(members[i], &count);
    EXPECT_EQ(count, static_cast<std::int32_t>(members.size())) << i;
    const auto at = std::find(order.begin(), order.end(), &members[i]);
    EXPECT_EQ(rank, at == order.end() ? 0 : static_cast<std::int32_t>(at - order.begin()) + 1) << "member " << i;
  }

  // The rank a report's score would take, read with the member's row before its write, is the
  // rank read once it is stored: ties on the score broken by its time, then by the join.
  bool joined = false;
  const auto probe_member = store.Join("tournament", "rank-test", server_.Anonymous().uid, 1, 100, kDayEnd, "", 15, &joined);
  ASSERT_TRUE(probe_member && joined);
  struct Probe {
    double sm;
    std::int64_t se;
    std::int64_t at_ms;
  };
  const Probe probes[] = {{2.0, 5, 1000}, {1.0, 4, 999}, {1.0, 4, 998}, {5.0, 3, 800}, {5.0, 3, 799},
                          {5.0, 3, 801}, {7.5, 3, 999}, {4.9, 3, 1},   {1.0, 1, 5000}};
  for (const Probe& p : probes) {
    const events::EventScore score{p.sm, p.se};
    std::int32_t predicted = -1;
    const auto row = store.LatestMember("tournament", probe_member->uid, score, p.at_ms, &predicted);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->bucket_id, members.front().bucket_id);
    ASSERT_TRUE(store.SetBest(*row, score, 0, p.at_ms));
    EventMember stored = *row;
    stored.best = score;
    stored.best_ms = stored.last_submit_ms = p.at_ms;
    EXPECT_EQ(predicted, store.RankOf(stored, nullptr)) << p.sm << "e" << p.se << " at " << p.at_ms;
    ASSERT_TRUE(store.SetBest(stored, events::EventScore{}, 0, 0));  // no score again for the next probe
  }
  std::int32_t unscored = -1;
  ASSERT_TRUE(store.LatestMember("tournament", probe_member->uid, events::EventScore{}, 1, &unscored));
  EXPECT_EQ(unscored, 0);
}

// The usual report (no board): the answer comes after its best is stored and names the rank
// after it; two reports at once of one player pass the throttle once, the other judged again on
// the row the first one wrote.
TEST_F(EventsApi, AReportIsAnsweredAfterItsWriteWithTheRankAfterIt) {
  SetTime(kTuesday + 60);
  EventStore& store = server_.server().events()->store();
  const char* const names[] = {"First", "Second", "Third"};
  const TestServer::Session players[] = {Named(names[0]), Named(names[1]), Named(names[2])};
  for (const auto& s : players) ASSERT_TRUE(Call("jointournament", Json::object(), s).body["success"].get<bool>());
  const auto report = [](double sm, std::int64_t se) { return Json{{"sm", sm}, {"se", se}, {"includeLeaderboard", false}}; };
  struct Step {
    int who;
    double sm;
    std::int64_t se;
    int rank;
  };
  const Step steps[] = {{0, 1.0, 10, 1}, {1, 1.0, 12, 1}, {0, 2.0, 11, 2}, {2, 5.0, 12, 1}, {1, 6.0, 12, 1}, {0, 1.0, 13, 1}};
  for (const Step& st : steps) {
    server_.Advance(6000);
    const auto& s = players[st.who];
    const auto r = Call("submittournamentscore", report(st.sm, st.se), s);
    ASSERT_TRUE(r.body.value("success", false)) << r.text;
    EXPECT_TRUE(r.body["improved"].get<bool>());
    EXPECT_EQ(r.body["player"]["rank"], st.rank) << st.who << " at " << st.sm << "e" << st.se;
    EXPECT_EQ(r.body["player"]["playerName"], names[st.who]);
    EXPECT_EQ(r.body["player"]["best"]["se"], st.se);
    // Stored before it was answered.
    const auto stored = store.Member("tournament", "2027-01-19", s.uid);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->best.se, st.se);
    EXPECT_DOUBLE_EQ(stored->best.sm, st.sm);
  }

  server_.Advance(6000);
  constexpr int kAtOnce = 8;
  std::vector<Answer> answers(kAtOnce);
  std::vector<std::thread> threads;
  for (int i = 0; i < kAtOnce; ++i)
    threads.emplace_back([&, i] { answers[static_cast<std::size_t>(i)] = Call("submittournamentscore", report(1.0 + i, 14), players[2]); });
  for (auto& t : threads) t.join();
  int accepted = 0;
  double accepted_sm = 0;
  for (const auto& r : answers) {
    ASSERT_EQ(r.status, 200) << r.text;
    if (r.body.value("success", false)) {
      ++accepted;
      accepted_sm = r.body["player"]["best"]["sm"].get<double>();
    } else {
      EXPECT_EQ(r.body["error"], "THROTTLED") << r.text;
    }
  }
  EXPECT_EQ(accepted, 1);
  const auto stored = store.Member("tournament", "2027-01-19", players[2].uid);
  EXPECT_EQ(stored->best.se, 14);
  EXPECT_DOUBLE_EQ(stored->best.sm, accepted_sm) << "the one accepted is the one stored";
}

TEST_F(EventsApi, BucketsHoldAtMostTheirSize) {
  SetTime(kTuesday + 60);
  std::map<std::string, int> per_bucket;
  std::vector<TestServer::Session> players;
  for (int i = 0; i < 7; ++i) players.push_back(server_.Anonymous());
  std::vector<std::thread> ts;
  for (auto& p : players) ts.emplace_back([&, p] { Call("jointournament", Json::object(), p); });
  for (auto& t : ts) t.join();
  std::set<std::int64_t> buckets;
  for (auto& p : players) {
    auto m = server_.server().events()->store().Member("tournament", "2027-01-19", p.uid);
    ASSERT_TRUE(m);
    buckets.insert(m->bucket_id);
    ++per_bucket[std::to_string(m->bucket_id)];
  }
  EXPECT_EQ(buckets.size(), 3u);
  for (const auto& [id, n] : per_bucket) EXPECT_LE(n, 3) << id;
}

TEST_F(EventsApi, GraceSettlementClaimAndAcknowledgement) {
  SetTime(kTuesday + 60);
  auto first = server_.EmailUser("first@example.com");
  ASSERT_EQ(Call("updatetournamentprofile", Json{{"playerName", "First Place"}}, first).status, 200);
  const auto second = Named("Second Place");
  const auto idle = Named("Never Scored");
  for (const TestServer::Session* p : std::initializer_list<const TestServer::Session*>{&first, &second, &idle})
    ASSERT_TRUE(Call("jointournament", Json::object(), *p).body["success"].get<bool>());
  ASSERT_TRUE(Call("submittournamentscore", Score(1, 5), second).body["success"].get<bool>());

  // The final report inside the grace counts; after it, it is refused.
  SetTime(kDayEnd + 10);
  auto r = Call("submittournamentscore", Score(3, 5), first);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text; // see text
  EXPECT_EQ(r.body["tournament"]["key"], "2027-01-19");
  SetTime(kDayEnd + 25);
  r = Call("submittournamentscore", Score(9, 5), second);
  EXPECT_FALSE(r.body["success"].get<bool>());
  EXPECT_TRUE(r.body["notActive"].get<bool>() || r.body["pendingRewardBlocked"].get<bool>()) << r.text;

  // The next call settles the bucket: first is first, promoted, and owed 100 gems.
  r = Call("opentournament", Json::object(), first);
  ASSERT_TRUE(r.body.contains("pendingResult")) << r.text;
  EXPECT_EQ(r.body["pendingResult"]["key"], "2027-01-19");
  EXPECT_EQ(r.body["pendingResult"]["finalRank"], 1);
  EXPECT_EQ(r.body["pendingResult"]["newLeagueIndex"], 2);
  EXPECT_FALSE(r.body["pendingResult"]["claimed"].get<bool>());
  // Settled once: the sweeper finds nothing left.
  EXPECT_EQ(server_.server().events()->Sweep(), 0);

  // Next Tuesday: joining waits for the claim.
  SetTime(kTuesday + 7 * 86400 + 60);
  r = Call("jointournament", Json::object(), first);
  EXPECT_TRUE(r.body["pendingRewardBlocked"].get<bool>()) << r.text;

  r = Call("claimtournamentreward", std::string("{}"), first);
  ASSERT_TRUE(r.body["success"].get<bool>());
  EXPECT_FALSE(r.body["alreadyClaimed"].get<bool>());
  EXPECT_EQ(r.body["key"], "2027-01-19");
  EXPECT_EQ(r.body["newLeagueIndex"], 2);
  EXPECT_EQ(r.body["rewards"], Json::parse(R"([{"type":"Gem","amount":100}])"));
  // The answer was lost: the same sign-in hears it again.
  r = Call("claimtournamentreward", std::string("{}"), first);
  EXPECT_TRUE(r.body["alreadyClaimed"].get<bool>());
  EXPECT_EQ(r.body["rewards"].size(), 1u);
  // Another device of the same account: nothing to claim, no result offered.
  const auto other_device =
      TestServer::ToSession(server_.Post("/auth/v1/signIn", Json{{"email", "first@example.com"}, {"password", "secret-1"}}));
  r = Call("claimtournamentreward", std::string("{}"), other_device);
  EXPECT_TRUE(r.body["nothingToClaim"].get<bool>());
  EXPECT_TRUE(r.body["rewards"].empty());
  EXPECT_FALSE(Call("opentournament", Json::object(), other_device).body.contains("pendingResult"));
  // The device acknowledges what it granted; from then on nobody gets it again.
  r = Call("opentournament", Json{{"grantedKey", "2027-01-19"}}, first);
  EXPECT_FALSE(r.body.contains("pendingResult")) << r.text;
  r = Call("claimtournamentreward", std::string("{}"), first);
  EXPECT_TRUE(r.body["nothingToClaim"].get<bool>());
  EXPECT_TRUE(r.body["rewards"].empty());
  // The next window is joined in the new league.
  r = Call("jointournament", Json::object(), first);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["player"]["leagueIndex"], 2);
  // The member who never scored has nothing owed and may join.
  EXPECT_TRUE(Call("jointournament", Json::object(), idle).body["success"].get<bool>());
}

TEST_F(EventsApi, TheHourlySweepSettlesWithoutAnyCall) {
  SetTime(kTuesday + 60);
  const auto a = Named("Sweep Test");
  ASSERT_TRUE(Call("jointournament", Json::object(), a).body["success"].get<bool>());
  ASSERT_TRUE(Call("submittournamentscore", Score(2, 4), a).body["success"].get<bool>());
  SetTime(kDayEnd + 5);
  EXPECT_EQ(server_.server().events()->Sweep(), 0);  // still inside the grace
  SetTime(kDayEnd + 3600);
  EXPECT_EQ(server_.server().events()->Sweep(), 1);
  auto r = server_.server().events()->store().OpenResult("tournament", a.uid);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->final_rank, 1);
}

TEST_F(EventsApi, DeletingTheAccountRemovesItsEventRows) {
  SetTime(kTuesday + 60);
  const auto a = Named("Gone Soon");
  ASSERT_TRUE(Call("jointournament", Json::object(), a).body["success"].get<bool>());
  ASSERT_TRUE(server_.server().events()->store().LatestMember("tournament", a.uid));
  ASSERT_EQ(Call("deleteAccount", Json::object(), a).status, 200);
  EXPECT_FALSE(server_.server().events()->store().LatestMember("tournament", a.uid));
}

// A join whose caller was checked before the account's deletion and whose write comes after it
// stores nothing (it had left a member row, and a place in its bucket's count, behind); so does
// a seat; and joins racing their accounts' deletions leave the buckets' counts true.
TEST_F(EventsApi, AJoinRacingTheAccountsDeletionLeavesNoRowBehind) {
  SetTime(kTuesday + 60);
  auto& store = server_.server().events()->store();
  const auto stays = server_.Anonymous();
  ASSERT_TRUE(Call("jointournament", Json::object(), stays).body["success"].get<bool>());
  const EventMember kept = *store.Member("tournament", "2027-01-19", stays.uid);

  const auto gone = server_.Anonymous();
  ASSERT_EQ(Call("deleteAccount", Json::object(), gone).status, 200);
  bool joined = true;
  EXPECT_FALSE(store.Join("tournament", "2027-01-19", gone.uid, 1, 100, kDayEnd, "", kTuesday * 1000 + 61000, &joined));
  EXPECT_FALSE(joined);
  EXPECT_FALSE(store.LatestMember("tournament", gone.uid));
  EXPECT_EQ(store.LatestMember("tournament", stays.uid)->bucket_members, 1);
  EventMember ghost = kept;
  ghost.uid = gone.uid;
  EXPECT_LT(server_.server().events()->seats().EnsureSeat(ghost, 100).seat, 0);
  EXPECT_FALSE(server_.server().events()->seats().SeatOf("tournament", "2027-01-19", gone.uid));

  constexpr int kPairs = 16;
  std::vector<TestServer::Session> racing;
  for (int i = 0; i < kPairs; ++i) racing.push_back(server_.Anonymous());
  std::vector<std::thread> threads;
  for (const auto& s : racing) {
    threads.emplace_back([&, s] { Call("jointournament", Json::object(), s); });
    threads.emplace_back([&, s] { EXPECT_EQ(Call("deleteAccount", Json::object(), s).status, 200); });
  }
  for (auto& t : threads) t.join();
  std::int64_t rows = -1, counted = -1;
  store.db().Read([&](SqlTx& tx) {
    rows = tx.Query("SELECT COUNT(*) FROM event_members", {}).front().I(0);
    counted = tx.Query("SELECT COALESCE(SUM(members), 0) FROM event_buckets", {}).front().I(0);
  });
  for (const auto& s : racing) EXPECT_FALSE(store.LatestMember("tournament", s.uid)) << s.uid;
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(counted, 1);
}

// Buckets settled while their members' accounts are deleted: a deleted account keeps no result
// and no league, whichever comes first; every bucket is settled and the others get their results.
TEST_F(EventsApi, ASettlementRacingTheAccountsDeletionLeavesNoRowBehind) {
  EventStore& store = server_.server().events()->store();
  constexpr int kBuckets = 12, kSize = 4;
  std::vector<TestServer::Session> kept, gone;
  for (int b = 0; b < kBuckets; ++b)
    for (int i = 0; i < kSize; ++i) {
      const auto s = server_.Anonymous();
      bool joined = false;
      // Windows that ended on Monday, with a score each: all due for the sweep.
      const auto m = store.Join("tournament", "race-" + std::to_string(b), s.uid, 1, kSize, kMonday, "", 1000 + i, &joined);
      ASSERT_TRUE(m && joined);
      ASSERT_TRUE(store.SetBest(*m, events::EventScore{1.0 + i, 3}, 0, 2000));
      (i % 2 ? gone : kept).push_back(s);
    }
  SetTime(kTuesday);
  std::vector<std::thread> threads;
  threads.emplace_back([&] { server_.server().events()->Sweep(); });
  for (const auto& s : gone)
    threads.emplace_back([&, s] { EXPECT_EQ(Call("deleteAccount", Json::object(), s).status, 200); });
  for (auto& t : threads) t.join();
  server_.server().events()->Sweep();  // whatever the first sweep left unsettled

  std::int64_t unsettled = -1;
  store.db().Read([&](SqlTx& tx) {
    unsettled = tx.Query("SELECT COUNT(*) FROM event_buckets WHERE settled_ms IS NULL", {}).front().I(0);
  });
  EXPECT_EQ(unsettled, 0);
  for (const auto& s : gone) {
    std::int64_t results = -1, players = -1;
    store.db().Read([&](SqlTx& tx) {
      results = tx.Query("SELECT COUNT(*) FROM event_results WHERE uid = ?", {s.uid}).front().I(0);
      players = tx.Query("SELECT COUNT(*) FROM event_players WHERE uid = ?", {s.uid}).front().I(0);
    });
    EXPECT_EQ(results, 0) << s.uid;
    EXPECT_EQ(players, 0) << s.uid;
  }
  for (const auto& s : kept) EXPECT_TRUE(store.LatestResult("tournament", s.uid)) << s.uid;
}

// A deleted member leaves its bucket's count: the next joiner takes the freed place, and the
// bucket's size as read says so.
TEST_F(EventsApi, DeletingAMemberFreesItsPlaceInTheBucket) {
  SetTime(kTuesday + 60);
  auto& store = server_.server().events()->store();
  std::vector<TestServer::Session> players;
  for (int i = 0; i < 3; ++i) {
    players.push_back(server_.Anonymous());
    ASSERT_TRUE(Call("jointournament", Json::object(), players.back()).body["success"].get<bool>());
  }
  const std::int64_t bucket = store.Member("tournament", "2027-01-19", players[0].uid)->bucket_id;
  ASSERT_EQ(store.LatestMember("tournament", players[0].uid)->bucket_members, 3);
  ASSERT_EQ(Call("deleteAccount", Json::object(), players[1]).status, 200);
  EXPECT_EQ(store.LatestMember("tournament", players[0].uid)->bucket_members, 2);
  EXPECT_EQ(store.Bucket(bucket).size(), 2u);

  const auto next = server_.Anonymous();
  ASSERT_TRUE(Call("jointournament", Json::object(), next).body["success"].get<bool>());
  EXPECT_EQ(store.Member("tournament", "2027-01-19", next.uid)->bucket_id, bucket);
  EXPECT_EQ(store.LatestMember("tournament", next.uid)->bucket_members, 3);
  const auto after = server_.Anonymous();
  ASSERT_TRUE(Call("jointournament", Json::object(), after).body["success"].get<bool>());
  EXPECT_NE(store.Member("tournament", "2027-01-19", after.uid)->bucket_id, bucket);
}

// Two server processes on one PostgreSQL database agree on throttles and on bucket sizes.
TEST_F(EventsApi, TwoProcessesOnOnePostgresAgree) {
  if (!server_.postgres()) GTEST_SKIP() << "needs ORVANTIS_TEST_SERVER_ON_POSTGRES=1";
  ServerSettings s = server_.server().settings();
  s.listen_port = 0;
  GameServer other(s, server_.clock(), server_.postgres()->Open(), server_.postgres()->OpenSqlDb());
  const int port = other.Start();
  ASSERT_GT(port, 0);
  auto post_other = [&](const std::string& fn, const std::string& body, const std::string& token) {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post(("/functions/" + fn).c_str(), {{"Authorization", "Bearer " + token}}, body, "application/json");
    return r ? *ParseJson(r->body) : Json();
  };
  SetTime(kTuesday + 60);
  std::vector<TestServer::Session> players;
  for (int i = 0; i < 8; ++i) players.push_back(server_.Anonymous());
  std::vector<std::thread> ts;
  for (std::size_t i = 0; i < players.size(); ++i)
    ts.emplace_back([&, i] {
      if (i % 2) Call("jointournament", Json::object(), players[i]);
      else post_other("jointournament", "{}", players[i].id_token);
    });
  for (auto& t : ts) t.join();
  std::map<std::int64_t, int> sizes;
  for (auto& p : players) ++sizes[server_.server().events()->store().Member("tournament", "2027-01-19", p.uid)->bucket_id];
  for (const auto& [id, n] : sizes) EXPECT_LE(n, 3) << id;

  // A submit through one process throttles the next through the other.
  ASSERT_TRUE(Call("submittournamentscore", Score(1, 3), players[0]).body["success"].get<bool>());
  EXPECT_TRUE(post_other("submittournamentscore", R"({"sm":2,"se":3})", players[0].id_token)["throttled"].get<bool>());
  other.Stop();
}

}  // namespace
}  // namespace orv::server::testing

namespace orv::server::testing {
namespace {

// The shipped schedule file, read by the client's loader and by the server: both give the same
// windows, and the server answers with them.
TEST(EventSchedule, TheServerAndTheClientReadOneFile) {
  const std::string path = std::string(ORV_SOURCE_DIR) + "/assets/server/events.json";
  std::string error;
  const auto client = events::LoadEventsConfig(path, &error);
  ASSERT_TRUE(client) << error;
  TestServer t([&](ServerSettings& s) {
    s.events_file = path;
    s.id_token_ttl_seconds = 60LL * 86400;
  });
  const events::EventsConfig& server = t.server().events()->config();
  const auto lineup = client->Lineup();
  const auto server_lineup = server.Lineup();
  for (std::int64_t now = kMonday; now < kMonday + 21 * 86400; now += 7 * 3600 + 17) {
    for (const auto& d : events::ModeDescriptors::All()) {
      const auto mine = client->ScheduleOf(d.id).WindowAt(now, {client->always_on, "", &lineup});
      const auto theirs = server.ScheduleOf(d.id).WindowAt(now, {server.always_on, "", &server_lineup});
      ASSERT_EQ(mine, theirs) << d.name << " at " << now;
    }
  }
  const auto player = t.Anonymous();
  for (std::int64_t now : {kMonday + 3600, kTuesday + 10, kDayEnd + 7200, kMonday + 5 * 86400 + 60}) {
    t.SetNowMs(now * 1000);
    for (auto id : {events::EventModeId::Tournament, events::EventModeId::Asteroid, events::EventModeId::Gates,
                    events::EventModeId::Dyson, events::EventModeId::Exoplanet}) {
      const auto& d = events::ModeDescriptors::Of(id);
      const auto w = client->ScheduleOf(id).WindowAt(now, {client->always_on, "", &lineup});
      const Answer a = t.Post(std::string("/functions/") + d.functions.open, Json::object(), player.id_token);
      const Json& window = a.body[id == events::EventModeId::Tournament ? "tournament" : "window"];
      EXPECT_EQ(window["key"], w.Key) << d.name << " at " << now;
      EXPECT_EQ(window["endsAt"].get<std::int64_t>(), w.EndsAt) << d.name;
      EXPECT_EQ(window["isActive"].get<bool>(), w.IsActive) << d.name;
    }
  }
}

}  // namespace
}  // namespace orv::server::testing

namespace orv::server::testing {
namespace {

// A mode of the line-up on the same engine: its own function names, records, slot and variant.
TEST(EventModes, TheAsteroidEventRunsOnTheSameEngine) {
  TempDir dir;
  const std::string path = dir.File("events.json");
  std::ofstream(path) << R"({"lineup": {"weekend": "asteroid1", "weekday": "dyson"},
    "asteroid": {"bucketSize": 10, "graceSeconds": 20, "rankRewards": [
      {"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 40}]},
      {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}]}})";
  TestServer t([&](ServerSettings& s) {
    s.events_file = path;
    s.id_token_ttl_seconds = 60LL * 86400;
  });
  const std::int64_t friday = kTuesday + 3 * 86400;
  t.SetNowMs((friday + 60) * 1000);
  const auto a = t.Anonymous();
  const auto b = t.Anonymous();
  auto call = [&](const char* fn, const std::string& body, const TestServer::Session& s) {
    return t.Post(std::string("/functions/") + fn, body, s.id_token);
  };
  auto r = call("joinasteroidevent", R"({"variant":"fleet","slot":"weekday","alwaysOn":true})", a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["window"]["key"], "2027-01-22");
  EXPECT_EQ(r.body["window"]["joinClosesAt"].get<std::int64_t>(), friday + 72 * 3600 - 1800);
  EXPECT_EQ(r.body["player"]["variant"], "solo");  // the line-up's "asteroid1", not the request's
  ASSERT_TRUE(call("joinasteroidevent", "{}", b).body["success"].get<bool>());
  r = call("submitasteroidscore", R"({"sm":2.5,"se":4,"field":3,"includeBoard":true})", a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  ASSERT_EQ(r.body["bucket"].size(), 2u);
  EXPECT_EQ(r.body["bucket"][0]["field"], 3);
  EXPECT_EQ(r.body["memberCount"], 2);
  ASSERT_TRUE(call("submitasteroidscore", R"({"sm":1,"se":2,"field":1})", b).body["success"].get<bool>());

  t.SetNowMs((friday + 72 * 3600 + 30) * 1000);
  r = call("openasteroidevent", "{}", b);
  ASSERT_TRUE(r.body.contains("pendingResult")) << r.text;
  EXPECT_EQ(r.body["pendingResult"]["finalRank"], 2);
  EXPECT_EQ(r.body["pendingResult"]["rewards"], Json::parse(R"([{"type":"Gem","amount":5}])"));
  r = call("claimasteroidreward", "{}", a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["result"]["finalRank"], 1);
  EXPECT_EQ(r.body["result"]["field"], 3);
  EXPECT_EQ(r.body["result"]["rewards"], Json::parse(R"([{"type":"Gem","amount":40}])"));
}

// The terraform event's window, slot and always-on come from the server's schedule, never from the
// request: in the gap and in another mode's slot a forged slot or always-on joins nothing, and in
// its own slot the window is the line-up's whatever slot the request names.
TEST(EventModes, TheTerraformEventTakesItsWindowFromTheScheduleAlone) {
  TempDir dir;
  const std::string path = dir.File("events.json");
  std::ofstream(path) << R"({"lineup": {"weekend": "dyson", "weekday": "terraform"}, "alwaysOn": false})";
  TestServer t([&](ServerSettings& s) {
    s.events_file = path;
    s.id_token_ttl_seconds = 60LL * 86400;
  });
  const std::int64_t friday = kTuesday + 3 * 86400;
  struct Case {
    const char* what;
    std::int64_t at;
    const char* body;
    bool joins;
  };
  const Case cases[] = {
      {"the gap before the slot, always-on forged", kMonday + 60, R"({"alwaysOn":true})", false},
      {"the Dyson event's slot, the terraform slot forged", friday + 60, R"({"slot":"weekday","alwaysOn":true})", false},
      {"its own slot, another one named", kTuesday + 60, R"({"slot":"weekend","alwaysOn":true})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.SetNowMs(c.at * 1000);
    const auto a = t.Anonymous();
    const auto r = t.Post("/functions/jointerraformevent", std::string(c.body), a.id_token);
    ASSERT_EQ(r.status, 200) << r.text;
    ASSERT_EQ(r.body["success"].get<bool>(), c.joins) << r.text;
    if (!c.joins) {
      EXPECT_TRUE(r.body.value("notActive", false)) << r.text;
      continue;
    }
    EXPECT_EQ(r.body["window"]["key"], "2027-01-19");
    EXPECT_EQ(r.body["window"]["endsAt"].get<std::int64_t>(), kTuesday + 72 * 3600);
    EXPECT_TRUE(r.body["player"]["joined"].get<bool>());
  }
}

}  // namespace
}  // namespace orv::server::testing
