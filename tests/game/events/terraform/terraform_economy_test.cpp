// The terraform run's economy: stations opened in order and levelled to their caps, the cycle
// clock with its random extras, the wallet's notices, planet completion, Terra Gems and their
// carried fraction, the upgrades, the paid and ad boosts and the collector.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "terraform_test_fixture.h"

namespace orv::events {
namespace {

using K = TerraformUpgradeKind;
using TerraformEconomyTest = TerraformRunTest;

// The starting wallet of 7 is exactly the price of station 0. Without it a new run could not
// begin, since nothing pays until a station is open. Opening spends all 7 and puts the station at
// level 1. The next level costs 8, so the refused level-up must leave the level as it was and
// track no second event.
TEST_F(TerraformEconomyTest, PlanetOneStartsWithItsFirstStationsPrice) {
  EXPECT_EQ(economy->Planet(), 1);
  EXPECT_EQ(economy->Wallet(), BigDouble(7));
  EXPECT_EQ(economy->StationCount(), 4);
  EXPECT_EQ(economy->NextStation(), 0);
  ASSERT_TRUE(economy->TryOpenNext());
  EXPECT_EQ(economy->Wallet(), BigDouble(0));
  EXPECT_EQ(economy->Level(0), 1);
  EXPECT_DOUBLE_EQ(economy->Payout(0), 1.5);
  EXPECT_DOUBLE_EQ(economy->LevelCost(0), 8);
  EXPECT_FALSE(economy->TryLevelUp(0)) << "the wallet is short";
  EXPECT_EQ(economy->Level(0), 1);
  ASSERT_EQ(tracked.size(), 1u);
  EXPECT_EQ(tracked[0].event, "generator_opened");
}

// The wallet is filled first, so the refusal to level station 2 comes from its being closed and
// not from a lack of POP. TryOpenNext takes no index: the economy picks the station, which keeps
// the open ones a run without gaps.
TEST_F(TerraformEconomyTest, StationsOpenOnlyInOrder) {
  state->AddPop(BigDouble(1e6));
  std::vector<std::int32_t> opened;
  economy->GeneratorOpened.Connect([&](std::int32_t s) { opened.push_back(s); });
  EXPECT_FALSE(economy->TryLevelUp(2)) << "a closed station is not levelled";
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(economy->TryOpenNext());
  EXPECT_EQ(opened, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(economy->NextStation(), 3);
}

// SetLevel tells Doubled the station's total count of doublings, once per call. The jump from 25
// to 149 passes several thresholds and yields the single notice 5, not 2, 3, 4 and 5. The jump
// from 150 to 400 must not tell GeneratorMaxed again, or the Terra Gem would be paid twice.
TEST_F(TerraformEconomyTest, ReachingTheCapPaysTerraGemsOnceAndSavesAtOnce) {
  std::vector<std::pair<std::int32_t, std::int64_t>> maxed;
  std::vector<std::int32_t> doubled;
  economy->GeneratorMaxed.Connect([&](std::int32_t s, std::int64_t g) { maxed.emplace_back(s, g); });
  economy->Doubled.Connect([&](std::int32_t, std::int32_t d) { doubled.push_back(d); });
  economy->SetLevel(0, 24, true);
  EXPECT_TRUE(doubled.empty());
  economy->SetLevel(0, 25, true);
  economy->SetLevel(0, 149, true);
  EXPECT_EQ(doubled, (std::vector<std::int32_t>{1, 5}));
  EXPECT_EQ(economy->NextDoublingLevel(0), 150);
  economy->SetLevel(0, 150, true);
  economy->SetLevel(0, 400, true);  // held to the cap: nothing changes
  EXPECT_EQ(maxed, (std::vector<std::pair<std::int32_t, std::int64_t>>{{0, 1}}));
  EXPECT_EQ(economy->Gems(), 1);
  EXPECT_EQ(economy->NextDoublingLevel(0), 0);
  Rebuild();  // no flush of the save scheduler: reaching the cap was written at once
  EXPECT_EQ(state->Level(0), 150);
  EXPECT_EQ(state->Run().TerraGems, 1);
}

// Payment follows the whole cycles completed on one running clock, so partial ticks add up: 0.6 +
// 0.6 = 1.2 s holds one 1 s cycle. At 2.0 s station 0 has finished two cycles and station 1, at 2
// s each, its first.
TEST_F(TerraformEconomyTest, TicksPayWholeCyclesOfEveryOpenStation) {
  economy->SetLevel(0, 1, false);
  economy->SetLevel(1, 1, false);  // a 2 s cycle
  double paid = 0;
  economy->Cycled.Connect([&](std::int32_t, double pop, std::int64_t, std::int64_t) { paid += pop; });
  economy->Tick(0.6);
  EXPECT_DOUBLE_EQ(paid, 0);
  EXPECT_NEAR(economy->Progress01(0), 0.6, 1e-6);
  economy->Tick(0.6);  // 1.2 s: station 0 completed one cycle
  EXPECT_DOUBLE_EQ(paid, 1.5);
  economy->Tick(0.8);  // 2.0 s: one more of station 0, the first of station 1
  EXPECT_DOUBLE_EQ(paid, 1.5 * 2 + economy->Payout(1));
  // The 7 POP the wallet starts with are not part of Earned, hence the zero term. The levels were
  // set directly, so nothing was spent either.
  EXPECT_EQ(state->Run().Earned, BigDouble(7) * 0 + BigDouble(paid)) << "earned is the score";
  // These three must be turned away before they reach the clock. A NaN once added would stay in
  // the sum, and no later tick could pay a cycle.
  economy->Tick(0);
  economy->Tick(-1);
  economy->Tick(std::numeric_limits<double>::quiet_NaN());
  EXPECT_NEAR(economy->Clock(), 2, 1e-6) << "no time, no cycles";
  economy->ResetClock();
  EXPECT_DOUBLE_EQ(economy->Clock(), 0);
}

// Large batches use the expected number of extras, small ones roll each cycle; the two ticks here
// sit on either side of that switch, at 33 and 32 cycles. Lucky cycles are counted over the
// instant ones too, so the instant count has to be known first.
TEST_F(TerraformEconomyTest, ManyCyclesInOneTickRoundTheExpectedExtras) {
  economy->SetLevel(0, 1, false);
  SetUpgrade(K::InstantCycle, 5);  // 0.5
  SetUpgrade(K::LuckyCycle, 1);    // 0.1
  // Starting at -1 tells a missing notice apart from one that reports zero extras.
  std::int64_t lucky = -1, instant = -1;
  economy->Cycled.Connect([&](std::int32_t, double, std::int64_t l, std::int64_t i) {
    lucky = l;
    instant = i;
  });
  // 33 cycles: instant 33 x 0.5 / 0.5 = 33 exactly; lucky (33 + 33) x 0.1 = 6.6, a draw of 0.5
  // rounds it up.
  draws = {0.9, 0.5};
  // The order of the draws matters: the instant count takes 0.9 and the lucky count 0.5. Since 0.5
  // is below the fraction 0.6, 6.6 becomes 7; with the draws swapped it would become 6.
  economy->Tick(33);
  EXPECT_EQ(instant, 33);
  EXPECT_EQ(lucky, 7);
  // 32 cycles are rolled one by one: every draw of 0.99 ends a chain and misses the luck.
  draws.clear();
  economy->Tick(32);
  EXPECT_EQ(instant, 0);
  EXPECT_EQ(lucky, 0);
}

// A draw below the chance is a hit and allows another draw; the first miss ends that cycle's
// chain. In the second case the three chains are 0.1 then 0.9, 0.9 alone, and 0.3 then 0.9, which
// gives 1 + 0 + 1 = 2 extras.
TEST_F(TerraformEconomyTest, InstantChainsStopAtTheFirstMissOrSixtyFour) {
  struct Case {
    const char* what;
    std::deque<double> draws;
    std::int64_t n;
    double p;
    std::int64_t extra;
  };
  const Case cases[] = {
      {"two hits, then a miss", {0.1, 0.2, 0.7}, 1, 0.5, 2},
      {"one chain per cycle", {0.1, 0.9, 0.9, 0.3, 0.9}, 3, 0.5, 2},
      {"no chance, no draw", {0.0}, 5, 0, 0},
      {"no cycles", {0.0}, 0, 0.5, 0},
  };
  for (const Case& c : cases) {
    draws = c.draws;
    EXPECT_EQ(economy->Chained(c.n, c.p), c.extra) << c.what;
  }
  // The hundred zeros would all hit, so the chain is ended by its limit of 64 and not by the draws
  // running out.
  draws = std::deque<double>(100, 0.0);
  EXPECT_EQ(economy->Chained(1, 0.95), 64) << "a chain ends after 64 hits";
  // Rounded goes up when the draw is below the fraction, here 0.25: 0.3 keeps 2 and 0.2 gives 3.
  // The average over many calls therefore stays 2.25.
  draws = {0.3};
  EXPECT_EQ(economy->Rounded(2.25), 2);
  draws = {0.2};
  EXPECT_EQ(economy->Rounded(2.25), 3);
}

// The first flush sends at once. The second comes 0.05 s later and is held; the third, at 0.1 s,
// sends it. A flush with nothing new earned stays silent.
TEST_F(TerraformEconomyTest, WalletNoticesComeAtMostTenASecond) {
  int changed = 0;
  economy->Changed.Connect([&] { ++changed; });
  economy->Earn(5);
  economy->FlushWalletChanged();
  economy->Earn(5);
  unscaled += 0.05;
  economy->FlushWalletChanged();
  EXPECT_EQ(changed, 1);
  unscaled += 0.05;
  economy->FlushWalletChanged();
  EXPECT_EQ(changed, 2) << "the held notice is sent, not lost";
  economy->FlushWalletChanged();
  EXPECT_EQ(changed, 2);
  // Negative and infinite amounts are ignored, so the wallet is 7 + 5 + 5 = 17.
  economy->Earn(-3);
  economy->Earn(std::numeric_limits<double>::infinity());
  EXPECT_EQ(economy->Wallet(), BigDouble(17));
}

// Completion replaces the wallet and the levels but keeps Earned, because that is the score.
// PlanetStartScore takes Earned's value at that moment, marking the score the new planet began
// with.
TEST_F(TerraformEconomyTest, CompletingAPlanetStartsTheNextWithItsOwnPrice) {
  state->AddPop(BigDouble(1e9));
  MaxAllStations();
  EXPECT_EQ(economy->Gems(), 0) << "maxed without pay";
  ASSERT_TRUE(economy->PlanetDone());
  ASSERT_TRUE(economy->CompletePlanet());
  EXPECT_EQ(economy->Planet(), 2);
  EXPECT_EQ(economy->Wallet(), BigDouble(config.StartingPop(2))) << "what was left is lost";
  EXPECT_EQ(economy->StationCount(), 5);
  EXPECT_EQ(economy->Level(0), 0);
  EXPECT_EQ(economy->Gems(), 10) << "planet 1's reward";
  EXPECT_EQ(state->Run().PlanetStartScore, state->Run().Earned);
  EXPECT_FALSE(economy->CompletePlanet()) << "planet 2 is not done";

  // A planet rewarded before (a completion replayed) pays nothing again.
  state->Run().PlanetsRewarded = 2;
  // Planet 2 is finished here for the first time, but PlanetsRewarded already counts it. The
  // completion itself still succeeds and just the reward is left out, so the Terra Gems stay at
  // 10.
  MaxAllStations();
  ASSERT_TRUE(economy->CompletePlanet());
  EXPECT_EQ(economy->Gems(), 10);
}

// Planet 1 has four stations, so the last two entries are dropped. 500 is cut to station 0's cap
// of 150 and -2 is raised to 0, while levels within range are kept.
TEST_F(TerraformEconomyTest, SavedLevelsAreFittedToThePlanet) {
  state->Run().Levels = {500, -2, 3, 4, 5, 6};
  economy->FitSavedLevels();
  EXPECT_EQ(state->Run().Levels, (std::vector<std::int32_t>{150, 0, 3, 4}));
}

TEST_F(TerraformEconomyTest, UpgradePricesAndAmounts) {
  struct Case {
    K kind;
    std::vector<std::int64_t> prices;
    std::int32_t max_level;  // 0: none
  };
  // The PopMultiplier prices fit 90 x 1.5 per level, rounded to a multiple of 5 from the unrounded
  // figure: 303.75 gives 305, whereas 1.5 times the rounded 200 would give 300. The tie at 202.5
  // goes to 200.
  const Case cases[] = {
      {K::PopMultiplier, {90, 135, 200, 305, 455, 685, 1025, 1540, 2305, 3460}, 0},
      {K::CycleSpeed, {25, 40, 65, 105, 170, 275, 440, 710, 1145, 1850}, 10},
      {K::LuckyCycle, {100, 200, 400, 800, 1600}, 5},
      {K::InstantCycle, {100, 200, 400, 800, 1600}, 5},
      {K::CollectorCapacity, {80, 160, 320, 640, 1280}, 5},
  };
  for (const Case& c : cases) {
    const TerraformUpgradeDef* def = config.Upgrade(c.kind);
    ASSERT_TRUE(def);
    for (std::size_t i = 0; i < c.prices.size(); ++i)
      EXPECT_EQ(def->CostOfLevel(static_cast<std::int32_t>(i + 1)), c.prices[i]) << TerraformUpgradeKindName(c.kind) << i;
    if (c.max_level > 0) {
      SetUpgrade(c.kind, c.max_level);
      EXPECT_TRUE(economy->UpgradeMaxed(c.kind));
      EXPECT_EQ(economy->UpgradeNextCost(c.kind), TerraformEconomy::kNoPrice);
    }
  }
  // kNoPrice stands both for a maxed upgrade and for a price too large for a 64-bit integer, so
  // such a cost must not wrap into a small or negative one.
  EXPECT_EQ(config.Upgrade(K::PopMultiplier)->CostOfLevel(200), TerraformEconomy::kNoPrice) << "past 2^63";
  // This is 1.25 cubed, so each level multiplies the last amount.
  EXPECT_DOUBLE_EQ(economy->AmountAt(K::PopMultiplier, 3), 1.953125);
  EXPECT_NEAR(economy->AmountAt(K::CycleSpeed, 10), 2.98, 0.01);
  EXPECT_DOUBLE_EQ(economy->AmountAt(K::LuckyCycle, 0), 0);
  EXPECT_DOUBLE_EQ(economy->AmountAt(K::CollectorCapacity, 0), 40);
  EXPECT_DOUBLE_EQ(economy->AmountAt(K::CollectorCapacity, 1), 60);
  EXPECT_EQ(economy->FormatAmount(K::CycleSpeed, 2), "\u00D71.23");
  EXPECT_EQ(economy->FormatAmount(K::CollectorCapacity, 0), "40");

  // A first amount of 3 would be far above any probability. The limit below 1 also matters to the
  // expected instant extras, p / (1 - p), which would divide by zero at a chance of 1.
  auto big = ReadTerraformConfig(R"({"Upgrades":[{"Kind":2,"Curve":1,"First":3,"Step":2}]})");
  ASSERT_TRUE(big);
  TerraformEconomy strong(*big, *state);
  EXPECT_DOUBLE_EQ(strong.AmountAt(K::LuckyCycle, 4), 0.95) << "a chance never passes 0.95";
}

// The first level costs 90, which leaves 10 of the 100 Terra Gems; the second costs 135 and is out
// of reach.
TEST_F(TerraformEconomyTest, BuyingAnUpgradeSpendsTerraGems) {
  EXPECT_FALSE(economy->TryBuyUpgrade(K::PopMultiplier));
  state->SetTerraGems(100, 0.25);
  int multiplier_changed = 0;
  economy->MultiplierChanged.Connect([&] { ++multiplier_changed; });
  ASSERT_TRUE(economy->TryBuyUpgrade(K::PopMultiplier));
  EXPECT_EQ(economy->Gems(), 10);
  EXPECT_DOUBLE_EQ(state->Run().TerraGemFraction, 0.25) << "spending keeps the fraction";
  EXPECT_DOUBLE_EQ(economy->PopMultiplier(), 1.25);
  EXPECT_EQ(multiplier_changed, 1);
  EXPECT_FALSE(economy->CanAffordUpgrade(K::PopMultiplier));
  ASSERT_EQ(tracked.back().event, "upgrade_bought");

  int gems_changed = 0;
  economy->GemsChanged.Connect([&] { ++gems_changed; });
  EXPECT_TRUE(economy->TrySpendGems(0));
  EXPECT_EQ(gems_changed, 1) << "spending nothing still tells";
  // The marker for "no price" must be refused like any cost that cannot be met, and the balance
  // stays as it was.
  EXPECT_FALSE(economy->TrySpendGems(TerraformEconomy::kNoPrice));
  EXPECT_EQ(economy->Gems(), 10);
}

// One Terra Gem at x1.5 is worth 1.5: 1 is paid and 0.5 is carried, then 1.5 + 0.5 pays 2 and
// leaves no fraction. The four calls pay 6. PreviewIncome adds nothing to the balance, which is
// why the station's 3 bring it to 9.
TEST_F(TerraformEconomyTest, GemIncomeFollowsTheBundles) {
  state->SetBundleOwned(false);
  std::vector<std::int64_t> paid;
  for (int i = 0; i < 4; ++i) paid.push_back(economy->AwardIncome(1));
  EXPECT_EQ(paid, (std::vector<std::int64_t>{1, 2, 1, 2})) << "x1.5 carries the half";
  state->SetBundleOwned(true);
  EXPECT_DOUBLE_EQ(economy->GemIncomeMultiplier(), 3);
  EXPECT_EQ(economy->PreviewIncome(1), 3);
  economy->SetLevel(0, 150, true);
  EXPECT_EQ(economy->Gems(), 6 + 3) << "a maxed station pays 3 with both bundles";
  EXPECT_EQ(economy->AwardIncome(0), 0);
  economy->AwardDirect(-4);
  EXPECT_EQ(economy->Gems(), 9);
}

// The boost chosen by false costs 150 and the one chosen by true 300, and both can run together.
// Their time goes down by what TickBoosts is given, unlike the ad boost, which ends by the server
// clock.
TEST_F(TerraformEconomyTest, PaidBoostsRunOnlyWithPlayTime) {
  state->SetTerraGems(1000, 0);
  ASSERT_TRUE(economy->TryUseBoost(false));
  EXPECT_FALSE(economy->TryUseBoost(false)) << "a running boost is not extended";
  ASSERT_TRUE(economy->TryUseBoost(true));
  EXPECT_EQ(economy->Gems(), 1000 - 150 - 300);
  EXPECT_DOUBLE_EQ(economy->BoostPopMultiplier(), 10);
  EXPECT_DOUBLE_EQ(economy->PopMultiplier(), 10);
  economy->TickBoosts(600);
  EXPECT_FALSE(economy->BoostActive(true));
  EXPECT_NEAR(economy->BoostSecondsLeft(false), 1200, 1e-3);
  EXPECT_EQ(state->Run().PurchaseCount, 2);

  usable = false;
  EXPECT_FALSE(economy->TryUseBoost(true)) << "outside the joined running window";
  usable = true;
  state->SetTerraGems(10, 0);
  EXPECT_FALSE(economy->TryUseBoost(true));
  EXPECT_EQ(economy->Gems(), 10);
}

// Each grant adds time up to 1500 s and the excess is lost: with 1400 s left, one more ad fills it
// to 1500 again. The multiplier is replaced, not added up, while the cycle speed stays at 2 for as
// long as an ad boost runs.
TEST_F(TerraformEconomyTest, AdBoostHoldsAtMostItsMaximum) {
  for (int i = 0; i < 6; ++i) economy->GrantAdBoost(2);
  EXPECT_DOUBLE_EQ(economy->AdSecondsLeft(), 1500);
  EXPECT_TRUE(economy->AdFull());
  now += 100;  // 1400 s left
  economy->GrantAdBoost(3);
  EXPECT_DOUBLE_EQ(economy->AdSecondsLeft(), 1500);
  EXPECT_FLOAT_EQ(economy->AdPopMultiplier(), 3) << "the latest ad's multiplier replaces the last";
  EXPECT_FLOAT_EQ(economy->CycleSpeedMult(), 2);
  int changed = 0;
  economy->AdBoostChanged.Connect([&] { ++changed; });
  now += 1500;
  economy->TickAdBoost();
  economy->TickAdBoost();
  EXPECT_EQ(changed, 1) << "the end is told once";
  EXPECT_FLOAT_EQ(economy->AdPopMultiplier(), 1);
  EXPECT_FLOAT_EQ(economy->CycleSpeedMult(), 1);
}

// One Terra Gem accrues every 360 s, so a capacity of 40 fills in four hours. Collect pays whole
// gems and leaves the rest stored: 39.6 pays 39 and keeps 0.6.
TEST_F(TerraformEconomyTest, TheCollectorFillsOnTheServerClock) {
  economy->StartCollectorIfNeeded();
  EXPECT_DOUBLE_EQ(economy->CollectorIntervalSeconds(), 360);
  now += static_cast<std::int64_t>(39.6 * 360);
  EXPECT_NEAR(economy->CollectorStored(), 39.6, 1e-9);
  EXPECT_FALSE(economy->CollectorFull());
  EXPECT_EQ(economy->Collect(), 39);
  EXPECT_NEAR(economy->CollectorStored(), 0.6, 1e-9);
  EXPECT_EQ(state->Run().CollectCount, 1);

  // The first capacity level raises 40 to 60 and keeps what had accrued.
  now += 360 * 100;
  EXPECT_TRUE(economy->CollectorFull());
  state->SetTerraGems(80, 0);
  // What accrued must be settled under the old capacity before the new one applies. Otherwise the
  // time spent full would count afterwards, and the store would jump from 40 to 60.
  ASSERT_TRUE(economy->TryBuyUpgrade(K::CollectorCapacity));
  EXPECT_EQ(economy->CollectorCapacity(), 60);
  EXPECT_NEAR(economy->CollectorStored(), 40, 1e-9);
  now -= 5000;  // the clock went back: nothing accrues, nothing is lost
  EXPECT_NEAR(economy->CollectorStored(), 40, 1e-9);

  state->Run().Planet = 11;
  // The faster fill shortens the interval from 360 s to 360 / 1.2 = 300 s.
  EXPECT_NEAR(economy->CollectorIntervalSeconds(), 300, 1e-4) << "planet 11 fills 1.2 times as fast";
}

}  // namespace
}  // namespace orv::events
