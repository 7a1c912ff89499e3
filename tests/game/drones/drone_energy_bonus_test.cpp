// The drones' energy bonus over the run's energy, as the run build, gear changes and drone
// changes move it in turn.
#include <gtest/gtest.h>

#include "game/drones/drone_energy_bonus.h"
#include "game/seams/drone_hooks.h"
#include "game/state/player_data.h"
#include "tests/game/drones/drone_fixture.h"

namespace orv::test {
namespace {

using drones::DroneEnergyBonus;

using DroneEnergyBonusTest = DroneTest;

void SetBonus(std::int64_t max, float regen) {
  DroneStats::MaxEnergyBonus = max;
  DroneStats::EnergyRegenBonus = regen;
}

TEST_F(DroneEnergyBonusTest, KeepsEveryoneElsesShareThroughChanges) {
  PlayerData::MaxEnergy = 100;
  PlayerData::EnergyRegenPerSecond = 1.0f;
  SetBonus(20, 0.5f);
  DroneEnergyBonus bonus;
  bonus.Capture();
  EXPECT_EQ(PlayerData::MaxEnergy, 120);
  EXPECT_FLOAT_EQ(PlayerData::EnergyRegenPerSecond, 1.5f);

  // Gear equipped mid-run moves the value by its own difference; then the drones change.
  PlayerData::MaxEnergy += 10;
  PlayerData::EnergyRegenPerSecond += 0.25f;
  SetBonus(30, 1.0f);
  bonus.Refresh();
  EXPECT_EQ(PlayerData::MaxEnergy, 140) << "the gear's +10 is kept under the new drone bonus";
  EXPECT_FLOAT_EQ(PlayerData::EnergyRegenPerSecond, 2.25f);

  // Drones unequipped: only the drones' part goes.
  SetBonus(0, 0.0f);
  bonus.Refresh();
  EXPECT_EQ(PlayerData::MaxEnergy, 110);
  EXPECT_FLOAT_EQ(PlayerData::EnergyRegenPerSecond, 1.25f);

  SetBonus(15, 0.0f);
  bonus.Refresh();
  bonus.Restore();
  EXPECT_EQ(PlayerData::MaxEnergy, 110);
  EXPECT_FALSE(bonus.applied());
}

TEST_F(DroneEnergyBonusTest, ARebuildTakesItsOwnBaseAndNoCapStaysNoCap) {
  DroneEnergyBonus bonus;
  SetBonus(20, 0.0f);
  // Before a run exists a change does nothing.
  PlayerData::MaxEnergy = 100;
  bonus.Refresh();
  EXPECT_EQ(PlayerData::MaxEnergy, 100);

  bonus.Capture();
  EXPECT_EQ(PlayerData::MaxEnergy, 120);
  // A build that leaves the written value still counts the old bonus once.
  bonus.Capture();
  EXPECT_EQ(PlayerData::MaxEnergy, 120);
  // A build that writes a fresh base gets the bonus on top of it.
  PlayerData::MaxEnergy = 200;
  bonus.Capture();
  EXPECT_EQ(PlayerData::MaxEnergy, 220);

  PlayerData::MaxEnergy = 0;  // no cap
  bonus.Capture();
  EXPECT_EQ(PlayerData::MaxEnergy, 0);
}

}  // namespace
}  // namespace orv::test
