// The exoplanet run's economy on the built-in configuration: the wallets, the planets on one
// cycle clock, orbits opened one by one and the other upgrades, the prestige and its score, the
// boosts and the away storage.
#include <gtest/gtest.h>

#include <cmath>

#include "exoplanet_test_fixture.h"

namespace orv::events {
namespace {

using ExoplanetEconomyTest = ExoplanetRunTest;
using K = ExoplanetUpgradeKind;

TEST_F(ExoplanetEconomyTest, WalletsFormatSpendAndIgnoreNothing) {
  EXPECT_EQ(ExoplanetEconomy::FormatCredits(999), "999 ECR");
  EXPECT_EQ(ExoplanetEconomy::FormatCredits(1500), "1.50K ECR");
  EXPECT_EQ(ExoplanetEconomy::FormatPoints(12), "<sprite=0>12");
  int credit_changes = 0, point_changes = 0;
  economy->CreditsChanged.Connect([&] { ++credit_changes; });
  economy->PointsChanged.Connect([&] { ++point_changes; });
  economy->EarnCredits(0);
  economy->EarnCredits(-5);
  economy->AddPoints(0);
  EXPECT_EQ(credit_changes, 0);
  EXPECT_EQ(point_changes, 0);
  economy->EarnCredits(250);
  EXPECT_FALSE(economy->TrySpendCredits(-1));
  EXPECT_FALSE(economy->TrySpendCredits(251));
  EXPECT_EQ(credit_changes, 1);
  EXPECT_TRUE(economy->TrySpendCredits(0));
  EXPECT_TRUE(economy->TrySpendCredits(250));
  EXPECT_TRUE(economy->Credits().IsZero());
  // Spending never lowers what the run earned.
  EXPECT_EQ(economy->CreditsThisEvent(), BigDouble(250));
}

TEST_F(ExoplanetEconomyTest, UpgradePricesFollowTheirCurves) {
  // Points for the level bought next, from level 0 to 10.
  const std::int32_t speed[] = {3, 4, 7, 12, 19, 31, 50, 80, 128, 206, 329};
  const std::int32_t storage[] = {1, 1, 1, 1, 1, 2, 2, 3, 3, 4, 5};
  for (std::int32_t level = 0; level <= 10; ++level) {
    state->SetUpgradeLevel(static_cast<std::int32_t>(K::Speed), level);
    state->SetUpgradeLevel(static_cast<std::int32_t>(K::Output), level);
    state->SetUpgradeLevel(static_cast<std::int32_t>(K::Storage), level);
    EXPECT_DOUBLE_EQ(economy->UpgradeCost(K::Speed).ToDouble(), speed[level]) << level;
    EXPECT_DOUBLE_EQ(economy->UpgradeCost(K::Output).ToDouble(), speed[level]) << level;
    EXPECT_DOUBLE_EQ(economy->UpgradeCost(K::Storage).ToDouble(), storage[level]) << level;
  }
  // Storage stops at 40 levels: 12 hours of income.
  state->SetUpgradeLevel(static_cast<std::int32_t>(K::Storage), 39);
  EXPECT_DOUBLE_EQ(economy->UpgradeCost(K::Storage).ToDouble(), 860);
  EXPECT_FALSE(economy->IsMaxed(K::Storage));
  state->SetUpgradeLevel(static_cast<std::int32_t>(K::Storage), 40);
  EXPECT_TRUE(economy->IsMaxed(K::Storage));
  EXPECT_DOUBLE_EQ(economy->StorageHours(), 12);
  economy->AddPoints(1'000'000);
  EXPECT_FALSE(economy->TryBuyUpgrade(K::Storage));
}

TEST_F(ExoplanetEconomyTest, OrbitsOpenOneByOneAtTheNextPlanetsPrice) {
  // The planet opened by each NewOrbit level, and its price in points.
  const double price[] = {2, 2, 45, 4800, 13200, 16940, 18634, 23424, 25768};
  EXPECT_EQ(economy->Orbits(), 1);
  EXPECT_TRUE(economy->IsUnlocked(0));
  EXPECT_FALSE(economy->IsUnlocked(1));
  economy->EarnCredits(1e12);
  EXPECT_FALSE(economy->TryBuy(1, 1));  // its orbit is closed, whatever the credits
  economy->AddPoints(200'000);
  for (std::int32_t level = 0; level < 9; ++level) {
    EXPECT_DOUBLE_EQ(economy->UpgradeCost(K::NewOrbit).ToDouble(), price[level]) << level;
    const BigDouble before = economy->Points();
    ASSERT_TRUE(economy->TryBuyUpgrade(K::NewOrbit)) << level;
    EXPECT_EQ(economy->Points(), before - BigDouble(price[level]));
    EXPECT_EQ(economy->Orbits(), level + 2);
    // An open orbit lets the planet be bought; it is not built by opening.
    EXPECT_TRUE(economy->IsUnlocked(level + 1));
    EXPECT_FALSE(economy->IsBuilt(level + 1));
  }
  EXPECT_TRUE(economy->IsMaxed(K::NewOrbit));
  EXPECT_TRUE(economy->UpgradeCost(K::NewOrbit).IsZero());
  EXPECT_FALSE(economy->TryBuyUpgrade(K::NewOrbit));
  EXPECT_EQ(economy->Orbits(), 10);
  // The first level of an opened planet costs its base price in credits.
  const BigDouble credits = economy->Credits();
  ASSERT_TRUE(economy->TryBuy(3, 1));
  EXPECT_EQ(economy->Credits(), credits - BigDouble(8640));
  EXPECT_EQ(economy->PlanetsBuilt(), 1);
  ASSERT_FALSE(tracked.empty());
  EXPECT_EQ(tracked.back().event, "planet_bought");
}

TEST_F(ExoplanetEconomyTest, PlanetsPayOnTheSharedClock) {
  economy->ResetToStart();
  EXPECT_EQ(economy->Level(0), 1);
  for (int i = 0; i < 100; ++i) economy->Tick(0.1f);
  // 10 cycles of 1.5 credits.
  EXPECT_NEAR(economy->Credits().ToDouble(), 15, 1e-9);
  // Planet 1 (a 2 s cycle) bought at clock 10.5 pays when the clock passes 12, not 2 s later.
  SetOrbits(2);
  economy->Tick(0.5f);
  economy->EarnCredits(60);
  ASSERT_TRUE(economy->TryBuy(1, 1));
  std::vector<std::int32_t> paid;
  economy->Paid.Connect([&](std::int32_t i, const BigDouble&) { paid.push_back(i); });
  economy->Tick(1.4f);
  EXPECT_EQ(paid, (std::vector<std::int32_t>{0}));
  economy->Tick(0.2f);
  EXPECT_EQ(paid, (std::vector<std::int32_t>{0, 0, 1}));
  // Prices: ten levels of planet 0 from level 0.
  state->SetGeneratorLevel(0, 0);
  EXPECT_NEAR(economy->CostOf(0, 10).ToDouble(), 4 * (std::pow(1.07, 10) - 1) / 0.07, 1e-9);
  EXPECT_TRUE(economy->CostOf(0, 0).IsZero());
}

TEST_F(ExoplanetEconomyTest, SpeedShortensCyclesAndMarksFastPlanets) {
  struct Case {
    std::int32_t speed_level;
    double cycle;
    bool fast;
  };
  for (const Case c : {Case{0, 1, false}, Case{1, 1 / 1.1, false}, Case{10, 0.5, false}, Case{11, 1 / 2.1, true}}) {
    state->SetUpgradeLevel(static_cast<std::int32_t>(K::Speed), c.speed_level);
    EXPECT_NEAR(economy->CycleSeconds(0), c.cycle, 1e-12) << c.speed_level;
    EXPECT_EQ(economy->IsFast(0), c.fast) << c.speed_level;
    EXPECT_DOUBLE_EQ(economy->BaseCycleSeconds(0), 1);
  }
}

TEST_F(ExoplanetEconomyTest, PayoutsDoubleEveryTwentyFiveLevelsAndBoostsMultiply) {
  state->SetGeneratorLevel(0, 24);
  EXPECT_DOUBLE_EQ(economy->Payout(0).ToDouble(), 24 * 1.5);
  state->SetGeneratorLevel(0, 25);
  EXPECT_DOUBLE_EQ(economy->Payout(0).ToDouble(), 25 * 2 * 1.5);
  const double plain = economy->IncomePerSecond(false).ToDouble();
  gems = 1000;
  ASSERT_TRUE(economy->TryUseBoost(false));
  ASSERT_TRUE(economy->TryUseBoost(true));
  EXPECT_DOUBLE_EQ(economy->BoostMultiplier(), 10);
  EXPECT_DOUBLE_EQ(economy->IncomePerSecond(true).ToDouble(), 10 * plain);
  EXPECT_DOUBLE_EQ(economy->IncomePerSecond(false).ToDouble(), plain);
}

TEST_F(ExoplanetEconomyTest, BoostsStackSpendGemsOrFreeUsesAndNeedARunningRun) {
  gems = 50;
  ASSERT_TRUE(economy->TryUseBoost(false));
  EXPECT_EQ(gems, 0);
  EXPECT_EQ(sinks.back(), "exoplanet_boost_x2");
  EXPECT_FALSE(economy->TryUseBoost(false));  // no gems left
  state->AddFreeBoosts(1, 1);
  ASSERT_TRUE(economy->TryUseBoost(false));
  EXPECT_FLOAT_EQ(economy->BoostSecondsLeft(false), 3600);  // two uses stack
  ASSERT_TRUE(economy->TryUseBoost(true));  // a free use with no gems
  EXPECT_EQ(economy->FreeBoosts(true), 0);
  EXPECT_EQ(std::get<std::int64_t>(tracked.back().values[2]), 0);  // no gems spent
  usable = false;
  state->AddFreeBoosts(1, 0);
  EXPECT_FALSE(economy->TryUseBoost(false));
  // Boosts run down only in the economy's frames.
  int ended = 0;
  economy->BoostsChanged.Connect([&] { ++ended; });
  economy->TickBoosts(600);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(economy->BoostActive(true));
  EXPECT_FLOAT_EQ(economy->BoostSecondsLeft(false), 3000);
}

TEST_F(ExoplanetEconomyTest, PrestigeTurnsLifetimeCreditsIntoPointsAndScore) {
  struct Case {
    double lifetime, multiplier, gain;
  };
  for (const Case c : {Case{1'000'000, 1, 69}, Case{1'000'000, 6, 414}, Case{100, 1, 1}, Case{99, 1, 0}}) {
    state->EnsureRunFor("run" + std::to_string(c.lifetime) + std::to_string(c.multiplier));
    multiplier = c.multiplier;
    economy->EarnCredits(c.lifetime);
    EXPECT_DOUBLE_EQ(economy->PrestigeGain().ToDouble(), c.gain) << c.lifetime << " x" << c.multiplier;
    EXPECT_DOUBLE_EQ(economy->Score(), c.gain);
    EXPECT_EQ(economy->TryPrestige(), c.gain >= 1);
    EXPECT_DOUBLE_EQ(economy->Points().ToDouble(), c.gain);
    EXPECT_DOUBLE_EQ(economy->Score(), c.gain);
  }
  // A prestige starts the planets over with the first one built, and keeps the orbits.
  state->EnsureRunFor("again");
  multiplier = 1;
  SetOrbits(3);
  state->SetGeneratorLevel(2, 5);
  economy->EarnCredits(1'000'000);
  ASSERT_TRUE(economy->TryPrestige());
  EXPECT_EQ(economy->Level(0), 1);
  EXPECT_EQ(economy->Level(2), 0);
  EXPECT_EQ(economy->Orbits(), 3);
  // Spending points does not lower the score.
  EXPECT_TRUE(economy->TrySpendPoints(60));
  EXPECT_DOUBLE_EQ(economy->Score(), 69);
}

TEST_F(ExoplanetEconomyTest, AwayStorageFillsToItsCapacity) {
  // Planet 0 at level 1 pays 1.5 credits a second, unboosted.
  state->SetGeneratorLevel(0, 1);
  const double income = economy->IncomePerSecond(false).ToDouble();
  ASSERT_GT(income, 0);
  struct Case {
    std::int32_t storage_level;
    std::int64_t away_seconds;
    double stored_per_income;  // stored / income per second
    bool full;
  };
  for (const Case c : {Case{0, 600, 600, false}, Case{0, 7200, 7200, true}, Case{0, 3 * 86400, 7200, true},
                       Case{1, 7200, 7200, false}, Case{1, 8100, 8100, true}, Case{4, 86400, 10800, true}}) {
    state->SetUpgradeLevel(static_cast<std::int32_t>(K::Storage), c.storage_level);
    economy->CollectStorage();
    economy->BeginAway();
    now += c.away_seconds;
    EXPECT_NEAR(economy->Stored().ToDouble(), c.stored_per_income * income, 1e-6 * income) << c.away_seconds;
    EXPECT_EQ(economy->StorageFull(), c.full) << c.away_seconds;
    economy->EndAway();
    EXPECT_FALSE(economy->StorageFull());  // present: never full
    EXPECT_EQ(economy->AwaySeconds(), c.away_seconds);
  }
  // Levels add 15 minutes each: a 100/s income holds 720,000 at level 0.
  state->SetUpgradeLevel(static_cast<std::int32_t>(K::Storage), 0);
  EXPECT_DOUBLE_EQ(AwayStorage::Cap(BigDouble(100), economy->StorageHours()).ToDouble(), 720'000);
  state->SetUpgradeLevel(static_cast<std::int32_t>(K::Storage), 1);
  EXPECT_DOUBLE_EQ(AwayStorage::Cap(BigDouble(100), economy->StorageHours()).ToDouble(), 810'000);
  // An uncollected bank carries its away time into the next absence.
  economy->CollectStorage();
  economy->BeginAway();
  now += 100;
  economy->EndAway();
  economy->BeginAway();
  now += 50;
  economy->EndAway();
  EXPECT_EQ(economy->AwaySeconds(), 150);
  const BigDouble paid = economy->CollectStorage();
  EXPECT_NEAR(paid.ToDouble(), 150 * income, 1e-6 * income);
  EXPECT_TRUE(economy->CollectStorage().IsZero());
}

}  // namespace
}  // namespace orv::events
