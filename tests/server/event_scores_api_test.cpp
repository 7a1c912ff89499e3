// How far every mode's scores may rise, against the real server (in-process, loopback) on SQLite,
// and on PostgreSQL with ORVANTIS_TEST_SERVER_ON_POSTGRES=1: a first score is bounded from the
// join by the mode's growth, whatever the request says; column claims racing on one member are
// told to come again, never answered with a failure of the server. Every mode runs always-on, so
// a window is running at any time; the clock is the test's.
#include <atomic>
#include <cmath>
#include <thread>

#include "services/store/store_receipt.h"
#include "tests/server/event_api_fixture.h"

namespace orv::server::testing {
namespace {

constexpr std::int64_t kTuesday = kEventTestTuesday;
constexpr std::int64_t kHalfHourMs = 1'800'000;

// Each mode at its built-in growth; claims not held back by a spacing of 0 s elsewhere.
constexpr const char* kSchedule = R"({
  "alwaysOn": true,
  "tournament": {"weekdays": [2], "bucketSize": 10, "leagues": 3, "promoteCount": 1, "demoteCount": 1,
    "rankRewards": {"1": [{"minRank": 1, "maxRank": 10, "rewards": [{"type": "Gem", "amount": 5}]}]}},
  "dyson": {"bucketSize": 4, "submitSpacingSeconds": 5,
    "ring": {"homeColumns": 6, "gapColumns": 64, "gapPerPlanet": 0}, "planets": {"heights": [4]}}
})";

// A member of an answer, or an empty object when the answer lacks it (a refusal carries no
// player or claim), so a wrong answer fails the check rather than the program.
Json MemberOf(const Json& answer, const char* name) {
  const auto it = answer.find(name);
  return it != answer.end() && it->is_object() ? *it : Json::object();
}

class EventScoresApi : public EventApiTest {
 protected:
  EventScoresApi() : EventApiTest(kSchedule) {}

  // A purchase of `product` at its dollar price for `s`'s account, signed by the store or, with
  // `forged`, by another key; the server's answer.
  Answer Buy(const TestServer::Session& s, const std::string& product, double dollars, bool forged = false) {
    const store::StoreReceipt r{"tx-" + std::to_string(++receipts_), product, s.uid,
                                static_cast<std::int64_t>(std::llround(dollars * 1e6)), "USD", server_.now_ms()};
    const std::string text = store::SignReceipt(r, forged ? codec::RandomBytes(32) : receipt_key_);
    return server_.Post("/functions/verifypurchase", Json{{"receipt", text}, {"productId", product}}, s.id_token);
  }

  int receipts_ = 0;
};

// Per mode: half an hour after the join a first score may reach the start + half the hourly
// growth (orders of magnitude; a level: levels). At the ceiling it is taken; just above and far above
// (the forged 9.99e999999 of a tournament) it is refused, and the refusals store nothing.
TEST_F(EventScoresApi, EveryModesFirstScoreIsBoundedFromTheJoin) {
  struct Mode {
    const char* join;
    const char* submit;
    const char* member;  // "" for a big number (sm, se), else the plain value's member
    double at, just_above, far_above;  // plain values, or the exponents of 1eN (sm 1.0)
  };
  const Mode modes[] = {
      // growth {perHour, start at the join}: tournament {60, 30}; dyson and exoplanet at most 6.45
      // and 6.7 orders of points half an hour on, terraform 21.6, asteroid 18.35, solar 16.35
      // (their lines); gates levels rise one a report.
      {"jointournament", "submittournamentscore", "", 60, 60.0043, 999999},
      {"joinsolarevent", "submitsolarscore", "", 16.34, 16.36, 999999},
      {"joinasteroidevent", "submitasteroidscore", "", 18.34, 18.36, 999999},
      {"jointerraformevent", "submitterraformscore", "", 21.59, 21.61, 999999},
      {"joingatesevent", "submitgateslevel", "level", 1, 2, 100000},
      {"joindysonevent", "submitdysonscore", "points", 2.8e6, 2.9e6, 1e300},
      {"joinexoplanetevent", "submitexoplanetscore", "points", 5.0e6, 5.1e6, 1e300},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.submit);
    const auto s = server_.Anonymous();
    const Answer joined = Call(m.join, Json::object(), s);
    ASSERT_TRUE(joined.body["success"].get<bool>()) << joined.text;
    server_.Advance(kHalfHourMs);
    const auto body = [&](double v) {
      if (*m.member) return Json{{m.member, v}};
      // 10^v as a mantissa and an exponent: 1.01e42 for 42.0043.
      const double whole = std::floor(v);
      return Json{{"sm", std::pow(10.0, v - whole)}, {"se", static_cast<std::int64_t>(whole)}};
    };
    for (const double v : {m.far_above, m.just_above}) {
      const Answer r = Call(m.submit, body(v), s);
      EXPECT_EQ(r.status, 409) << v << ": " << r.text;
      EXPECT_EQ(r.body.value("error", ""), "SCORE_TOO_HIGH") << v;
    }
    if (!*m.member) {
      // The forged first score of the review, sent as it was.
      const Answer r = Call(m.submit, std::string(R"({"sm": 9.99, "se": 999999})"), s);
      EXPECT_EQ(r.body.value("error", ""), "SCORE_TOO_HIGH") << r.text;
    }
    const Answer r = Call(m.submit, body(m.at), s);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_TRUE(r.body["success"].get<bool>()) << r.text;
    EXPECT_TRUE(r.body["improved"].get<bool>()) << r.text;
    EXPECT_EQ(MemberOf(r.body, "player").value("rank", 0), 1);
  }
}

// The tournament's credits follow the main game's progress: a veteran's run may stand as far
// above the last finished tournament's best as a newcomer's above nothing, and no further.
TEST_F(EventScoresApi, ATournamentsBoundStandsOnTheLastFinishedBest) {
  EventStore& store = server_.server().events()->store();
  const auto s = server_.Anonymous();
  Answer r = Call("jointournament", Json::object(), s);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  const std::string first_key = r.body["tournament"]["key"];
  // The best the last window ended with, as many hours of play leave it.
  auto member = store.LatestMember("tournament", s.uid);
  ASSERT_TRUE(member);
  ASSERT_TRUE(store.SetBest(*member, events::EventScore{2.0, 80}, 0, server_.now_ms()));
  // Past that window's end and grace: settled at the next call, claimed, then the next window.
  server_.SetNowMs((r.body["tournament"]["endsAt"].get<std::int64_t>() + 60) * 1000);
  r = Call("claimtournamentreward", Json::object(), s);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  ASSERT_EQ(r.body["key"], first_key) << r.text;
  r = Call("jointournament", Json::object(), s);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  ASSERT_NE(r.body["tournament"]["key"], first_key);
  server_.Advance(kHalfHourMs);
  // 2e80 measures 80.30; half an hour later the ceiling is 80.30 + 30 + 30.
  r = Call("submittournamentscore", Json{{"sm", 2.1}, {"se", 140}}, s);
  EXPECT_EQ(r.body.value("error", ""), "SCORE_TOO_HIGH") << r.text;
  r = Call("submittournamentscore", Json{{"sm", 1.9}, {"se", 140}}, s);
  EXPECT_TRUE(r.body["success"].get<bool>()) << r.text;
  // Later reports stand on the same standing and the same join: a minute on, one order more.
  server_.Advance(60'000);
  r = Call("submittournamentscore", Json{{"sm", 2.1}, {"se", 141}}, s);
  EXPECT_EQ(r.body.value("error", ""), "SCORE_TOO_HIGH") << r.text;
  r = Call("submittournamentscore", Json{{"sm", 1.9}, {"se", 141}}, s);
  EXPECT_TRUE(r.body["success"].get<bool>()) << r.text;
}

// What a score that cannot stand is told: a score beyond a double's range (1e400) is no finite
// score, in every model's member, while other members beyond it stay an unreadable request; a
// Dyson report without points after a best lies below that best.
TEST_F(EventScoresApi, ScoresThatCannotStandHearWhy) {
  const auto s = server_.Anonymous();
  for (const char* join : {"jointournament", "joingatesevent", "joindysonevent"})
    ASSERT_TRUE(Call(join, Json::object(), s).body["success"].get<bool>()) << join;
  struct Case {
    const char* submit;
    const char* body;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"submittournamentscore", R"({"sm": 1e400, "se": 3})", 400, "INVALID_SCORE"},
      {"submittournamentscore", R"({"sm": 1.5, "se": -1e400})", 400, "INVALID_SCORE"},
      {"submitgateslevel", R"({"level": 1e400})", 400, "INVALID_SCORE"},
      {"submitdysonscore", R"({"points": 1E+400, "drained": 0, "rate": 0, "cells": 0})", 400, "INVALID_SCORE"},
      {"submitdysonscore", R"({"points": 6, "drained": 1e400, "rate": 0, "cells": 0})", 400, "INVALID_REQUEST"},
      {"submittournamentscore", R"({"sm": 1e400, "se": 3)", 400, "INVALID_REQUEST"},  // not JSON either way
      {"submittournamentscore", R"({"playerName": "1e400", "sm": NaN})", 400, "INVALID_REQUEST"},
  };
  for (const Case& c : cases) {
    const Answer r = Call(c.submit, std::string(c.body), s);
    EXPECT_EQ(r.status, c.status) << c.body << ": " << r.text;
    EXPECT_EQ(r.body.value("error", ""), c.error) << c.body;
    if (std::string(c.submit) == "submitgateslevel") {  // the levels' answers carry the flag
      EXPECT_TRUE(r.body.value("rejected", false)) << c.body;
    }
  }

  ASSERT_TRUE(Call("submitdysonscore", Json{{"points", 40}, {"drained", 0}, {"rate", 4}, {"cells", 4}}, s)
                  .body["success"]
                  .get<bool>());
  server_.Advance(6000);
  for (const Json& none : {Json{{"drained", 0}, {"rate", 4}, {"cells", 4}}, Json{{"points", 0}, {"cells", 4}}}) {
    const Answer r = Call("submitdysonscore", none, s);
    EXPECT_EQ(r.status, 409) << r.text;
    EXPECT_EQ(r.body.value("error", ""), "SCORE_NOT_HIGHER") << r.text;
  }
}

// Settling a league's bucket: the relegation zone is the bottom of those who scored, the zone the
// board shows; members without a score get no result and push nobody into it.
TEST_F(EventScoresApi, RelegationCountsOnlyTheMembersWhoScored) {
  EventStore& store = server_.server().events()->store();
  const std::int64_t now_ms = server_.now_ms();
  std::vector<std::string> uids;
  for (int i = 0; i < 5; ++i) uids.push_back(server_.Anonymous().uid);
  const double bests[] = {3, 2, 1, 0, 0};  // mantissas of e5; 0: never scored
  for (std::size_t i = 0; i < uids.size(); ++i) {
    bool joined = false;
    const auto m = store.Join("tournament", "2027-01-12", uids[i], 2, 10, now_ms / 1000 - 100, "", now_ms - 5000, &joined);
    ASSERT_TRUE(m && joined);
    if (bests[i] > 0) { ASSERT_TRUE(store.SetBest(*m, events::EventScore{bests[i], 5}, 0, now_ms - 4000)); }
  }
  EXPECT_EQ(server_.server().events()->Sweep(), 1);
  const std::int32_t leagues[] = {3, 2, 1};  // promoted, kept, relegated
  for (std::size_t i = 0; i < 3; ++i) {
    const auto r = store.LatestResult("tournament", uids[i]);
    ASSERT_TRUE(r) << i;
    EXPECT_EQ(r->final_rank, static_cast<std::int32_t>(i) + 1);
    EXPECT_EQ(r->new_league, leagues[i]) << "rank " << i + 1;
  }
  for (std::size_t i = 3; i < uids.size(); ++i) EXPECT_FALSE(store.LatestResult("tournament", uids[i])) << i;
}

// Column claims skip the spacing between reports, so one member's claims race on its row: each
// is granted, told the gap is full, or told to come again (throttled with a wait), never a 5xx.
// Plain reports of one member racing (judged on rows read at once): each is taken, throttled or
// found not higher, never a failure; the best stored is the highest taken, its drain with it.
TEST_F(EventScoresApi, RacingReportsOfOneMemberKeepTheHighestTaken) {
  const auto a = server_.Anonymous();
  ASSERT_TRUE(Call("joindysonevent", Json::object(), a).body["success"].get<bool>());
  constexpr int kThreads = 8, kEach = 10;
  std::atomic<int> taken{0};
  std::atomic<std::int64_t> highest{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        server_.Advance(6000);  // past the spacing: reports read at once pass the throttle together
        const std::int64_t points = 1 + i * kThreads + t;
        const Answer c = server_.Post("/functions/submitdysonscore",
                                      Json{{"points", points}, {"drained", 0}, {"rate", 10}, {"cells", 10}}, a.id_token);
        if (c.body.value("success", false)) {
          ++taken;
          for (std::int64_t h = highest.load(); points > h && !highest.compare_exchange_weak(h, points);) {
          }
        } else if (!c.body.value("throttled", false) && c.body.value("error", "") != "SCORE_NOT_HIGHER") {
          ADD_FAILURE() << c.status << ": " << c.text;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_GT(taken.load(), 0);
  const Answer r = Call("opendysonevent", Json{{"includeBoard", true}}, a);
  EXPECT_EQ(r.body["player"]["points"].get<double>(), static_cast<double>(highest.load())) << r.text;
  EXPECT_EQ(r.body["player"]["rate"].get<double>(), 10.0) << r.text;
  EXPECT_EQ(r.body["player"]["cells"].get<std::int64_t>(), 10) << r.text;
}

TEST_F(EventScoresApi, RacingColumnClaimsAreToldToComeAgainNeverAFailure) {
  const auto a = server_.Anonymous();
  ASSERT_TRUE(Call("joindysonevent", Json::object(), a).body["success"].get<bool>());
  // Cells filling the seat's home columns (as many as the points bound buys by then), so a claim
  // is needed.
  server_.Advance(20LL * 60 * 1000);
  Answer r = Call("submitdysonscore", Json{{"points", 5}, {"drained", 0}, {"rate", 24}, {"cells", 24}}, a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  constexpr int kThreads = 8, kEach = 10;
  std::atomic<int> failures{0}, granted{0}, again{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        server_.Advance(1);  // each report at a time of its own, as on a live server
        const Answer c = server_.Post(
            "/functions/submitdysonscore",
            Json{{"points", 5}, {"drained", 0}, {"rate", 24}, {"cells", 24}, {"claim", (t + i) % 2 ? "left" : "right"}},
            a.id_token);
        if (c.status >= 500) {
          ++failures;
          ADD_FAILURE() << c.status << ": " << c.text;
        } else if (c.body.value("throttled", false)) {
          ++again;
          EXPECT_GT(c.body.value("retryAfterMs", 0), 0) << c.text;
        } else if (c.body.value("success", false)) {
          if (c.body["claim"].value("granted", false)) ++granted;
        } else {
          ADD_FAILURE() << c.status << ": " << c.text;
        }
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_GT(granted.load(), 0);
  // Every column granted is on the seat's row, once.
  r = Call("opendysonevent", Json{{"includeBoard", true}}, a);
  const Json& p = r.body["player"];
  EXPECT_EQ((p["claimL"].get<std::int64_t>() + p["claimR"].get<std::int64_t>()) / 4, granted.load()) << r.text;
}

// The bounds docs/server-api.md states, per mode: a score's measure (orders of magnitude; gates:
// levels) at most `start` plus `per_hour` an hour since the join, and at most every further line.
struct Bound {
  double start, per_hour;
  std::vector<std::pair<double, double>> lines = {};  // start, per hour
  double At(double hours) const {
    double lowest = start + per_hour * hours;
    for (const auto& [s, r] : lines) lowest = std::min(lowest, s + r * hours);
    return lowest;
  }
};
const Bound kDysonBound{3.3, 100, {{4.5, 20}, {5.45, 2}, {6.3, 0.3}, {6.8, 0.02}, {7.05, 0.003}}};
const Bound kExoplanetBound{3.95, 100, {{4.5, 20}, {5.7, 2}, {6.55, 0.5}, {7.6, 0.1}, {8.35, 0.01}}};
const Bound kAsteroidBound{6, 1000, {{8.6, 100}, {13.4, 20}, {15.9, 5}, {17.85, 1}, {19.6, 0.2}, {20.45, 0.05}, {21.2, 0.01}}};
const Bound kTerraformBound{15.55, 300, {{19.45, 20}, {20.65, 2}, {21.35, 0.5}, {22.35, 0.05}, {23.1, 0.01}}};
const Bound kSolarBound{7.2, 1000, {{10.9, 100}, {13.3, 20}, {15.0, 3}, {16.1, 0.5}, {16.45, 0.1}, {17.3, 0.02}, {17.7, 0.01}}};

struct ModeBound {
  const char* join;
  const char* submit;
  const char* member;  // "" for a big number (sm, se), else the plain value's member
  Bound bound;
};
const ModeBound kModeBounds[] = {
    {"jointournament", "submittournamentscore", "", {30, 60}},
    {"joinsolarevent", "submitsolarscore", "", kSolarBound},
    {"joinasteroidevent", "submitasteroidscore", "", kAsteroidBound},
    {"jointerraformevent", "submitterraformscore", "", kTerraformBound},
    {"joingatesevent", "submitgateslevel", "level", {10, 195}},
    {"joindysonevent", "submitdysonscore", "points", kDysonBound},
    {"joinexoplanetevent", "submitexoplanetscore", "points", kExoplanetBound},
};

// A score of measure `m` in the mode's members: 10^m as a mantissa and an exponent, whole points,
// or the level.
Json ScoreOf(const ModeBound& mode, double m) {
  const std::string member = mode.member;
  if (member == "level") return Json{{"level", static_cast<std::int64_t>(std::floor(m))}};
  if (!member.empty()) return Json{{member, std::floor(std::pow(10.0, m))}};
  const double whole = std::floor(m);
  return Json{{"sm", std::min(9.999999, std::pow(10.0, m - whole))}, {"se", static_cast<std::int64_t>(whole)}};
}

double MeasureOf(const ModeBound& mode, const Json& player) {
  const std::string member = mode.member;
  if (member == "level") return player.value("level", 0.0);
  if (!member.empty()) return std::log10(std::max(1.0, player.value(member, 0.0)));
  const Json best = MemberOf(player, "best");
  return best.value("se", 0.0) + std::log10(std::max(1.0, best.value("sm", 0.0)));
}

// Every mode's bound from the join, both ways. The fastest honest runs, as orv-event-rates measured
// them (the real economies played at their fastest; docs/server-api.md), are taken at every
// measured time, points and cells. A forged climb for a minute from the join, at every spacing
// the largest jump the server takes (tried from 256 orders above the best down to a hundredth),
// stays under the bound and reaches it (the probe finds the largest jump).
TEST_F(EventScoresApi, EveryModesBoundTakesTheFastestRunAndHoldsAForgedClimb) {
  struct Point {
    double hours, orders, cells;
  };
  struct Run {
    const char* join;
    const char* submit;
    std::vector<Point> points;    // a big number's run: `cells` is its stage
    const char* stage = nullptr;  // a big number's stage member ("" for none); null for points
  };
  // The 72-hour figures are reported before the window (joined an hour after its start) ends.
  const Run runs[] = {
      {"joindysonevent", "submitdysonscore", {
        {0.0028, 3.033, 15}, {0.0083, 3.185, 15}, {0.0169, 4.312, 15}, {0.0333, 4.318, 15}, {0.0833, 4.341, 15},
        {0.25, 5.423, 102}, {0.5, 5.912, 272}, {1, 5.931, 280}, {2, 6.062, 375}, {3, 6.084, 395},
        {3.3333, 6.367, 395}, {6, 6.413, 395}, {12, 6.477, 395}, {24, 6.570, 591}, {48, 6.667, 918},
        {56.6667, 6.702, 1041}, {70.9, 6.736, 1189}}},
      {"joinexoplanetevent", "submitexoplanetscore", {
        {0.0031, 3.744, 0}, {0.0083, 3.765, 0}, {0.0167, 4.317, 0}, {0.0333, 4.327, 0}, {0.0833, 4.406, 0},
        {0.25, 5.339, 0}, {0.5, 6.174, 0}, {1, 6.312, 0}, {2, 7.034, 0}, {3, 7.099, 0}, {4.8333, 7.572, 0},
        {6, 7.622, 0}, {12, 7.861, 0}, {24, 8.032, 0}, {28.6667, 8.097, 0}, {48, 8.226, 0}, {70.9, 8.338, 0}}},
      {"jointerraformevent", "submitterraformscore", {
        {0.0028, 14.084, 7}, {0.0083, 17.148, 9}, {0.0167, 19.130, 10}, {0.0333, 19.488, 11}, {0.0833, 20.146, 12},
        {0.25, 20.438, 13}, {0.5, 20.837, 14}, {1, 21.252, 15}, {2, 21.495, 15}, {3, 21.708, 16}, {6, 22.031, 16},
        {12, 22.174, 17}, {24, 22.627, 18}, {48, 22.924, 18}, {70.9, 23.101, 19}}, "planet"},
      {"joinasteroidevent", "submitasteroidscore", {
        {1.0 / 3600, 4.366, 1}, {0.0028, 6.804, 1}, {0.0083, 8.043, 2}, {0.0167, 9.293, 3}, {0.0333, 10.970, 5}, {0.0833, 14.055, 9}, {0.25, 16.565, 14}, {0.5, 17.610, 16}, {1, 18.287, 17}, {2, 18.851, 19}, {3, 19.208, 19}, {6, 19.715, 20}, {12, 20.148, 21}, {24, 20.547, 22}, {48, 20.978, 23}, {64, 21.139, 23}, {66, 21.158, 23}, {68, 21.174, 23}, {70, 21.190, 23}, {70.9, 21.203, 23}}, "field"},
      // The tournament's fastest experienced account (a big number without a stage); its 24-hour
      // figure is reported before the window ends.
      {"jointournament", "submittournamentscore", {
        {1.0 / 3600, 13.410, 1}, {0.0028, 14.388, 3}, {0.0083, 16.277, 6}, {0.0167, 17.793, 9}, {0.0333, 19.970, 15}, {0.0833, 25.328, 20}, {0.1278, 28.683, 29}, {0.1778, 30.307, 34}, {0.25, 31.146, 38}, {0.5, 32.181, 35}, {0.7, 32.659, 37}, {1, 32.874, 38}, {2, 32.987, 39}, {3, 33.071, 40}, {6, 33.228, 41}, {12, 33.567, 37}, {18, 34.000, 39}, {22.8333, 34.317, 40}}, ""},
      {"joinsolarevent", "submitsolarscore", {
        {1.0 / 3600, 6.585, 1}, {0.0028, 7.302, 2}, {0.0083, 9.887, 3}, {0.0167, 11.436, 4}, {0.0333, 12.900, 6}, {0.0833, 14.190, 8}, {0.25, 15.184, 9}, {0.5, 15.609, 10}, {1, 16.029, 11}, {2, 16.129, 12}, {3, 16.220, 12}, {6, 16.412, 13}, {12, 16.735, 13}, {24, 17.005, 14}, {36, 17.306, 15}, {48, 17.411, 15}, {60, 17.574, 15}, {64, 17.610, 15}, {66, 17.629, 15}, {68, 17.641, 15}, {70, 17.662, 15}, {70.9, 17.676, 15}}, "stop"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.submit);
    server_.SetNowMs((kTuesday + 3600) * 1000);  // each run an hour into its window
    const auto s = server_.Anonymous();
    ASSERT_TRUE(Call(run.join, Json::object(), s).body["success"].get<bool>());
    const std::int64_t joined_ms = server_.now_ms();
    const bool dyson = std::string(run.join) == "joindysonevent";
    const bool big = run.stage != nullptr;
    // The home columns; each column claimed adds four cells, up to both gaps of 64 columns (the
    // cells measured past them are reported as the ring holds them).
    std::int64_t capacity = 24;
    constexpr std::int64_t kRingRoom = 24 + 2 * 64 * 4;
    const auto report = [&](double orders, std::int64_t cells, const char* claim) {
      Json body{{"points", std::floor(std::pow(10.0, orders))}};
      if (big) {
        const double whole = std::floor(orders);
        body = Json{{"sm", std::pow(10.0, orders - whole)}, {"se", static_cast<std::int64_t>(whole)}};
        if (*run.stage) body[run.stage] = cells;
      }
      if (dyson) {
        body["cells"] = std::min(cells, capacity);
        body["rate"] = std::min(cells, capacity);
        body["drained"] = 0;
        if (*claim) body["claim"] = claim;
      }
      return Call(run.submit, body, s);
    };
    for (const Point& p : run.points) {
      server_.SetNowMs(joined_ms + static_cast<std::int64_t>(p.hours * 3'600'000));
      const auto cells = std::min(static_cast<std::int64_t>(p.cells), kRingRoom);
      const Answer r = report(p.orders, cells, "");
      EXPECT_TRUE(r.body.value("success", false)) << p.hours << " h: " << r.text;
      EXPECT_TRUE(r.body.value("improved", false)) << p.hours << " h: " << r.text;
      // The cells past the seat's columns wait for claims, asked as the client asks them: by a
      // seat whose cells fill its columns, a claim spacing apart.
      while (dyson && cells > capacity) {
        server_.Advance(1000);
        const Answer c = report(p.orders, cells, capacity < 24 + 64 * 4 ? "right" : "left");
        ASSERT_TRUE(MemberOf(c.body, "claim").value("granted", false)) << p.hours << " h: " << c.text;
        capacity += 4;
      }
    }
    if (dyson) {
      // The last cells bought, at the next report.
      server_.Advance(5000);
      const Answer r = report(run.points.back().orders + 0.001, kRingRoom, "");
      EXPECT_TRUE(r.body.value("success", false)) << r.text;
      EXPECT_EQ(MemberOf(r.body, "player").value("cells", std::int64_t{0}), kRingRoom) << r.text;
    }
  }

  {
    // Gates: a level won every boss time plus ending (19.5 + 1.1 s, no level is finished sooner),
    // each reported at once, through the first hour; the bound's room only grows after it.
    SCOPED_TRACE("submitgateslevel");
    server_.SetNowMs((kTuesday + 3600) * 1000);
    const auto s = server_.Anonymous();
    ASSERT_TRUE(Call("joingatesevent", Json::object(), s).body["success"].get<bool>());
    const std::int64_t joined_ms = server_.now_ms();
    for (std::int64_t level = 1; level <= 175; ++level) {
      server_.SetNowMs(joined_ms + level * 20'600);
      const Answer r = Call("submitgateslevel", Json{{"level", level}}, s);
      ASSERT_TRUE(r.body.value("improved", false)) << level << ": " << r.text;
    }
  }

  server_.SetNowMs((kTuesday + 3600) * 1000);
  for (const ModeBound& mode : kModeBounds) {
    SCOPED_TRACE(mode.submit);
    const auto s = server_.Anonymous();
    ASSERT_TRUE(Call(mode.join, Json::object(), s).body["success"].get<bool>());
    const bool levels = std::string(mode.member) == "level";
    double best = 0;
    for (int report = 0; report <= 12; ++report) {
      if (report > 0) server_.Advance(5000);
      for (double jump = levels ? 64 : 256; jump >= (levels ? 1 : 0.01); jump /= 2) {
        const double next = std::min(best + jump, std::string(mode.member) == "points" ? 308.0 : 1e6);
        const Answer r = Call(mode.submit, ScoreOf(mode, next), s);
        if (r.body.value("success", false)) {
          best = next;
          break;
        }
        ASSERT_EQ(r.body.value("error", ""), "SCORE_TOO_HIGH") << r.text;
      }
    }
    const double bound = mode.bound.At(60.0 / 3600);
    const Answer open = Call(std::string(mode.join).replace(0, 4, "open"), Json::object(), s);
    const double stored = MeasureOf(mode, MemberOf(open.body, "player"));
    EXPECT_LE(stored, bound + 1e-6) << open.text;
    // One jump a report leaves the probe short of a steep bound by less than its last jump.
    EXPECT_GE(stored, bound - (levels ? 1 : 0.1)) << open.text;
  }
}

// A column claim is answered at once, but its points count only as any report's do: within the
// spacing they are not taken (the best and the spacing's clock stay), past it they meet the bound.
TEST_F(EventScoresApi, AClaimsPointsCountOnlyWithinTheSpacingAndTheBound) {
  const auto a = server_.Anonymous();
  ASSERT_TRUE(Call("joindysonevent", Json::object(), a).body["success"].get<bool>());
  server_.Advance(20LL * 60 * 1000);  // long enough for the cells to fill the home columns
  Answer r = Call("submitdysonscore", Json{{"points", 1000}, {"drained", 0}, {"rate", 24}, {"cells", 24}}, a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  // Rising points, six orders each time, a claim every tenth of a second.
  double points = 1000;
  for (int i = 0; i < 8; ++i) {
    server_.Advance(100);
    points *= 1e6;
    r = Call("submitdysonscore",
             Json{{"points", points}, {"drained", 0}, {"rate", 24}, {"cells", 24}, {"claim", i % 2 ? "left" : "right"}}, a);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_TRUE(r.body.value("success", false)) << r.text;
    EXPECT_TRUE(r.body.contains("claim")) << r.text;
    EXPECT_FALSE(r.body.value("improved", true)) << r.text;
    EXPECT_EQ(MemberOf(r.body, "player").value("points", 0.0), 1000) << r.text;
  }
  // The spacing still runs from the last report whose points counted.
  r = Call("submitdysonscore", Json{{"points", 2000}, {"drained", 0}, {"rate", 24}, {"cells", 24}}, a);
  EXPECT_TRUE(r.body.value("throttled", false)) << r.text;
  server_.Advance(5000);
  r = Call("submitdysonscore", Json{{"points", 1e300}, {"drained", 0}, {"rate", 24}, {"cells", 24}, {"claim", "left"}}, a);
  EXPECT_EQ(r.body.value("error", ""), "SCORE_TOO_HIGH") << r.text;
  r = Call("submitdysonscore", Json{{"points", 2000}, {"drained", 0}, {"rate", 24}, {"cells", 24}, {"claim", "left"}}, a);
  EXPECT_TRUE(r.body.value("improved", false)) << r.text;
  EXPECT_EQ(MemberOf(r.body, "player").value("points", 0.0), 2000) << r.text;
}

// A seat's cells are bounded by what the points bound since the join buys on the cell prices
// (docs/server-api.md), so claims wait for those cells: a newcomer reporting a full seat and
// claiming as fast as it can takes one column of one gap (what its points bound buys 34 s after
// the join), never both gaps, and its neighbours keep their room.
TEST_F(EventScoresApi, CellsAndClaimsAreBoundedByWhatThePointsCouldBuy) {
  const auto left = server_.Anonymous(), newcomer = server_.Anonymous();
  ASSERT_TRUE(Call("joindysonevent", Json::object(), left).body["success"].get<bool>());
  ASSERT_TRUE(Call("joindysonevent", Json::object(), newcomer).body["success"].get<bool>());
  // 20 s after the join 10^3.86 points buy 20 cells for 4,849 points and one more for 2,200; 34 s
  // after it 10^4.24 buy five more.
  constexpr std::int64_t kCellsAt20s = 21, kCellsAt34s = 25;
  struct Case {
    std::int64_t after_join_ms;
    std::int64_t cells;
    const char* claim;
    const char* error;  // "" when taken
    bool granted;
  };
  const Case cases[] = {
      // Plain reports: as many cells as the points buy, and not one more.
      {20'000, kCellsAt20s + 1, "", "INVALID_CELLS", false},
      {20'010, kCellsAt20s, "", "", false},
      // The newcomer's seat full: the first column is within what its points buy.
      {34'000, 24, "left", "", true},
      // Every further column would hold cells past them, whichever side and however fast.
      {34'010, 28, "right", "INVALID_CELLS", false},
      {34'020, 28, "left", "INVALID_CELLS", false},
      {34'030, kCellsAt34s + 1, "right", "INVALID_CELLS", false},
      {34'040, kCellsAt34s, "right", "", false},  // taken, the claim not needed: the seat has room
  };
  const std::int64_t joined_ms = server_.now_ms();
  for (const Case& c : cases) {
    server_.SetNowMs(joined_ms + c.after_join_ms);
    Json body{{"points", 1}, {"drained", 0}, {"rate", c.cells}, {"cells", c.cells}};
    if (*c.claim) body["claim"] = c.claim;
    const Answer r = Call("submitdysonscore", body, newcomer);
    EXPECT_EQ(r.body.value("error", ""), c.error) << c.cells << " " << c.claim << ": " << r.text;
    if (*c.claim && !*c.error) {
      EXPECT_EQ(MemberOf(r.body, "claim").value("granted", false), c.granted) << r.text;
    }
  }
  // One column of the newcomer's left gap; its right gap and its neighbour's side untouched.
  const Answer r = Call("opendysonevent", Json{{"includeBoard", true}}, left);
  for (const Json& row : r.body["bucket"]) {
    const bool is_newcomer = row["userId"] == newcomer.uid;
    EXPECT_EQ(row["claimL"], is_newcomer ? 4 : 0) << r.text;
    EXPECT_EQ(row["claimR"], 0) << r.text;
  }
}

// A time warp of H hours lets the bound stand H hours further on, for every warp the account's
// verified purchases hold that this window's run takes: bought since the join, or carried from
// after the account's previous window of the mode (a run that could not price it then takes it at
// its entry). Ten minutes after the join, a score that only two of the 72-hour warps explain (above
// the bound read 72 + 12 + 2 hours on, below it read 144 hours on) is refused while the account
// holds one that counts: one carried from between the windows; not one bought in its previous
// window (paid there), two bought by another account, one whose receipt the store did not sign.
// With a 2-hour and a 12-hour one still refused; with a second 72-hour one, taken. A newcomer's
// warps bought before its first join are carried into its first window.
TEST_F(EventScoresApi, EachTimeWarpTheWindowsRunTakesLetsTheBoundStandItsHoursFurtherOn) {
  struct Mode {
    const ModeBound& mode;
    const char* claim;
    const char* warp;  // the 72-hour one
    const char* small;  // the 2-hour one
    const char* medium;  // the 12-hour one
    double orders;
  };
  const Mode modes[] = {
      {kModeBounds[5], "claimdysonreward", "brasko.dysonwarp3", "brasko.dysonwarp1", "brasko.dysonwarp2", 7.4},
      {kModeBounds[6], "claimexoplanetreward", "brasko.exoplanetwarp3", "brasko.exoplanetwarp1",
       "brasko.exoplanetwarp2", 9.4},
  };
  constexpr double kAtHours = 10.0 / 60;
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.mode.submit);
    const Bound& bound = m.mode.bound;
    ASSERT_GT(m.orders, bound.At(kAtHours + 72 + 12 + 2));
    ASSERT_LT(m.orders, bound.At(kAtHours + 144));
    server_.SetNowMs((kTuesday + 3600) * 1000);
    const auto buyer = server_.Anonymous();
    const auto other = server_.Anonymous();
    const auto newcomer = server_.Anonymous();
    // The previous window: a warp bought in it is its run's.
    const Answer first = Call(m.mode.join, Json::object(), buyer);
    ASSERT_TRUE(first.body["success"].get<bool>()) << first.text;
    const std::int64_t ends_s = MemberOf(first.body, "window").value("endsAt", std::int64_t{0});
    ASSERT_GT(ends_s, server_.now_ms() / 1000) << first.text;
    server_.Advance(60'000);
    ASSERT_EQ(Buy(buyer, m.warp, 9.99).status, 200);
    server_.SetNowMs((ends_s + 60) * 1000);
    ASSERT_TRUE(Call(m.claim, Json::object(), buyer).body["success"].get<bool>());
    // After its end: carried into the next window the account joins.
    ASSERT_EQ(Buy(buyer, m.warp, 9.99).status, 200);
    ASSERT_EQ(Buy(newcomer, m.warp, 9.99).status, 200);
    ASSERT_EQ(Buy(newcomer, m.warp, 9.99).status, 200);
    server_.Advance(1000);
    for (const auto* s : {&buyer, &other, &newcomer}) {
      const Answer joined = Call(m.mode.join, Json::object(), *s);
      ASSERT_TRUE(joined.body["success"].get<bool>()) << joined.text;
      ASSERT_NE(MemberOf(joined.body, "window").value("key", ""), MemberOf(first.body, "window").value("key", ""));
    }
    server_.Advance(1000);
    ASSERT_EQ(Buy(other, m.warp, 9.99).status, 200);
    ASSERT_EQ(Buy(other, m.warp, 9.99).status, 200);
    ASSERT_EQ(Buy(buyer, m.warp, 9.99, /*forged=*/true).body.value("error", ""), "RECEIPT_FORGED");
    server_.Advance(static_cast<std::int64_t>(kAtHours * 3'600'000) - 2000);
    const auto report = [&](const TestServer::Session& s) {
      server_.Advance(5000);
      return Call(m.mode.submit, ScoreOf(m.mode, m.orders), s);
    };
    EXPECT_EQ(report(buyer).body.value("error", ""), "SCORE_TOO_HIGH");
    ASSERT_EQ(Buy(buyer, m.small, 0.99).status, 200);
    ASSERT_EQ(Buy(buyer, m.medium, 4.99).status, 200);
    EXPECT_EQ(report(buyer).body.value("error", ""), "SCORE_TOO_HIGH");
    ASSERT_EQ(Buy(buyer, m.warp, 9.99).status, 200);
    const Answer taken = report(buyer);
    EXPECT_TRUE(taken.body.value("improved", false)) << taken.text;
    const Answer newcomers = report(newcomer);
    EXPECT_TRUE(newcomers.body.value("improved", false)) << newcomers.text;
    // The other account's warps raise nobody else's bound: its own stands on them.
    EXPECT_TRUE(report(other).body.value("improved", false));
  }
}

// The fastest runs with many time warps, as orv-event-rates measured them (`3 1 W T`: warps of W
// hours in all bought T hours after the start; docs/server-api.md), pass the lines read at the
// hours since the join: a player who bought them is taken at every measured time, while the same
// scores from an account without the purchases are refused.
TEST_F(EventScoresApi, TheFastestRunsWithManyWarpsAreTakenFromTheirPurchases) {
  struct Point {
    double hours, orders;
  };
  struct Run {
    const ModeBound& mode;
    const char* prefix;  // the warps' product ids without their 1, 2, 3
    int of_each;
    double at_hours;
    std::vector<Point> points;
  };
  const Run runs[] = {
      {kModeBounds[5], "brasko.dysonwarp", 1000, 0.25, {{0.5, 6.748}, {1, 6.749}, {2, 6.752}, {3, 6.754}}},
      {kModeBounds[6], "brasko.exoplanetwarp", 1000, 0.25, {{0.5, 7.053}, {1, 7.086}, {2, 7.140}, {3, 7.216}}},
      {kModeBounds[6], "brasko.exoplanetwarp", 100, 2.9, {{3, 8.094}}},
  };
  const std::pair<const char*, double> kinds[] = {{"1", 0.99}, {"2", 4.99}, {"3", 9.99}};
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string(run.mode.submit) + " " + std::to_string(run.of_each));
    server_.SetNowMs((kTuesday + 3600) * 1000);
    const auto buyer = server_.Anonymous();
    const auto without = server_.Anonymous();
    ASSERT_TRUE(Call(run.mode.join, Json::object(), buyer).body["success"].get<bool>());
    ASSERT_TRUE(Call(run.mode.join, Json::object(), without).body["success"].get<bool>());
    const std::int64_t joined_ms = server_.now_ms();
    server_.SetNowMs(joined_ms + static_cast<std::int64_t>(run.at_hours * 3'600'000));
    for (int i = 0; i < run.of_each; ++i)
      for (const auto& [kind, dollars] : kinds)
        ASSERT_EQ(Buy(buyer, run.prefix + std::string(kind), dollars).status, 200);
    bool refused_without = false;
    for (const Point& p : run.points) {
      server_.SetNowMs(joined_ms + static_cast<std::int64_t>(p.hours * 3'600'000));
      const Answer r = Call(run.mode.submit, ScoreOf(run.mode, p.orders), buyer);
      EXPECT_TRUE(r.body.value("improved", false)) << p.hours << " h: " << r.text;
      refused_without |= Call(run.mode.submit, ScoreOf(run.mode, p.orders), without).body.value("error", "") ==
                         "SCORE_TOO_HIGH";
    }
    EXPECT_TRUE(refused_without);
  }
}

// The fastest solar and asteroid runs with more gem packs than one of each, as orv-event-rates
// measured them (K of each from the join: ORV_SOLAR_PACKS=K, ORV_ASTEROID_PACKS=K;
// docs/server-api.md), at their points above the lines: taken from an account whose K of each were
// verified, refused from one without them or whose receipts the store did not sign. The bound
// counts the packs' gems: small packs worth less than one more of each lift it by the first such
// set's worth only, which a run measured with many more of each passes. Past the lift a forged
// score is refused from the buyer too.
TEST_F(EventScoresApi, TheFastestRunsWithMoreGemPacksAreTakenFromTheirPurchases) {
  struct Point {
    double hours, orders;
  };
  struct Run {
    const ModeBound& mode;
    const char* prefix;  // the packs' product ids without their 1, 2, 3
    int of_each;
    std::vector<Point> points;
    bool above_small_packs;  // above what small packs worth less than one of each lift
  };
  const Run runs[] = {
      {kModeBounds[1], "brasko.solargems", 2, {{0.0253, 13.729}, {0.0444, 14.472}, {0.0611, 14.807}, {0.2944, 16.135}}, false},
      {kModeBounds[1], "brasko.solargems", 10, {{0.2111, 17.174}, {0.2444, 17.266}, {0.3278, 17.526}, {1.9167, 18.132}}, true},
      {kModeBounds[2], "brasko.asteroidgems", 2, {{0.2528, 17.547}, {0.2639, 17.632}, {0.2833, 17.724}, {0.3056, 17.807}}, false},
      {kModeBounds[2], "brasko.asteroidgems", 5, {{0.2500, 19.104}, {0.2639, 19.169}, {0.2750, 19.241}, {0.2861, 19.279}}, true},
      {kModeBounds[2], "brasko.asteroidgems", 10, {{0.2778, 20.333}, {0.2944, 20.423}, {0.3028, 20.481}, {0.3167, 20.543}}, true},
  };

  const std::pair<const char*, double> kinds[] = {{"1", 0.99}, {"2", 4.99}, {"3", 19.99}};
  for (const Run& run : runs) {
    SCOPED_TRACE(std::string(run.mode.submit) + " " + std::to_string(run.of_each));
    server_.SetNowMs((kTuesday + 3600) * 1000);
    const auto buyer = server_.Anonymous();
    const auto without = server_.Anonymous();
    const auto forger = server_.Anonymous();
    const auto small = server_.Anonymous();
    for (const auto* s : {&buyer, &without, &forger, &small})
      ASSERT_TRUE(Call(run.mode.join, Json::object(), *s).body["success"].get<bool>());
    const std::int64_t joined_ms = server_.now_ms();
    for (int i = 0; i < run.of_each; ++i)
      for (const auto& [kind, dollars] : kinds) {
        ASSERT_EQ(Buy(buyer, run.prefix + std::string(kind), dollars).status, 200);
        ASSERT_EQ(Buy(forger, run.prefix + std::string(kind), dollars, /*forged=*/true).body.value("error", ""),
                  "RECEIPT_FORGED");
      }
    // 40 small ones: 5,850 gems past the first, short of one more of each (7,150).
    for (int i = 0; i < 40; ++i) ASSERT_EQ(Buy(small, run.prefix + std::string("1"), 0.99).status, 200);
    for (const Point& p : run.points) {
      ASSERT_GT(p.orders, run.mode.bound.At(p.hours)) << p.hours << " h: a point above the lines";
      server_.SetNowMs(joined_ms + static_cast<std::int64_t>(p.hours * 3'600'000));
      const Answer r = Call(run.mode.submit, ScoreOf(run.mode, p.orders), buyer);
      EXPECT_TRUE(r.body.value("improved", false)) << p.hours << " h: " << r.text;
      for (const auto* s : {&without, &forger})
        EXPECT_EQ(Call(run.mode.submit, ScoreOf(run.mode, p.orders), *s).body.value("error", ""), "SCORE_TOO_HIGH")
            << p.hours << " h";
      const Answer smalls = Call(run.mode.submit, ScoreOf(run.mode, p.orders), small);
      EXPECT_EQ(smalls.body.value("error", "") == "SCORE_TOO_HIGH", run.above_small_packs) << p.hours << " h: " << smalls.text;
    }
    server_.Advance(5000);
    const double h = run.points.back().hours + 5.0 / 3600;
    EXPECT_EQ(Call(run.mode.submit, ScoreOf(run.mode, run.mode.bound.At(h) + 3 * run.of_each), buyer).body.value("error", ""),
              "SCORE_TOO_HIGH");
  }
}

}  // namespace
}  // namespace orv::server::testing
