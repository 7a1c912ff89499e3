// The weapon base: damage chain, targets per second, levels and the cooldown cycle.
#include <gtest/gtest.h>

#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::Attack;
using weapons::AttackOrigin;

// A weapon whose estimate and shots the test sets.
struct ProbeAttack : Attack {
  float estimate = 1;
  // Counts calls to Fire, whether or not the shot hits.
  int fired = 0;
  bool hit = true;
  float ComputeEffectiveTargetsPerSecond() const override { return estimate; }
  void Fire(const AttackOrigin& origin, int, run::PlayerShip&, const run::PlanetFrame&, CreditEconomy*) override {
    ++fired;
    // A spawn point is what marks the shot as a hit: without one, Tick plays no sound and reports
    // no activity to the ship.
    if (hit) AddSpawnPoint(origin.Position, {});
  }
};

class DamageChainTest : public WeaponsTest {};

TEST_F(DamageChainTest, LaserAtTwelveHundredDps) {
  Balance::TierBaseDamageTable = {1200};
  Balance::TierRateMultiplierTable = {1.5f};
  weapons::BasicLineAttackConfig cfg;
  cfg.Parameters.PierceCount = 2;
  auto laser = cfg.Build();
  EXPECT_DOUBLE_EQ(laser->Dps(), 1200);
  EXPECT_FLOAT_EQ(laser->RefShotsPerSecond(), 3);
  EXPECT_FLOAT_EQ(laser->EffectiveTargetsPerSecond(), 6);
  // Three shots a second through two cells make six targets a second, so each hit deals 1200 / 6 =
  // 200.
  EXPECT_DOUBLE_EQ(laser->Damage(), 200);
  EXPECT_DOUBLE_EQ(laser->EffectiveDps(&ship), 1200) << "at the reference speed";

  // A column of hard cells above the muzzle: three shots a second of two cells each.
  MakeGrid(16, {});
  std::vector<double> hp(256, 0.0);
  // Cells are indexed x + y * 16, so this fills column 2 from row 8 up. The HP is far above the
  // damage dealt, so no cell breaks and each shot meets the same two cells.
  for (int y = 8; y < 16; ++y) hp[static_cast<std::size_t>(2 + y * 16)] = 1e9;
  SubtractiveRandom rng(1);
  grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  PlaceMuzzle({2.5f, 7.25f});
  laser->Tick(1.0f / 60, ship, frame, nullptr);  // the first shot fires at once
  EXPECT_EQ(sounds, 1);
  // The next second, in frames of 1/60 s.
  const double before = grid->TotalHp();
  // The starting HP was read after the first shot, so only this second counts: 3 shots x 2 cells x
  // 200 = 1200, and three more sounds on top of the first.
  for (int frame_no = 0; frame_no < 60; ++frame_no) laser->Tick(1.0f / 60, ship, frame, nullptr);
  EXPECT_DOUBLE_EQ(before - grid->TotalHp(), 1200);
  EXPECT_EQ(sounds, 4);
}

TEST_F(DamageChainTest, FalloffWeightedCount) {
  struct Case {
    float falloff;
    int hops;
    float count;
  };
  // The count is 1 + f + f^2 and so on, one term per hop: 0.75 over four hops gives 3.05078125. A
  // falloff above 1 counts as 1, one below 0 as 0, and negative hops as none. The largest hop
  // count must neither overflow when the first hit is added nor keep the sum from settling at 2
  // for a falloff of 0.5.
  for (const Case& c : {Case{0.75f, 4, 3.05078125f}, Case{1.5f, 3, 4}, Case{-1, 3, 1}, Case{0.75f, 0, 1}, Case{0.3f, -2, 1},
                       Case{1, 2147483647, 2147483648.0f}, Case{0.5f, 2147483647, 2}})
    EXPECT_FLOAT_EQ(Attack::FalloffWeightedCount(c.falloff, c.hops), c.count) << c.falloff << " " << c.hops;
}

TEST_F(DamageChainTest, LevelsAndStepsAreClamped) {
  ProbeAttack a;
  a.SetUnlockStep(0);
  EXPECT_EQ(a.UnlockStep, 1);
  a.SetLevel(0);
  EXPECT_EQ(a.Level, 1);
  a.SetLevel(250000);
  EXPECT_EQ(a.Level, 100000);
  // Levelling up at the cap leaves the level there.
  a.LevelUp();
  EXPECT_EQ(a.Level, 100000);
}

// Targets per second: the override wins when above 0; an estimate of no cell at all counts one
// cell per shot (instead of 0.0001 targets, which would multiply each hit by ten thousand); a
// hit never deals less than 1.
TEST_F(DamageChainTest, TargetsPerSecondAndDamagePerHit) {
  Balance::TierBaseDamageTable = {300};
  struct Case {
    float override_t, estimate, targets;
    double damage;
  };
  // Damage is 300 over the targets: 300 / 6 = 50, or 300 / 10 = 30 with the override. With no
  // usable estimate the two shots a second count as two targets, giving 150. At 1000 targets the
  // 0.3 per hit is raised to 1.
  for (const Case& c : {Case{0, 6, 6, 50}, Case{10, 6, 10, 30}, Case{-1, 3, 3, 100}, Case{0, 0, 2, 150},
                        Case{0, -4, 2, 150}, Case{0, 1000, 1000, 1}}) {
    ProbeAttack a;
    a.EffectiveTargetsPerSecondOverride = c.override_t;
    a.estimate = c.estimate;
    EXPECT_FLOAT_EQ(a.EffectiveTargetsPerSecond(), c.targets) << c.override_t << " " << c.estimate;
    EXPECT_DOUBLE_EQ(a.Damage(), c.damage) << c.override_t << " " << c.estimate;
  }
}

TEST_F(DamageChainTest, FactorsMultiplyInOrderAndFlatIsAdded) {
  Balance::TierBaseDamageTable = {100};
  InventoryStats::DamageMultiplier = 2;
  DroneStats::DamageMultiplier = 1.5f;
  PrestigeWeaponEffects::DamageMultHandler = [](std::int32_t kind) { return kind == 0 ? 3.0f : 1.0f; };
  PrestigeEffects::Installed.damage_flat = [] { return 7.0; };
  SkillBuffs::DamageMultiplierHandler = [] { return 2.0f; };
  weapons::BasicLineAttack laser;
  // The flat 7 is added after the factors, so none of them scales it: 1800 + 7 = 1807.
  EXPECT_DOUBLE_EQ(laser.Dps(), 100 * 2 * 2 * 1.5 * 3 + 7);
  // The permanent figure leaves out the skill buff, which gives 907 here. The lance also gets a
  // prestige factor of 1, which gives 307.
  EXPECT_DOUBLE_EQ(Attack::PermanentEffectiveDps(AttackKind::Basic, 1, 1), 100 * 2 * 1.5 * 3 + 7);
  EXPECT_DOUBLE_EQ(Attack::PermanentEffectiveDps(AttackKind::DrillLance, 1, 1), 100 * 2 * 1.5 + 7);
}

TEST_F(DamageChainTest, CooldownCycle) {
  MakeGrid(4, {{1, 1, 5}});
  ProbeAttack a;
  ship.AttackSpeed = 10;  // period 0.1 s
  EXPECT_FLOAT_EQ(a.CooldownProgress01(), 1);
  // This frame spans three periods but fires once, and the surplus time is dropped, leaving the
  // cooldown at 0 instead of owing more shots.
  a.Tick(0.3f, ship, frame, nullptr);
  EXPECT_EQ(a.fired, 1) << "one shot per frame at most";
  EXPECT_FLOAT_EQ(a.CooldownRemaining(), 0);
  a.Tick(0.01f, ship, frame, nullptr);
  EXPECT_EQ(a.fired, 2);
  a.Tick(0.05f, ship, frame, nullptr);
  EXPECT_EQ(a.fired, 2);
  // The second shot came 0.01 s after the cooldown ran out, so 0.09 s was left. Another 0.05 s
  // leaves 0.04 of 0.1, a progress of 0.6.
  EXPECT_NEAR(a.CooldownProgress01(), 0.6f, 1e-5);
  EXPECT_LT(ship.TimeSinceAttackActivity(), 1);
  EXPECT_EQ(sounds, 2);

  // No rate, or no grid: the cycle is suspended and the cooldown stays.
  ship.AttackSpeed = 0;
  // One second would easily cover the remaining 0.04 s, so only the missing rate can hold the shot
  // back.
  a.Tick(1, ship, frame, nullptr);
  EXPECT_EQ(a.fired, 2);
  ship.AttackSpeed = 10;
  run::PlanetFrame empty;
  a.Tick(1, ship, empty, nullptr);
  EXPECT_EQ(a.fired, 2);
}

TEST_F(DamageChainTest, AShotThatHitsNothingIsSilent) {
  MakeGrid(4, {{1, 1, 5}});
  ProbeAttack a;
  a.hit = false;
  a.Muted = false;
  a.Tick(0.1f, ship, frame, nullptr);
  EXPECT_EQ(a.fired, 1);
  EXPECT_EQ(sounds, 0);
  // A large value means the ship has not been told of any attack.
  EXPECT_GT(ship.TimeSinceAttackActivity(), 100);
  a.hit = true;
  a.Muted = true;
  // The silent shot still started a cooldown; clearing it lets the next tick fire at once.
  a.ResetCooldown();
  a.Tick(0.1f, ship, frame, nullptr);
  EXPECT_EQ(sounds, 0) << "muted";
  EXPECT_LT(ship.TimeSinceAttackActivity(), 100) << "but the ship still knows it fired";
}

TEST_F(DamageChainTest, LoadoutAndBuild) {
  weapons::AttackLoadoutConfig loadout;
  // Numbers with no weapon in this loadout, including a negative one, give null instead of reading
  // out of range.
  for (int k : {8, 9, 22, -1}) EXPECT_EQ(loadout.Get(k), nullptr) << k;
  for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11}) {
    ASSERT_NE(loadout.Get(k), nullptr) << k;
    EXPECT_EQ(static_cast<int>(loadout.Get(k)->Kind()), k);
  }

  auto laser = std::dynamic_pointer_cast<weapons::BasicLineAttack>(loadout.Basic->Build());
  ASSERT_TRUE(laser);
  EXPECT_EQ(laser->PierceCount, 1);
  EXPECT_EQ(laser->Level, 1);
  EXPECT_EQ(laser->UnlockStep, 1);
  EXPECT_EQ(laser->Name, "Basic");
  EXPECT_EQ(laser->LevelSpecs.size(), 1u);

  loadout.Basic->Parameters.PierceCount = 0;
  loadout.DrillLance->Parameters.PierceCount = 0;
  // The laser raises a pierce count of 0 to 1, while the drill lance keeps its 0.
  EXPECT_EQ(std::dynamic_pointer_cast<weapons::BasicLineAttack>(loadout.Basic->Build())->PierceCount, 1);
  EXPECT_EQ(std::dynamic_pointer_cast<weapons::DrillLanceAttack>(loadout.DrillLance->Build())->PierceCount, 0);

  // Only the lance's pierce count gains 3, so its base of 0 becomes the 3 checked at the end.
  PrestigeWeaponEffects::CountHandler = [](std::int32_t kind, WeaponParamId p, std::int32_t base) {
    return kind == 2 && p == WeaponParamId::PierceCount ? base + 3 : base;
  };
  run::PlayerShip s;
  auto basic = weapons::BuildAndAddAttack(loadout, s, AttackState{AttackKind::Basic, true, 1, 4});
  auto lance = weapons::BuildAndAddAttack(loadout, s, AttackState{AttackKind::DrillLance, true, 2, 9});
  // A kind the loadout lacks builds nothing and adds nothing, so the ship still carries two
  // attacks.
  EXPECT_EQ(weapons::BuildAndAddAttack(loadout, s, AttackState{static_cast<AttackKind>(8), true, 3, 1}), nullptr);
  EXPECT_EQ(s.BasicAttack(), basic.get());
  EXPECT_EQ(s.Attacks().size(), 2u);
  EXPECT_EQ(lance->Level, 9);
  EXPECT_EQ(lance->UnlockStep, 2);
  EXPECT_EQ(std::dynamic_pointer_cast<weapons::DrillLanceAttack>(lance)->PierceCount, 3);
}

}  // namespace
}  // namespace orv::test
