/*
 * Pins the lookup rules and default numbers of SupernovaConfig without a player state or the
 * running supernova system. The lookups take a level or a count from the caller, so the cases push
 * it below the first entry and past the last, then use hand-built tables that are empty or hold
 * zero and negative entries. The later tests fix the default lists and merge RemoteNumbers into a
 * base, checking that the result is a separate config.
 */
#include <gtest/gtest.h>

#include "game/seams/progression_hooks.h"
#include "game/supernova/supernova_config.h"

namespace orv::test {
namespace {

using W = WeaponParamId;
// Pattern entries hold their parameter as a plain integer, so the enum is cast before the two are
// compared.
constexpr std::int32_t P(W w) { return static_cast<std::int32_t>(w); }

TEST(SupernovaConfigTest, WeaponUnlockCostClampsToTheTable) {
  const SupernovaConfig c;
  struct Case { std::int32_t unlocked; std::int64_t cost; };
  // The argument is the number of weapons already unlocked, clamped into the five-entry table: -1
  // reads the first price, 20, and 7 reads the last, 600000.
  for (const auto [unlocked, cost] : {Case{-1, 20}, Case{0, 20}, Case{2, 6500}, Case{4, 600000}, Case{7, 600000}})
    EXPECT_EQ(c.WeaponUnlockCost(unlocked), cost) << unlocked;
  SupernovaConfig empty;
  // With no entry to clamp to, the price falls back to 1 rather than to a free unlock.
  empty.WeaponUnlockCosts.clear();
  EXPECT_EQ(empty.WeaponUnlockCost(3), 1);
  empty.WeaponUnlockCosts = {0, -5};
  EXPECT_EQ(empty.WeaponUnlockCost(1), 1);  // never below 1
}

TEST(SupernovaConfigTest, StepValueReadsTheLastEntryAndTreatsNonPositiveAsOne) {
  const SupernovaConfig c;
  struct Case { std::int32_t bought; float value; };
  // Zero or fewer upgrades give the neutral factor 1, and 9 reads the same 178 as the sixth and
  // last step.
  for (const auto [bought, value] : {Case{-2, 1}, Case{0, 1}, Case{1, 2.4f}, Case{3, 13}, Case{6, 178}, Case{9, 178}})
    EXPECT_FLOAT_EQ(c.WeaponUpgradeDamageAt(bought), value) << bought;
  // A zero or negative entry would wipe out or invert whatever it multiplies, so it reads as 1.
  EXPECT_FLOAT_EQ(SupernovaConfig::StepValue({2, 0, -1}, 2), 1);
  EXPECT_FLOAT_EQ(SupernovaConfig::StepValue({}, 4), 1);
  EXPECT_EQ(c.WeaponUpgradeCount(), 6);
}

TEST(SupernovaConfigTest, EffectAtRaisesAndCapsTheLevel) {
  const SupernovaConfig c;
  const auto& pp = c.GeneralUpgrades[0];
  ASSERT_EQ(pp.Effect, SupernovaEffectId::PrestigeGainMult);
  struct Case { std::int32_t level; double value; };
  // Levels count from 1, so 0 is raised to 1 and reads 3, while 9 is cut to the fifth and last
  // level and reads 48.
  for (const auto [level, value] : {Case{0, 3}, Case{1, 3}, Case{3, 12}, Case{5, 48}, Case{9, 48}})
    EXPECT_DOUBLE_EQ(pp.EffectAt(level), value) << level;
  // Past the table an uncapped upgrade follows its curve.
  SupernovaConfig::UpgradeDef curve;
  // No LevelEffects are given, so level 5 goes to the curve, and Uncapped lets it run on beyond
  // MaxLevel 3.
  curve.MaxLevel = 3;
  curve.Uncapped = true;
  curve.EffectCurve = {CurveShape::Linear, 1, 3};
  EXPECT_DOUBLE_EQ(curve.EffectAt(5), PrestigeCurve::ValueUncapped(curve.EffectCurve, 5, 3));
}

TEST(SupernovaConfigTest, CostOfLevelFallsBackInOrder) {
  const SupernovaConfig c;
  const auto& pp = c.GeneralUpgrades[0];
  EXPECT_EQ(pp.CostOfLevel(0), 50);
  EXPECT_EQ(pp.CostOfLevel(5), 1200000);
  // Level 6 has no listed price, so one is fitted from the list. It has to exceed the last listed
  // price, or a deeper level would cost less than the one before it.
  EXPECT_EQ(pp.CostOfLevel(6), PrestigeConfig::FittedOverflowCost(pp.LevelCosts, 6));
  EXPECT_GT(pp.CostOfLevel(6), 1200000);

  SupernovaConfig::UpgradeDef single;
  // One price shows no growth to extend, so levels 2 and 9 repeat 70.
  single.LevelCosts = {70};
  for (std::int32_t level : {1, 2, 9}) EXPECT_EQ(single.CostOfLevel(level), 70) << level;
  SupernovaConfig::UpgradeDef none;
  none.LevelCosts = {0, -3};
  for (std::int32_t level : {1, 2, 5}) EXPECT_EQ(none.CostOfLevel(level), 1) << level;
  SupernovaConfig::UpgradeDef gap;
  gap.LevelCosts = {40, 0};
  EXPECT_EQ(gap.CostOfLevel(2), 40);  // walks back to the last positive price
}

TEST(SupernovaConfigTest, DefaultListsAndPatterns) {
  const SupernovaConfig c;
  ASSERT_EQ(c.GeneralUpgrades.size(), 5u);
  // Position matters as well as content, because SupernovaSystem addresses general upgrades by
  // their index in this list.
  const std::vector<SupernovaEffectId> order = {SupernovaEffectId::PrestigeGainMult, SupernovaEffectId::WeaponSlots,
                                                SupernovaEffectId::AllWeaponDamageMult, SupernovaEffectId::FleetDamageMult,
                                                SupernovaEffectId::WeaponDamageMult};
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(c.GeneralUpgrades[i].Effect, order[i]) << i;

  const auto* bh = c.WeaponSetOf(AttackKind::BlackHole);
  ASSERT_NE(bh, nullptr);
  ASSERT_EQ(bh->Pattern.size(), 6u);
  const std::vector<std::pair<std::int32_t, float>> want = {{P(W::Radius), 5},     {P(W::PulseCount), 8},
                                                            {P(W::Radius), 6},     {P(W::PulseCount), 10},
                                                            {P(W::Radius), 7},     {P(W::PulseCount), 12}};
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(bh->Pattern[i].Param, want[i].first) << i;
    EXPECT_FLOAT_EQ(bh->Pattern[i].Value, want[i].second) << i;
  }
  EXPECT_EQ(c.WeaponSetOf(AttackKind::Nebula)->Pattern[5].Param, P(W::NebulaReach));
  EXPECT_FLOAT_EQ(c.WeaponSetOf(AttackKind::Quasar)->Pattern[5].Value, 100);
  // Basic has no weapon set, so a caller that may pass such a kind has to expect null.
  EXPECT_EQ(c.WeaponSetOf(AttackKind::Basic), nullptr);
}

TEST(SupernovaConfigTest, RemoteNumbersReplaceOnlyLeadingEntriesOfACopy) {
  const SupernovaConfig base;
  SupernovaConfig::RemoteNumbers r;
  r.WeaponUnlockCosts = std::vector<std::int64_t>{1, 2};
  // Eight prices meet a ladder of six steps. The last two are dropped, since a merge replaces
  // values but does not change a table's length.
  r.WeaponUpgradeCosts = std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8};
  // Upgrade prices are keyed by effect rather than by index, and this one lands in
  // GeneralUpgrades[1]. Its single price replaces the first level and leaves the other four.
  r.UpgradeCosts[SupernovaEffectId::WeaponSlots] = {9};
  r.PrestigeGainMultValues = std::vector<double>{4, 8};
  r.GainRoot = 3.0;
  const SupernovaConfig merged = base.WithRemoteNumbers(r);

  EXPECT_EQ(merged.WeaponUnlockCosts, (std::vector<std::int64_t>{1, 2, 6500, 65000, 600000}));
  EXPECT_EQ(merged.WeaponUpgradeCosts, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(merged.GeneralUpgrades[1].LevelCosts, (std::vector<std::int64_t>{9, 500, 10500, 105000, 950000}));
  EXPECT_EQ(merged.GeneralUpgrades[0].LevelEffects, (std::vector<double>{4, 8, 12, 24, 48}));
  EXPECT_DOUBLE_EQ(merged.GainRoot, 3.0);
  EXPECT_DOUBLE_EQ(merged.GainScaler, 25800);
  EXPECT_EQ(merged.Name, "SupernovaConfig (RemoteOverride)");
  // The source is untouched.
  EXPECT_EQ(base.WeaponUnlockCosts[0], 20);
  EXPECT_EQ(base.GeneralUpgrades[0].LevelEffects[0], 3);
  // The summary has its own fixed order: the WeaponSlots prices come first although they were set
  // third.
  EXPECT_EQ(r.Summary(), "WeaponSlots prices, weapon unlock prices, weapon upgrade prices, PP Multiplier values, curve root");
}

TEST(SupernovaConfigTest, RemoteNumbersEmptiness) {
  SupernovaConfig::RemoteNumbers r;
  EXPECT_TRUE(r.IsEmpty());
  r.GainRoot = 2.0;
  EXPECT_FALSE(r.IsEmpty());
  SupernovaConfig::RemoteNumbers costs;
  // An effect with an empty price list still counts as content. IsEmpty does not ask whether a
  // merge would change a price.
  costs.UpgradeCosts[SupernovaEffectId::FleetDamageMult] = {};
  EXPECT_FALSE(costs.IsEmpty());
}

}  // namespace
}  // namespace orv::test
