#pragma once
// A fresh save with the shipped drone catalogue and the built-in drone-mining settings.
#include <memory>
#include <string>

#include "game/drones/drone_config.h"
#include "game/drones/drone_mining_config.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/localization/localization.h"
#include "game/weapons/weapon_damage_attribution.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {

class DroneTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    drones::DroneMiningSave::DropCache();
    catalogue = std::make_shared<drones::DroneConfig>(drones::LoadDroneConfig(Loc::AssetDir()));
    drones::DroneSystem::SetConfig(catalogue);
    mining = std::make_shared<drones::DroneMiningConfig>();
    drones::DroneOmnium::SetConfig(mining);
    drones::DroneSystem::SetStatsSuspended(false);
    drones::DroneMiningSave::DropCache();  // each test starts before the first load
    // Strikes an earlier test left unflushed would be credited to this one's fresh metrics.
    weapons::WeaponDamageAttribution::Reset();
  }
  void TearDown() override {
    weapons::WeaponDamageAttribution::Reset();
    drones::DroneMiningSave::DropCache();
    drones::DroneSystem::SetConfig(nullptr);
    drones::DroneOmnium::SetConfig(nullptr);
    DroneStats::Reset();
    RunTest::TearDown();
  }

  static drones::DroneMiningData& Data() { return drones::DroneMiningSave::Get(); }
  const drones::DroneDefinition* Def(const std::string& id) const { return catalogue->Get(id); }
  static void Give(drones::SpaceOreType ore, int amount) { Data().AddOre(ore, amount); }
  static void Own(const std::string& id, int level = 1) { Data().OwnedDrones.push_back({id, level}); }

  std::shared_ptr<drones::DroneConfig> catalogue;
  std::shared_ptr<drones::DroneMiningConfig> mining;
};

}  // namespace orv::test
