/*
 * Checks how stored upgrade levels become the multipliers and the slot bonus that other code
 * reads. The tests write levels into PlayerData and read the results through SupernovaEffects, in
 * one case also through the SupernovaEffectHooks that lower layers use. Suspension and an edited
 * config cover the cases where a result changes although the stored level does not.
 */
#include <gtest/gtest.h>

#include "game/seams/event_mode_hooks.h"
#include "tests/game/supernova/supernova_fixture.h"

namespace orv::test {
namespace {

constexpr std::int32_t Id(SupernovaEffectId id) { return static_cast<std::int32_t>(id); }

TEST_F(SupernovaTest, EffectsReadTheTableValueOfEachLevel) {
  using E = SupernovaEffectId;
  // With nothing bought, a multiplier reads 1 and the slot bonus 0, so callers can multiply or add
  // without a special case.
  EXPECT_DOUBLE_EQ(SupernovaEffects::PrestigeGainMult(), 1);
  EXPECT_EQ(SupernovaEffects::WeaponSlotBonus(), 0);
  PlayerData::SetSupernovaUpgradeLevel(Id(E::PrestigeGainMult), 5);
  PlayerData::SetSupernovaUpgradeLevel(Id(E::WeaponSlots), 5);
  PlayerData::SetSupernovaUpgradeLevel(Id(E::WeaponDamageMult), 6);
  PlayerData::SetSupernovaUpgradeLevel(Id(E::AllWeaponDamageMult), 8);
  PlayerData::SetSupernovaUpgradeLevel(Id(E::FleetDamageMult), 5);
  EXPECT_DOUBLE_EQ(SupernovaEffects::PrestigeGainMult(), 48);
  EXPECT_EQ(SupernovaEffects::WeaponSlotBonus(), 5);
  EXPECT_DOUBLE_EQ(SupernovaEffects::WeaponDamageMult(AttackKind::Quasar), 8);
  EXPECT_DOUBLE_EQ(SupernovaEffects::AllWeaponDamageMult(), 256);
  EXPECT_DOUBLE_EQ(SupernovaEffects::FleetDamageMult(), 32);
  // Only the supernova kinds take their own damage factor.
  for (AttackKind k : {AttackKind::Basic, AttackKind::Shuriken, AttackKind::PhotonCascade, AttackKind::PrismLattice})
    EXPECT_DOUBLE_EQ(SupernovaEffects::WeaponDamageMult(k), 1) << static_cast<int>(k);

  // The readers below the supernova layer see the same values through their hooks.
  EXPECT_EQ(SupernovaEffectHooks::WeaponSlotBonus(), 5);
  EXPECT_FLOAT_EQ(SupernovaEffectHooks::WeaponDamageMult(12), 8);
  EXPECT_FLOAT_EQ(SupernovaEffectHooks::AllWeaponDamageMult(), 256);
  EXPECT_FLOAT_EQ(SupernovaEffectHooks::FleetDamageMult(), 32);
  // The supernova factor of 48 multiplies the player's own gain multiplier instead of replacing
  // it.
  EXPECT_DOUBLE_EQ(PrestigeSystem::TotalGainMultiplier(), 48 * static_cast<double>(PlayerData::PrestigeGainMultiplier()));
}

TEST_F(SupernovaTest, SuspensionReadsNeutralAndRaisesOnlyOnAChange) {
  PlayerData::SetSupernovaUpgradeLevel(Id(SupernovaEffectId::WeaponSlots), 3);
  PlayerData::SetSupernovaUpgradeLevel(Id(SupernovaEffectId::AllWeaponDamageMult), 2);
  EXPECT_EQ(SupernovaEffects::WeaponSlotBonus(), 3);
  Recorder<> changed(SupernovaEffects::Changed);
  // Suspension arrives here as an event mode signal. It hides the effects but leaves the stored
  // levels alone, which is why the bonus is back at 3 once it is lifted.
  events::EventModeHooks::SuspendRunEffects.Emit(true);
  EXPECT_EQ(changed.count(), 1u);
  EXPECT_EQ(SupernovaEffects::WeaponSlotBonus(), 0);
  EXPECT_DOUBLE_EQ(SupernovaEffects::AllWeaponDamageMult(), 1);
  // The signal has already suspended the effects, so this call changes nothing and must not raise
  // Changed again.
  SupernovaEffects::SetSuspended(true);
  EXPECT_EQ(changed.count(), 1u);
  SupernovaEffects::SetSuspended(false);
  EXPECT_EQ(SupernovaEffects::WeaponSlotBonus(), 3);
}

TEST_F(SupernovaTest, SlotValuesRoundHalfToEvenAndNeverGoNegative) {
  SupernovaConfig c;
  // 2.5 goes to 2 and 3.5 to 4, each to its even neighbour, and -4 is cut to 0 so that an upgrade
  // cannot take slots away.
  c.GeneralUpgrades[1].LevelEffects = {2.5, 3.5, -4};
  SupernovaSystem::Config = &c;
  struct Case { std::int32_t level; std::int32_t bonus; };
  for (const auto [level, bonus] : {Case{1, 2}, Case{2, 4}, Case{3, 0}}) {
    PlayerData::SetSupernovaUpgradeLevel(Id(SupernovaEffectId::WeaponSlots), level);
    EXPECT_EQ(SupernovaEffects::WeaponSlotBonus(), bonus) << level;
  }
  // A non-positive multiplier leaves the effect neutral; two definitions of one effect combine.
  c.GeneralUpgrades[2].LevelEffects = {0};
  c.GeneralUpgrades.push_back(c.GeneralUpgrades[3]);
  // The system holds the address of c, and editing c in place announces nothing, so the effects
  // have to be told to read the tables again.
  SupernovaEffects::Invalidate();
  PlayerData::SetSupernovaUpgradeLevel(Id(SupernovaEffectId::AllWeaponDamageMult), 1);
  PlayerData::SetSupernovaUpgradeLevel(Id(SupernovaEffectId::FleetDamageMult), 2);
  EXPECT_DOUBLE_EQ(SupernovaEffects::AllWeaponDamageMult(), 1);
  // Level 2 is worth 4 in both definitions, and they multiply: 4 x 4 = 16.
  EXPECT_DOUBLE_EQ(SupernovaEffects::FleetDamageMult(), 16);
}

}  // namespace
}  // namespace orv::test
