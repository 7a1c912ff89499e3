// All ten main-game kinds built from the default loadout and flown by the ship over a generated
// planet: each one damages the planet and is credited for it.
#include <gtest/gtest.h>

#include "game/mining/planet_generator.h"
#include "game/state/economy.h"
#include "weapons_fixture.h"

namespace orv::test {
namespace {

TEST_F(WeaponsTest, AllTenKindsFireAndAreCreditedOnOnePlanet) {
  run::PlanetConfig cfg;
  grid = std::make_unique<run::MiningGrid>(cfg.GridSize);
  const auto built = run::BuildMainPlanet(*grid, cfg, 1, 9, false);
  frame = run::PlanetFrame(grid.get(), cfg.WorldRadius);
  CreditEconomy credit;
  EnergyEconomy energy;
  ship.Init(&frame, &credit, &energy);
  ship.RepelStrength = 0.02f;
  ship.SetState({0, 0.5f + frame.CellSize() * static_cast<float>(built.DiskRadius + 1)}, {0, -1});

  weapons::AttackLoadoutConfig loadout;
  const AttackKind kinds[] = {AttackKind::Basic,        AttackKind::RotatingStar,  AttackKind::DrillLance,
                              AttackKind::Mortar,       AttackKind::OrbitingSaw,   AttackKind::ChainArc,
                              AttackKind::ScatterBurst, AttackKind::ShockwaveNova, AttackKind::TreeLightning,
                              AttackKind::Shuriken};
  std::int32_t step = 1;
  for (AttackKind k : kinds) {
    auto w = weapons::BuildAndAddAttack(loadout, ship, AttackState{k, true, step++, 50});
    ASSERT_NE(w, nullptr) << static_cast<int>(k);
    EXPECT_EQ(w->Kind, k);
  }
  EXPECT_EQ(ship.Attacks().size(), std::size(kinds));
  EXPECT_EQ(ship.BasicAttack(), ship.Attacks().front().get());
  const double hp0 = grid->TotalHp();
  for (int i = 0; i < 60 * 20; ++i) {
    ship.Tick(1.0f / 60);
    weapons::WeaponDamageAttribution::Flush();
  }
  EXPECT_LT(grid->TotalHp(), hp0);
  for (AttackKind k : kinds)
    EXPECT_GT(weapons::WeaponDamageAttribution::Damage(k).ToDouble(), 0) << weapons::Attack::NameOf(k);
}

// The weapon list finds a row's weapon through AsAttack every frame: it must answer what a
// dynamic cast does, for every kind and for a ship weapon that is not an attack.
TEST_F(WeaponsTest, AShipWeaponAnswersAsAttackWhatADynamicCastDoes) {
  weapons::AttackLoadoutConfig loadout;
  std::int32_t step = 1;
  for (AttackKind k : {AttackKind::Basic, AttackKind::RotatingStar, AttackKind::DrillLance, AttackKind::Mortar,
                       AttackKind::OrbitingSaw, AttackKind::ChainArc, AttackKind::ScatterBurst,
                       AttackKind::ShockwaveNova, AttackKind::TreeLightning, AttackKind::Shuriken})
    ASSERT_NE(weapons::BuildAndAddAttack(loadout, ship, AttackState{k, true, step++, 1}), nullptr);
  struct Plain : run::ShipWeapon {
    void Tick(float, run::PlayerShip&, const run::PlanetFrame&, CreditEconomy*) override {}
  };
  ship.AddAttack(std::make_shared<Plain>());
  for (const auto& w : ship.Attacks()) EXPECT_EQ(w->AsAttack(), dynamic_cast<weapons::Attack*>(w.get()));
  EXPECT_EQ(ship.Attacks().back()->AsAttack(), nullptr);
}

}  // namespace
}  // namespace orv::test
