// The Dyson event's own analytics events over the scripted server: a drained star (once, for the
// last star passed, with the rank then) and a column the server granted.
#include <gtest/gtest.h>

#include <memory>

#include "game/events/dyson/dyson_event_system.h"
#include "game/events/framework/scripted_event_server.h"
#include "tests/game/analytics/game_analytics_fixture.h"
#include "tests/support/memory_event_state.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
constexpr const char* kKey = "2027-01-19";

class DysonAnalyticsTest : public GameAnalyticsTest {
 protected:
  void SetUp() override {
    GameAnalyticsTest::SetUp();
    std::string error;
    config = *ParseEventsConfig(R"({"lineup": {"weekend": "dyson", "weekday": "dyson"}})", &error);
    DysonEventSystem::Sources s;
    s.functions = &server.functions();
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.grants.gems = [](std::int64_t, const std::string&) {};
    s.planets_completed = [] { return 10; };
    DysonEconomyPort e;
    e.score = [] { return EventScore::FromValue(120); };
    e.rate = [] { return 24.0; };
    e.cells = [] { return 24; };
    DysonHost h;
    h.in_scene = [this] { return in_scene; };
    h.enter_scene = [this] { in_scene = true; };
    h.exit_scene = [this] { in_scene = false; };
    dyson = std::make_unique<DysonEventSystem>(config, state, s, e, h);
    server.SetBucket(dyson->system().Window(), {.members = 3, .own_rank = 2,
                                                .score = [](std::int32_t r) { return EventScore::FromValue(100.0 * (4 - r)); }});
    server.decorate = [this](const std::string& f, Json& answer) {
      if (answer.contains("player")) DysonWire::PutSeat(answer["player"], own);
      answer["planet"] = 1;
      if (auto b = answer.find("bucket"); b != answer.end())
        for (Json& row : *b) DysonWire::PutSeat(row, row["userId"] == "me" ? own : other);
      if (f == "submitdysonscore" && ParseJson(server.Bodies().back()).value()["claim"] == "right") {
        own.claim_r = 4;
        DysonWire::PutSeat(answer["player"], own);
        answer["claim"] = DysonWire::ClaimJson({"right", true, false, false, 1});
      }
    };
  }
  void TearDown() override {
    dyson.reset();
    GameAnalyticsTest::TearDown();
  }
  // The last event of that name, as "name=value" texts of its own parameters.
  std::vector<std::string> LastOf(const std::string& name) const {
    for (std::size_t i = service.events.size(); i-- > 0;)
      if (service.events[i].name == name) return Own(service.events[i]);
    return {};
  }

  EventsConfig config;
  ScriptedEventServer server{EventModeId::Dyson};
  MemoryState state;
  std::unique_ptr<DysonEventSystem> dyson;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  bool in_scene = false;
  DysonSeatRecord own{3, 0, 24, kTuesday + 3600, 0, 0}, other{1, 0, 2, kTuesday + 3600, 0, 0};
};

TEST_F(DysonAnalyticsTest, ADrainedStarAndAGrantedColumnAreReported) {
  bool joined = false;
  dyson->Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  ASSERT_TRUE(dyson->TryEnter());

  // The first board's star is adopted; the others' drain then passes two stars: one event, of
  // the last star passed, with the rank then.
  real += 2;
  dyson->Tick(0.1f);
  ASSERT_TRUE(dyson->system().BoardLoaded());
  EXPECT_TRUE(LastOf("dyson_planet_completed").empty());
  other.drained = 20'000'000;
  real += 61;
  dyson->Tick(0.1f);
  EXPECT_EQ(LastOf("dyson_planet_completed"),
            (std::vector<std::string>{std::string("event_key=") + kKey, "planet=2",
                                      "rank=" + std::to_string(dyson->system().CurrentRank())}));

  ASSERT_TRUE(dyson->ClaimColumn("right"));
  EXPECT_EQ(LastOf("dyson_column_claimed"),
            (std::vector<std::string>{std::string("event_key=") + kKey, "side=right", "claim_l=0", "claim_r=4"}));
}

}  // namespace
}  // namespace orv::events
