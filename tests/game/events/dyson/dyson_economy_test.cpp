#include <gtest/gtest.h>

#include <cmath>

#include "dyson_test_fixture.h"
#include "wire/events/dyson_ring.h"

namespace orv::events {
namespace {

using DysonEconomyTest = DysonRunTest;

TEST_F(DysonEconomyTest, PrestigePaysTheGrowthOfTheCurve) {
  // Lifetime credits, bundle multiplier, points paid.
  struct Case {
    double lifetime, multiplier, gain;
  };
  for (const Case c : {Case{1'000'000, 1, 69}, Case{1'000'000, 2, 138}, Case{1'000'000, 3, 207}, Case{100, 1, 1},
                       Case{99, 1, 0}, Case{0, 2, 0}}) {
    state->EnsureRunFor("run" + std::to_string(c.lifetime) + std::to_string(c.multiplier));
    multiplier = c.multiplier;
    economy->EarnCredits(c.lifetime);
    EXPECT_DOUBLE_EQ(economy->PrestigeGain().ToDouble(), c.gain) << c.lifetime << " x" << c.multiplier;
    EXPECT_DOUBLE_EQ(economy->Score(), c.gain);
    EXPECT_EQ(economy->TryPrestige(), c.gain >= 1);
    EXPECT_DOUBLE_EQ(economy->Points().ToDouble(), c.gain);
    EXPECT_DOUBLE_EQ(economy->Score(), c.gain);  // paid now, nothing more to gain
  }
}

TEST_F(DysonEconomyTest, APrestigeResetsCreditsAndGeneratorsAndKeepsTheScore) {
  economy->ResetToStart();
  state->SetGeneratorLevel(1, 4);
  economy->EarnCredits(1'000'000);
  ASSERT_TRUE(economy->TryPrestige());
  EXPECT_TRUE(economy->Credits().IsZero());
  EXPECT_EQ(economy->Level(0), 1);  // the first generator is given back
  EXPECT_EQ(economy->Level(1), 0);
  EXPECT_DOUBLE_EQ(economy->PrestigeGain().ToDouble(), 0);
  EXPECT_FALSE(economy->TryPrestige());
  // Spending points does not lower the score: only prestiges count.
  EXPECT_TRUE(economy->TrySpendPoints(60));
  EXPECT_DOUBLE_EQ(economy->Score(), 69);
  // More lifetime credits raise the next gain; together the prestiges pay the curve's total.
  economy->EarnCredits(9'000'000);
  const double total = std::floor(std::pow(100'000.0, 0.46));
  EXPECT_DOUBLE_EQ(economy->PrestigeGain().ToDouble(), total - 69);
  EXPECT_DOUBLE_EQ(economy->Score(), total);
  ASSERT_FALSE(tracked.empty());
  EXPECT_EQ(tracked.back().event, "prestiged");
  EXPECT_EQ(std::get<std::string>(tracked.back().values[0]), "w1");
}

TEST_F(DysonEconomyTest, GeneratorsUnlockByCellsAndCellsPriceByBand) {
  SetCells(5);
  EXPECT_TRUE(economy->IsUnlocked(2));
  EXPECT_FALSE(economy->IsUnlocked(3));
  EXPECT_EQ(economy->NextLocked(), 3);
  EXPECT_EQ(economy->CellsMissing(3), 9);
  struct Case {
    std::int32_t cell;
    double price;
  };
  for (const Case c : {Case{1, 1}, Case{5, 1}, Case{6, 5}, Case{14, 5}, Case{15, 800}, Case{21, 2200},
                       Case{27, 2420}, Case{34, 2662}, Case{41, 2928}, Case{49, 3221}, Case{500, 3221}}) {
    EXPECT_DOUBLE_EQ(economy->CellPrice(c.cell), c.price) << c.cell;
  }
  // A locked generator is not sold whatever the balance.
  economy->EarnCredits(1e12);
  EXPECT_FALSE(economy->TryBuy(3, 1));
  EXPECT_FALSE(economy->TryBuy(0, 0));
  EXPECT_EQ(economy->MaxBuyable(3), 0);
}

// The server bounds a seat's cells by the prices it holds of its own: they are the run's, and the
// cells a sum of points buys there are the cells the run's Expand buys with them.
TEST_F(DysonEconomyTest, TheServersCellPricesAreTheRuns) {
  const DysonCellPrices prices;
  EXPECT_EQ(prices.start_cells, economy->Cells());
  for (std::int32_t cell = 2; cell <= 300; ++cell) EXPECT_DOUBLE_EQ(prices.PriceOf(cell), economy->CellPrice(cell)) << cell;
  double spent = 0;
  for (const double points : {0.0, 3.0, 49.0, 848.0, 849.0, 31'000.0, 1e6}) {
    economy->AddPoints(BigDouble(points - spent));
    spent = points;
    while (economy->BuyExpand()) {
    }
    EXPECT_EQ(prices.CellsFor(points), economy->Cells()) << points;
  }
}

TEST_F(DysonEconomyTest, BuyingLevelsSpendsTheirPrice) {
  economy->ResetToStart();
  economy->EarnCredits(100);
  const BigDouble ten = economy->CostOf(0, 10);
  EXPECT_NEAR(ten.ToDouble(), 4 * std::pow(1.07, 1) * (std::pow(1.07, 10) - 1) / 0.07, 1e-9);
  const std::int32_t most = economy->MaxBuyable(0);
  EXPECT_LE(economy->CostOf(0, most), economy->Credits());
  EXPECT_GT(economy->CostOf(0, most + 1), economy->Credits());
  const int saves = prefs->save_count();
  ASSERT_TRUE(economy->TryBuy(0, most));
  EXPECT_GT(prefs->save_count(), saves);  // written at once
  EXPECT_EQ(economy->Level(0), 1 + most);
  EXPECT_FALSE(economy->TryBuy(0, 1000));  // not enough: nothing changes
  EXPECT_EQ(economy->Level(0), 1 + most);
  EXPECT_EQ(tracked.back().event, "generator_bought");
  // Exactly the balance may be spent.
  EXPECT_TRUE(economy->TrySpendCredits(economy->Credits()));
  EXPECT_TRUE(economy->Credits().IsZero());
  EXPECT_FALSE(economy->TrySpendCredits(-1));
}

TEST_F(DysonEconomyTest, TheTickPaysCompletedCyclesAtTheMomentsMultipliers) {
  state->SetGeneratorLevel(0, 1);
  state->SetGeneratorLevel(1, 1);
  state->Run().GeneratorClock = 0.5;
  int changed = 0;
  economy->CreditsChanged.Connect([&] { ++changed; });
  economy->Tick(0.6f);
  EXPECT_NEAR(economy->Credits().ToDouble(), 1.5, 1e-9);  // generator 0 once, generator 1 not yet
  EXPECT_EQ(changed, 1);
  EXPECT_DOUBLE_EQ(state->GeneratorCycles(0), 1);
  EXPECT_DOUBLE_EQ(state->GeneratorCycles(1), 0);
  EXPECT_EQ(state->GeneratorEarned(0), economy->CreditsThisEvent());
  // Level 25 doubles the payout; Output 1 adds 30%; x2 and x5 make it ten times.
  state->SetGeneratorLevel(0, 25);
  EXPECT_DOUBLE_EQ(economy->Payout(0).ToDouble(), 1.5 * 25 * 2);
  state->SetUpgradeLevel(2, 1);
  state->AddBoostSeconds(false, 10);
  state->AddBoostSeconds(true, 10);
  EXPECT_DOUBLE_EQ(economy->BoostMultiplier(), 10);
  EXPECT_NEAR(economy->Payout(0).ToDouble(), 1.5 * 25 * 2 * 1.3 * 10, 1e-9);
  EXPECT_NEAR(economy->IncomePerSecond(false).ToDouble() * 10, economy->IncomePerSecond(true).ToDouble(), 1e-6);
  // A frame changes only the clock and the balances: nothing is flushed.
  const int saves = prefs->save_count();
  economy->Tick(1.0f);
  EXPECT_EQ(prefs->save_count(), saves);
  EXPECT_FLOAT_EQ(economy->BoostSecondsLeft(false), 9);
  economy->Tick(0.f);
  economy->Tick(-1.f);
  economy->Tick(NAN);
  EXPECT_FLOAT_EQ(economy->BoostSecondsLeft(false), 9);
}

TEST_F(DysonEconomyTest, UpgradePricesAndCaps) {
  struct Case {
    DysonUpgradeKind kind;
    std::vector<double> prices;  // for levels 1, 2, ...
  };
  for (const Case& c : {Case{DysonUpgradeKind::Speed, {3, 4, 7, 12, 19}},
                        Case{DysonUpgradeKind::Output, {3, 4, 7, 12, 19}},
                        Case{DysonUpgradeKind::Storage, {1, 1, 1, 1, 1, 2, 2, 3}}}) {
    for (std::size_t level = 0; level < c.prices.size(); ++level) {
      state->SetUpgradeLevel(static_cast<std::int32_t>(c.kind), static_cast<std::int32_t>(level));
      EXPECT_DOUBLE_EQ(economy->UpgradeCost(c.kind).ToDouble(), c.prices[level]) << DysonUpgradeKindName(c.kind) << level;
    }
  }
  economy->AddPoints(1e9);
  state->SetUpgradeLevel(3, 40);
  EXPECT_TRUE(economy->IsMaxed(DysonUpgradeKind::Storage));
  EXPECT_FALSE(economy->CanAffordUpgrade(DysonUpgradeKind::Storage));
  EXPECT_FALSE(economy->TryBuyUpgrade(DysonUpgradeKind::Storage));
  EXPECT_DOUBLE_EQ(economy->StorageHours(), 12);
  EXPECT_FALSE(economy->TryBuyUpgrade(DysonUpgradeKind::Expand));  // cells only through BuyExpand
  state->SetUpgradeLevel(4, 0);
  ASSERT_TRUE(economy->TryBuyUpgrade(DysonUpgradeKind::Speed));
  EXPECT_DOUBLE_EQ(economy->SpeedMultiplier(), 1.1);
  EXPECT_EQ(tracked.back().event, "upgrade_bought");
  EXPECT_EQ(std::get<std::string>(tracked.back().values[1]), "Speed");
  // Not enough points: nothing spent.
  state->SetPoints(2);
  EXPECT_FALSE(economy->TryBuyUpgrade(DysonUpgradeKind::Output));
  EXPECT_DOUBLE_EQ(economy->Points().ToDouble(), 2);
}

TEST_F(DysonEconomyTest, ExpandReanchorsTheDrainAtTheOldRate) {
  SetCells(3);
  EXPECT_FALSE(economy->ReportDue());  // nothing to report before the drain starts
  economy->StartDrain(0, now);
  now += 100;
  economy->AddPoints(10);
  ASSERT_TRUE(economy->BuyExpand());
  EXPECT_DOUBLE_EQ(state->Run().DrainedAnchor, 300);
  EXPECT_EQ(state->Run().DrainAnchorAt, now);
  EXPECT_EQ(economy->Cells(), 4);
  now += 10;
  EXPECT_DOUBLE_EQ(economy->Drained(), 340);
  EXPECT_TRUE(economy->ReportDue());
  state->Run().ReportedRate = 4;
  state->Run().ReportedCells = 4;
  EXPECT_FALSE(economy->ReportDue());
  state->Run().ReportedCells = 6;  // the server holds more, reported from another device
  EXPECT_FALSE(economy->ReportDue());
  state->Run().ReportedCells = 4;
  // A server amount below the local one changes nothing and raises nothing.
  int raised = 0;
  economy->DrainRateChanged.Connect([&] { ++raised; });
  economy->StartDrain(200, now);
  EXPECT_DOUBLE_EQ(economy->Drained(), 340);
  EXPECT_EQ(raised, 0);
  economy->StartDrain(1000, now);
  EXPECT_DOUBLE_EQ(economy->Drained(), 1000);
  EXPECT_EQ(raised, 1);
  // Not enough points for the next cell: nothing changes.
  state->SetPoints(0);
  EXPECT_FALSE(economy->BuyExpand());
  EXPECT_EQ(economy->Cells(), 4);
}

TEST_F(DysonEconomyTest, TheDrainFreezesAtTheWindowsEndAndNeverRunsBackward) {
  economy->StartDrain(0, now);
  EXPECT_DOUBLE_EQ(economy->DrainedAt(now - 500), 0);  // a clock that went back
  EXPECT_DOUBLE_EQ(economy->DrainedAt(window_end), 72 * 3600);
  EXPECT_DOUBLE_EQ(economy->DrainedAt(window_end + 99'999), 72 * 3600);
  // An expand after the end anchors at the end.
  now = window_end + 50;
  economy->AddPoints(10);
  ASSERT_TRUE(economy->BuyExpand());
  EXPECT_EQ(state->Run().DrainAnchorAt, window_end);
  EXPECT_DOUBLE_EQ(economy->DrainedAt(now + 1000), 72 * 3600);
}

TEST_F(DysonEconomyTest, BoostsUseFreeOnesFirstAndStack) {
  state->AddFreeBoosts(0, 1);
  ASSERT_TRUE(economy->TryUseBoost(true));
  EXPECT_EQ(economy->FreeBoosts(true), 0);
  EXPECT_EQ(std::get<std::int64_t>(tracked.back().values[2]), 0);  // no gems spent
  EXPECT_FALSE(economy->TryUseBoost(false));  // no gems
  EXPECT_FALSE(economy->BoostActive(false));
  gems = 120;
  state->Run().BoostX2Seconds = 100;
  ASSERT_TRUE(economy->TryUseBoost(false));
  EXPECT_FLOAT_EQ(economy->BoostSecondsLeft(false), 1900);
  EXPECT_EQ(gems, 70);
  EXPECT_EQ(sinks.back(), "dyson_boost_x2");
  usable = false;
  EXPECT_FALSE(economy->TryUseBoost(false));
  EXPECT_EQ(gems, 70);
}

TEST_F(DysonEconomyTest, AwayStorageFillsAtTheUnboostedIncome) {
  // Generator 1 at level 1 pays 40 every 2 s; a running x2 boost does not fill the store.
  state->SetGeneratorLevel(1, 1);
  state->AddBoostSeconds(false, 100);
  EXPECT_NEAR(economy->IncomePerSecond(false).ToDouble(), 20, 1e-9);
  EXPECT_NEAR(economy->IncomePerSecond(true).ToDouble(), 40, 1e-9);
  EXPECT_NEAR(economy->IncomeForHours(2).ToDouble(), 20 * 7200, 1e-6);  // a time warp is unboosted too
  EXPECT_TRUE(economy->IncomeForHours(-1).IsZero());
  // One generator paying 10 a second, no boost.
  state->Run().BoostX2Seconds = 0;
  ASSERT_TRUE(config.ApplyOverrides(R"({"Generators":[{"BasePayout":10,"CycleSeconds":1}]})"));
  state->SetGeneratorLevel(0, 1);
  economy->Leave();
  EXPECT_TRUE(state->Run().Away);
  EXPECT_DOUBLE_EQ(state->Run().StorageRate.ToDouble(), 10);
  now += 3 * 3600;
  EXPECT_DOUBLE_EQ(economy->Stored().ToDouble(), 72'000);
  EXPECT_TRUE(economy->StorageFull());
  EXPECT_EQ(economy->Enter(), 3 * 3600);
  EXPECT_FALSE(economy->StorageFull());
  int changed = 0;
  economy->StorageChanged.Connect([&] { ++changed; });
  EXPECT_DOUBLE_EQ(economy->CollectStorage().ToDouble(), 72'000);
  EXPECT_DOUBLE_EQ(economy->Credits().ToDouble(), 72'000);
  EXPECT_TRUE(economy->CollectStorage().IsZero());
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(tracked.back().event, "storage_collected");
}

TEST_F(DysonEconomyTest, TheRunSurvivesARestartAClockGoingBackAndALongAbsence) {
  config = DysonEventConfig();
  ASSERT_TRUE(config.ApplyOverrides(R"({"Generators":[{"BasePayout":10,"CycleSeconds":1}]})"));
  economy->Enter();
  for (int i = 0; i < 10; ++i) {
    ++now;
    economy->Tick(1.0f);
  }
  EXPECT_DOUBLE_EQ(economy->Credits().ToDouble(), 100);
  EXPECT_DOUBLE_EQ(economy->Drained(), 10);
  economy->Leave();  // written at once, the frame's earnings with it
  const double score = economy->Score();
  // The app restarts: a new state and economy read the store.
  Rebuild();
  EXPECT_DOUBLE_EQ(economy->Credits().ToDouble(), 100);
  EXPECT_DOUBLE_EQ(economy->Score(), score);
  EXPECT_TRUE(state->Run().Away);
  EXPECT_DOUBLE_EQ(economy->Drained(), 10);
  // The clock went back an hour: nothing fills, nothing goes below its anchor, the absence is 0 s.
  now -= 3600;
  EXPECT_TRUE(economy->Stored().IsZero());
  EXPECT_DOUBLE_EQ(economy->Drained(), 0);
  EXPECT_EQ(economy->Enter(), 0);
  EXPECT_TRUE(economy->Stored().IsZero());
  EXPECT_DOUBLE_EQ(economy->Credits().ToDouble(), 100);
  // Thirty days away: the store holds its cap, the drain stops at the window's end.
  economy->Leave();
  now += 30 * 24 * 3600;
  EXPECT_DOUBLE_EQ(economy->Stored().ToDouble(), 10 * 2 * 3600);
  EXPECT_DOUBLE_EQ(economy->Drained(), economy->DrainedAt(window_end));
  EXPECT_EQ(economy->Enter(), 30 * 24 * 3600);
  EXPECT_DOUBLE_EQ(economy->CollectStorage().ToDouble(), 72'000);
}

TEST_F(DysonEconomyTest, WithoutAConfigurationTheFallbacksHold) {
  DysonEconomy bare(nullptr, *state, {});
  EXPECT_EQ(bare.GeneratorCount(), 0);
  EXPECT_DOUBLE_EQ(bare.CellPrice(7), 1);
  EXPECT_EQ(bare.Cells(), 1);
  EXPECT_DOUBLE_EQ(bare.StorageHours(), 2);
  EXPECT_EQ(bare.BoostDuration(true), 600);
  EXPECT_EQ(bare.BoostGemCost(false), 50);
  EXPECT_FALSE(bare.TryUseBoost(false));
  bare.Tick(1);
  bare.ResetToStart();
  EXPECT_TRUE(bare.Credits().IsZero());
}

}  // namespace
}  // namespace orv::events
