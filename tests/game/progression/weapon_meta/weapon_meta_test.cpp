/*
 * Covers the lasting weapon upgrades bought with prestige points, from reveal and upgrade prices
 * to the numbers the weapons use in a run. The configuration lists an ordered row of upgrades for
 * each weapon, and the save holds just how many of them were bought. PrestigeSystem sells from
 * that list, while WeaponMetaEffects turns the bought part into a cache that PrestigeWeaponEffects
 * reads. A purchase refreshes the cache by itself, but a change to the configuration or the hooks
 * needs MarkDirty. A weapon picks up new counts when its level is applied, and an event can
 * suspend all bonuses without touching the save.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "game/progression/prestige_catalogue.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/weapon_meta/weapon_meta_catalogue.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/run/event_mode_switch.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/live_planet_hooks.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_texts.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {
namespace {

using P = WeaponParamId;

// A cost of 0 means that no price is authored, so the built-in formula sets it. The parameter is
// stored as a plain integer, which lets a test pass one outside the enumeration.
PrestigeConfig::WeaponUpgradeDef Up(P param, float value, std::int64_t cost = 0) {
  PrestigeConfig::WeaponUpgradeDef d;
  d.Param = static_cast<std::int32_t>(param);
  d.Value = value;
  d.Cost = cost;
  return d;
}

// A summon cost of 0 likewise leaves the reveal price to the formula.
PrestigeConfig::WeaponUpgradeSet Set(AttackKind kind, std::vector<PrestigeConfig::WeaponUpgradeDef> ups,
                                     std::int64_t summon = 0) {
  PrestigeConfig::WeaponUpgradeSet s;
  s.Weapon = static_cast<std::int32_t>(kind);
  s.SummonCost = summon;
  s.Upgrades = std::move(ups);
  return s;
}

// Upgrade sets and effect lookups use plain integers, so these two shorten the casts.
std::int32_t K(AttackKind k) { return static_cast<std::int32_t>(k); }
std::int32_t I(P p) { return static_cast<std::int32_t>(p); }

// Each test starts with no configuration, which means formula prices and no bonuses. It fills
// config_ and then calls UseConfig to put it in force.
class WeaponMetaTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    WeaponMetaEffects::SetSuspended(false);
    // The base values come from the fixture's own loadout, so a test can change a starting count
    // and see it in the effect texts.
    WeaponMetaEffects::LoadoutProvider = [this] { return &loadout_; };
    WeaponMetaEffects::Install();
    PrestigeSystem::Config = nullptr;
  }
  void TearDown() override {
    // Config points at a member of this fixture, so it has to be cleared before the fixture goes.
    // MarkDirty then discards what was cached from it.
    PrestigeSystem::Config = nullptr;
    WeaponMetaEffects::SetSuspended(false);
    WeaponMetaEffects::MarkDirty();
    RunTest::TearDown();
  }
  // The system keeps a pointer to config_, not a copy, but the effects cache is built from it. An
  // edit made after this call needs another MarkDirty before the effects show it.
  void UseConfig() {
    PrestigeSystem::Config = &config_;
    WeaponMetaEffects::MarkDirty();
  }
  // Sets the bought count directly, as a loaded save would.
  static void Bought(AttackKind kind, std::int32_t n) { PlayerData::SetWeaponBoughtCount(kind, n); }

  PrestigeConfig config_;
  weapons::AttackLoadoutConfig loadout_;
};

// The built-in prices grow by about 12 percent a step: 93 × 1.12 gives 104, and 93 × 1.12 to the
// ninth gives 258. The price depends on how many weapons are already revealed.
TEST_F(WeaponMetaTest, RevealPricesFollowTheFormulaOrTheAuthoredCost) {
  // Built-in formula (no configuration), then an authored price at position 0 only.
  const std::int64_t builtin[] = {93, 104, 117, 131, 146, 164, 184, 206, 230, 258};
  // Far more than the 1,633 points that all ten reveals cost together, so no refusal below comes
  // from lack of points.
  PlayerData::AwardPrestige(100000, "test");
  for (std::int32_t n = 0; n < 10; ++n) {
    EXPECT_EQ(PrestigeSystem::SummonWeaponCost(), builtin[n]) << n;
    const std::int64_t before = PlayerData::Prestige();
    ASSERT_TRUE(PrestigeSystem::TrySummonWeapon(false)) << n;
    EXPECT_EQ(before - PlayerData::Prestige(), builtin[n]);
  }
  EXPECT_FALSE(PrestigeSystem::CanSummonWeapon());
  EXPECT_FALSE(PrestigeSystem::TrySummonWeapon(true));  // the eleventh is refused, even free
  EXPECT_EQ(PlayerData::WeaponMetaUnlockCount(), 10);

  // An empty edit writes a fresh record, which takes the points and the reveals back to 0 for the
  // second half.
  StoreRecord([](PlayerDataDto&) {});
  PlayerData::DropCache();
  config_.WeaponUpgrades = {Set(AttackKind::Basic, {}, 20), Set(AttackKind::RotatingStar, {})};
  UseConfig();
  EXPECT_EQ(PrestigeSystem::SummonWeaponCost(), 20);
  EXPECT_FALSE(PrestigeSystem::TrySummonWeapon(false));  // no points: nothing changes
  EXPECT_EQ(PlayerData::WeaponMetaUnlockCount(), 0);
  // True makes the reveal free, so it succeeds with no points and the balance stays at 0.
  EXPECT_TRUE(PrestigeSystem::TrySummonWeapon(true));
  EXPECT_EQ(PlayerData::Prestige(), 0);
  EXPECT_EQ(PrestigeSystem::SummonWeaponCost(), 104);  // no authored price: the formula
}

TEST_F(WeaponMetaTest, RevealOrderEndsWithShurikenThenTreeLightning) {
  // Eight free reveals cover positions 0 to 7, which leaves Shuriken at 8 and TreeLightning at 9.
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(PrestigeSystem::TrySummonWeapon(true));
  EXPECT_FALSE(PrestigeSystem::IsWeaponUnlocked(PrestigeSystem::WeaponOrderIndex(AttackKind::Shuriken)));
  ASSERT_TRUE(PrestigeSystem::TrySummonWeapon(true));
  EXPECT_TRUE(PrestigeSystem::IsWeaponUnlocked(PrestigeSystem::WeaponOrderIndex(AttackKind::Shuriken)));
  EXPECT_FALSE(PrestigeSystem::IsWeaponUnlocked(PrestigeSystem::WeaponOrderIndex(AttackKind::TreeLightning)));
  ASSERT_TRUE(PrestigeSystem::TrySummonWeapon(true));
  EXPECT_TRUE(PrestigeSystem::IsWeaponUnlocked(9));
  // Position 0 belongs to Basic, so 0 is also the answer for a weapon outside the order. An index
  // of 0 alone does not prove that a weapon is listed.
  EXPECT_EQ(PrestigeSystem::WeaponOrderIndex(AttackKind::BlackHole), 0);
}

// Each step costs about a fifth more than the one before, as in 47, 56, 67. A weapon later in the
// reveal order starts higher: 73 at position 9 against 47 at position 0.
TEST_F(WeaponMetaTest, UpgradePricesPerPositionAndStep) {
  const std::int64_t first[] = {47, 56, 67, 81, 97, 116, 140};
  const std::int64_t last[] = {73, 87, 105, 125, 151, 181, 217};
  for (std::int32_t b = 0; b < 7; ++b) {
    EXPECT_EQ(PrestigeSystem::WeaponBuyCost(AttackKind::Basic, 0, b), first[b]) << b;
    EXPECT_EQ(PrestigeSystem::WeaponBuyCost(AttackKind::TreeLightning, 9, b), last[b]) << b;
  }
  // A negative bought count is priced as if nothing had been bought.
  EXPECT_EQ(PrestigeSystem::WeaponBuyCost(AttackKind::Basic, 0, -5), 47);
  config_.WeaponUpgrades = {Set(AttackKind::Basic, {Up(P::Damage, 1.5f, 10), Up(P::PierceCount, 2)})};
  UseConfig();
  EXPECT_EQ(PrestigeSystem::WeaponBuyCost(AttackKind::Basic, 0, 0), 10);
  // The second upgrade has no authored cost, so it falls back to the formula's 56 even though the
  // first one is priced at 10.
  EXPECT_EQ(PrestigeSystem::WeaponBuyCost(AttackKind::Basic, 0, 1), 56);
}

TEST_F(WeaponMetaTest, UpgradesAreBoughtStrictlyInOrder) {
  config_.WeaponUpgrades = {Set(AttackKind::ScatterBurst, {Up(P::PelletCount, 5), Up(P::PiercePerPellet, 2),
                                                           Up(P::PelletCount, 7), Up(P::Damage, 2)})};
  UseConfig();
  PlayerData::AwardPrestige(10000, "test");
  const auto k = AttackKind::ScatterBurst;
  // The index must equal the number already bought. With none bought only 0 is accepted, so
  // neither a skip nor a repeat can go through.
  EXPECT_FALSE(PrestigeSystem::TryBuyWeaponUpgrade(k, 1));  // skipping ahead
  EXPECT_TRUE(PrestigeSystem::TryBuyWeaponUpgrade(k, 0));
  EXPECT_FALSE(PrestigeSystem::TryBuyWeaponUpgrade(k, 0));  // already bought
  EXPECT_FALSE(PrestigeSystem::TryBuyWeaponUpgrade(k, 2));
  EXPECT_EQ(PrestigeSystem::WeaponBoughtCount(k), 1);
  EXPECT_TRUE(PrestigeSystem::TryBuyWeaponUpgrade(k, 1));
  EXPECT_TRUE(PrestigeSystem::TryBuyWeaponUpgrade(k, 2));
  // Slot states with three bought: bought, next, (nothing past the list).
  EXPECT_EQ(PrestigeSystem::WeaponSlotState(k, 2), 1);
  EXPECT_EQ(PrestigeSystem::WeaponSlotState(k, 3), 0);
  EXPECT_EQ(PrestigeSystem::WeaponSlotState(k, 4), -1);
  const std::int64_t before = PlayerData::Prestige();
  EXPECT_TRUE(PrestigeSystem::TryBuyWeaponUpgrade(k, 3));
  // ScatterBurst is at position 6 and three upgrades were bought before this one, so the price
  // charged is that of step 3, not of the count after the purchase.
  EXPECT_EQ(before - PlayerData::Prestige(), PrestigeSystem::WeaponBuyCost(k, 6, 3));
  EXPECT_FALSE(PrestigeSystem::TryBuyWeaponUpgrade(k, 4));  // past the end of the list
  EXPECT_EQ(PrestigeSystem::WeaponBoughtCount(k), 4);

  // Not enough points: refused, nothing changes.
  config_.WeaponUpgrades.push_back(Set(AttackKind::Mortar, {Up(P::Radius, 6, 1000000)}));
  // The authored price of 1,000,000 is above the 10,000 points awarded at the start, so only the
  // balance can be the reason.
  EXPECT_FALSE(PrestigeSystem::TryBuyWeaponUpgrade(AttackKind::Mortar, 0));
  EXPECT_EQ(PrestigeSystem::WeaponBoughtCount(AttackKind::Mortar), 0);
}

// The bought part of the list is read from the front, and a later upgrade on the same parameter
// replaces the earlier one. Values are final settings, not steps to be added or multiplied.
TEST_F(WeaponMetaTest, LastBoughtUpgradeNamingAParameterWins) {
  config_.WeaponUpgrades = {Set(AttackKind::ScatterBurst, {Up(P::PelletCount, 5), Up(P::PiercePerPellet, 2),
                                                           Up(P::PelletCount, 7)}),
                            Set(AttackKind::Basic, {Up(P::Damage, 1.5f), Up(P::Damage, 2.0f), Up(P::AttackSpeed, 1.25f)})};
  UseConfig();
  const auto s = K(AttackKind::ScatterBurst), b = K(AttackKind::Basic);
  // Nothing bought: neutral factors, the weapon's own counts.
  EXPECT_EQ(PrestigeWeaponEffects::DamageMult(b), 1.0f);
  EXPECT_EQ(PrestigeWeaponEffects::AttackSpeed(b), 1.0f);
  // The last argument is the weapon's own count, which comes back unchanged when no bought upgrade
  // names the parameter.
  EXPECT_EQ(PrestigeWeaponEffects::Count(s, P::PelletCount, 5), 5);

  Bought(AttackKind::ScatterBurst, 2);
  // The weapon's own count is given as 1 here, so a result of 5 can come only from the upgrade.
  EXPECT_EQ(PrestigeWeaponEffects::Count(s, P::PelletCount, 1), 5);
  EXPECT_EQ(PrestigeWeaponEffects::Count(s, P::PiercePerPellet, 1), 2);
  Bought(AttackKind::ScatterBurst, 3);
  EXPECT_EQ(PrestigeWeaponEffects::Count(s, P::PelletCount, 1), 7);
  EXPECT_EQ(PrestigeWeaponEffects::Count(s, P::PiercePerPellet, 1), 2);

  Bought(AttackKind::Basic, 1);
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(b), 1.5f);
  Bought(AttackKind::Basic, 2);
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(b), 2.0f);  // replaced, not multiplied to 3
  EXPECT_EQ(PrestigeWeaponEffects::AttackSpeed(b), 1.0f);
  Bought(AttackKind::Basic, 3);
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::AttackSpeed(b), 1.25f);
  // A later set of the same kind replaces the earlier one.
  config_.WeaponUpgrades.push_back(Set(AttackKind::Basic, {Up(P::Damage, 4.0f)}));
  // The list was changed in place, which raises no signal, so the cache has to be told. The new
  // set has one upgrade, and the attack speed of the old set is gone even though the saved count
  // is still 3.
  WeaponMetaEffects::MarkDirty();
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(b), 4.0f);
  EXPECT_EQ(PrestigeWeaponEffects::AttackSpeed(b), 1.0f);
}

TEST_F(WeaponMetaTest, CountsRoundHalfToEvenAndClamp) {
  struct Case {
    float value;
    std::int32_t expected;
  };
  // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
  // before the minus sign is applied.
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {2.4f, 2}, {-0.5f, 0}, {1e20f, 2147483647}, {-1e20f, -2147483647 - 1}};
  for (const auto& c : cases) {
    config_.WeaponUpgrades = {Set(AttackKind::OrbitingSaw, {Up(P::BladeCount, c.value)})};
    UseConfig();
    Bought(AttackKind::OrbitingSaw, 1);
    // The weapon's own count of 9 is none of the expected results, so a pass proves that the
    // override was used.
    EXPECT_EQ(PrestigeWeaponEffects::Count(K(AttackKind::OrbitingSaw), P::BladeCount, 9), c.expected) << c.value;
  }
}

// A saved count can be larger than the list, for instance after the list was shortened. It is
// clamped on reading, and the stored number is left alone.
TEST_F(WeaponMetaTest, SavedCountsBeyondTheListAreClampedNotGrown) {
  config_.WeaponUpgrades = {Set(AttackKind::Mortar, {Up(P::Radius, 6), Up(P::Radius, 7)}),
                            Set(AttackKind::ChainArc, {Up(static_cast<P>(40), 3), Up(P::BounceCount, 6)})};
  UseConfig();
  PlayerData::AwardPrestige(10000, "test");
  Bought(AttackKind::Mortar, 1000000);
  EXPECT_EQ(PrestigeSystem::WeaponBoughtCount(AttackKind::Mortar), 2);
  // Index 2 equals the clamped count but lies past the two upgrades, and the next line tries the
  // raw saved count. Both must be refused, or the save would grow further.
  EXPECT_FALSE(PrestigeSystem::TryBuyWeaponUpgrade(AttackKind::Mortar, 2));
  EXPECT_FALSE(PrestigeSystem::TryBuyWeaponUpgrade(AttackKind::Mortar, 1000000));
  EXPECT_EQ(PlayerData::GetWeaponBoughtCount(AttackKind::Mortar), 1000000);  // left as saved, not raised
  EXPECT_EQ(PrestigeWeaponEffects::Count(K(AttackKind::Mortar), P::Radius, 5), 7);
  EXPECT_EQ(PrestigeSystem::WeaponSlotState(AttackKind::Mortar, 1), 1);
  PlayerData::SetWeaponBoughtCount(AttackKind::Mortar, -3);
  EXPECT_EQ(PrestigeSystem::WeaponBoughtCount(AttackKind::Mortar), 0);
  // A parameter outside the enumeration is skipped; the rest of the list still applies.
  Bought(AttackKind::ChainArc, 2);
  EXPECT_EQ(PrestigeWeaponEffects::Count(K(AttackKind::ChainArc), P::BounceCount, 4), 6);
  // NaN marks a parameter with no override. It has to be tested with isnan, because NaN compares
  // unequal even to itself.
  EXPECT_TRUE(std::isnan(WeaponMetaEffects::Raw(K(AttackKind::ChainArc), 40)));
  // A revealed count past the table reads as all ten.
  StoreRecord([](PlayerDataDto& d) { d.WeaponMetaUnlockCount = 500; });
  PlayerData::DropCache();
  EXPECT_EQ(PrestigeSystem::RevealedWeaponCount(), 10);
  EXPECT_FALSE(PrestigeSystem::TrySummonWeapon(true));
}

// Building a weapon and later re-applying its level are separate steps. The overrides are read in
// SetLevel, so a weapon built before the purchase keeps its old counts until then.
TEST_F(WeaponMetaTest, RealWeaponsReadTheOverridesWhenTheyApplyTheirLevel) {
  config_.WeaponUpgrades = {Set(AttackKind::ScatterBurst, {Up(P::PelletCount, 9), Up(P::PiercePerPellet, 3)}),
                            Set(AttackKind::OrbitingSaw, {Up(P::BladeCount, 5)}),
                            Set(AttackKind::Basic, {Up(P::PierceCount, 4), Up(P::Damage, 2.0f)})};
  UseConfig();
  auto burst = std::dynamic_pointer_cast<weapons::ScatterBurstAttack>(loadout_.ScatterBurst->Build());
  auto saw = std::dynamic_pointer_cast<weapons::OrbitingSawAttack>(loadout_.OrbitingSaw->Build());
  auto laser = std::dynamic_pointer_cast<weapons::BasicLineAttack>(loadout_.Basic->Build());
  ASSERT_TRUE(burst && saw && laser);
  EXPECT_EQ(burst->PelletCount, 5);
  EXPECT_EQ(saw->BladeCount, 2);
  // Taken before the purchase as the base for the doubled damage checked below.
  const double dps = laser->Dps();

  Bought(AttackKind::ScatterBurst, 1);
  Bought(AttackKind::OrbitingSaw, 1);
  Bought(AttackKind::Basic, 2);
  // Sets each weapon to the level it already has, which is enough to make it read the overrides
  // again.
  for (auto* a : {static_cast<weapons::Attack*>(burst.get()), static_cast<weapons::Attack*>(saw.get()),
                  static_cast<weapons::Attack*>(laser.get())})
    a->SetLevel(a->Level);
  EXPECT_EQ(burst->PelletCount, 9);
  EXPECT_EQ(burst->PiercePerPellet, 1);  // the second upgrade is not bought
  EXPECT_EQ(saw->BladeCount, 5);
  EXPECT_EQ(laser->PierceCount, 4);
  // The tolerance is scaled by the damage itself, so the check stays equally strict whatever the
  // base value is.
  EXPECT_NEAR(laser->Dps(), 2 * dps, 1e-9 * dps);

  // Inside the solar event every weapon reads its base values.
  WeaponMetaEffects::SetSuspended(true);
  // Suspending does not reach into a weapon that is already built, so its count returns to 5 only
  // once the level is applied again. The damage factor below is looked up directly and changes at
  // once.
  burst->SetLevel(burst->Level);
  EXPECT_EQ(burst->PelletCount, 5);
  EXPECT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::Basic)), 1.0f);
  WeaponMetaEffects::SetSuspended(false);
  // Lifting the suspension brings the bonus back from the saved count, with no new purchase.
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::Basic)), 2.0f);
}

// The cache connects to the purchase signal in Install, so a listener added later must already
// find the new value. If the order were reversed, a weapon re-levelled from such a handler would
// take the old count.
TEST_F(WeaponMetaTest, AListenerMadeAfterTheInstallReadsTheNewPurchase) {
  // The run driver re-levels its weapons from its own handler of the same event.
  config_.WeaponUpgrades = {Set(AttackKind::OrbitingSaw, {Up(P::BladeCount, 4)})};
  UseConfig();
  // This read fills the cache with the old state, so a cache that was not refreshed would give 2
  // again below.
  EXPECT_EQ(PrestigeWeaponEffects::Count(K(AttackKind::OrbitingSaw), P::BladeCount, 2), 2);
  // A value no count here can give, which shows whether the handler ran at all.
  std::int32_t seen = -1;
  auto c = PlayerData::WeaponUpgradesChanged.Connect(
      [&] { seen = PrestigeWeaponEffects::Count(K(AttackKind::OrbitingSaw), P::BladeCount, 2); });
  Bought(AttackKind::OrbitingSaw, 1);
  // The handler writes to a local variable, so it must be disconnected before the test returns.
  c.Disconnect();
  EXPECT_EQ(seen, 4);
}

// The left side is the value from the closest earlier upgrade on the same parameter, or the
// weapon's base if there is none. Index 2 therefore reads 5 to 7, because index 0 had set 5.
// Nothing is bought in this test: the texts follow from the list and the index alone.
TEST_F(WeaponMetaTest, EffectTextsShowBeforeAndAfter) {
  config_.WeaponUpgrades = {Set(AttackKind::ScatterBurst, {Up(P::PelletCount, 5), Up(P::PiercePerPellet, 2),
                                                           Up(P::PelletCount, 7), Up(P::Damage, 1.5f),
                                                           Up(P::Damage, 2.0f), Up(P::AttackSpeed, 1.125f)})};
  UseConfig();
  // Differs from the usual 5, so the first text shows that the base is read from the loadout.
  loadout_.ScatterBurst->Parameters.PelletCount = 4;
  const auto k = AttackKind::ScatterBurst;
  const std::pair<std::int32_t, std::string> cases[] = {
      {0, "4 \u2192 5"}, {1, "1 \u2192 2"}, {2, "5 \u2192 7"}, {3, "x1 \u2192 x1.5"}, {4, "x1.5 \u2192 x2"},
      {5, "x1 \u2192 x1.13"}, {6, ""}, {-1, ""}};
  for (const auto& [index, text] : cases) EXPECT_EQ(WeaponMetaEffects::WeaponUpgradeEffectText(k, index), text) << index;
  // No run loadout: counts start from 0.
  WeaponMetaEffects::LoadoutProvider = [] { return static_cast<const weapons::AttackLoadoutConfig*>(nullptr); };
  EXPECT_EQ(WeaponMetaEffects::WeaponUpgradeEffectText(k, 0), "0 \u2192 5");
  EXPECT_EQ(WeaponMetaEffects::UpgradesOf(AttackKind::BlackHole), nullptr);
  EXPECT_EQ(WeaponMetaEffects::WeaponUpgradeEffectText(AttackKind::Mortar, 0), "");
}

// Two other sources feed the cache. The first reports a weapon with a bought count of 2, which
// gives damage 1 + 2 = 3, and its steps 0 and 1 set the comet count to 3 and then 4, the last one
// winning. The second gives a damage factor directly.
TEST_F(WeaponMetaTest, OtherWeaponFamiliesReadThroughTheSameCache) {
  WeaponMetaEffects::Installed.supernova_weapons = [] {
    return std::vector<std::pair<AttackKind, std::int32_t>>{{AttackKind::Starfall, 2}};
  };
  WeaponMetaEffects::Installed.supernova_damage_at = [](std::int32_t b) { return 1.0f + static_cast<float>(b); };
  WeaponMetaEffects::Installed.supernova_attack_speed_at = [](std::int32_t) { return 1.5f; };
  WeaponMetaEffects::Installed.supernova_step = [](AttackKind, std::int32_t i) {
    return std::optional<std::pair<std::int32_t, float>>({I(P::CometCount), 3.0f + static_cast<float>(i)});
  };
  WeaponMetaEffects::Installed.exotic_weapons = [] {
    return std::vector<std::pair<AttackKind, float>>{{AttackKind::IonCage, 2.5f}};
  };
  // Replacing the hooks raises no signal, so the cache has to be rebuilt by hand.
  WeaponMetaEffects::MarkDirty();
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::Starfall)), 3.0f);
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::AttackSpeed(K(AttackKind::Starfall)), 1.5f);
  EXPECT_EQ(PrestigeWeaponEffects::Count(K(AttackKind::Starfall), P::CometCount, 1), 4);
  EXPECT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::IonCage)), 2.5f);
  // A locked exotic weapon has no entry.
  EXPECT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::GravityClaw)), 1.0f);
}

// A weapon or parameter may be given by name or by number: 2 is read as PelletCount and 10 as
// TreeLightning. The cost, the summon cost and the whole upgrade list may be left out.
TEST_F(WeaponMetaTest, CatalogueReadsNamesAndRefusesBadFiles) {
  std::vector<PrestigeConfig::WeaponUpgradeSet> sets;
  ASSERT_TRUE(ReadWeaponUpgradeSets(
      R"({"WeaponUpgrades": [{"Weapon": "Shuriken", "SummonCost": 12,
          "Upgrades": [{"Param": "ShurikenDistance", "Value": 6, "Cost": 3}, {"Param": 2, "Value": 1.5}]},
          {"Weapon": 10}]})",
      sets));
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].Weapon, K(AttackKind::Shuriken));
  EXPECT_EQ(sets[0].SummonCost, 12);
  ASSERT_EQ(sets[0].Upgrades.size(), 2u);
  EXPECT_EQ(sets[0].Upgrades[0].Param, I(P::ShurikenDistance));
  EXPECT_EQ(sets[0].Upgrades[0].Cost, 3);
  EXPECT_EQ(sets[0].Upgrades[1].Param, I(P::PelletCount));
  EXPECT_EQ(sets[1].Weapon, K(AttackKind::TreeLightning));

  // One fault for each text: no JSON, no array, a weapon that exists but has no place in this
  // list, a number out of range, a missing weapon and an unknown parameter name.
  const char* bad[] = {"not json", R"({"WeaponUpgrades": 3})", R"({"WeaponUpgrades": [{"Weapon": "Starfall"}]})",
                       R"({"WeaponUpgrades": [{"Weapon": 12}]})", R"({"WeaponUpgrades": [{"Upgrades": []}]})",
                       R"({"WeaponUpgrades": [{"Weapon": "Basic", "Upgrades": [{"Param": "Pellets"}]}]})"};
  for (const char* text : bad) {
    // Starts from the two good sets, so a refused file must leave the caller's list as it was
    // rather than half filled.
    std::vector<PrestigeConfig::WeaponUpgradeSet> kept = sets;
    EXPECT_FALSE(ReadWeaponUpgradeSets(text, kept)) << text;
    EXPECT_EQ(kept.size(), 2u) << text;
  }
}

// Checks the data file itself, so editing the shipped upgrades can break this test without any
// code change.
TEST_F(WeaponMetaTest, ShippedCatalogueIsSaneAndTheFirstUpgradeFollowsTheFirstPrestige) {
  PrestigeConfig cfg;
  ASSERT_TRUE(LoadWeaponUpgradeSets(std::string(ORV_SOURCE_DIR) + "/assets", cfg));
  ASSERT_EQ(cfg.WeaponUpgrades.size(), 10u);
  std::set<std::int32_t> kinds;
  for (const auto& set : cfg.WeaponUpgrades) {
    kinds.insert(set.Weapon);
    EXPECT_GE(set.Upgrades.size(), 5u) << set.Weapon;
    // Every parameter is one the weapon reads, so no bought upgrade is without effect.
    const auto reads = weapons::ParamsOf(static_cast<AttackKind>(set.Weapon));
    for (const auto& u : set.Upgrades) {
      // Stops the test here, since the name lookup and the checks below rely on a parameter within
      // the table.
      ASSERT_TRUE(u.Param >= 0 && u.Param < kWeaponParamCount);
      EXPECT_NE(std::find(reads.begin(), reads.end(), static_cast<P>(u.Param)), reads.end())
          << set.Weapon << " " << WeaponParamName(u.Param);
      // Parameters 0 and 1 are multipliers and must improve the weapon without more than tripling
      // it. The others are counts, which must be whole so that rounding does not alter them.
      if (u.Param <= 1) EXPECT_TRUE(u.Value > 1.0f && u.Value <= 3.0f) << set.Weapon;
      else EXPECT_EQ(u.Value, std::round(u.Value)) << set.Weapon;
    }
  }
  // Together with the size check this means one set for each weapon that can be revealed, with no
  // kind listed twice.
  for (AttackKind k : PrestigeSystem::WeaponOrder) EXPECT_TRUE(kinds.count(K(k))) << K(k);
  // The run build hands the shipped prestige configuration over; it carries the same sets.
  EXPECT_EQ(ShippedPrestigeConfig(std::string(ORV_SOURCE_DIR) + "/assets")->WeaponUpgrades.size(), 10u);

  // A first prestige pays at least the minimum gain, which buys the first reveal and upgrade.
  PrestigeSystem::Config = &cfg;
  // The smallest possible gain has to cover the first reveal and the first upgrade together, since
  // both are paid from this one award. Raising either price in the catalogue can break this.
  PlayerData::AwardPrestige(cfg.GainMinimum, "prestige");
  ASSERT_TRUE(PrestigeSystem::TrySummonWeapon(false));
  EXPECT_TRUE(PrestigeSystem::TryBuyWeaponUpgrade(AttackKind::Basic, 0));
}

// The switch into the solar event suspends the run's bonuses once; both caches hear it (and the
// supernova cache will, as a third listener).
TEST_F(WeaponMetaTest, TheSolarEventSuspendsThePrestigeAndTheWeaponCaches) {
  using events::EventModeHooks;
  PrestigeUpgrades::Install();
  PrestigeUpgrades::SetSuspended(false);
  config_.WeaponUpgrades = {Set(AttackKind::Basic, {Up(P::Damage, 2)})};
  UseConfig();
  Bought(AttackKind::Basic, 1);
  // Confirms that the bonus works before the event, so the 1.0 seen inside it can come only from
  // the suspension.
  ASSERT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::Basic)), 2.0f);
  EventModeHooks::HasConfig = [](events::EventModeId) { return true; };
  {
    // A switch with empty run callbacks is enough, because the suspension reaches both caches
    // without a run.
    run::EventModeSwitch modes{run::EventModeSwitch::Run{}};
    ASSERT_TRUE(modes.Enter(events::EventModeId::Solar));
    EXPECT_TRUE(PrestigeUpgrades::Suspended());
    EXPECT_TRUE(WeaponMetaEffects::Suspended());
    EXPECT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::Basic)), 1.0f);
    modes.Exit(events::EventModeId::Solar, false);
    EXPECT_FALSE(PrestigeUpgrades::Suspended());
    EXPECT_FALSE(WeaponMetaEffects::Suspended());
    // Leaving the event restores the factor from the saved purchase.
    EXPECT_FLOAT_EQ(PrestigeWeaponEffects::DamageMult(K(AttackKind::Basic)), 2.0f);
  }
  // The hook is shared by the whole process, so the stub must not stay for later tests.
  EventModeHooks::Reset();
}

// Without a loadout of its own the cache reads the one the run installs on the floor; with no run
// the counts start from 0.
TEST_F(WeaponMetaTest, BaseCountsComeFromTheRunsInstalledLoadout) {
  // With no provider the cache turns to the handler a run installs. This differs from a provider
  // that returns null, which an earlier test uses.
  WeaponMetaEffects::LoadoutProvider = nullptr;
  loadout_.ScatterBurst->Parameters.PelletCount = 4;
  const auto k = AttackKind::ScatterBurst;
  EXPECT_EQ(WeaponMetaEffects::WeaponParamBase(k, I(P::PelletCount)), 0.0f) << "no run";
  {
    // The handle keeps the handler installed until the block ends, which stands for the life of a
    // run.
    HookHandle run = LivePlanetHooks::AttackLoadoutHandler.Install([this] { return &loadout_; });
    EXPECT_EQ(WeaponMetaEffects::WeaponParamBase(k, I(P::PelletCount)), 4.0f);
  }
  // The base is 0 again as soon as the handle is gone, so no pointer to the old loadout is kept.
  EXPECT_EQ(WeaponMetaEffects::WeaponParamBase(k, I(P::PelletCount)), 0.0f) << "the run is gone";
}

}  // namespace
}  // namespace orv::test
