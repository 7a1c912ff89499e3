// The exotic weapon's scenarios: a planet of the exotic galaxies with its exotic blocks, and the
// photon cascade in each of its builds cutting into the largest planet.
#include <vector>

#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/run/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/exotic_attack.h"

namespace orv {

namespace {

// The exotic galaxies reached: the feature is open and planets from galaxy 10 on carry blocks.
void ReachExoticGalaxy(std::int32_t galaxy, std::int32_t planet) {
  for (std::int32_t g = 2; g <= galaxy; ++g) run::SectorProgress::UnlockGalaxy(g);
  run::SectorProgress::TravelTo(galaxy);
  run::SectorProgress::SetCurrent(planet);
}

// The largest planet of galaxy 12 with the photon cascade on the ship in a fixed build.
void CascadeOnLargestPlanet(std::int32_t evo1, std::int32_t evo2) {
  ReachExoticGalaxy(12, 9);
  PlayerData::AddExoticShards(AttackKind::PhotonCascade, 450000, false);  // five stars: unlocked
  run::PlanetMiningSetup::TuneShip = [evo1, evo2](run::ShipView& view) {
    run::PlayerShip& ship = view.Logic();
    weapons::AttackLoadoutConfig loadout;
    auto weapon = weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::PhotonCascade, true, 2, 1});
    if (auto* exotic = dynamic_cast<weapons::ExoticAttack*>(weapon.get())) exotic->LockBuild(5, evo1, evo2);
    view.AddWeapon(weapon);
    ship.RepelStrength = 0.02f;
  };
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace

ORV_SCENARIO(ExoticBlocks, "exotic-blocks", "planet 5 of galaxy 12 with its exotic blocks among the rock") {
  ReachExoticGalaxy(12, 5);
  SceneManager::LoadScene("GameplayScene");
}

ORV_SCENARIO(ExoticPhotonCascade, "exotic-photon-cascade", "the photon cascade's lattice cutting into the largest planet") {
  CascadeOnLargestPlanet(0, 0);
}
ORV_SCENARIO(ExoticPhotonCascadePurge, "exotic-photon-cascade-purge",
             "the photon cascade's fine lattice with the purge bar sweeping it") {
  CascadeOnLargestPlanet(1, 1);
}
ORV_SCENARIO(ExoticPhotonCascadeBurst, "exotic-photon-cascade-burst",
             "the photon cascade's deep lattice with a blast at every node") {
  CascadeOnLargestPlanet(2, 2);
}

}  // namespace orv
