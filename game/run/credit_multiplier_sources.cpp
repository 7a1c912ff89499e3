/*
 * Merges seven change signals from player data, drones, satellites, prestige, skills and sector
 * progress into one signal without arguments.
 */
#include "game/run/credit_multiplier_sources.h"

#include "game/drones/drone_hooks.h"
#include "game/loadout/loadout_hooks.h"
#include "game/progression/progression_hooks.h"
#include "game/run/sector_progress.h"
#include "game/satellites/satellite_hooks.h"
#include "game/state/player_data.h"

namespace orv::run {

Signal<>& CreditMultiplierSources::Changed() {
  static Signal<> changed;
  // The source signals are process-wide, so the forwarding connections are never dropped.
  [[maybe_unused]] static const bool wired = [] {
    // Connected on the first call to Changed, so earlier source changes are not forwarded. The
    // lambda needs no capture because the signal is static.
    auto forward = [] { changed.Emit(); };
    PlayerData::BoostChanged.Connect(forward);
    PlayerData::InventoryChanged.Connect(forward);
    DroneHooks::Changed.Connect(forward);
    SatelliteHooks::Changed.Connect(forward);
    PrestigeEffects::Changed.Connect(forward);
    SkillBuffs::Changed.Connect(forward);
    SectorProgress::GalaxyChanged().Connect(forward);
    return true;
  }();
  return changed;
}

}  // namespace orv::run
