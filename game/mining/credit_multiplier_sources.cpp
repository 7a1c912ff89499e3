#include "game/mining/credit_multiplier_sources.h"

#include <array>

#include "game/mining/sector_progress.h"
#include "game/seams/drone_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/satellite_hooks.h"
#include "game/state/player_data.h"
#include "game/state/records.h"

namespace orv::run {

Signal<>& CreditMultiplierSources::Changed() {
  static Signal<> changed;
  // The source signals are process-wide, but a source's listeners can be cleared under the
  // forwarding (a test's reset): every ask re-wires a forward that is gone, so the listener that
  // asks next follows every source again.
  constexpr std::size_t kSources = 7;
  const std::array<Signal<>*, kSources> sources = {&PlayerData::BoostChanged,    &PlayerData::InventoryChanged,
                                            &DroneHooks::Changed,          &SatelliteHooks::Changed,
                                            &PrestigeEffects::Changed,     &SkillBuffs::Changed,
                                            &SectorProgress::GalaxyChanged()};
  static std::array<Connection, kSources> forwards;
  for (std::size_t i = 0; i < kSources; ++i)
    if (!forwards[i].connected()) forwards[i] = sources[i]->Connect([] { changed.Emit(); });
  return changed;
}

}  // namespace orv::run
