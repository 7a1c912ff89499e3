// The exoplanet event's life cycle in analytics over the scripted server, with its folder's
// schema: joined with the seat the server gave, entered with the open orbits and built planets,
// left with the planets and the reason.
#include <gtest/gtest.h>

#include <memory>

#include "game/events/exoplanet/exoplanet_event_system.h"
#include "game/events/framework/scripted_event_server.h"
#include "tests/game/analytics/game_analytics_fixture.h"
#include "tests/support/memory_event_state.h"

namespace orv::events {
namespace {

// Drives one ExoplanetEventSystem through join, entry and leave and compares the recorded
// analytics events field by field. SetUp wires the system to a scripted server, to clocks read
// from the fixture's own members and to an economy port of fixed figures, so the expected strings
// follow from constants here. The seat comes from the server's answer, while orbits and planets
// come from the port. The steps run in order on one system, since entry follows a successful join
// and leaving follows entry.
constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
constexpr const char* kKey = "2027-01-19";

class ExoplanetAnalyticsTest : public GameAnalyticsTest {
 protected:
  void SetUp() override {
    GameAnalyticsTest::SetUp();
    std::string error;
    // Both slot kinds name the exoplanet, so the lineup gives this event whichever slot the test's
    // date falls in.
    config = *ParseEventsConfig(R"({"lineup": {"weekend": "exoplanet", "weekday": "exoplanet"}})", &error);
    ExoplanetEventSystem::Sources s;
    s.functions = &server.functions();
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.planets_completed = [] { return 10; };
    ExoplanetEconomyPort e;
    e.score = [] { return EventScore::FromValue(120); };
    e.orbits = [] { return 4; };
    e.planets = [] { return 3; };
    ExoplanetHost h;
    h.in_scene = [this] { return in_scene; };
    h.enter_scene = [this] { in_scene = true; };
    h.exit_scene = [this] { in_scene = false; };
    exo = std::make_unique<ExoplanetEventSystem>(config, state, s, e, h);
    // Needs the system built first, because the bucket is set for the window the system itself
    // computes.
    server.SetBucket(exo->system().Window(), {.members = 3, .own_rank = 2});
    // Only answers with a player get the seat; the 5 here is the seat=5 expected after the join.
    server.decorate = [](const std::string&, Json& answer) {
      if (answer.contains("player")) ExoplanetWire::PutSeat(answer["player"], {5, 4});
    };
  }
  void TearDown() override {
    // Destroyed before the base fixture is torn down, so the system does not outlive what that
    // fixture set up.
    exo.reset();
    GameAnalyticsTest::TearDown();
  }
  std::vector<std::string> LastOf(const std::string& name) const {
    // Walks back from the newest event; testing before the decrement stops the unsigned index at
    // 0. With no match the result is empty, which fails the comparisons below.
    for (std::size_t i = service.events.size(); i-- > 0;)
      if (service.events[i].name == name) return Own(service.events[i]);
    return {};
  }

  EventsConfig config;
  ScriptedEventServer server{EventModeId::Exoplanet};
  MemoryState state;
  std::unique_ptr<ExoplanetEventSystem> exo;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  bool in_scene = false;
};

TEST_F(ExoplanetAnalyticsTest, JoinEntryAndLeaveCarryTheModesFigures) {
  bool joined = false;
  // The scripted server answers within the call, so joined is already set at the next line.
  exo->Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  EXPECT_EQ(LastOf("exoplanet_joined"), (std::vector<std::string>{std::string("event_key=") + kKey, "seat=5"}));
  ASSERT_TRUE(exo->TryEnter());
  EXPECT_EQ(LastOf("exoplanet_entered"),
            (std::vector<std::string>{std::string("event_key=") + kKey, "orbits=4", "planets=3"}));
  exo->Leave();
  EXPECT_EQ(LastOf("exoplanet_left"),
            (std::vector<std::string>{std::string("event_key=") + kKey, "planets=3", "reason=leave"}));
}

}  // namespace
}  // namespace orv::events
