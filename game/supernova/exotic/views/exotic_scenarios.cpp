// The exotic weapon's scenarios: a planet of the exotic galaxies with its exotic blocks, the
// photon cascade, the ion cage, the prism lattice, the gravity claw and the solar scythe in their
// builds on the largest planet, and the exotic screens over the run: the HUD button, the weapons
// popup with its live preview and the evolution popup with its two.
#include <functional>
#include <vector>

#include "engine/core/scene.h"
#include "game/core/scenario.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/run_scenarios.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/exotic_attack.h"
#include "game/supernova/exotic/views/exotic_weapons_popup.h"
#include "game/ui/game_popup_controller.h"
#include "game/supernova/exotic/views/exotic_evolution_popup.h"
#include "game/supernova/exotic/views/exotic_calendar_popup.h"

namespace orv {

namespace {

// The exotic galaxies reached: the feature is open and planets from galaxy 10 on carry blocks.
void ReachExoticGalaxy(std::int32_t galaxy, std::int32_t planet) {
  for (std::int32_t g = 2; g <= galaxy; ++g) run::SectorProgress::UnlockGalaxy(g);
  run::SectorProgress::TravelTo(galaxy);
  run::SectorProgress::SetCurrent(planet);
}

// The largest planet of galaxy 12 with an exotic weapon on the ship in a fixed build.
void ExoticOnLargestPlanet(AttackKind kind, std::int32_t evo1, std::int32_t evo2) {
  ReachExoticGalaxy(12, 9);
  PlayerData::AddExoticShards(kind, 450000, false);  // five stars: unlocked
  run::PlanetMiningSetup::TuneShip = [kind, evo1, evo2](run::ShipView& view) {
    run::PlayerShip& ship = view.Logic();
    weapons::AttackLoadoutConfig loadout;
    auto weapon = weapons::BuildAndAddAttack(loadout, ship, AttackState{kind, true, 2, 40});
    if (auto* exotic = dynamic_cast<weapons::ExoticAttack*>(weapon.get())) exotic->LockBuild(5, evo1, evo2);
    // Hits that break the largest planet's rock, so every shot leaves its mark.
    if (weapon) run::StrengthenToBreakSurface(*weapon);
    view.AddWeapon(weapon);
    ship.RepelStrength = 0.02f;
    run::ReportBrokenCells({kind});
  };
  SceneManager::LoadScene("GameplayScene");
}

// Opens a popup once the run and its popup factory are up, then goes.
class OpenWhenReady final : public Component {
 public:
  std::function<void(gameui::GamePopupController&)> Open;
  void Update() override {
    auto* popups = gameui::GamePopupController::Instance();
    if (!popups || !run::PlanetMiningSetup::Instance || ++frames_ < 3) return;
    if (Open) Open(*popups);
    Destroy(gameObject());
  }

 private:
  int frames_ = 0;
};

// This week's weapon with `shards`, the run of galaxy 12 around it and, when asked, a popup over it.
void ExoticScreen(std::int64_t shards, std::function<void(gameui::GamePopupController&)> open) {
  ReachExoticGalaxy(12, 5);
  PlayerData::AddExoticShards(ExoticSystem::CurrentWeapon(), shards, false);
  // The shell's popup layer, which a scenario's fresh start has not made yet.
  gameui::GamePopupController::Create();
  if (open)
    run::PlanetMiningSetup::TuneShip = [open = std::move(open)](run::ShipView&) {
      GameObject::Create("ExoticScenarioOpener")->AddComponent<OpenWhenReady>()->Open = open;
      run::PlanetMiningSetup::TuneShip = nullptr;
    };
  SceneManager::LoadScene("GameplayScene");
}

}  // namespace

ORV_SCENARIO(ExoticHudButton, "exotic-hud-button", "the run with the exotic button in the icon column, its badge on") {
  ExoticScreen(40000, nullptr);
}
ORV_SCENARIO(ExoticWeaponsPopupScenario, "exotic-weapons-popup",
             "the exotic weapons popup: this week's weapon at two stars with its live preview") {
  ExoticScreen(40000, [](gameui::GamePopupController& p) { p.Open(exotic::ExoticWeaponsPopup::Kind, nullptr, false); });
}
ORV_SCENARIO(ExoticWeaponsPopupSplit, "exotic-weapons-popup-split",
             "the exotic weapons popup previewing the first evolution star: its two options side by side") {
  ExoticScreen(40000, [](gameui::GamePopupController& p) {
    p.Open(exotic::ExoticWeaponsPopup::Kind, nullptr, false);
    if (auto* popup = FindObjectOfType<exotic::ExoticWeaponsPopup>()) popup->SelectStar(ExoticSystem::EvolutionStar(0));
  });
}
ORV_SCENARIO(ExoticEvolutionPopupScenario, "exotic-evolution-popup",
             "the evolution choice of this week's weapon with both options previewed") {
  ExoticScreen(120000, [](gameui::GamePopupController& p) {
    p.Open(exotic::ExoticEvolutionPopup::Kind, nullptr, false, gameui::HandOver(ExoticSystem::CurrentWeapon(), std::int32_t{0}));
  });
}

ORV_SCENARIO(ExoticCalendar, "exotic-calendar", "the exotic calendar: this week's weapon and when the others return") {
  ExoticScreen(40000, [](gameui::GamePopupController& p) { p.Open(exotic::ExoticCalendarPopup::Kind, nullptr); });
}

ORV_SCENARIO(ExoticBlocks, "exotic-blocks", "planet 5 of galaxy 12 with its exotic blocks among the rock") {
  ReachExoticGalaxy(12, 5);
  SceneManager::LoadScene("GameplayScene");
}

ORV_SCENARIO(ExoticPhotonCascade, "exotic-photon-cascade", "the photon cascade's lattice cutting into the largest planet") {
  ExoticOnLargestPlanet(AttackKind::PhotonCascade, 0, 0);
}
ORV_SCENARIO(ExoticPhotonCascadePurge, "exotic-photon-cascade-purge",
             "the photon cascade's fine lattice with the purge bar sweeping it") {
  ExoticOnLargestPlanet(AttackKind::PhotonCascade, 1, 1);
}
ORV_SCENARIO(ExoticPhotonCascadeBurst, "exotic-photon-cascade-burst",
             "the photon cascade's deep lattice with a blast at every node") {
  ExoticOnLargestPlanet(AttackKind::PhotonCascade, 2, 2);
}

ORV_SCENARIO(ExoticIonCage, "exotic-ion-cage", "the ion cage's triangle charging over the largest planet") {
  ExoticOnLargestPlanet(AttackKind::IonCage, 0, 0);
}
ORV_SCENARIO(ExoticIonCageLattice, "exotic-ion-cage-lattice", "the ion cage's hexagon with its lattice lines") {
  ExoticOnLargestPlanet(AttackKind::IonCage, 1, 1);
}
ORV_SCENARIO(ExoticIonCageChain, "exotic-ion-cage-chain", "a chain of ion cages with their shocks along the surface") {
  ExoticOnLargestPlanet(AttackKind::IonCage, 2, 2);
}

ORV_SCENARIO(ExoticPrismLattice, "exotic-prism-lattice", "the prism lattice laying its lines through the largest planet") {
  ExoticOnLargestPlanet(AttackKind::PrismLattice, 0, 0);
}
ORV_SCENARIO(ExoticPrismLatticeSweep, "exotic-prism-lattice-sweep", "the prism lattice's fine grid with its diagonal sweep") {
  ExoticOnLargestPlanet(AttackKind::PrismLattice, 1, 1);
}
ORV_SCENARIO(ExoticPrismLatticeWeave, "exotic-prism-lattice-weave", "the prism lattice's wide square with its second weave") {
  ExoticOnLargestPlanet(AttackKind::PrismLattice, 2, 2);
}

ORV_SCENARIO(ExoticGravityClaw, "exotic-gravity-claw", "the gravity claw lifting a square of rock out of the largest planet") {
  ExoticOnLargestPlanet(AttackKind::GravityClaw, 0, 0);
}
ORV_SCENARIO(ExoticGravityClawSlam, "exotic-gravity-claw-slam", "the gravity claw throwing its chunk ahead, with shards") {
  ExoticOnLargestPlanet(AttackKind::GravityClaw, 1, 1);
}
ORV_SCENARIO(ExoticGravityClawTitan, "exotic-gravity-claw-titan", "the gravity claw's titan square with collapse rings") {
  ExoticOnLargestPlanet(AttackKind::GravityClaw, 2, 2);
}

ORV_SCENARIO(ExoticSolarScythe, "exotic-solar-scythe", "the solar scythe's crescent blade sweeping round the ship") {
  ExoticOnLargestPlanet(AttackKind::SolarScythe, 0, 0);
}
ORV_SCENARIO(ExoticSolarScytheTwin, "exotic-solar-scythe-twin", "the solar scythe with its twin blade and burn rings") {
  ExoticOnLargestPlanet(AttackKind::SolarScythe, 1, 1);
}
ORV_SCENARIO(ExoticSolarScytheGreat, "exotic-solar-scythe-great", "the solar scythe's great blade with its fanned echoes") {
  ExoticOnLargestPlanet(AttackKind::SolarScythe, 2, 2);
}

}  // namespace orv
