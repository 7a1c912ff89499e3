// The drones' entries of the gameplay scene's feature list: the Drones tab's page (before the HUD
// is built with its tabs), then the collection's seams and the fleet beside the run's ship, built
// with every run and stepped with every run frame.
#include <memory>

#include "engine/core/hook.h"
#include "game/drones/drone_energy_bonus.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/views/drone_fleet_view.h"
#include "game/drones/views/drone_seams.h"
#include "game/drones/views/drones_page.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/drone_hooks.h"
#include "game/state/player_data.h"

namespace orv::drones {
namespace {

struct State {
  HookHandles held;
  HookHandles grants;  // the drone-mining offers, granted while the scene lives
  ScopedConnection changed;
  Ref<run::PlanetMiningSetup> run;
  Ref<DroneFleetView> fleet;
  DroneEnergyBonus energy;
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
                InstallDroneOfferAnswers(s->held);
                s->grants = DroneOmnium::InstallProductGrants();
                // Read at once, so a record that cannot be read is kept aside at start.
                DroneMiningSave::Get();
                DroneSystem::RecomputeStats();
                s->changed = DroneSystem::Changed().Connect([s] {
                  s->energy.Refresh();
                });
              },
          .on_build =
              [s](run::PlanetRenderer* planet) {
                if (DroneFleetView* old = s->fleet.get()) Destroy(old->gameObject());
                s->fleet = nullptr;
                run::PlanetMiningSetup* driver = s->run.get();
                const bool event_run = driver && driver->OnEventRun();
                // A mode's event run keeps its own economy: no drone bonuses and no fleet.
                DroneSystem::SetStatsSuspended(event_run);
                s->energy.Capture();
                if (!event_run && driver) s->fleet = DroneFleetView::Attach(driver->Ship(), planet, DroneSystem::Config());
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
                s->grants.Clear();
                DroneStats::Reset();
              }};
}

}  // namespace
}  // namespace orv::drones
