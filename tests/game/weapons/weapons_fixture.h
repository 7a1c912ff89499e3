#pragma once
#include "../run/run_fixture.h"
#include "game/mining/player_ship.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::test {

class WeaponsTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    weapons::WeaponDamageAttribution::Reset();
    weapons::Attack::FireSound = [this](AttackKind) { ++sounds; };
  }
  void TearDown() override {
    weapons::Attack::FireSound = nullptr;
    weapons::WeaponDamageAttribution::Reset();
    RunTest::TearDown();
  }

  // A grid of `size` cells on a frame of one world unit per cell, centred on the origin; solid
  // cells listed as (x, y, hp).
  void MakeGrid(int size, std::initializer_list<std::tuple<int, int, double>> cells) {
    grid = GridWith(size, cells);
    frame = run::PlanetFrame(grid.get(), static_cast<float>(size) / 2);
  }
  // Places the ship so that its muzzle sits at the given fractional cell, nose along `heading`.
  void PlaceMuzzle(Vec2 cell, Vec2 heading = {0, 1}) {
    const Vec2 world{cell.x - frame.WorldRadius(), cell.y - frame.WorldRadius()};
    ship.SetState(world - heading * 0.25f, heading);
  }

  // A size x size grid whose every cell is solid with `hp`.
  void MakeFullGrid(int size, double hp) {
    grid = std::make_unique<run::MiningGrid>(size);
    std::vector<double> v(static_cast<std::size_t>(size * size), hp);
    SubtractiveRandom rng(1);
    grid->Generate(&v, run::BlockKindRoller(0, 0, 0), rng);
    grid->ClearDirty();
    frame = run::PlanetFrame(grid.get(), static_cast<float>(size) / 2);
  }
  // The world position of a fractional cell on the fixture frame.
  Vec2 World(Vec2 cell) const { return {cell.x - frame.WorldRadius(), cell.y - frame.WorldRadius()}; }
  // HP a cell has lost.
  double Lost(int x, int y) const { return grid->MaxHp(grid->Index(x, y)) - grid->Hp(grid->Index(x, y)); }
  // Makes the weapon's damage per hit about `d` through its targets-per-second override.
  static void SetDamage(weapons::Attack& a, double d) {
    a.EffectiveTargetsPerSecondOverride = static_cast<float>(a.Dps() / d);
  }

  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  run::PlayerShip ship;
  int sounds = 0;
};

}  // namespace orv::test
