// The Dyson and exoplanet events' own parts of their functions against the real server
// (in-process, loopback) on SQLite, and on PostgreSQL with ORVANTIS_TEST_SERVER_ON_POSTGRES=1:
// seats, drain fields, column claims, the ring's star, orbits. Both modes run in the rolling form
// (3-day windows from the anchor) so every test's window is known; the clock is the test's.
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "tests/server/test_server.h"

namespace orv::server::testing {
namespace {

constexpr std::int64_t kStart = 1800230400;  // 2027-01-18 00:00 UTC, the rolling anchor
constexpr std::int64_t kEnd = kStart + 3 * 86400;
constexpr const char* kKey = "2027-01-18";

// Buckets of 4 seats, results kept 60 days; stars of 1000 energy times the square; a ring of 6 home columns and 2 gap
// columns four cells high at the first star, the gaps one column wider per later star; the growth
// bound starts high enough for a full seat at once (the bounds have tests of their own); claims
// unspaced (their spacing has a suite of its own).
constexpr const char* kSchedule = R"({
  "dyson": {"rolling": true, "rollingAnchorDateUtc": "2027-01-18", "durationHours": 72, "bucketSize": 4,
    "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60, "claimSpacingMs": 0,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 80}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 5}]}],
    "ring": {"homeColumns": 6, "gapColumns": 2, "gapPerPlanet": 1},
    "planets": {"firstEnergy": 1000, "energyExponent": 2, "heights": [4]}, "growth": {"firstSlack": 6, "lines": []}},
  "exoplanet": {"rolling": true, "rollingAnchorDateUtc": "2027-01-18", "durationHours": 72, "bucketSize": 4,
    "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "rankRewards": [{"id": "first", "rank": 1, "rewards": [{"type": "Gem", "amount": 60}]},
                    {"id": "rest", "toPercent": 100, "rewards": [{"type": "Gem", "amount": 3}]}]}
})";

class EventModesApi : public ::testing::Test {
 protected:
  explicit EventModesApi(const char* schedule = kSchedule)
      : server_([this, schedule](ServerSettings& s) {
          const std::string path = dir_.File("events.json");
          std::ofstream(path) << schedule;
          s.events_file = path;
          s.id_token_ttl_seconds = 60LL * 86400;
        }) {
    SetTime(kStart + 3600);
  }

  void SetTime(std::int64_t unix_s) { server_.SetNowMs(unix_s * 1000); }
  Answer Call(const std::string& fn, const std::string& body, const TestServer::Session& s) {
    return server_.Post("/functions/" + fn, body, s.id_token);
  }
  Answer Call(const std::string& fn, const char* body, const TestServer::Session& s) {
    return Call(fn, std::string(body), s);
  }
  Answer Call(const std::string& fn, const Json& body, const TestServer::Session& s) {
    return server_.Post("/functions/" + fn, body, s.id_token);
  }
  // A Dyson report; the spacing between reports is passed first unless it is a claim.
  Answer Report(const TestServer::Session& s, double points, double drained, double rate, int cells,
                const std::string& claim = "") {
    if (claim.empty()) server_.Advance(6000);
    return Call("submitdysonscore",
                Json{{"points", points}, {"drained", drained}, {"rate", rate}, {"cells", cells}, {"claim", claim},
                     {"includeBoard", true}},
                s);
  }
  Json JoinDyson(const TestServer::Session& s) {
    const Answer r = Call("joindysonevent", R"({"seat": 3, "slot": "weekend"})", s);
    EXPECT_TRUE(r.body["success"].get<bool>()) << r.text;
    return r.body;
  }
  // Two new accounts joined side by side: the first in seat 0, the second in seat 1, right of it.
  struct Neighbours {
    TestServer::Session a, b;
  };
  Neighbours JoinDysonNeighbours() {
    Neighbours n{server_.Anonymous(), server_.Anonymous()};
    JoinDyson(n.a);
    JoinDyson(n.b);
    return n;
  }
  static const Json& RowOf(const Json& answer, const std::string& uid) {
    for (const Json& row : answer["bucket"])
      if (row["userId"] == uid) return row;
    static const Json none;
    return none;
  }

  TempDir dir_;
  TestServer server_;
};

TEST_F(EventModesApi, DysonJoinGivesASeatAndReportsCarryTheDrain) {
  const auto a = server_.Anonymous();
  const auto b = server_.Anonymous();
  Json j = JoinDyson(a);
  EXPECT_EQ(j["window"]["key"], kKey);
  EXPECT_EQ(j["player"]["seat"], 0);  // the server's, not the request's 3
  EXPECT_EQ(JoinDyson(b)["player"]["seat"], 1);
  EXPECT_EQ(JoinDyson(a)["player"]["seat"], 0);  // joining again keeps it
  // The configuration carries the ring and the stars.
  j = Call("opendysonevent", R"({"contentVersion": ""})", a).body;
  EXPECT_EQ(j["config"]["ring"]["gapColumns"], 2);
  EXPECT_EQ(j["config"]["planets"]["firstEnergy"], 1000.0);
  EXPECT_EQ(j["config"]["planets"]["heights"], Json::parse("[4]"));
  EXPECT_EQ(j["planet"], 1);

  // A first report before any points; then the same points with more cells: both taken.
  Answer r = Report(a, 0, 0, 0, 0);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  r = Report(a, 0, 0, 20, 20);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_FALSE(r.body["improved"].get<bool>());
  const std::int64_t anchored = r.body["player"]["at"].get<std::int64_t>();
  EXPECT_EQ(r.body["player"]["rate"], 20.0);
  EXPECT_EQ(r.body["player"]["cells"], 20);
  // Forged ring members in a report are not read.
  r = Call("submitdysonscore", R"({"points": 10, "drained": 50, "rate": 20, "cells": 20, "seat": 3, "claimL": 8})", a);
  EXPECT_EQ(r.body["error"], "THROTTLED") << r.text;
  r = Report(a, 10, 100, 20, 20);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["player"]["seat"], 0);
  EXPECT_EQ(r.body["player"]["claimL"], 0);
  EXPECT_EQ(r.body["player"]["points"], 10.0);
  EXPECT_GE(r.body["player"]["drained"].get<double>(), 100.0);
  // The other member sees the drain in the bucket's rows, with its anchor to extrapolate from.
  r = Call("opendysonevent", R"({"includeBoard": true})", b);
  const Json& row = RowOf(r.body, a.uid);
  ASSERT_TRUE(row.is_object()) << r.text;
  EXPECT_EQ(row["seat"], 0);
  EXPECT_EQ(row["rate"], 20.0);
  EXPECT_EQ(row["cells"], 20);
  EXPECT_GT(row["at"].get<std::int64_t>(), anchored);
  EXPECT_EQ(RowOf(r.body, b.uid)["seat"], 1);
  // A lower drained figure never sets the anchor back.
  r = Report(a, 10, 0, 20, 20);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_GE(r.body["player"]["drained"].get<double>(), 100.0);
}

TEST_F(EventModesApi, DysonReportsOutOfBoundsAreRefusedAndChangeNothing) {
  const auto a = server_.Anonymous();
  JoinDyson(a);
  ASSERT_TRUE(Report(a, 5, 0, 24, 24).body["success"].get<bool>());
  struct Refused {
    const char* what;
    std::string body;
    const char* code;
  };
  const Refused refused[] = {
      {"NaN is no JSON", R"({"points": 6, "drained": NaN, "rate": 24, "cells": 24})", "INVALID_REQUEST"},
      {"1e400", R"({"points": 6, "drained": 1e400, "rate": 24, "cells": 24})", "INVALID_REQUEST"},
      {"a text", R"({"points": 6, "drained": "5", "rate": 24, "cells": 24})", "INVALID_REQUEST"},
      {"negative drained", R"({"points": 6, "drained": -1, "rate": 24, "cells": 24})", "INVALID_DRAIN"},
      {"more than the cells drained", R"({"points": 6, "drained": 1e12, "rate": 24, "cells": 24})", "INVALID_DRAIN"},
      {"negative rate", R"({"points": 6, "drained": 0, "rate": -2, "cells": 24})", "INVALID_RATE"},
      {"a rate above the cells", R"({"points": 6, "drained": 0, "rate": 25, "cells": 24})", "INVALID_RATE"},
      {"cells beyond the home columns", R"({"points": 6, "drained": 0, "rate": 24, "cells": 25})", "INVALID_CELLS"},
      {"negative cells", R"({"points": 6, "drained": 0, "rate": 0, "cells": -1})", "INVALID_CELLS"},
      {"a claim upwards", R"({"points": 6, "drained": 0, "rate": 24, "cells": 24, "claim": "up"})", "INVALID_CLAIM"},
      {"negative points", R"({"points": -6, "drained": 0, "rate": 24, "cells": 24})", "INVALID_SCORE"},
      {"fractional points", R"({"points": 6.5, "drained": 0, "rate": 24, "cells": 24})", "INVALID_SCORE"},
      {"lower points", R"({"points": 4, "drained": 0, "rate": 24, "cells": 24})", "SCORE_NOT_HIGHER"},
  };
  for (const Refused& x : refused) {
    server_.Advance(6000);
    const Answer r = Call("submitdysonscore", x.body, a);
    EXPECT_GE(r.status, 400) << x.what << ": " << r.text;
    EXPECT_EQ(r.body.value("error", ""), x.code) << x.what << ": " << r.text;
    EXPECT_FALSE(r.body.value("success", true)) << x.what;
  }
  const auto seat = server_.server().events()->seats().SeatOf("dyson", kKey, a.uid);
  ASSERT_TRUE(seat);
  EXPECT_EQ(seat->rate, 24.0);
  EXPECT_EQ(seat->claim_l + seat->claim_r, 0);
  const Answer r = Call("opendysonevent", "{}", a);
  EXPECT_EQ(r.body["player"]["points"], 5.0);
  EXPECT_EQ(r.body["player"]["cells"], 24);
}

// The drain is the server's figure: a report may name more (a clock running ahead) without being
// refused, but what is stored is what its rate drained since the last anchor, so reporting ahead
// again and again gains nothing.
TEST_F(EventModesApi, DysonTheDrainStoredIsWhatTheRateDrained) {
  const auto a = server_.Anonymous();
  JoinDyson(a);
  ASSERT_TRUE(Report(a, 1, 0, 10, 10).body["success"].get<bool>());
  const double anchored = server_.server().events()->seats().SeatOf("dyson", kKey, a.uid)->drained;
  struct Step {
    double reported;
    const char* code;  // nullptr: taken
    double stored;     // over the first anchor
  };
  // Each report comes 6 s after the one before, at 10 a second: 60 more each time; the slack
  // allows 300 more than that before a refusal.
  const Step steps[] = {{anchored + 210, nullptr, 60},
                        {anchored + 60 + 60 + 300 + 1, "INVALID_DRAIN", 60},
                        {anchored + 400, nullptr, 120},
                        {anchored + 130, nullptr, 180},
                        {anchored + 150, nullptr, 240}};
  for (const Step& step : steps) {
    const Answer r = Report(a, 2, step.reported, 10, 10);
    if (step.code) EXPECT_EQ(r.body.value("error", ""), step.code) << step.reported << ": " << r.text;
    else EXPECT_TRUE(r.body["success"].get<bool>()) << step.reported << ": " << r.text;
    EXPECT_DOUBLE_EQ(server_.server().events()->seats().SeatOf("dyson", kKey, a.uid)->drained - anchored, step.stored)
        << step.reported;
    if (step.code) server_.Advance(-6000);  // a refused report moved no anchor: keep the 6 s steps
  }
}

TEST_F(EventModesApi, DysonClaimsTakeTheGapsRoomColumnByColumn) {
  const auto [a, b] = JoinDysonNeighbours();
  struct Step {
    const char* what;
    const TestServer::Session* who;
    int cells;
    const char* side;
    bool granted, full, not_needed;
    int claim_l, claim_r;  // the claimer's after the step
  };
  const Step steps[] = {
      {"room left in the home columns", &a, 20, "right", false, false, true, 0, 0},
      {"the first column of the right gap", &a, 24, "right", true, false, false, 0, 4},
      {"a column claimed and not yet filled", &a, 24, "right", false, false, true, 0, 4},
      {"the second column", &a, 28, "right", true, false, false, 0, 8},
      {"the gap is a's: nothing more on that side", &a, 32, "right", false, true, false, 0, 8},
      {"the neighbour finds the shared gap full", &b, 24, "left", false, true, false, 0, 0},
      {"b's right gap has no neighbour yet", &b, 24, "right", true, false, false, 0, 4},
      {"a's left gap is shared with the empty last seat", &a, 32, "left", true, false, false, 4, 8},
  };
  for (const Step& s : steps) {
    const Answer r = Report(*s.who, 0, 0, 0, s.cells, s.side);
    ASSERT_TRUE(r.body["success"].get<bool>()) << s.what << ": " << r.text;
    const Json& claim = r.body["claim"];
    EXPECT_EQ(claim["side"], s.side) << s.what;
    EXPECT_EQ(claim["granted"], s.granted) << s.what;
    EXPECT_EQ(claim["full"], s.full) << s.what;
    EXPECT_EQ(claim["notNeeded"], s.not_needed) << s.what;
    EXPECT_EQ(claim["planet"], 1) << s.what;
    EXPECT_EQ(r.body["player"]["claimL"], s.claim_l) << s.what;
    EXPECT_EQ(r.body["player"]["claimR"], s.claim_r) << s.what;
  }
  // A plain report carries no claim outcome.
  EXPECT_FALSE(Report(a, 1, 0, 0, 40).body.contains("claim"));
}

// The last free column between two neighbours goes to one of them, through one process or two.
TEST_F(EventModesApi, DysonNeighboursRacingForTheLastColumn) {
  for (int round = 0; round < 3; ++round) {
    SetTime(kStart + 3600 + round * 3 * 86400);  // a fresh window each round
    const Neighbours n = JoinDysonNeighbours();
    const TestServer::Session& a = n.a;
    const TestServer::Session& b = n.b;
    ASSERT_TRUE(Report(a, 0, 0, 0, 24, "right").body["claim"]["granted"].get<bool>());
    Answer ra, rb;
    std::thread ta([&] { ra = Report(a, 0, 0, 0, 28, "right"); });
    std::thread tb([&] { rb = Report(b, 0, 0, 0, 24, "left"); });
    ta.join();
    tb.join();
    ASSERT_TRUE(ra.body["success"].get<bool>()) << ra.text;
    ASSERT_TRUE(rb.body["success"].get<bool>()) << rb.text;
    EXPECT_NE(ra.body["claim"]["granted"].get<bool>(), rb.body["claim"]["granted"].get<bool>()) << round;
    EXPECT_NE(ra.body["claim"]["full"].get<bool>(), rb.body["claim"]["full"].get<bool>()) << round;
    const std::string key = ra.body["window"]["key"];
    const auto sa = server_.server().events()->seats().SeatOf("dyson", key, a.uid);
    const auto sb = server_.server().events()->seats().SeatOf("dyson", key, b.uid);
    ASSERT_TRUE(sa && sb);
    EXPECT_EQ(sa->claim_r + sb->claim_l, 8) << round;
  }
}

// The shipped claim spacing (none set in the file), on gaps wide enough, and a points bound high
// enough, that the cells bound alone would let a claimer take a column every report.
constexpr const char* kSpacedClaims = R"({
  "dyson": {"rolling": true, "rollingAnchorDateUtc": "2027-01-18", "durationHours": 72, "bucketSize": 4,
    "graceSeconds": 20, "submitSpacingSeconds": 5, "resultDays": 60,
    "ring": {"homeColumns": 6, "gapColumns": 8, "gapPerPlanet": 0},
    "planets": {"firstEnergy": 1e12, "energyExponent": 2, "heights": [4]},
    "growth": {"firstSlack": 8, "lines": [{"start": 8, "perHour": 0}]}}
})";

class DysonClaimSpacing : public EventModesApi {
 protected:
  DysonClaimSpacing() : EventModesApi(kSpacedClaims) {}
  Answer Claim(const TestServer::Session& s, int cells, const std::string& side) {
    return Call("submitdysonscore", Json{{"points", 0}, {"drained", 0}, {"rate", 0}, {"cells", cells}, {"claim", side}}, s);
  }
};

// A granted claim starts the seat's own clock: the next claim that would be granted waits
// claimSpacingMs (30 ms shipped) and is answered THROTTLED with the wait, changing nothing; a claim
// the seat does not need, or on a full gap, is answered at once. The fastest honest client claims
// only once its cells fill the seat, a column's other cells bought one tap a frame after the
// grant's answer came back: a claim every four frames at 60 a second, never held.
TEST_F(DysonClaimSpacing, AClaimWithinTheSpacingOfTheLastGrantIsHeldAndTakenAfterTheWait) {
  const auto [a, b] = JoinDysonNeighbours();
  struct Step {
    const char* what;
    const TestServer::Session* who;
    std::int64_t after_ms;  // since the step before
    int cells;
    const char* side;
    bool granted, not_needed;
    std::int64_t held_ms;  // > 0: answered THROTTLED with this wait
    int claim_r;           // the claimer's after the step
  };
  const Step steps[] = {
      {"the first claim", &a, 0, 24, "right", true, false, 0, 4},
      {"not needed: answered at once", &a, 0, 24, "right", false, true, 0, 4},
      {"the column filled at once: held", &a, 10, 28, "right", false, false, 20, 4},
      {"a moment before the spacing: still held", &a, 19, 28, "right", false, false, 1, 4},
      {"at the spacing: granted", &a, 1, 28, "right", true, false, 0, 8},
      {"the neighbour's clock is its own", &b, 0, 24, "right", true, false, 0, 4},
      {"the fastest honest pace: four frames", &a, 67, 32, "right", true, false, 0, 12},
      {"and again", &a, 67, 36, "right", true, false, 0, 16},
  };
  for (const Step& s : steps) {
    server_.Advance(s.after_ms);
    const Answer r = Claim(*s.who, s.cells, s.side);
    ASSERT_TRUE(r.body.is_object()) << s.what << ": " << r.text;
    if (s.held_ms > 0) {
      EXPECT_EQ(r.status, 200) << s.what;
      EXPECT_FALSE(r.body["success"].get<bool>()) << s.what;
      EXPECT_EQ(r.body["error"], "THROTTLED") << s.what;
      EXPECT_TRUE(r.body["throttled"].get<bool>()) << s.what;
      EXPECT_EQ(r.body["retryAfterMs"], s.held_ms) << s.what;
    } else {
      ASSERT_TRUE(r.body["success"].get<bool>()) << s.what << ": " << r.text;
      EXPECT_EQ(r.body["claim"]["granted"], s.granted) << s.what;
      EXPECT_EQ(r.body["claim"]["notNeeded"], s.not_needed) << s.what;
    }
    const auto seat = server_.server().events()->seats().SeatOf("dyson", kKey, s.who->uid);
    ASSERT_TRUE(seat) << s.what;
    EXPECT_EQ(seat->claim_r, s.claim_r) << s.what;
  }
}

// A claimer sending a claim its cells fill every 10 ms takes one column a spacing, not one a
// report: its gaps' 16 columns take 450 ms, the claims between two grants held.
TEST_F(DysonClaimSpacing, AFastClaimerIsHeldToOneColumnASpacing) {
  const auto a = server_.Anonymous();
  JoinDyson(a);
  int granted = 0, held = 0, last_grant = -1;
  for (int i = 0; i <= 100; ++i) {
    const auto seat = server_.server().events()->seats().SeatOf("dyson", kKey, a.uid);
    ASSERT_TRUE(seat);
    const Answer r = Claim(a, static_cast<int>(24 + seat->claim_l + seat->claim_r), seat->claim_r < 32 ? "right" : "left");
    if (r.body.value("success", false) && r.body["claim"]["granted"].get<bool>()) ++granted, last_grant = i;
    held += r.body.value("throttled", false);
    server_.Advance(10);
  }
  EXPECT_EQ(granted, 16);
  EXPECT_EQ(last_grant, 45) << "a column every 30 ms";
  EXPECT_EQ(held, 15 * 2) << "the two claims between grants held; none once the gaps are full";
}

// Two server processes on one PostgreSQL database hold a claim alike: the clock is the seat's row.
TEST_F(DysonClaimSpacing, AClaimThroughAnotherProcessIsHeldAlike) {
  if (!server_.postgres()) GTEST_SKIP() << "needs ORVANTIS_TEST_SERVER_ON_POSTGRES=1";
  ServerSettings settings = server_.server().settings();
  settings.listen_port = 0;
  GameServer other(settings, server_.clock(), server_.postgres()->Open(), server_.postgres()->OpenSqlDb());
  const int port = other.Start();
  ASSERT_GT(port, 0);
  const auto a = server_.Anonymous();
  JoinDyson(a);
  ASSERT_TRUE(Claim(a, 24, "right").body["claim"]["granted"].get<bool>());
  server_.Advance(12);
  httplib::Client c("127.0.0.1", port);
  auto r = c.Post("/functions/submitdysonscore", {{"Authorization", "Bearer " + a.id_token}},
                  R"({"points": 0, "drained": 0, "rate": 0, "cells": 28, "claim": "right"})", "application/json");
  ASSERT_TRUE(r);
  const Json held = *ParseJson(r->body);
  EXPECT_EQ(held.value("error", ""), "THROTTLED") << r->body;
  EXPECT_EQ(held.value("retryAfterMs", 0), 18) << r->body;
  server_.Advance(18);
  EXPECT_TRUE(Claim(a, 28, "right").body["claim"]["granted"].get<bool>());
  other.Stop();
}

// Seats are given under the bucket's lock: members joining at once never share one.
TEST_F(EventModesApi, SeatsOfMembersJoiningAtOnceDiffer) {
  for (const char* fn : {"joindysonevent", "joinexoplanetevent"}) {
    std::vector<TestServer::Session> players;
    for (int i = 0; i < 8; ++i) players.push_back(server_.Anonymous());
    std::vector<std::thread> ts;
    for (const auto& p : players) ts.emplace_back([&, p] { Call(fn, "{}", p); });
    for (auto& t : ts) t.join();
    std::map<std::int64_t, std::set<std::int32_t>> seats;  // by bucket
    const std::string mode = std::string(fn) == "joindysonevent" ? "dyson" : "exoplanet";
    for (const auto& p : players) {
      const auto seat = server_.server().events()->seats().SeatOf(mode, kKey, p.uid);
      ASSERT_TRUE(seat) << fn;
      EXPECT_TRUE(seats[seat->bucket_id].insert(seat->seat).second) << fn << " seat " << seat->seat;
      EXPECT_GE(seat->seat, 0);
      EXPECT_LT(seat->seat, 4);
    }
    EXPECT_EQ(seats.size(), 2u) << fn;
  }
}

// Two server processes on one PostgreSQL database give the last column to one neighbour.
TEST_F(EventModesApi, TwoProcessesOnOnePostgresGiveTheLastColumnOnce) {
  if (!server_.postgres()) GTEST_SKIP() << "needs ORVANTIS_TEST_SERVER_ON_POSTGRES=1";
  ServerSettings settings = server_.server().settings();
  settings.listen_port = 0;
  GameServer other(settings, server_.clock(), server_.postgres()->Open(), server_.postgres()->OpenSqlDb());
  const int port = other.Start();
  ASSERT_GT(port, 0);
  const auto a = server_.Anonymous();
  const auto b = server_.Anonymous();
  JoinDyson(a);
  JoinDyson(b);
  ASSERT_TRUE(Report(a, 0, 0, 0, 24, "right").body["claim"]["granted"].get<bool>());
  Answer ra;
  Json rb;
  std::thread ta([&] { ra = Report(a, 0, 0, 0, 28, "right"); });
  std::thread tb([&] {
    httplib::Client c("127.0.0.1", port);
    auto r = c.Post("/functions/submitdysonscore", {{"Authorization", "Bearer " + b.id_token}},
                    R"({"points": 0, "drained": 0, "rate": 0, "cells": 24, "claim": "left"})", "application/json");
    rb = r ? *ParseJson(r->body) : Json();
  });
  ta.join();
  tb.join();
  ASSERT_TRUE(rb.is_object() && rb.value("success", false)) << rb.dump();
  EXPECT_NE(ra.body["claim"]["granted"].get<bool>(), rb["claim"]["granted"].get<bool>());
  const auto sa = server_.server().events()->seats().SeatOf("dyson", kKey, a.uid);
  const auto sb = server_.server().events()->seats().SeatOf("dyson", kKey, b.uid);
  ASSERT_TRUE(sa && sb);
  EXPECT_EQ(sa->claim_r + sb->claim_l, 8);
  other.Stop();
}

TEST_F(EventModesApi, DysonTheStarAdvancesOnceAndTheRingGrows) {
  const auto a = server_.Anonymous();
  const auto b = server_.Anonymous();
  JoinDyson(a);
  JoinDyson(b);
  ASSERT_TRUE(Report(a, 1, 0, 24, 24).body["success"].get<bool>());
  // a's gap to the right is full at the first star.
  ASSERT_TRUE(Report(a, 1, 0, 24, 24, "right").body["claim"]["granted"].get<bool>());
  ASSERT_TRUE(Report(a, 1, 0, 24, 28, "right").body["claim"]["granted"].get<bool>());
  EXPECT_TRUE(Report(a, 1, 0, 24, 32, "right").body["claim"]["full"].get<bool>());
  // 6 s at 24 a second is 144: still the first star. 40 s more pass 1000: the second.
  const auto r0 = Call("opendysonevent", "{}", a);
  EXPECT_EQ(r0.body["planet"], 1) << r0.text;
  server_.Advance(40'000);
  Answer r = Report(b, 1, 0, 0, 0);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["planet"], 2);
  EXPECT_EQ(server_.server().events()->seats().RingOf(
                server_.server().events()->store().Member("dyson", kKey, a.uid)->bucket_id).planet, 2);
  // The ring grew a column per gap: a may claim again on the same side.
  r = Report(a, 1, 0, 24, 32, "right");
  EXPECT_TRUE(r.body["claim"]["granted"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["claim"]["planet"], 2);
  EXPECT_EQ(r.body["player"]["claimR"], 12);
  // Reports go on; the star stays until the next one's energy (4000) is drained.
  r = Report(b, 2, 0, 0, 0);
  EXPECT_EQ(r.body["planet"], 2);
  server_.Advance(200'000);
  EXPECT_EQ(Report(b, 3, 0, 0, 0).body["planet"], 3);
}

TEST_F(EventModesApi, DysonWindowEndSettlementAndOneClaim) {
  auto a = server_.EmailUser("ring@example.com");
  const auto b = server_.Anonymous();
  JoinDyson(a);
  JoinDyson(b);
  ASSERT_TRUE(Report(a, 50, 0, 24, 24).body["success"].get<bool>());
  ASSERT_TRUE(Report(b, 20, 0, 10, 10).body["success"].get<bool>());
  // The last report inside the grace counts; after it, none.
  SetTime(kEnd + 10);
  Answer r = Report(b, 30, 0, 10, 10);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["window"]["key"], kKey);
  SetTime(kEnd + 40);
  r = Report(b, 90, 0, 10, 10);
  EXPECT_FALSE(r.body["success"].get<bool>()) << r.text;
  // Settled at the next call: a is first, owed 80 gems, and the result names the star reached
  // (34 cells drained the whole window: far past the first stars).
  r = Call("opendysonevent", "{}", a);
  ASSERT_TRUE(r.body.contains("pendingResult")) << r.text;
  const Json& pending = r.body["pendingResult"];
  EXPECT_EQ(pending["key"], kKey);
  EXPECT_EQ(pending["finalRank"], 1);
  EXPECT_EQ(pending["score"], 50.0);
  const std::int64_t planet = pending["planet"].get<std::int64_t>();
  EXPECT_GT(planet, 2);
  r = Call("claimdysonreward", "{}", a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["result"]["rewards"], Json::parse(R"([{"type":"Gem","amount":80}])"));
  EXPECT_EQ(r.body["result"]["planet"], planet);
  // Once: another device of the account has nothing to claim.
  const auto other =
      TestServer::ToSession(server_.Post("/auth/v1/signIn", Json{{"email", "ring@example.com"}, {"password", "secret-1"}}));
  r = Call("claimdysonreward", "{}", other);
  EXPECT_TRUE(r.body["nothingToClaim"].get<bool>()) << r.text;
  EXPECT_TRUE(r.body["result"]["rewards"].empty());
  r = Call("claimdysonreward", "{}", b);
  EXPECT_EQ(r.body["result"]["finalRank"], 2);
  EXPECT_EQ(r.body["result"]["planet"], planet);
}

TEST_F(EventModesApi, ExoplanetSeatsOrbitsAndBounds) {
  const auto a = server_.Anonymous();
  const auto b = server_.Anonymous();
  Answer r = Call("joinexoplanetevent", R"({"seat": 2})", a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["player"]["seat"], 0);
  EXPECT_EQ(Call("joinexoplanetevent", "{}", b).body["player"]["seat"], 1);
  auto report = [&](const TestServer::Session& s, const std::string& body) {
    server_.Advance(6000);
    return Call("submitexoplanetscore", body, s);
  };
  r = report(a, R"({"points": 40, "orbits": 2, "planets": 1, "includeBoard": true})");
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["player"]["orbits"], 2);
  EXPECT_EQ(r.body["player"]["planets"], 1);
  // Only the orbits and planets changed: taken, the points and their time stay.
  r = report(a, R"({"points": 40, "orbits": 3, "planets": 2, "seat": 3})");
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_EQ(r.body["player"]["orbits"], 3);
  EXPECT_EQ(r.body["player"]["seat"], 0);
  struct Refused {
    const char* what;
    const char* body;
    const char* code;
  };
  const Refused refused[] = {
      {"negative orbits", R"({"points": 41, "orbits": -1, "planets": 2})", "INVALID_ORBITS"},
      {"too many orbits", R"({"points": 41, "orbits": 5000, "planets": 2})", "INVALID_ORBITS"},
      {"fractional orbits", R"({"points": 41, "orbits": 2.5, "planets": 2})", "INVALID_REQUEST"},
      {"negative planets", R"({"points": 41, "orbits": 3, "planets": -1})", "INVALID_PLANETS"},
      {"NaN points", R"({"points": NaN, "orbits": 3, "planets": 2})", "INVALID_REQUEST"},
      {"lower points", R"({"points": 39, "orbits": 3, "planets": 2})", "SCORE_NOT_HIGHER"},
  };
  for (const Refused& x : refused) {
    const Answer f = report(a, x.body);
    EXPECT_GE(f.status, 400) << x.what << ": " << f.text;
    EXPECT_EQ(f.body.value("error", ""), x.code) << x.what << ": " << f.text;
  }
  ASSERT_TRUE(report(b, R"({"points": 10, "orbits": 1, "planets": 1})").body["success"].get<bool>());
  r = Call("openexoplanetevent", R"({"includeBoard": true})", b);
  EXPECT_EQ(RowOf(r.body, a.uid)["orbits"], 3);
  EXPECT_EQ(RowOf(r.body, a.uid)["seat"], 0);
  EXPECT_EQ(RowOf(r.body, a.uid)["points"], 40.0);
  EXPECT_EQ(RowOf(r.body, b.uid)["seat"], 1);

  // The last report inside the grace counts; after it, none.
  SetTime(kEnd + 10);
  ASSERT_TRUE(report(b, R"({"points": 12, "orbits": 2, "planets": 1})").body["success"].get<bool>());
  SetTime(kEnd + 40);
  EXPECT_FALSE(report(b, R"({"points": 90, "orbits": 2, "planets": 1})").body["success"].get<bool>());
  // The result carries the orbits and planets of the end; claimed once.
  r = Call("openexoplanetevent", "{}", a);
  ASSERT_TRUE(r.body.contains("pendingResult")) << r.text;
  EXPECT_EQ(r.body["pendingResult"]["orbits"], 3);
  EXPECT_EQ(r.body["pendingResult"]["planets"], 2);
  r = Call("claimexoplanetreward", "{}", a);
  EXPECT_EQ(r.body["result"]["rewards"], Json::parse(R"([{"type":"Gem","amount":60}])"));
  EXPECT_EQ(r.body["result"]["orbits"], 3);
  r = Call("claimexoplanetreward", "{}", b);
  EXPECT_EQ(r.body["result"]["finalRank"], 2);
  EXPECT_EQ(r.body["result"]["orbits"], 2);
  EXPECT_EQ(r.body["result"]["score"], 12.0);
}

// A newcomer hears from the open answer whether a join would be taken: not in the last half hour
// of the window (the join cut-off); a member is told nothing of it.
TEST_F(EventModesApi, TheOpenAnswerSaysWhenTheJoinCutOffHasPassed) {
  const auto member = server_.Anonymous();
  const auto newcomer = server_.Anonymous();
  ASSERT_TRUE(Call("joinexoplanetevent", "{}", member).body["success"].get<bool>());
  Answer open = Call("openexoplanetevent", "{}", newcomer);
  ASSERT_TRUE(open.body["success"].get<bool>()) << open.text;
  EXPECT_FALSE(open.body["joinClosed"].get<bool>()) << open.text;

  SetTime(kEnd - 600);
  open = Call("openexoplanetevent", "{}", newcomer);
  EXPECT_TRUE(open.body["joinClosed"].get<bool>()) << open.text;
  const Answer join = Call("joinexoplanetevent", "{}", newcomer);
  EXPECT_EQ(join.body.value("error", ""), "JOIN_CLOSED") << join.text;
  EXPECT_FALSE(Call("openexoplanetevent", "{}", member).body["joinClosed"].get<bool>());
}

TEST_F(EventModesApi, ExoplanetASecondDeviceGetsNothing) {
  const auto a = server_.EmailUser("galaxy@example.com");
  ASSERT_TRUE(Call("joinexoplanetevent", "{}", a).body["success"].get<bool>());
  ASSERT_TRUE(Call("submitexoplanetscore", R"({"points": 7, "orbits": 1, "planets": 1})", a).body["success"].get<bool>());
  SetTime(kEnd + 40);
  const auto other =
      TestServer::ToSession(server_.Post("/auth/v1/signIn", Json{{"email", "galaxy@example.com"}, {"password", "secret-1"}}));
  Answer r = Call("claimexoplanetreward", "{}", a);
  ASSERT_TRUE(r.body["success"].get<bool>()) << r.text;
  EXPECT_FALSE(r.body["result"]["rewards"].empty());
  r = Call("claimexoplanetreward", "{}", other);
  EXPECT_TRUE(r.body["nothingToClaim"].get<bool>()) << r.text;
  EXPECT_TRUE(r.body["result"]["rewards"].empty());
  EXPECT_FALSE(Call("openexoplanetevent", "{}", other).body.contains("pendingResult"));
}

TEST_F(EventModesApi, SeatsGoWithTheirPrunedBucket) {
  const auto a = server_.Anonymous();
  JoinDyson(a);
  ASSERT_TRUE(Report(a, 3, 0, 1, 1).body["success"].get<bool>());
  auto& seats = server_.server().events()->seats();
  const std::int64_t bucket = seats.SeatOf("dyson", kKey, a.uid)->bucket_id;
  SetTime(kEnd + 3600);
  server_.server().events()->Sweep();  // settled, kept a while
  EXPECT_TRUE(seats.SeatOf("dyson", kKey, a.uid));
  SetTime(kEnd + 3600 + 31LL * 86400);
  server_.server().events()->Sweep();
  EXPECT_FALSE(seats.SeatOf("dyson", kKey, a.uid));
  EXPECT_TRUE(seats.SeatsOf(bucket).empty());
  EXPECT_EQ(seats.RingOf(bucket).ends_at, 0);  // the ring row went too
}

// A result outlives its seat rows (pruned 30 days after settlement when results are kept 60):
// it keeps its star and orbits; a result settled before they were kept reads them from the
// seats while they are there.
TEST_F(EventModesApi, ResultsKeepTheirStarAndOrbitsPastTheSeatsPruning) {
  const auto a = server_.Anonymous();
  JoinDyson(a);
  ASSERT_TRUE(Report(a, 50, 0, 24, 24).body["success"].get<bool>());
  ASSERT_TRUE(Call("joinexoplanetevent", "{}", a).body["success"].get<bool>());
  ASSERT_TRUE(Call("submitexoplanetscore", R"({"points": 7, "orbits": 3, "planets": 1})", a).body["success"].get<bool>());
  SetTime(kEnd + 3600);
  ASSERT_EQ(server_.server().events()->Sweep(), 2);
  const std::int64_t planet = Call("opendysonevent", "{}", a).body["pendingResult"]["planet"].get<std::int64_t>();
  ASSERT_GT(planet, 2);
  struct Case {
    const char* open;
    const char* member;
    std::int64_t value;
  };
  const Case cases[] = {{"opendysonevent", "planet", planet}, {"openexoplanetevent", "orbits", 3}};

  // Stored before the results kept them: read from the seat rows, as before.
  auto& db = server_.server().events()->store().db();
  db.Write([](SqlTx& tx) { tx.Exec("UPDATE event_results SET extras = ''", {}); });
  for (const Case& c : cases) {
    const Answer r = Call(c.open, "{}", a);
    EXPECT_EQ(r.body["pendingResult"][c.member], c.value) << c.open << ": " << r.text;
  }
  SetTime(kEnd + 3600 + 31LL * 86400);
  server_.server().events()->Sweep();
  ASSERT_FALSE(server_.server().events()->seats().SeatOf("dyson", kKey, a.uid));
  EXPECT_EQ(Call("opendysonevent", "{}", a).body["pendingResult"]["planet"], 1) << "an old result without its seats";

  // Settled again with what they keep, then the seats pruned: the results still say it.
  SetTime(kStart + 3600);
  auto& store = server_.server().events()->store();
  db.Write([](SqlTx& tx) { tx.Exec("DELETE FROM event_results", {}); });
  const auto b = server_.Anonymous();
  JoinDyson(b);
  ASSERT_TRUE(Report(b, 50, 0, 24, 24).body["success"].get<bool>());
  ASSERT_TRUE(Call("joinexoplanetevent", "{}", b).body["success"].get<bool>());
  ASSERT_TRUE(Call("submitexoplanetscore", R"({"points": 7, "orbits": 3, "planets": 1})", b).body["success"].get<bool>());
  SetTime(kEnd + 3600);
  ASSERT_EQ(server_.server().events()->Sweep(), 2);
  SetTime(kEnd + 3600 + 31LL * 86400);
  server_.server().events()->Sweep();
  ASSERT_FALSE(server_.server().events()->seats().SeatOf("dyson", kKey, b.uid));
  ASSERT_TRUE(store.OpenResult("dyson", b.uid));
  for (const Case& c : cases) {
    const Answer r = Call(c.open, "{}", b);
    EXPECT_EQ(r.body["pendingResult"][c.member], c.value) << c.open << ": " << r.text;
  }
  const std::string claims[] = {"claimdysonreward", "claimexoplanetreward"};
  for (std::size_t i = 0; i < 2; ++i) {
    const Answer r = Call(claims[i], "{}", b);
    EXPECT_EQ(r.body["result"][cases[i].member], cases[i].value) << claims[i] << ": " << r.text;
  }
}

// A damaged rewards row answers what it can read: a reward whose type or amount is not one a band
// gives (1 to 1,000,000; a float past int32 included) is left out, the others kept, nothing thrown.
TEST_F(EventModesApi, ADamagedRewardsRowAnswersTheRewardsItCanRead) {
  const auto a = server_.Anonymous();
  ASSERT_TRUE(Call("joinexoplanetevent", "{}", a).body["success"].get<bool>());
  ASSERT_TRUE(Call("submitexoplanetscore", R"({"points": 7, "orbits": 3, "planets": 1})", a).body["success"].get<bool>());
  SetTime(kEnd + 3600);
  ASSERT_EQ(server_.server().events()->Sweep(), 1);
  struct Case {
    const char* stored;
    std::vector<std::int64_t> amounts;
  };
  const Case cases[] = {
      {R"([{"type":"Gem","amount":1e300},{"type":"Gem","amount":5}])", {5}},
      {R"([{"type":"Gem","amount":-1e300}])", {}},
      {R"([{"type":"Gem","amount":2.5}])", {}},
      {R"([{"type":"Gem","amount":4294967296},{"type":"Gem","amount":2147483647},{"type":"Gem","amount":1000000}])",
       {1000000}},
      {R"([{"type":"Gem","amount":0},{"type":"Gem","amount":-3},{"type":"Gem","amount":1}])", {1}},
      {R"([{"type":7,"amount":5},{"type":"Gem","amount":"5"},{"type":"Gem"},3,{"type":"Gem","amount":9}])", {9}},
      {R"({"type":"Gem","amount":5})", {}},
  };
  auto& db = server_.server().events()->store().db();
  for (const Case& c : cases) {
    db.Write([&](SqlTx& tx) { tx.Exec("UPDATE event_results SET rewards = ?", {std::string(c.stored)}); });
    const Answer r = Call("openexoplanetevent", "{}", a);
    ASSERT_EQ(r.status, 200) << c.stored << ": " << r.text;
    std::vector<std::int64_t> amounts;
    for (const auto& reward : r.body["pendingResult"]["rewards"]) amounts.push_back(reward["amount"].get<std::int64_t>());
    EXPECT_EQ(amounts, c.amounts) << c.stored << ": " << r.text;
  }
}

TEST_F(EventModesApi, BoardsShowEveryStoredReportAtOnceAndNamesWithinASecond) {
  const auto a = server_.Anonymous();
  const auto b = server_.Anonymous();
  JoinDyson(a);
  JoinDyson(b);
  const auto board = [&](const TestServer::Session& s) {
    return Call("opendysonevent", R"({"includeBoard": true})", s).body;
  };
  ASSERT_EQ(RowOf(board(a), b.uid)["points"].get<double>(), 0);
  // B's report, then A's board: the row read before the report is not served.
  ASSERT_TRUE(Report(b, 40, 0, 0, 24).body["success"].get<bool>());
  Json j = board(a);
  EXPECT_EQ(RowOf(j, b.uid)["points"].get<double>(), 40);
  EXPECT_EQ(RowOf(j, b.uid)["rank"].get<int>(), 1);
  ASSERT_TRUE(Report(a, 50, 0, 0, 24).body["success"].get<bool>());
  j = board(b);
  EXPECT_EQ(j["bucket"][0]["userId"], a.uid);
  EXPECT_EQ(j["player"]["rank"].get<int>(), 2);

  // A name changed through the profile: the own row at once, others' boards within the second.
  ASSERT_EQ(server_.Post("/functions/updatetournamentprofile", Json{{"playerName", "Nova"}}, b.id_token).status, 200);
  EXPECT_EQ(RowOf(board(b), b.uid)["playerName"], "Nova");
  server_.Advance(1000);
  EXPECT_EQ(RowOf(board(a), b.uid)["playerName"], "Nova");
}

TEST_F(EventModesApi, DeletingTheAccountRemovesItsSeats) {
  const auto a = server_.Anonymous();
  JoinDyson(a);
  ASSERT_TRUE(Call("joinexoplanetevent", "{}", a).body["success"].get<bool>());
  auto& seats = server_.server().events()->seats();
  ASSERT_TRUE(seats.SeatOf("dyson", kKey, a.uid));
  ASSERT_TRUE(seats.SeatOf("exoplanet", kKey, a.uid));
  ASSERT_EQ(Call("deleteAccount", Json::object(), a).status, 200);
  EXPECT_FALSE(seats.SeatOf("dyson", kKey, a.uid));
  EXPECT_FALSE(seats.SeatOf("exoplanet", kKey, a.uid));
}

}  // namespace
}  // namespace orv::server::testing
