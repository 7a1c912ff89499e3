/*
 * Pins the arithmetic behind prestige: points earned from credits, prices of reveals and levels,
 * and the strength of an upgrade at a given level. The functions are called directly with literal
 * inputs, without player state or files. Prices come from an authored value where there is one,
 * then from a fit past the table for uncapped upgrades, and otherwise from geometric formulas.
 * Much of the checking is at the edges, where NaN, infinity, negative levels and overflow must
 * still give a usable number.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "game/progression/prestige_config.h"
#include "game/progression/prestige_gain.h"

namespace orv {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// The curve is floor(10 x (credits / 200)^0.15) with a minimum of 30 once credits are above 0. For
// 1e6 credits that is 10 x 5000^0.15 = 35.9, so 35. The pair 377376 and 377377 marks the exact
// credit where the curve first rises above the minimum, and zero or negative credits earn nothing.
TEST(PrestigeGainTest, BuiltInFormula) {
  struct Case { double credits; double gain; };
  const Case cases[] = {
      {0, 0}, {-5, 0}, {1, 30}, {1e6, 35}, {1e9, 101}, {1e12, 285}, {377376, 30}, {377377, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(PrestigeGain::Base(c.credits, nullptr), c.gain) << c.credits;
}

TEST(PrestigeGainTest, ConfiguredConstants) {
  PrestigeConfig cfg;
  cfg.GainScaler = 0;
  cfg.GainExponent = -1;
  cfg.GainMultiplier = 0;
  // Constants of 0 or less fall back to the built-in ones.
  EXPECT_EQ(PrestigeGain::Base(1e6, &cfg), 35);
  // A configured minimum is used as it stands, so a tiny income may pay below 30.
  cfg.GainMinimum = 0;
  EXPECT_EQ(PrestigeGain::Base(1000, &cfg), 12);  // floor(10 x 5^0.15)
}

// The result is base x total x extra, for example 149 x 1 x 2 = 298. The minimum belongs to Base,
// so a base of 0 stays 0 whatever the multipliers.
TEST(PrestigeGainTest, PreviewMultipliersAndClamps) {
  struct Case { double base; double total; float extra; std::int64_t preview; };
  const Case cases[] = {
      {35, 12, 1, 420},                           // both bought boosts and no-ads
      {30, 2, 0.5f, 60},                          // an extra below 1 counts as 1
      {149, 1, 2, 298},
      {0, 12, 2, 0},
      {1e30, 12, 1, kMax},                        // beyond 64 bits saturates
      {std::numeric_limits<double>::infinity(), 1, 1, kMax},
      {std::numeric_limits<double>::quiet_NaN(), 1, 1, 0},
      {-4, 1, 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(PrestigeGain::Preview(c.base, c.total, c.extra), c.preview) << c.base;
  // The product overflows to infinity, which has to pass through Base and end as the largest
  // count, not as 0.
  EXPECT_EQ(PrestigeGain::Preview(PrestigeGain::Base(1e300 * 1e300, nullptr), 1, 1), kMax);
}

// Values move to the nearest round number, up or down, and never below 10, which is also the
// answer for zero, negative and NaN input.
TEST(PrestigeCostTest, RoundCost) {
  struct Case { double c; std::int64_t rounded; };
  const Case cases[] = {
      {1234.5, 1200}, {98765, 100000}, {7.77e9, 8000000000}, {14, 10}, {0, 10}, {-50, 10},
      {1e30, kMax}, {std::numeric_limits<double>::quiet_NaN(), 10},
  };
  for (const auto& c : cases) EXPECT_EQ(PrestigeConfig::RoundCost(c.c), c.rounded) << c.c;
}

TEST(PrestigeCostTest, GeometricCostsClampAndRound) {
  // Base x growth^steps, rounded to the nearest whole number: 47 x 1.12 = 52.64 gives 53.
  EXPECT_EQ(PrestigeConfig::Geo(47, 1.12, 1), 53);
  // Base and growth are raised to 1 and steps to 0, which gives 1. Without those clamps 0.2 x
  // 0.5^-3 = 1.6 would round to 2.
  EXPECT_EQ(PrestigeConfig::Geo(0.2, 0.5, -3), 1);  // base and growth below 1, negative steps
  EXPECT_EQ(PrestigeConfig::Geo(1e18, 10, 5), kMax);
  EXPECT_EQ(PrestigeConfig::Geo2(39, 1.05, 0, 1.28, 1), 50);
  EXPECT_EQ(PrestigeConfig::Geo2(39, 1.05, 1, 1.28, 1000), kMax);
}

// Continues a price table by its own growth: 100, 200, 400 doubles, so level 4 costs 800. Levels
// count from 1 here, and 0 means that no price could be fitted, as with a single entry or a zero
// price.
TEST(PrestigeCostTest, FittedOverflow) {
  const std::vector<std::int64_t> doubling = {100, 200, 400};
  EXPECT_EQ(PrestigeConfig::FittedOverflowCost(doubling, 4), 800);
  EXPECT_EQ(PrestigeConfig::FittedOverflowCost(doubling, 5), 1600);
  EXPECT_EQ(PrestigeConfig::FittedOverflowCost(doubling, 3), 0);  // inside the table
  EXPECT_EQ(PrestigeConfig::FittedOverflowCost({100}, 4), 0);
  EXPECT_EQ(PrestigeConfig::FittedOverflowCost({100, 0}, 4), 0);
  EXPECT_EQ(PrestigeConfig::FittedOverflowCost(doubling, 200), kMax);
}

// The ladders are 47 x 1.12^n for general reveals, 93 x 1.12^n for weapon reveals, 39 x 1.05^index
// x 1.28^(level + 1) for general levels and 39 x 1.05^order x 1.2^(bought + 1) for weapon levels.
// The last weapon row uses order 9: 39 x 1.05^9 x 1.2 = 72.6, so 73.
TEST(PrestigeCostTest, DefaultPriceLadders) {
  const std::int64_t general_reveal[] = {47, 53, 59, 66, 74, 83, 93, 104};
  const std::int64_t general_level0[] = {50, 64, 82, 105, 134, 172, 220, 281, 360, 460};
  const std::int64_t weapon_reveal[] = {93, 104, 117, 131, 146, 164, 184, 206, 230, 258};
  const std::int64_t weapon_first[] = {47, 56, 67, 81, 97, 116, 140};
  const std::int64_t weapon_last[] = {73, 87, 105, 125, 151, 181, 217};
  const PrestigeConfig defaults;
  PrestigeConfig one_upgrade;
  one_upgrade.GeneralUpgrades.push_back({});
  // A null config and a default one must quote the same prices. The cast gives both elements of
  // the braced list one type, which the loop needs to deduce it.
  for (const PrestigeConfig* cfg : {static_cast<const PrestigeConfig*>(nullptr), &defaults}) {
    for (int n = 0; n < 8; ++n) EXPECT_EQ(PrestigeCosts::SummonGeneral(cfg, n), general_reveal[n]) << n;
    for (int n = 0; n < 10; ++n) EXPECT_EQ(PrestigeCosts::SummonWeapon(cfg, n), weapon_reveal[n]) << n;
    for (int b = 0; b < 7; ++b) {
      EXPECT_EQ(PrestigeCosts::WeaponBuy(cfg, 0, 0, b), weapon_first[b]) << b;
      EXPECT_EQ(PrestigeCosts::WeaponBuy(cfg, 10, 9, b), weapon_last[b]) << b;
    }
  }
  for (int level = 0; level < 10; ++level)
    EXPECT_EQ(PrestigeCosts::GeneralLevel(&one_upgrade, 0, level), general_level0[level]) << level;
  EXPECT_EQ(PrestigeCosts::GeneralLevel(nullptr, 1, 0), 52);
}

TEST(PrestigeCostTest, AuthoredPricesAndLevelClamps) {
  PrestigeConfig cfg;
  PrestigeConfig::UpgradeDef capped;
  capped.MaxLevel = 3;
  capped.RevealCost = 500;
  // A price of 0 means not authored, so the middle level falls back to the formula while its
  // neighbours keep 100 and 300.
  capped.LevelCosts = {100, 0, 300};
  PrestigeConfig::UpgradeDef uncapped;
  uncapped.Uncapped = true;
  uncapped.MaxLevel = 3;
  uncapped.LevelCosts = {100, 200, 400};
  cfg.GeneralUpgrades = {capped, uncapped};
  cfg.WeaponUpgrades.push_back({11, 999, {{"", "", 0, 1.5f, 0}, {"", "", 0, 2.0f, 70}}});

  EXPECT_EQ(PrestigeCosts::SummonGeneral(&cfg, 0), 500);
  EXPECT_EQ(PrestigeCosts::SummonGeneral(&cfg, 1), 53);  // no authored price: the formula
  EXPECT_EQ(PrestigeCosts::GeneralLevel(&cfg, 0, 0), 100);
  EXPECT_EQ(PrestigeCosts::GeneralLevel(&cfg, 0, 1), PrestigeConfig::Geo2(39, 1.05, 0, 1.28, 2));
  // A capped upgrade at or past its last level quotes the last level's price.
  EXPECT_EQ(PrestigeCosts::GeneralLevel(&cfg, 0, 3), 300);
  // Clamping has to come before any level + 1, which would overflow at this value.
  EXPECT_EQ(PrestigeCosts::GeneralLevel(&cfg, 0, std::numeric_limits<std::int32_t>::max()), 300);
  EXPECT_EQ(PrestigeCosts::GeneralLevel(&cfg, 0, -7), 100);
  // Levels passed here count from 0, so level 3 is the fourth purchase and matches
  // FittedOverflowCost(table, 4).
  EXPECT_EQ(PrestigeCosts::GeneralLevel(&cfg, 1, 3), 800);  // fitted past the table
  EXPECT_GT(PrestigeCosts::GeneralLevel(&cfg, 1, std::numeric_limits<std::int32_t>::max()), 0);
  // An index without an entry reports one level, not zero.
  EXPECT_EQ(PrestigeCosts::GeneralMaxLevel(&cfg, 5), 1);

  EXPECT_EQ(PrestigeCosts::SummonWeapon(&cfg, 8), 999);  // position 8 reveals kind 11
  // The first weapon level has cost 0, so the formula applies with order 8.
  EXPECT_EQ(PrestigeCosts::WeaponBuy(&cfg, 11, 8, 0), PrestigeConfig::Geo2(39, 1.05, 8, 1.2, 1));
  EXPECT_EQ(PrestigeCosts::WeaponBuy(&cfg, 11, 8, 1), 70);
  EXPECT_EQ(WeaponOrderIndexOf(11), 8);
  EXPECT_EQ(WeaponOrderIndexOf(10), 9);
  EXPECT_EQ(WeaponOrderIndexOf(13), 0);
}

// Progress is t = (level - 1) / (max - 1), so level 2 of 5 is 0.25 and a linear 1 to 2 gives 1.25.
// At t = 0.5 the front-loaded shape uses t^2 = 0.25 and the back-loaded one 1 - (1 - t)^2 = 0.75.
// Capped upgrades hold the level within 1 to max. Uncapped ones let t pass 1: level 6 of 5 is
// 1.25, and 16^1.25 = 32.
TEST(PrestigeCurveTest, Shapes) {
  struct Case { CurveShape shape; double lo, hi; int max_level; bool uncapped; int level; double value; };
  const Case cases[] = {
      {CurveShape::Linear, 1, 2, 5, false, 1, 1},
      {CurveShape::Linear, 1, 2, 5, false, 2, 1.25},
      {CurveShape::Linear, 1, 2, 5, false, 5, 2},
      {CurveShape::Linear, 1, 2, 5, false, 0, 1},
      {CurveShape::Linear, 1, 2, 5, false, 9, 2},
      {CurveShape::QuadraticFrontLoaded, 0, 100, 3, false, 2, 25},
      {CurveShape::QuadraticBackLoaded, 0, 100, 3, false, 2, 75},
      {CurveShape::Exponential, 1, 16, 5, false, 3, 4},
      {CurveShape::Exponential, 0, 5, 6, false, 3, 2},  // not positive: linear
      {CurveShape::Linear, 10, 20, 3, true, 5, 30},
      {CurveShape::Exponential, 1, 16, 5, true, 6, 32},
      {CurveShape::Linear, 3, 7, 1, false, 1, 7},        // one level: always the top value
      {CurveShape::Linear, 3, 7, 1, true, 4, 7},         // and it stays flat past it
      {static_cast<CurveShape>(9), 1, 2, 5, false, 2, 1.25},
  };
  for (const auto& c : cases) {
    PrestigeConfig::UpgradeDef def;
    def.EffectCurve = {c.shape, c.lo, c.hi};
    def.MaxLevel = c.max_level;
    def.Uncapped = c.uncapped;
    EXPECT_DOUBLE_EQ(def.EffectAt(c.level), c.value) << static_cast<int>(c.shape) << " level " << c.level;
  }
}

TEST(PrestigeCurveTest, RoundingAndEffectKinds) {
  // Exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
  EXPECT_EQ(RoundHalfEvenToInt32(2.5), 2);
  EXPECT_EQ(RoundHalfEvenToInt32(3.5), 4);
  EXPECT_EQ(RoundHalfEvenToInt32(1e12), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(RoundHalfEvenToInt32(-1e12), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(RoundHalfEvenToInt32(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundHalfEvenToInt64(1e300), kMax);
  int mult = 0;
  // Starts one below the first id and ends one past the last, so an out-of-range id wrongly taken
  // as multiplicative would raise the total.
  for (int id = -1; id <= kPrestigeEffectCount; ++id) mult += IsMultiplicativeEffect(id) ? 1 : 0;
  EXPECT_EQ(mult, 8);
  EXPECT_TRUE(IsMultiplicativeEffect(16));
  EXPECT_FALSE(IsMultiplicativeEffect(14));
}

}  // namespace
}  // namespace orv
