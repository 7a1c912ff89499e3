/*
 * Checks the prestige upgrade rules against the stored player state: reveals and purchases with
 * their refusals, then the totals gameplay reads from the stored levels. The fixture points the
 * static PrestigeSystem::Config at its own upgrade list and installs the upgrade effects, so a
 * level written through PlayerData shows up in PrestigeEffects with no further step. Config, the
 * installed hooks and the suspended flag outlive a test, which is why setup and teardown put them
 * in a known state.
 */
#include <gtest/gtest.h>

#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "tests/game/state/state_fixture.h"

namespace orv::test {
namespace {

PrestigeConfig::UpgradeDef Upgrade(PrestigeEffectId effect, double lo, double hi, std::int32_t max_level) {
  PrestigeConfig::UpgradeDef d;
  d.Effect = effect;
  d.EffectCurve = {CurveShape::Linear, lo, hi};
  d.MaxLevel = max_level;
  return d;
}

class PrestigeUpgradesTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    // Two entries share DamageMult so that a test can tell multiplying from adding, and 2.5 slots
    // sit exactly on a rounding tie.
    config_.GeneralUpgrades = {Upgrade(PrestigeEffectId::DamageMult, 1.5, 1.5, 1),
                               Upgrade(PrestigeEffectId::DamageMult, 2, 2, 1),
                               Upgrade(PrestigeEffectId::CreditFlat, 5, 7, 2),
                               Upgrade(PrestigeEffectId::WeaponSlots, 2.5, 2.5, 1)};
    PrestigeSystem::Config = &config_;
    PrestigeUpgrades::SetSuspended(false);
    PrestigeUpgrades::Install();
  }
  void TearDown() override {
    // Config points into this fixture, so it is cleared before config_ is destroyed.
    PrestigeSystem::Config = nullptr;
    PrestigeSystem::Installed = {};
    PrestigeUpgrades::SetSuspended(false);
    StateTest::TearDown();
  }
  PrestigeConfig config_;
};

TEST_F(PrestigeUpgradesTest, RevealAndBuyInOrderWithinTheList) {
  EXPECT_FALSE(PrestigeUpgrades::TryUpgrade(0));  // not revealed yet
  EXPECT_FALSE(PrestigeUpgrades::TrySummon(false));  // no points
  EXPECT_TRUE(PrestigeUpgrades::TrySummon(true));
  EXPECT_EQ(PlayerData::Prestige(), 0);
  PlayerData::AwardPrestige(1000, "test");
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(PrestigeUpgrades::TrySummon(false)) << i;
  EXPECT_FALSE(PrestigeUpgrades::TrySummon(false));  // past the end of the list
  // After the free first reveal the prices are 47 x 1.12^n to the nearest point: 52.64, 58.96 and
  // 66.03 become 53, 59 and 66, which leaves 822.
  EXPECT_EQ(PlayerData::Prestige(), 1000 - (53 + 59 + 66));

  EXPECT_TRUE(PrestigeUpgrades::TryUpgrade(0));
  EXPECT_TRUE(PrestigeUpgrades::IsMaxed(0));
  EXPECT_FALSE(PrestigeUpgrades::TryUpgrade(0));
  // Index 4 is the first one past the four entries; the huge and the negative index must be
  // refused as well, without growing the stored list.
  EXPECT_FALSE(PrestigeUpgrades::TryUpgrade(4));
  EXPECT_FALSE(PrestigeUpgrades::TryUpgrade(1 << 30));
  EXPECT_FALSE(PrestigeUpgrades::TryUpgrade(-1));
  // Refused purchases leave the stored level list at the authored length.
  EXPECT_LE(PlayerData::Record().PrestigeUpgradeLevels.size(), config_.GeneralUpgrades.size());
}

TEST_F(PrestigeUpgradesTest, TotalsFoldLevelsAndReadNeutralWhileSuspended) {
  EXPECT_DOUBLE_EQ(PrestigeEffects::DamageMult(), 1.0);
  EXPECT_DOUBLE_EQ(PrestigeEffects::CreditFlat(), 0.0);
  EXPECT_EQ(PrestigeEffects::WeaponSlotBonus(), 0);
  PlayerData::SetPrestigeUpgradeLevel(0, 1);
  PlayerData::SetPrestigeUpgradeLevel(1, 1);
  PlayerData::SetPrestigeUpgradeLevel(2, 2);
  PlayerData::SetPrestigeUpgradeLevel(3, 1);
  // The factors multiply, 1.5 x 2 = 3; adding their bonuses would give 2.5.
  EXPECT_FLOAT_EQ(PrestigeEffects::DamageMult(), 3.0f);
  EXPECT_DOUBLE_EQ(PrestigeEffects::CreditFlat(), 7.0);
  EXPECT_EQ(PrestigeEffects::WeaponSlotBonus(), 2);  // 2.5 half to even
  PrestigeUpgrades::SetSuspended(true);
  EXPECT_FLOAT_EQ(PrestigeEffects::DamageMult(), 1.0f);
  EXPECT_DOUBLE_EQ(PrestigeEffects::CreditFlat(), 0.0);
  PrestigeUpgrades::SetSuspended(false);
  EXPECT_FLOAT_EQ(PrestigeEffects::DamageMult(), 3.0f);
}

TEST_F(PrestigeUpgradesTest, TheEnergyBonusesReadRoundedHalfToEvenAndNeutralWhileSuspended) {
  // Config holds the address of config_, so a list replaced after SetUp still takes effect.
  config_.GeneralUpgrades = {Upgrade(PrestigeEffectId::EnergyMax, 2.5, 3.5, 2),
                             Upgrade(PrestigeEffectId::EnergyRegen, 0.25, 0.5, 2)};
  struct Case {
    std::int32_t level;
    std::int64_t cap_bonus;
    float regen_bonus;
  };
  // 2.5 reads as 2 and 3.5 as 4: rounding half up would fail level 1, and truncating would fail
  // level 2.
  for (const Case c : {Case{0, 0, 0.0f}, {1, 2, 0.25f}, {2, 4, 0.5f}}) {
    PlayerData::SetPrestigeUpgradeLevel(0, c.level);
    PlayerData::SetPrestigeUpgradeLevel(1, c.level);
    EXPECT_EQ(PrestigeEffects::EnergyMaxBonus(), c.cap_bonus) << "level " << c.level;
    EXPECT_FLOAT_EQ(PrestigeEffects::EnergyRegenBonus(), c.regen_bonus) << "level " << c.level;
  }
  PrestigeUpgrades::SetSuspended(true);
  EXPECT_EQ(PrestigeEffects::EnergyMaxBonus(), 0);
  EXPECT_FLOAT_EQ(PrestigeEffects::EnergyRegenBonus(), 0.0f);
}

}  // namespace
}  // namespace orv::test
