// The drones' entries of the gameplay scene's feature list: the Drones tab's page (before the HUD
// is built with its tabs), then the collection's seams and the fleet beside the run's ship, built
// with every run and stepped with every run frame.
#include <cmath>
#include <memory>

#include "engine/core/hook.h"
#include "game/drones/drone_hooks.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/views/drone_fleet_view.h"
#include "game/drones/views/drone_seams.h"
#include "game/drones/views/drones_page.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/state/player_data.h"

namespace orv::drones {
namespace {

// The run's energy with the drones' bonus on top. The run build writes its own base each time;
// what this adds is remembered so a later change replaces the bonus instead of stacking it.
struct EnergyBonus {
  std::int64_t base_max = 0, written_max = 0;
  float base_regen = 0, written_regen = 0;
  bool applied = false;

  void Capture() {
    // A value the build left as this wrote it still carries the old bonus.
    base_max = applied && PlayerData::MaxEnergy == written_max ? base_max : PlayerData::MaxEnergy;
    base_regen = applied && PlayerData::EnergyRegenPerSecond == written_regen ? base_regen : PlayerData::EnergyRegenPerSecond;
    Apply();
  }
  void Apply() {
    // No cap stays no cap.
    written_max = base_max > 0 ? base_max + std::max<std::int64_t>(DroneStats::MaxEnergyBonus, 0) : base_max;
    written_regen = base_regen + std::max(DroneStats::EnergyRegenBonus, 0.0f);
    PlayerData::MaxEnergy = written_max;
    PlayerData::EnergyRegenPerSecond = written_regen;
    applied = true;
  }
  void Restore() {
    if (!applied) return;
    if (PlayerData::MaxEnergy == written_max) PlayerData::MaxEnergy = base_max;
    if (PlayerData::EnergyRegenPerSecond == written_regen) PlayerData::EnergyRegenPerSecond = base_regen;
    applied = false;
  }
};

struct State {
  HookHandles held;
  ScopedConnection changed;
  Ref<run::PlanetMiningSetup> run;
  Ref<DroneFleetView> fleet;
  EnergyBonus energy;
};

ORV_GAMEPLAY_FEATURE(DroneScreens) {
  return {.name = "drone-screens", .install = [](features::GameplayParts& parts) {
            if (!DroneSystem::Config())
              DroneSystem::SetConfig(std::make_shared<const DroneConfig>(LoadDroneConfig(Loc::AssetDir())));
            if (!DroneOmnium::Config())
              DroneOmnium::SetConfig(std::make_shared<const DroneMiningConfig>(LoadDroneMiningConfig(Loc::AssetDir())));
            if (parts.tabs) InstallDroneScreens(*parts.tabs);
          }};
}

ORV_GAMEPLAY_FEATURE(Drones) {
  auto s = std::make_shared<State>();
  return {.name = "drones",
          .after = {"drone-screens", "hud", "run"},
          .install =
              [s](features::GameplayParts& parts) {
                s->run = parts.run;
                InstallDroneSeams(s->held);
                // Read at once, so a record that cannot be read is kept aside at start.
                DroneMiningSave::Get();
                DroneSystem::RecomputeStats();
                s->changed = DroneSystem::Changed().Connect([s] {
                  if (s->energy.applied) s->energy.Apply();
                });
              },
          .on_build =
              [s](run::PlanetRenderer* planet) {
                if (DroneFleetView* old = s->fleet.get()) Destroy(old->gameObject());
                s->fleet = nullptr;
                run::PlanetMiningSetup* driver = s->run.get();
                const bool solar = driver && driver->InSolarEvent();
                // The solar event's run keeps its own economy: no drone bonuses and no fleet.
                DroneSystem::SetStatsSuspended(solar);
                s->energy.Capture();
                if (!solar && driver) s->fleet = DroneFleetView::Attach(driver->Ship(), planet, DroneSystem::Config());
              },
          .tick =
              [s](float dt) {
                if (DroneFleetView* f = s->fleet.get()) f->Step(dt);
              },
          .teardown =
              [s] {
                if (DroneFleetView* f = s->fleet.get()) Destroy(f->gameObject());
                s->fleet = nullptr;
                s->changed = ScopedConnection();
                s->energy.Restore();
                RemoveDroneSeams(s->held);
                DroneStats::Reset();
              }};
}

}  // namespace
}  // namespace orv::drones
