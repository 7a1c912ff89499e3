// The satellites' entry of the gameplay scene's feature list: the configuration and the rules with
// their answers to the rest of the game (credit percent, offline DPS, onboarding), the popup
// templates, the grants of the store's satellite products, and the fleet put into orbit at every
// build outside a mode's event run.
#include "engine/core/hook.h"
#include "game/features/gameplay_features.h"
#include "game/localization/localization.h"
#include "game/progression/offline/offline_income.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/mining/planet_generator.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/run/views/ship_view.h"
#include "game/satellites/satellite_system.h"
#include "game/satellites/views/satellite_fleet_view.h"
#include "game/satellites/views/satellite_popups.h"
#include "game/seams/satellite_hooks.h"
#include "game/weapons/attack.h"

namespace orv::satellites {
namespace {

// The ship's permanent DPS (no skill buffs), read once per strike.
double ShipDps() {
  // Without a run driver or a ship the answer is 0, so a strike that asks between builds gets no
  // damage from the ship.
  const run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
  if (!driver || !driver->Ship()) return 0;
  double sum = 0;
  // Entries that are not a weapons::Attack fail the cast and add nothing. Two attacks of 10 and 15
  // permanent DPS next to such an entry give 25.
  for (const auto& w : driver->Ship()->Logic().Attacks())
    if (const auto* a = dynamic_cast<const weapons::Attack*>(w.get()))
      sum += weapons::Attack::PermanentEffectiveDps(a->Kind, a->UnlockStep, a->Level);
  return sum;
}

ORV_GAMEPLAY_FEATURE(Satellites) {
  // Both handle sets are shared pointers because install and teardown are separate lambdas with
  // their own copies of the captures; what one adds, the other must be able to clear.
  auto held = std::make_shared<HookHandles>();
  auto grants = std::make_shared<HookHandles>();
  return {.name = "satellites",
          .after = {"run"},
          .install =
              [held, grants](features::GameplayParts& parts) {
                // A configuration that is already set is kept, so the files are read only when
                // none exists.
                if (!SatelliteSystem::Config())
                  SatelliteSystem::SetConfig(std::make_shared<const SatelliteConfig>(LoadSatelliteConfig(Loc::AssetDir())));
                *held += SatelliteSystem::Installed.show_everything.Install(parts.shell.show_everything);
                SatelliteSave::RegisterWithLocalSave();
                SatelliteSystem::EnsureInit();
                *grants = SatelliteSystem::InstallProductGrants();
                *held += SatelliteHooks::CreditMultPercentHandler.Install(
                    [] { return static_cast<float>(SatelliteSystem::GetTotalCreditMultPercent()); });
                auto& onboarding = progression::OnboardingController::Installed;
                *held += onboarding.satellites_unlocked.Install([] { return SatelliteSystem::IsUnlocked(); });
                *held += onboarding.first_satellite_owned.Install([] { return SatelliteSystem::IsFirstSatelliteOwned(); });
                *held += SatelliteHooks::ShouldPointSatellites.Install(
                    [] { return progression::OnboardingController::ShouldPointSatellites(); });
                *held += progression::OfflineIncome::SatellitesDps.Install(
                    [](double dps) { return SatelliteSystem::GetEquippedSatellitesDps(dps); });
                // The popups part is optional; without it the other hooks are still installed.
                if (parts.popups) *held += InstallSatellitePopups(*parts.popups);
                *held += ScopedConnection(SatelliteSystem::ConstellationCompleted.Connect(
                    [](const SkyConstellation* c) { ShowConstellationCompletePopup(c); }));
                // Raised last, so listeners that read back through the hooks above already find
                // them installed.
                SatelliteSystem::RaiseChanged();
              },
          .on_build =
              [](run::PlanetRenderer* planet) {
                run::PlanetMiningSetup* driver = run::PlanetMiningSetup::Instance;
                // A build in a mode's event run drops the satellite stats and stops before any
                // unlock, recompute or fleet.
                if (!driver || driver->OnEventRun()) {
                  SatelliteStats::Reset();
                  return;
                }
                // A galaxy reached by any road (clear, travel, restore) unlocks at the next build.
                SatelliteSystem::RefreshUnlock();
                // Runs before the ship and grid checks below, so the stats are up to date even in
                // a build that has nothing to orbit.
                SatelliteStatsRules::Recompute();
                if (!driver->Ship() || !planet || !planet->Grid()) return;
                // Taken from this build's grid and the current sector, so the radius given to the
                // fleet matches the planet it circles.
                const int disk = run::PlanetGenerator::DiskRadius(planet->Grid()->Size(), run::SectorProgress::Current());
                SatelliteFleetView::Attach(driver->Ship()->gameObject(), planet, &ShipDps, disk);
              },
          .tick =
              [](float dt) {
                SatelliteFleetView* fleet = SatelliteFleetView::Active;
                if (!fleet) return;
                // GamePaused is a callable that may be unset, which counts as not paused. While
                // paused the fleet is still stepped, with a zero time step, so no time passes for
                // it.
                const bool paused = run::PlayerShip::GamePaused && run::PlayerShip::GamePaused();
                fleet->Step(paused ? 0.0f : dt);
              },
          .teardown =
              [held, grants] {
                // A hook refuses a second install while one is in place, so the handles have to be
                // released here before the feature can be installed again.
                held->Clear();
                grants->Clear();
                SatelliteStats::Reset();
              }};
}

}  // namespace
}  // namespace orv::satellites
