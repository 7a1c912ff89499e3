// The life cycle every idle mode's system shares, on a mode of no gameplay of its own: the unlock
// rule and its overrides, the reward bands of a cached server configuration read bounded (never
// throwing on a member of another type), and the schedule kept as the system's own copy.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/json_record.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/framework/idle_event_system.h"
#include "tests/support/memory_event_state.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {
namespace {

class TinySystem : public IdleEventSystem {
 public:
  TinySystem(const EventsConfig& events, EventState& state, Sources sources, EventSceneHost host = {},
             std::optional<EventModeId> gives_way_to = std::nullopt)
      : IdleEventSystem(events, std::move(sources), std::move(host),
                        {EventModeId::Exoplanet, "test.tiny", "test.tiny.ignoreunlock", 2, gives_way_to}),
        rewards_({}, {"Tiny", "tiny_event", "TinyPoints"}) {
    Start(state, rewards_.registry());
  }

 protected:
  const IdleEconomyPort& Economy() const override { return economy_; }
  void AddModeHooks(ClientMode&) override {}

 private:
  IdleEconomyPort economy_;
  IdleModeRewards rewards_;
};

EventsConfig Schedule(const std::string& text) {
  std::string error;
  auto c = ParseEventsConfig(text, &error);
  EXPECT_TRUE(c) << error;
  return c ? *c : EventsConfig{};
}

TEST(IdleEventSystem, TheUnlockTakesTheOverridesInTheirOrder) {
  struct Case {
    const char* what;
    std::int32_t completed, configured;
    std::optional<std::int32_t> remote_value, override_value;
    bool unlocked;
  };
  const Case cases[] = {
      {"the configuration", 9, 10, std::nullopt, std::nullopt, false},
      {"reached", 10, 10, std::nullopt, std::nullopt, true},
      {"a remote value", 4, 10, 4, std::nullopt, true},
      {"a negative remote value is none", 4, 10, -1, std::nullopt, false},
      {"an override over the remote value", 4, 10, 4, 5, false},
      {"a negative override is none", 4, 10, 4, -3, true},
  };
  const EventsConfig schedule = Schedule("{}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryState state;
    IdleEventSystem::Sources s;
    s.ignore_unlock = [] { return false; };
    s.planets_completed = [&] { return c.completed; };
    s.planets_to_unlock = c.configured;
    s.remote_planets_to_unlock = [&] { return c.remote_value; };
    TinySystem sys(schedule, state, s);
    sys.ApplyRemoteOverrides(c.override_value);
    EXPECT_EQ(sys.IsUnlocked(), c.unlocked);
  }
}

TEST(IdleEventSystem, ServerBandsAreReadBoundedAndNeverThrow) {
  const auto bands = RankBandsOfConfig(*ParseJson(R"({"rankRewards": [
      {"id": 5, "rank": "1", "toPercent": 250, "rewards": [{"type": "Gem", "amount": 99999999999},
                                                            {"type": 3, "amount": 1}, {"type": "Gem", "amount": 1.5}]},
      {"id": "rest", "rank": -4, "toPercent": 50, "rewards": "none"}]})"));
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0].id, "");
  EXPECT_EQ(bands[0].rank, 0);
  EXPECT_FLOAT_EQ(bands[0].to_percent, 100);
  ASSERT_EQ(bands[0].rewards.size(), 1u);
  EXPECT_EQ(bands[0].rewards[0].amount, kMaxRewardAmount);
  EXPECT_EQ(bands[1].id, "rest");
  EXPECT_EQ(bands[1].rank, 0);
  EXPECT_TRUE(bands[1].rewards.empty());
  EXPECT_TRUE(RankBandsOfConfig(*ParseJson(R"({"rankRewards": {"1": []}})")).empty());
}

TEST(IdleEventSystem, BandsComeFromTheCachedConfigurationElseTheSystemsOwnSchedule) {
  MemoryState state;
  // Made from a temporary: the system keeps its own copy of the schedule.
  TinySystem sys(Schedule(R"({"exoplanet": {"rankRewards": [
      {"id": "top", "rank": 1, "rewards": [{"type": "Gem", "amount": 5}]}]}})"),
                 state, {});
  ASSERT_EQ(sys.RankBands().size(), 1u);
  EXPECT_EQ(sys.RankBands()[0].id, "top");
  state.SetConfig("v2", R"({"rankRewards": [{"id": "server", "rank": 1, "rewards": []}]})");
  ASSERT_EQ(sys.RankBands().size(), 1u);
  EXPECT_EQ(sys.RankBands()[0].id, "server");
  // A cached configuration without readable bands leaves the schedule's.
  state.SetConfig("v3", R"({"rankRewards": 7})");
  EXPECT_EQ(sys.RankBands()[0].id, "top");
}

// The mode gives way to another mode's running event: not offered (no button, no reports) while
// the other holds the player, unless this one is joined or inside.
TEST(IdleEventSystem, GivesWayToTheOtherModesRunningEventUnlessItHoldsThePlayer) {
  constexpr std::int64_t kTuesday = 1800316800;  // a weekday slot start, inside the weekly window
  struct Case {
    const char* what;
    bool other_registered, other_joined, joined, inside;
    bool offered;
  };
  const Case cases[] = {
      {"no other mode", false, false, false, false, true},
      {"the other not joined", true, false, false, false, true},
      {"the other joined", true, true, false, false, false},
      {"the other joined, this joined", true, true, true, false, true},
      {"the other joined, this inside", true, true, false, true, true},
  };
  const EventsConfig schedule = Schedule(R"({"lineup": {"weekend": "exoplanet", "weekday": "exoplanet"}})");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const EventClock clock{[] { return kTuesday + 3600; }, [] { return 10.0; }};
    MemoryState other_state;
    ClientMode other_mode;
    other_mode.server = &ModeDescriptors::Of(EventModeId::Gates);
    other_mode.save_key = "test.other";
    RewardRegistry other_rewards{"Other"};
    EventSystem other(other_mode, schedule, other_state, EventClient(*other_mode.server, nullptr), other_rewards, clock, {});
    ASSERT_TRUE(other.Window().IsActive);
    if (c.other_joined) other_state.r.JoinedKey = other.Window().Key;
    if (c.other_registered) EventModeRegistry::Main().Register(other);

    MemoryState state;
    IdleEventSystem::Sources s;
    s.clock = clock;
    s.ignore_unlock = [] { return true; };
    EventSceneHost host;
    host.in_scene = [&] { return c.inside; };
    TinySystem sys(schedule, state, s, host, EventModeId::Gates);
    ASSERT_TRUE(sys.system().Window().IsActive);
    if (c.joined) state.r.JoinedKey = sys.system().Window().Key;
    EXPECT_EQ(sys.system().Enabled(), c.offered);
    EXPECT_EQ(sys.GivesWay(), !c.offered);
    if (c.other_registered) EventModeRegistry::Main().Unregister(other);
  }
  // A mode that names none never gives way.
  MemoryState state;
  TinySystem plain(schedule, state, {});
  EXPECT_FALSE(plain.GivesWay());
}

}  // namespace
}  // namespace orv::events
