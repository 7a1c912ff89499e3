// The terraform event's life cycle in analytics over the scripted server, with its folder's
// schema: joined, entered with the planet, left with the planet and the reason.
#include <gtest/gtest.h>

#include <memory>

#include "game/events/framework/scripted_event_server.h"
#include "game/events/framework/event_mode_factories.h"
#include "game/events/framework/event_mode_registry.h"
#include "game/events/terraform/terraform_event.h"
#include "game/events/terraform/terraform_event_system.h"
#include "game/state/metrics.h"
#include "tests/game/analytics/game_analytics_fixture.h"
#include "tests/support/memory_event_state.h"

namespace orv::events {
namespace {

constexpr std::int64_t kTuesday = 1800316800;  // 2027-01-19 00:00 UTC, a weekday slot start
// The day on which the slot starts. The clock below stands one hour into the slot and still yields
// this key.
constexpr const char* kKey = "2027-01-19";

// Works at two levels. `tf` is an event system over a stubbed economy and scene, for the life
// cycle events; the other cases build the whole mode through the factories, with the same config,
// clock and server.
class TerraformAnalyticsTest : public GameAnalyticsTest {
 protected:
  void SetUp() override {
    GameAnalyticsTest::SetUp();
    std::string error;
    // Both slots name the mode, so it is scheduled whichever kind of day the clock falls on. The
    // result is dereferenced unchecked, so this text must parse.
    config = *ParseEventsConfig(R"({"lineup": {"weekend": "terraform", "weekday": "terraform"}})", &error);
    TerraformEventSystem::Sources s;
    s.functions = &server.functions();
    // The lambdas read the members at each call, so assigning `now` or `real` in a case moves the
    // time the system sees.
    s.clock = {[this] { return now; }, [this] { return real; }};
    s.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string("DE"); }};
    s.planets_completed = [] { return 10; };
    TerraformEconomyPort e;
    e.score = [] { return EventScore::FromValue(120); };
    // This fixed planet is where "planet=3" in the life cycle events comes from; the factory-made
    // mode has its own run and reports planet 1.
    e.planet = [] { return 3; };
    EventSceneHost h;
    // One flag plays the scene: entering sets it, leaving clears it, and the system reads it back
    // through in_scene.
    h.in_scene = [this] { return in_scene; };
    h.enter_scene = [this] { in_scene = true; };
    h.exit_scene = [this] { in_scene = false; };
    tf = std::make_unique<TerraformEventSystem>(config, state, s, e, h);
    // The bucket is filed under the window the system itself computes, so this has to follow its
    // construction.
    server.SetBucket(tf->system().Window(), {.members = 3, .own_rank = 2});
  }
  void TearDown() override {
    // The system goes before the base fixture is torn down, while what it may report to is still
    // there.
    tf.reset();
    GameAnalyticsTest::TearDown();
  }
  // What the game's online services hand the modes' makers, over `registry`.
  EventModeSources MadeSources(EventModeRegistry& registry, online::FunctionsClient* functions) {
    EventModeSources sources;
    // May be null: the purchases case passes null because it never joins a board.
    sources.functions = functions;
    sources.clock = {[this] { return now; }, [this] { return real; }};
    sources.identity = {[] { return std::string("me"); }, [] { return std::string("Me"); }, [] { return std::string(); }};
    // The config and the registry are handed over as pointers, so both must outlive the modes made
    // from these sources.
    sources.events = &config;
    sources.registry = &registry;
    return sources;
  }
  // Searches from the newest event back. The index is tested before it is decreased, so three
  // events are visited as 2, 1, 0 and an empty list is not entered. With no match the result is
  // empty, which cannot equal an expectation that holds an event_key.
  std::vector<std::string> LastOf(const std::string& name) const {
    for (std::size_t i = service.events.size(); i-- > 0;)
      if (service.events[i].name == name) return Own(service.events[i]);
    return {};
  }

  EventsConfig config;
  ScriptedEventServer server{EventModeId::Terraform};
  MemoryState state;
  std::unique_ptr<TerraformEventSystem> tf;
  std::int64_t now = kTuesday + 3600;
  double real = 1000;
  bool in_scene = false;
};

TEST_F(TerraformAnalyticsTest, JoinEntryAndLeaveCarryThePlanet) {
  bool joined = false;
  // The flag is asserted right after the call, which relies on the scripted server answering
  // before Join returns.
  tf->Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  EXPECT_EQ(LastOf("terraform_joined"), (std::vector<std::string>{std::string("event_key=") + kKey}));
  ASSERT_TRUE(tf->TryEnter());
  EXPECT_EQ(LastOf("terraform_entered"), (std::vector<std::string>{std::string("event_key=") + kKey, "planet=3"}));
  tf->Leave();
  EXPECT_EQ(LastOf("terraform_left"),
            (std::vector<std::string>{std::string("event_key=") + kKey, "planet=3", "reason=leave"}));
}

TEST_F(TerraformAnalyticsTest, TheRunsPurchasesReachTheCatalogueUnderTheModesNames) {
  // Declared before `made`, so the registry is destroyed after the modes that were given its
  // address.
  EventModeRegistry registry;
  // The result is not read again but has to stay in scope: it holds the made modes, and Instance()
  // is looked up while they live.
  auto made = EventModeFactories::MakeAll(MadeSources(registry, nullptr));
  TerraformEvent* event = TerraformEvent::Instance();
  ASSERT_NE(event, nullptr);
  // The run is started by hand under the key, as this case has no server to join; the events below
  // take their event_key from it.
  event->state().StartRunFor(kKey, event->config());
  event->state().SetTerraGems(100, 0);
  ASSERT_TRUE(event->economy().TryBuyUpgrade(TerraformUpgradeKind::PopMultiplier));
  EXPECT_EQ(LastOf("terraform_upgrade_bought"),
            (std::vector<std::string>{std::string("event_key=") + kKey, "upgrade=PopMultiplier", "level=1"}));
  // Far more than the 7 POP that the first station of planet 1 costs in the built-in values.
  // Planets count from 1 and stations from 0, hence "planet=1" with "station=0".
  event->state().AddPop(BigDouble(1000));
  ASSERT_TRUE(event->economy().TryOpenNext());
  EXPECT_EQ(LastOf("terraform_generator_opened"),
            (std::vector<std::string>{std::string("event_key=") + kKey, "planet=1", "station=0"}));
}

// The made mode unlocks on the main game's lifetime planets, as the game counts them: below the
// threshold it is not offered, so no window runs for it and a boost is refused unlogged; unlocked
// and joined, the boost is bought with Terra Gems and logged under the mode's names.
TEST_F(TerraformAnalyticsTest, ABoostOfTheMadeModeIsLoggedOnceItIsUnlockedAndJoined) {
  EventModeRegistry registry;
  auto made = EventModeFactories::MakeAll(MadeSources(registry, &server.functions()));
  TerraformEvent* event = TerraformEvent::Instance();
  ASSERT_NE(event, nullptr);
  EXPECT_FALSE(event->system().Enabled()) << "no planet of the main game completed yet";
  // Adds exactly the threshold, so reaching it is shown to be enough.
  Metrics::Add("lifetime_planets_completed", event->config()->PlanetsToUnlock);
  ASSERT_TRUE(event->system().Enabled());
  bool joined = false;
  event->events().Join([&](const BoardReply& r) { joined = r.answer.success; });
  ASSERT_TRUE(joined);
  event->state().SetTerraGems(1000, 0);
  // False picks the x2 boost, which is logged as boost_x2. The parameters are compared as an
  // ordered list, and here product_id comes before the event key.
  ASSERT_TRUE(event->economy().TryUseBoost(false));
  EXPECT_EQ(LastOf("terraform_booster_granted"),
            (std::vector<std::string>{"product_id=boost_x2", std::string("event_key=") + kKey, "planet=1"}));
  // At the built-in price of 150 the balance is still 850, so the refusal comes from the running
  // boost and not from a lack of gems.
  EXPECT_FALSE(event->economy().TryUseBoost(false)) << "a running boost is not bought again";
}

}  // namespace
}  // namespace orv::events
