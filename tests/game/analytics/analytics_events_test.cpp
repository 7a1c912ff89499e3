// The later layers' analytics events through the attached controller: the shortfall only when the
// balance is short, first uses reported once and remembered in the store, the observatory's rounded
// multiplier, and reports from the drone and satellite rules with their sources.
#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "game/analytics/analytics_controller.h"
#include "game/analytics/analytics_events.h"
#include "game/analytics/game_analytics.h"
#include "services/analytics/analytics_service.h"

namespace orv {
namespace {

using analytics::ParamValue;

// Runs the static AnalyticsEvents calls against a recording service, so tests read back what was
// sent, in order. The clocks return constants, which keeps results independent of real time.
class AnalyticsEventsTest : public test::StateTest {
 protected:
  analytics::RecordingAnalytics service;
  std::unique_ptr<AnalyticsController> c;
  std::unique_ptr<GameAnalytics> game;

  void SetUp() override {
    StateTest::SetUp();
    // The controller is initialised before it is attached, so events from a test body are accepted
    // at once. One test below leaves out that step on purpose.
    c = std::make_unique<AnalyticsController>(service, Prefs(), AnalyticsGlobals{}, [] { return std::int64_t{1000}; });
    c->EnableDebugLogs = false;
    c->Init(true);
    Attach(c.get());
  }
  // The order matters: the static entry point lets go of the controller first, then game, which
  // was built on a reference to it, then the controller itself. The base fixture goes last because
  // both were built over its Prefs().
  void TearDown() override {
    AnalyticsEvents::Attach(nullptr);
    game.reset();
    c.reset();
    StateTest::TearDown();
  }
  // What the service root does: the controller for the events, the game's analytics for the
  // first uses and shortfalls.
  void Attach(AnalyticsController* controller) {
    game.reset();
    AnalyticsEvents::Attach(controller);
    // A null controller leaves game empty as well, so neither plain events nor first uses and
    // shortfalls have a receiver.
    if (!controller) return;
    game = std::make_unique<GameAnalytics>(*controller, Prefs(), [] { return std::int64_t{1}; },
                                           GameAnalytics::PriceLookup{});
    game->Install();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : service.events) out.push_back(e.name);
    return out;
  }
  // Finds a parameter by name, or returns null when the event lacks it; tests use that null to
  // prove a parameter was not sent. The pointer leads into the recorded event, so it must not be
  // used after service.events is cleared or grows.
  static const ParamValue* P(const analytics::Event& e, const std::string& name) {
    for (const auto& p : e.params)
      if (p.name == name) return &p.value;
    return nullptr;
  }
};

// The comparison is strict: 99 against a cost of 100 is logged, 100 against 100 is not. The last
// case shows that a zero cost gets no exemption, since -1 is still below 0.
TEST_F(AnalyticsEventsTest, AShortfallIsLoggedOnlyWhenTheBalanceIsBelowTheCost) {
  struct Case {
    std::int64_t cost, balance;
    bool logged;
  } cases[] = {{100, 99, true}, {100, 100, false}, {100, 500, false}, {0, -1, true}};
  for (const Case& k : cases) {
    service.events.clear();
    AnalyticsEvents::CurrencyShort("dark_matter", "supernova_upgrade", k.cost, k.balance);
    ASSERT_EQ(service.events.size(), k.logged ? 1u : 0u) << k.cost << " vs " << k.balance;
    if (!k.logged) continue;
    const auto& e = service.events[0];
    EXPECT_EQ(e.name, "currency_short");
    EXPECT_EQ(*P(e, "cost"), ParamValue(k.cost));
    EXPECT_EQ(*P(e, "balance"), ParamValue(k.balance));
    EXPECT_EQ(P(e, "resource_id"), nullptr) << "no resource given, none sent";
  }
  // The optional fifth argument is what adds resource_id.
  service.events.clear();
  AnalyticsEvents::CurrencyShort("drone_ore", "drone_craft", 10, 4, std::string("ferrite"));
  ASSERT_EQ(service.events.size(), 1u);
  EXPECT_EQ(*P(service.events[0], "resource_id"), ParamValue(std::string("ferrite")));
}

// The first craft yields two events, the feature's first use and then the craft; the second craft
// yields only its own. That puts the second craft at index 2.
TEST_F(AnalyticsEventsTest, AFeatureIsFirstUsedOnceAcrossSessionsAndOnlyWhenItCanBeSent) {
  AnalyticsEvents::DroneCrafted("drone_common_1", 0);
  AnalyticsEvents::DroneCrafted("drone_common_2", 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"feature_first_use", "drone_crafted", "drone_crafted"}));
  EXPECT_EQ(*P(service.events[2], "omnium_used"), ParamValue(std::int64_t{3}));

  // A new controller over the same store: the feature stays used.
  service.events.clear();
  // Only the store is carried over, so the silence that follows must come from what was saved
  // there. It also shows that DroneCrafted had marked the same "drone_craft" feature that
  // FeatureUsed names.
  c = std::make_unique<AnalyticsController>(service, Prefs(), AnalyticsGlobals{}, [] { return std::int64_t{1000}; });
  c->EnableDebugLogs = false;
  c->Init(true);
  Attach(c.get());
  AnalyticsEvents::FeatureUsed("drone_craft");
  EXPECT_TRUE(service.events.empty());

  // Before the service is ready the first use is not spent on an event that is dropped.
  auto waiting = std::make_unique<AnalyticsController>(service, Prefs(), AnalyticsGlobals{}, [] { return std::int64_t{0}; });
  // This controller is attached before Init, so the first FeatureUsed is neither sent nor
  // remembered. The identical call after Init then produces the single expected event; had the
  // first been remembered, the list would be empty.
  Attach(waiting.get());
  AnalyticsEvents::FeatureUsed("satellite_star");
  waiting->Init(true);
  AnalyticsEvents::FeatureUsed("satellite_star");
  EXPECT_EQ(Names(), (std::vector<std::string>{"feature_first_use"}));
  // Puts the fixture's controller back before the local one is destroyed at the end of the test;
  // otherwise the static entry point would still refer to it until TearDown.
  Attach(c.get());
}

// The store is checked as well as the service: a feature used while detached must stay unmarked,
// or its first use would never be reported later.
TEST_F(AnalyticsEventsTest, DetachedNothingIsLoggedOrRemembered) {
  Attach(nullptr);
  AnalyticsEvents::CurrencyShort("gems", "drone_slot", 500, 0);
  AnalyticsEvents::SatelliteZenithBought(1, 100);
  AnalyticsEvents::FeatureUsed("observatory_collect");
  EXPECT_TRUE(service.events.empty());
  EXPECT_TRUE(Prefs().GetString(GameAnalytics::kFirstUseKey).empty());
}

TEST_F(AnalyticsEventsTest, TheObservatoryMultiplierIsRoundedToTwoDecimalsHalfToEven) {
  // 1.125 is exact in binary and so a true tie: 112.5 goes to the even 112, where rounding half up
  // would give 1.13. For 1.135 the even neighbour is 114, so that case goes up.
  struct Case {
    double in, out;
  } cases[] = {{1.125, 1.12}, {1.135, 1.14}, {2.0, 2.0}, {1.2345, 1.23}};
  for (const Case& k : cases) {
    service.events.clear();
    AnalyticsEvents::ObservatoryCollected(2, 2, k.in);
    ASSERT_FALSE(service.events.empty());
    // The event is taken from the end because a first-use event may come before it in the first
    // round.
    const auto& e = service.events.back();
    EXPECT_EQ(e.name, "observatory_collected");
    const auto* m = P(e, "multiplier");
    ASSERT_NE(m, nullptr);
    EXPECT_DOUBLE_EQ(std::get<double>(*m), k.out) << k.in;
  }
}

TEST_F(AnalyticsEventsTest, DroneMiningLogsItsAutoMiningStopsLevelRewardsAndVisits) {
  AnalyticsEvents::AutoMineStopped("ferrite,cobalt", 3, "no_lasers");
  AnalyticsEvents::AutoMineStopped("none", 0, "tap");
  // Two stops but one first use: the mark precedes the first stop only, so the stops are at
  // indices 1 and 2.
  ASSERT_EQ(Names(), (std::vector<std::string>{"feature_first_use", "auto_mine", "auto_mine"}));
  const auto& e = service.events[1];
  EXPECT_EQ(std::get<std::string>(*P(e, "ores_on")), "ferrite,cobalt");
  EXPECT_EQ(std::get<std::int64_t>(*P(e, "lasers_used")), 3);
  EXPECT_EQ(std::get<std::string>(*P(e, "stop_reason")), "no_lasers");
  EXPECT_EQ(std::get<std::string>(*P(service.events[2], "stop_reason")), "tap");
  AnalyticsEvents::MineLevelReward(4, 25);
  EXPECT_EQ(Names().back(), "mine_level_reward");
  EXPECT_EQ(std::get<std::int64_t>(*P(service.events.back(), "level")), 4);
  EXPECT_EQ(std::get<std::int64_t>(*P(service.events.back(), "omnium")), 25);

  // Most fields have distinct values, so a swapped pair shows up in the comparison below.
  AnalyticsEvents::DroneMiningSession({.DurationSec = 95, .LaserUsed = 7, .MissileUsed = 1, .NovaUsed = 0,
                                       .OreGained = 40, .DepthBefore = 12, .DepthAfter = 30, .MineLevelAfter = 3,
                                       .AdRefills = 1, .AutoMineUsed = true, .AutoMineLasers = 4, .OmniumBlocks = 2,
                                       .OmniumGained = 6});
  const auto& s = service.events.back();
  ASSERT_EQ(s.name, "drone_mining_session");
  const std::vector<std::string> order = {"duration_sec",  "laser_used",       "missile_used", "nova_used",
                                          "ore_gained",    "depth_before",     "depth_after",  "mine_level_after",
                                          "ad_refills",    "auto_mine_used",   "auto_mine_lasers", "omnium_blocks",
                                          "omnium_gained"};
  // The values pair with the names above by index. AutoMineUsed is given as true but expected as
  // the integer 1, and std::get would throw if it were sent as another type.
  const std::vector<std::int64_t> values = {95, 7, 1, 0, 40, 12, 30, 3, 1, 1, 4, 2, 6};
  // Further parameters may follow the thirteen, but fewer stop the test here, before the loop
  // could index past the end.
  ASSERT_GE(s.params.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(s.params[i].name, order[i]) << "the parameters go in their catalogue's order";
    EXPECT_EQ(std::get<std::int64_t>(s.params[i].value), values[i]) << order[i];
  }
}

// The input is consistent, a base of 490 times 2 giving 980, so gained and base can't be confused
// unnoticed. Galaxy 15 is expected back as 15, with no shift to another numbering, and differs
// from the highest galaxy, 16.
TEST_F(AnalyticsEventsTest, ASupernovaMarksItsFeatureThenLogsItsNumbers) {
  AnalyticsEvents::SupernovaCompleted({.Number = 2, .Gained = 980, .Base = 490, .Multiplier = 2,
                                       .PrestigeHeld = 1234, .LifetimePoints = 1e6, .Planet = 7,
                                       .Galaxy = 15, .HighestGalaxy = 16});
  ASSERT_EQ(Names(), (std::vector<std::string>{"feature_first_use", "supernova_completed"}));
  const auto& e = service.events[1];
  // Comparing whole ParamValue objects checks the type too: a 2 sent as a double would not equal
  // an int64 2.
  EXPECT_EQ(*P(e, "supernova_number"), ParamValue(std::int64_t{2}));
  EXPECT_EQ(*P(e, "dark_matter_gained"), ParamValue(std::int64_t{980}));
  EXPECT_EQ(*P(e, "dark_matter_base"), ParamValue(std::int64_t{490}));
  EXPECT_EQ(*P(e, "highest_galaxy"), ParamValue(std::int64_t{16}));
  EXPECT_EQ(*P(e, "galaxy_index"), ParamValue(std::int64_t{15}));
}

}  // namespace
}  // namespace orv
