// Balance formulas and the credit and energy economies.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/log.h"
#include "state_fixture.h"

namespace orv::test {
namespace {

using BalanceTest = StateTest;

// Relative error of a against b, so one tolerance fits totals of different sizes. b must not be
// zero.
double Rel(const BigDouble& a, double b) { return std::abs(a.ToDouble() / b - 1.0); }

// The arguments of LevelCost are tier, level and step in that order. Level and step each enter
// their power less one, so at 1 they add nothing and the tier's base price is left.
TEST_F(BalanceTest, CostsAndDamageByStep) {
  // 1.1^9 is about 2.358 and 1.08^4 about 1.360, so the product is about 32.08 and floors to 32.
  EXPECT_EQ(Balance::LevelCost(1, 10, 5), BigDouble(32));  // floor(10 x 1.1^9 x 1.08^4)
  EXPECT_EQ(Balance::LevelCost(1, 1, 1), BigDouble(10));
  EXPECT_EQ(Balance::LevelCost(0, 0, 0), BigDouble(10));   // step and level below 1 price as 1
  EXPECT_EQ(Balance::LevelCost(-3, -8, 1), BigDouble(10));
  // Unlocking is priced as level 1 at the same step, so a change to LevelCost moves both.
  EXPECT_EQ(Balance::UnlockCost(3, 7), Balance::LevelCost(3, 1, 7));
  // This equals 3600 x 6^12, twelve tiers on from the 3600 at tier 4. The damage below is a tenth
  // of it.
  EXPECT_DOUBLE_EQ(Balance::TierBaseCost(16), 7836416409600.0);
  EXPECT_DOUBLE_EQ(Balance::TierBaseDamage(16), 783641640960.0);
  EXPECT_DOUBLE_EQ(Balance::TierBaseCost(0), 10.0);
  // The factor 2 is the milestone at level 10, so the product is 300. The next line shows level 0
  // dealing the same as level 1, not nothing.
  EXPECT_DOUBLE_EQ(Balance::WeaponDamage(2, 10, 1.5), 10.0 * 10 * 2 * 1.5);
  EXPECT_DOUBLE_EQ(Balance::WeaponDamage(1, 0, 1.0), 1.0);

  // Never below 1 and always whole.
  Balance::TierBaseCostTable = {0.25};
  // The floor of 0.25 would be 0, and the lower limit turns that into a price of 1.
  EXPECT_EQ(Balance::LevelCost(1, 1, 1), BigDouble(1));
  Balance::TierBaseCostTable = {7.7};
  Balance::LevelCostGrowth = 1.5;
  EXPECT_EQ(Balance::LevelCost(1, 3, 1), BigDouble(17));  // 17.325
}

// The index counts from 0. Inside the table the entry is returned, below it the first one, and
// past the end the ratio of the last two entries is carried on, but only if it is a rise from a
// positive value.
TEST_F(BalanceTest, TableContinuation) {
  struct Case {
    std::vector<double> table;
    std::int32_t index;
    double want;
  };
  // In the geometric row the last index is 1, so index 4 lies three steps beyond it and gives 2 x
  // 2^3 = 16. With a single entry there is no ratio, so 5 repeats.
  const std::vector<Case> cases = {
      {{}, 4, 10},
      {{5}, 3, 5},
      {{1, 2}, -2, 1},
      {{1, 2}, 4, 2 * 8},         // geometric: 2 x 2^3
      {{3, 3}, 9, 3},             // flat stays flat
      {{4, 2}, 9, 2},             // falling stays at the last
      {{-1, 2}, 9, 2},            // previous not positive
      {{1, 1e200}, 5, 1e300},     // capped
  };
  // The trailing 10 is the fallback, used only when the table is empty, as in the first row.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Balance::TableOrContinue(c.table, c.index, 10), c.want);
}

// A milestone counts from the very level it names: 24 has passed only the one at 10, while 25 has
// passed two.
TEST_F(BalanceTest, Milestones) {
  struct Case {
    std::int32_t level, reached;
  };
  // With no tail step set, the table's last level, 2000, is the end, so 5000 and 10000 still give
  // 25.
  for (const Case& c : std::vector<Case>{{0, 0}, {9, 0}, {10, 1}, {24, 1}, {25, 2}, {2000, 25}, {10000, 25}, {5000, 25}})
    EXPECT_EQ(Balance::MilestonesReached(c.level), c.reached) << c.level;
  EXPECT_EQ(Balance::NextMilestoneLevel(9), 10);
  // Zero means that no milestone is left, so callers must not take it for a level.
  EXPECT_EQ(Balance::NextMilestoneLevel(2000), 0);
  // With nothing left to reach, progress reads as full rather than dividing by an empty span.
  EXPECT_FLOAT_EQ(Balance::MilestoneProgress01(2000), 1.0f);
  EXPECT_FLOAT_EQ(Balance::MilestoneProgress01(0), 0.0f);
  EXPECT_FLOAT_EQ(Balance::MilestoneProgress01(5), 0.5f);
  // Progress runs from the last milestone to the next, so it starts again at 0 on level 10 and
  // then climbs towards 25.
  EXPECT_FLOAT_EQ(Balance::MilestoneProgress01(10), 0.0f);
  // The argument is a level, not a count: level 25 has reached two milestones, and each doubles,
  // giving 4.
  EXPECT_DOUBLE_EQ(Balance::MilestoneMult(25), 4.0);
  // Indexes count from 0, so the 25 entries end at 24. Both -1 and 25 fall outside and answer 0.
  EXPECT_EQ(Balance::MilestoneLevelAt(-1), 0);
  EXPECT_EQ(Balance::MilestoneLevelAt(25), 0);

  // A tail step goes on past the table: 2100 and 2200 follow 2000, so level 2250 has reached 25 +
  // 2 = 27.
  Balance::MilestoneTailStep = 100;
  EXPECT_EQ(Balance::MilestonesReached(2250), 27);
  EXPECT_EQ(Balance::MilestoneLevelAt(25), 2100);
  EXPECT_EQ(Balance::NextMilestoneLevel(2000), 2100);
  // Without a table the tail starts from 0, so the milestones are 100, 200 and so on, and level
  // 250 has reached two.
  Balance::MilestoneTable.clear();
  EXPECT_EQ(Balance::MilestonesReached(250), 2);
  EXPECT_EQ(Balance::MilestoneLevelAt(0), 100);
}

TEST_F(BalanceTest, ConfigureAndRemoteOverrides) {
  BalanceConfig cfg;
  // Milestones must rise strictly, so each entry that doesn't is lifted to one above its
  // predecessor: the second 10 becomes 11, and 5 becomes 12.
  cfg.MilestoneLevels = {10, 10, 5};
  cfg.RadiusByPlanet.clear();
  cfg.PlanetHpBase = 0;  // scalars are copied, zeros included
  Balance::Configure(&cfg);
  EXPECT_EQ(Balance::MilestoneTable, (std::vector<std::int32_t>{10, 11, 12}));
  EXPECT_EQ(Balance::RadiusForPlanet(50), 60);  // the empty array left the table
  EXPECT_EQ(Balance::PlanetHpBase, 0);
  EXPECT_EQ(Balance::TierRateMultiplierTable.size(), 15u);
  // A null config changes nothing, so the three milestones set above are still there.
  Balance::Configure(nullptr);
  EXPECT_EQ(Balance::MilestoneTable.size(), 3u);

  Balance::ResetToDefaults();
  // Overrides replace entries from the front and keep the rest: tier 3 now costs 3 while tier 4
  // stays at 3600. A growth of 0 leaves 1.1 in force.
  Balance::ApplyRemoteOverrides({1, 2, 3}, {}, 0);
  EXPECT_DOUBLE_EQ(Balance::TierBaseCost(3), 3);
  EXPECT_DOUBLE_EQ(Balance::TierBaseCost(4), 3600);
  EXPECT_DOUBLE_EQ(Balance::LevelCostGrowth, 1.1);
  // A list longer than the table makes the table grow to its length.
  std::vector<double> twenty(20, 5.0);
  Balance::ApplyRemoteOverrides(twenty, twenty, 1.2);
  EXPECT_EQ(Balance::TierBaseCostTable.size(), 20u);
  EXPECT_DOUBLE_EQ(Balance::LevelCostGrowth, 1.2);
  // An absent value keeps the current setting, so each of the two can be overridden alone.
  Balance::ApplyRunStartRampOverrides(std::nullopt, 1);
  EXPECT_EQ(Balance::RunStartRampGalaxy, 10);
  EXPECT_EQ(Balance::RunStartRampBlocks, 1);
}

// The asset and the constructor hold the same numbers twice, so a change to one must be made in
// the other. Members absent from a file fall back to the constructor's values.
TEST_F(BalanceTest, TheShippedAssetCarriesTheConstructorDefaults) {
  const BalanceConfig shipped = LoadBalanceConfig(ORV_SOURCE_DIR "/assets");
  const BalanceConfig defaults;
  EXPECT_EQ(shipped.TierBaseCost, defaults.TierBaseCost);
  EXPECT_EQ(shipped.TierBaseDamage, defaults.TierBaseDamage);
  EXPECT_EQ(shipped.TierRateMultiplier, defaults.TierRateMultiplier);
  EXPECT_EQ(shipped.RadiusByPlanet, defaults.RadiusByPlanet);
  EXPECT_EQ(shipped.PlanetHpMultByPlanet, defaults.PlanetHpMultByPlanet);
  EXPECT_EQ(shipped.CoreToEdgeHpRatioByPlanet, defaults.CoreToEdgeHpRatioByPlanet);
  EXPECT_EQ(shipped.MilestoneLevels, defaults.MilestoneLevels);
  // Integers are widened to double so one loop can compare them all. The comparison is exact, with
  // no tolerance.
  const double scalars[][2] = {
      {shipped.LevelCostGrowth, defaults.LevelCostGrowth},
      {shipped.ReferenceAttackSpeed, defaults.ReferenceAttackSpeed},
      {shipped.PlanetCostBase, defaults.PlanetCostBase},
      {shipped.PlanetCostGrowth, defaults.PlanetCostGrowth},
      {shipped.PlanetHpBase, defaults.PlanetHpBase},
      {shipped.PlanetHpMultTail, defaults.PlanetHpMultTail},
      {static_cast<double>(shipped.MilestoneTailStep), static_cast<double>(defaults.MilestoneTailStep)},
      {shipped.MilestoneEveryFactor, defaults.MilestoneEveryFactor},
      {shipped.GalaxyHealthMultBase, defaults.GalaxyHealthMultBase},
      {shipped.GalaxyIncomeMultBase, defaults.GalaxyIncomeMultBase},
      {static_cast<double>(shipped.GalaxyUnlockPlanet), static_cast<double>(defaults.GalaxyUnlockPlanet)},
      {static_cast<double>(shipped.RunStartRampGalaxy), static_cast<double>(defaults.RunStartRampGalaxy)},
      {static_cast<double>(shipped.RunStartRampBlocks), static_cast<double>(defaults.RunStartRampBlocks)},
  };
  for (const auto& pair : scalars) EXPECT_EQ(pair[0], pair[1]);
  // A member of the wrong type makes the file unreadable as a whole; an absent one keeps its default.
  EXPECT_FALSE(ReadBalanceConfig(R"({"LevelCostGrowth": "fast"})").has_value());
  // One member is enough for a valid config, and the tables it leaves out are filled from the
  // defaults.
  const auto partial = ReadBalanceConfig(R"({"GalaxyUnlockPlanet": 12})");
  ASSERT_TRUE(partial.has_value());
  EXPECT_EQ(partial->GalaxyUnlockPlanet, 12);
  EXPECT_EQ(partial->TierBaseCost, defaults.TierBaseCost);
}

// A value that fails its check is dropped whole and logged once, and its field stays empty.
// Optionals keep a valid 0, as for the gems, apart from a value that was not given.
TEST_F(BalanceTest, RemoteValuesAreCheckedAgainstTheirBounds) {
  std::vector<std::string> warnings;
  log::SetSink([&](log::Level, const std::string& line) { warnings.push_back(line); });
  struct Case {
    const char* json;
    std::vector<double> cost;
    std::optional<double> growth;
    std::optional<std::int32_t> ramp_galaxy, gems;
    // Null means that the row must log nothing at all.
    const char* warning;
  };
  // Entries are split at commas, so "1,5" is two prices and not a decimal, and one bad entry
  // rejects the whole list. Entry numbers in warnings count from 0. A blank string counts as not
  // given. Numbers may come as strings, but true is no number, and 3000000000 does not fit 32
  // bits.
  const Case cases[] = {
      {R"({"tier_base_cost": "1.5, 2,3e2"})", {1.5, 2, 300}, {}, {}, {}, nullptr},
      {R"({"tier_base_cost": "1,5"})", {1, 5}, {}, {}, {}, nullptr},
      {R"({"tier_base_cost": "1.5,,2"})", {}, {}, {}, {}, "tier_base_cost entry 1 ('') is invalid"},
      {R"({"tier_base_cost": "4, -1"})", {}, {}, {}, {}, "tier_base_cost entry 1 ('-1') is invalid"},
      {R"({"tier_base_cost": "  "})", {}, {}, {}, {}, nullptr},
      {R"({"level_cost_growth": 1})", {}, 1.0, {}, {}, nullptr},
      {R"({"level_cost_growth": "1.25"})", {}, 1.25, {}, {}, nullptr},
      {R"({"level_cost_growth": 0.99})", {}, {}, {}, {}, "level_cost_growth=0.99 out of range"},
      {R"({"level_cost_growth": true})", {}, {}, {}, {}, "level_cost_growth=true out of range"},
      {R"({"run_start_ramp_galaxy": 0})", {}, {}, {}, {}, "run_start_ramp_galaxy=0 out of range"},
      {R"({"run_start_ramp_galaxy": 2147483647})", {}, {}, {}, {}, "run_start_ramp_galaxy=2147483647 out of range"},
      {R"({"run_start_ramp_galaxy": 1000})", {}, {}, 1000, {}, nullptr},
      {R"({"gems_per_planet_complete": 3000000000})", {}, {}, {}, {}, "gems_per_planet_complete=3000000000 out of range"},
      {R"({"gems_per_planet_complete": 0})", {}, {}, {}, 0, nullptr},
  };
  for (const Case& c : cases) {
    warnings.clear();
    // The values are shared static state, so without the reset an accepted value would carry over
    // into the next row.
    RemoteGameplayOverrides::Reset();
    RemoteGameplayOverrides::Read(*ParseJson(c.json));
    const RemoteGameplayValues& v = RemoteGameplayOverrides::Values();
    EXPECT_EQ(v.TierBaseCost, c.cost) << c.json;
    EXPECT_EQ(v.LevelCostGrowth, c.growth) << c.json;
    EXPECT_EQ(v.RunStartRampGalaxy, c.ramp_galaxy) << c.json;
    EXPECT_EQ(v.GemsPerPlanetComplete, c.gems) << c.json;
    if (c.warning) {
      ASSERT_EQ(warnings.size(), 1u) << c.json;
      EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << c.json << ": " << (warnings.empty() ? "" : warnings[0]);
    }
  }
  log::SetSink(nullptr);
}

// Indexes below the first planet, galaxy or tier answer as the first, and those past the tables
// get a tail value.
TEST_F(BalanceTest, PlanetsAndGalaxies) {
  EXPECT_EQ(Balance::RadiusForPlanet(0), 20);
  EXPECT_EQ(Balance::RadiusForPlanet(50), 60);
  EXPECT_DOUBLE_EQ(Balance::PlanetHpMult(1), 1);
  EXPECT_DOUBLE_EQ(Balance::PlanetHpMult(11), 2.1);
  EXPECT_DOUBLE_EQ(Balance::PlanetHpMult(400), 2.1);
  // Planet 1 has a fixed multiplier of 1, so slot 0 of the table has no effect on it.
  Balance::PlanetHpMultTable[0] = 99;  // never read
  EXPECT_DOUBLE_EQ(Balance::PlanetHpMult(1), 1);
  EXPECT_EQ(Balance::PlanetTotalHp(1), BigDouble(10986));
  // The expected totals are rounded to two decimals, so the tolerance must leave room for that:
  // 0.005 in 123002.55 is already about 4e-8.
  EXPECT_LT(Rel(Balance::PlanetTotalHp(2), 123002.55), 1e-7);
  EXPECT_LT(Rel(Balance::PlanetTotalHp(3), 918410.85), 1e-7);
  EXPECT_LT(Rel(Balance::PlanetTotalHp(10), 347066081.79), 1e-9);
  // Planet 11 is planet 10's total times its own multiplier of 2.1.
  EXPECT_LT(Rel(Balance::PlanetTotalHp(11), 347066081.79 * 2.1), 1e-9);
  // A corrupt planet index still answers at once.
  EXPECT_GT(Balance::PlanetTotalHp(2147483647).exponent(), 100000);
  EXPECT_DOUBLE_EQ(Balance::CoreToEdgeHpRatio(1), 11.29);
  EXPECT_DOUBLE_EQ(Balance::CoreToEdgeHpRatio(9), 3.3);
  EXPECT_EQ(Balance::PlanetCostMult(1), BigDouble(1));
  EXPECT_DOUBLE_EQ(Balance::GalaxyIncomeMult(1), 1);
  EXPECT_DOUBLE_EQ(Balance::GalaxyIncomeMult(0), 1);
  // Income grows by 5 for each galaxy after the first, so galaxy 3 gives 5^2 = 25. Health grows by
  // 10, giving 100.
  EXPECT_DOUBLE_EQ(Balance::GalaxyIncomeMult(3), 25);
  EXPECT_DOUBLE_EQ(Balance::GalaxyHealthMult(3), 100);
  EXPECT_FLOAT_EQ(Balance::TierRateMultiplier(0), 1);
  EXPECT_FLOAT_EQ(Balance::TierRateMultiplier(99), 10);
}

// Up to galaxy 10 the share is whole. Beyond it the share is 10^(10 - g), so galaxy 12 gives 0.01.
TEST_F(BalanceTest, RunStartRamp) {
  for (int g = 1; g <= 10; ++g) EXPECT_EQ(Balance::RunStartRampFirstShare(g, 1), 1.0) << g;
  EXPECT_DOUBLE_EQ(Balance::RunStartRampFirstShare(11, 1), 0.1);
  EXPECT_DOUBLE_EQ(Balance::RunStartRampFirstShare(12, 1), 0.01);
  EXPECT_DOUBLE_EQ(Balance::RunStartRampFirstShare(40, 1), 1e-30);
  EXPECT_EQ(Balance::RunStartRampFirstShare(40, 2), 1.0);
  // 10^-1990 would underflow to 0 in a double, so the share is held at 1e-300 and stays positive.
  EXPECT_EQ(Balance::RunStartRampFirstShare(2000, 1), 1e-300);
  // With the block count at 1 there is no ramp, even in a late galaxy.
  Balance::RunStartRampBlocks = 1;
  EXPECT_EQ(Balance::RunStartRampFirstShare(40, 1), 1.0);
}

// ---- Economies

class EconomyTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    SaveScheduler::Attach([] { return 0.0; });
  }
};

// The flat bonus is added before the multipliers: (10 + 5) x 2 = 30. The galaxy factor multiplies
// too, so galaxy 3 pays 10 x 25 = 250.
TEST_F(EconomyTest, AwardsThroughTheStack) {
  struct Case {
    const char* name;
    double flat, mult;
    std::int32_t galaxy;
    double raw, paid;
  };
  const std::vector<Case> cases = {
      {"neutral", 0, 1, 1, 10, 10},
      {"flat 5 and stack 2", 5, 2, 1, 10, 30},
      {"flat 5 and stack 1", 5, 1, 1, 10, 15},
      {"galaxy 3", 0, 1, 3, 10, 250},
      {"a stack below 1 never lowers the award", 0, 0.5, 1, 10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrestigeEffects::Installed.credit_flat = [&] { return c.flat; };
    PrestigeEffects::Installed.credit_mult = [&] { return c.mult; };
    SectorProgressHooks::GalaxyHandler = [&] { return c.galaxy; };
    // Each row must start from an empty balance, since the credits are compared with this row's
    // payment alone.
    PlayerData::DropCache();
    CreditEconomy economy;
    Recorder<BigDouble> changed(economy.Changed);
    EXPECT_EQ(economy.Award(BigDouble(c.raw)), BigDouble(c.paid));
    EXPECT_EQ(PlayerData::Credits(), BigDouble(c.paid));
    EXPECT_EQ(changed.count(), 1u);
  }
}

// Such an award returns zero, leaves both the balance and the prestige total alone, and raises no
// event.
TEST_F(EconomyTest, NonPositiveAwardsPayNothing) {
  CreditEconomy economy;
  Recorder<BigDouble> changed(economy.Changed);
  EXPECT_TRUE(economy.Award(BigDouble(0)).IsZero());
  EXPECT_TRUE(economy.Award(BigDouble(-3)).IsZero());
  EXPECT_TRUE(PlayerData::Credits().IsZero());
  EXPECT_TRUE(PlayerData::CreditsThisPrestige().IsZero());
  EXPECT_EQ(changed.count(), 0u);
}

// The three percentages add up before they multiply: 20 + 10 + 30 gives 1.6, not 1.2 x 1.1 x 1.3.
// Each later part is its share of the running sum, so drones give 1.3 / 1.2 and satellites 1.6 /
// 1.3.
TEST_F(EconomyTest, GearPartsMultiplyToTheGearFactor) {
  InventoryItemStatCalculator::MiningProfitBonusHandler = [] { return 20.0f; };
  DroneHooks::CreditMultPercentHandler = [] { return 10.0f; };
  SatelliteHooks::CreditMultPercentHandler = [] { return 30.0f; };
  EXPECT_DOUBLE_EQ(CreditEconomy::GearCreditMultiplier(), 1.6);
  EXPECT_DOUBLE_EQ(CreditEconomy::ItemsCreditMultiplier(), 1.2);
  EXPECT_NEAR(CreditEconomy::DronesCreditMultiplier(), 1.0833333, 1e-6);
  EXPECT_NEAR(CreditEconomy::SatellitesCreditMultiplier(), 1.2307692, 1e-6);
  // The steps cancel out, 1.2 x (1.3 / 1.2) x (1.6 / 1.3), so a breakdown shown by part still
  // multiplies to the true total.
  EXPECT_NEAR(CreditEconomy::ItemsCreditMultiplier() * CreditEconomy::DronesCreditMultiplier() *
                  CreditEconomy::SatellitesCreditMultiplier(),
              1.6, 1e-12);
}

TEST_F(EconomyTest, TheStackInAndOutOfTheEvent) {
  InventoryItemStatCalculator::MiningProfitBonusHandler = [] { return 50.0f; };
  SkillBuffs::CreditMultiplierHandler = [] { return 2.0f; };
  PrestigeEffects::Installed.credit_mult = [] { return 3.0; };
  SectorProgressHooks::GalaxyHandler = [] { return 2; };
  PlayerData::GrantLifetimeCreditBoost();
  // In order: gear 1.5, skills 2, the lifetime boost 2, prestige 3, and 5 for galaxy 2, which
  // makes 90.
  EXPECT_DOUBLE_EQ(CreditEconomy::TotalCreditMultiplier(), 1.5 * 2 * 2 * 3 * 5);
  EXPECT_DOUBLE_EQ(CreditEconomy::PermanentCreditMultiplier(), 1.5 * 2 * 3 * 5);  // no skills, no timed boost

  EventRunHooks::ShopCreditMultiplierHandler = [] { return 2.0; };
  EventRunHooks::ShipCreditMultHandler = [] { return 1.5; };
  EventRunHooks::BoostCreditMultiplierHandler = [] { return 5.0; };
  PlayerData::GrantTimedCreditBoostStacking(2.0f, 60, 0, "solar_ad", 3.0f);
  PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 1, 10, nullptr);
  // The event's boost of 5 times the last argument of the grant, 3. The grant's first value, 2,
  // plays no part here.
  EXPECT_DOUBLE_EQ(CreditEconomy::EventTimedBoostMultiplier(), 15);
  // In the event only shop, ship and timed boost count: 2 x 1.5 x 15 = 45. Gear, skills, prestige
  // and galaxy drop out.
  EXPECT_DOUBLE_EQ(CreditEconomy::TotalCreditMultiplier(), 2 * 1.5 * 15);
  CreditEconomy economy;
  EXPECT_EQ(economy.Award(BigDouble(10)), BigDouble(450));
  // Event pay must not reach the main record, whose credits stay at zero.
  EXPECT_TRUE(PlayerData::Record().Credits.IsZero());
  // This is also 45, but only by coincidence: it is the permanent stack from outside the event,
  // which entering the event leaves unchanged.
  EXPECT_DOUBLE_EQ(CreditEconomy::PermanentCreditMultiplier(), 1.5 * 2 * 3 * 5);
}

// Detaching silences only this object's Changed event. Later awards are still booked, so energy
// ends at 5 + 5 = 10.
TEST_F(EconomyTest, DetachStopsForwarding) {
  CreditEconomy credits;
  EnergyEconomy energy;
  Recorder<BigDouble> c(credits.Changed);
  Recorder<std::int64_t> e(energy.Changed);
  credits.Award(BigDouble(1));
  energy.Award(5);
  credits.Detach();
  energy.Detach();
  credits.Award(BigDouble(1));
  energy.Award(5);
  EXPECT_EQ(c.count(), 1u);
  EXPECT_EQ(e.count(), 1u);
  EXPECT_EQ(energy.Energy(), 10);
}

// The first award fills the store to its cap of 100. The next adds nothing and so raises no event,
// just like an award of 0.
TEST_F(EconomyTest, EnergyAtTheCapAndSpends) {
  EnergyEconomy energy;
  Recorder<std::int64_t> changed(energy.Changed);
  energy.Award(100);
  energy.Award(1);
  energy.Award(0);
  EXPECT_EQ(changed.count(), 1u);
  // Spending 0 counts as a failure, not as a free success. A refused spend takes nothing, so the
  // full 100 is still there for the last one.
  EXPECT_FALSE(energy.TrySpend(0));
  EXPECT_FALSE(energy.TrySpend(101));
  EXPECT_TRUE(energy.TrySpend(100));
  EXPECT_EQ(energy.Energy(), 0);
}

}  // namespace
}  // namespace orv::test
