// Stage numbers against the real server (in-process, loopback) on SQLite, and on PostgreSQL with
// ORVANTIS_TEST_SERVER_ON_POSTGRES=1: a report's stop, field, planet, built planets or cells is a
// count within its mode's range (refused outside it, storing nothing), and the one stored only
// grows through the window, whatever lower count a later report names. Every mode runs always-on,
// so a window is running at any time; the clock is the test's.

#include "tests/server/event_api_fixture.h"

namespace orv::server::testing {
namespace {

constexpr std::int64_t kTuesday = kEventTestTuesday;

// A Dyson seat holds 6 home columns four cells high: 24 cells; its growth bound starts high enough
// for a full seat at once (the cells' bound by the points has tests of its own).
constexpr const char* kSchedule = R"({
  "alwaysOn": true,
  "dyson": {"bucketSize": 4, "ring": {"homeColumns": 6, "gapColumns": 2}, "planets": {"heights": [4]},
    "growth": {"firstSlack": 6}}
})";

class EventStagesApi : public EventApiTest {
 protected:
  EventStagesApi() : EventApiTest(kSchedule) {}
};

TEST_F(EventStagesApi, AStageStaysInItsModesRangeAndOnlyGrows) {
  struct Mode {
    const char* open;
    const char* join;
    const char* submit;
    const char* stage;
    const char* refusal;
    std::int64_t max;  // the highest count taken
    Json extra;        // the mode's own members of a report
  };
  const Mode modes[] = {
      {"opensolarevent", "joinsolarevent", "submitsolarscore", "stop", "INVALID_STOP", 1'000'000, Json::object()},
      {"openasteroidevent", "joinasteroidevent", "submitasteroidscore", "field", "INVALID_FIELD", 1'000'000,
       Json::object()},
      {"openterraformevent", "jointerraformevent", "submitterraformscore", "planet", "INVALID_PLANET", 1'000'000,
       Json::object()},
      {"openexoplanetevent", "joinexoplanetevent", "submitexoplanetscore", "planets", "INVALID_PLANETS", 32,
       Json{{"orbits", 1}}},
      // The seat's capacity bounds the cells below the mode's own range.
      {"opendysonevent", "joindysonevent", "submitdysonscore", "cells", "INVALID_CELLS", 24,
       Json{{"drained", 0}, {"rate", 0}}},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.submit);
    const auto s = server_.Anonymous();
    ASSERT_TRUE(Call(m.join, Json::object(), s).body["success"].get<bool>());
    const bool points = m.extra.contains("drained") || m.extra.contains("orbits");
    int n = 0;
    // Each report a little higher than the last, past the spacing.
    const auto report = [&](std::int64_t stage) {
      server_.Advance(6000);
      ++n;
      Json body = m.extra;
      if (points) body["points"] = n;
      else body["sm"] = 1.0, body["se"] = n;
      body[m.stage] = stage;
      return Call(m.submit, body, s);
    };
    const auto stored = [&] {
      const Answer r = Call(m.open, Json::object(), s);
      return r.body["player"][m.stage].get<std::int64_t>();
    };

    Answer r = report(4);
    ASSERT_EQ(r.status, 200) << r.text;
    EXPECT_EQ(r.body["player"][m.stage], 4);
    for (const std::int64_t bad : {std::int64_t{-5}, std::int64_t{-1}, m.max + 1, std::int64_t{2'147'483'647}}) {
      r = report(bad);
      EXPECT_EQ(r.status, 400) << bad << ": " << r.text;
      EXPECT_EQ(r.body.value("error", ""), m.refusal) << bad;
      EXPECT_EQ(stored(), 4) << bad << ": a refused report stores nothing";
    }
    // 4 -> 0 -> max -> 4: the lower counts are taken with their scores and leave the stage.
    for (const auto& [sent, kept] : {std::pair{std::int64_t{0}, std::int64_t{4}}, std::pair{m.max, m.max},
                                     std::pair{std::int64_t{4}, m.max}}) {
      r = report(sent);
      ASSERT_EQ(r.status, 200) << sent << ": " << r.text;
      EXPECT_TRUE(r.body["improved"].get<bool>()) << sent;
      EXPECT_EQ(r.body["player"][m.stage], kept) << sent;
      EXPECT_EQ(stored(), kept) << sent;
    }
  }
}

TEST_F(EventStagesApi, ExoplanetOrbitsStayInTheSystemAndOnlyGrow) {
  const auto s = server_.Anonymous();
  ASSERT_TRUE(Call("joinexoplanetevent", Json::object(), s).body["success"].get<bool>());
  int points = 0;
  const auto report = [&](std::int64_t orbits) {
    server_.Advance(6000);
    return Call("submitexoplanetscore", Json{{"points", ++points}, {"orbits", orbits}, {"planets", 1}}, s);
  };
  struct Step {
    std::int64_t sent;
    int status;
    std::int64_t kept;  // the orbits stored after it
  };
  // 33 is past the system's planets; 2 is fewer than the 5 held.
  for (const Step& k : {Step{5, 200, 5}, Step{33, 400, 5}, Step{2, 200, 5}, Step{32, 200, 32}}) {
    const Answer r = report(k.sent);
    EXPECT_EQ(r.status, k.status) << k.sent << ": " << r.text;
    if (k.status == 400) { EXPECT_EQ(r.body.value("error", ""), "INVALID_ORBITS") << k.sent; }
    const Answer open = Call("openexoplanetevent", Json::object(), s);
    EXPECT_EQ(open.body["player"].value("orbits", -1), k.kept) << k.sent;
  }
}

}  // namespace
}  // namespace orv::server::testing
