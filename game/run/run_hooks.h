#pragma once
// What the player state reads of the mining run: the current planet and galaxy of the sector
// progress and the capture of the live run before a cloud upload. The run subsystem installs them;
// until then there is no live run to capture.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/prefs.h"
#include "game/state/saved_keys.h"

namespace orv {

enum class BlockKind : std::uint8_t { Normal = 0, Explosive = 1, Energy = 2, Gold = 3, Exotic = 4 };

// Until the run installs its sector progress, the stored sector keys are read as they stand
// (1 when absent; no best sector when absent).
struct SectorProgress {
  static inline std::function<std::int32_t()> CurrentPlanetHandler;
  static inline std::function<std::int32_t()> GalaxyHandler;
  static inline std::function<std::int32_t()> HighestGalaxyHandler;
  static inline std::function<std::int32_t(std::int32_t)> BestSectorHandler;

  // The planet number within the galaxy.
  static std::int32_t CurrentPlanet() {
    return CurrentPlanetHandler ? CurrentPlanetHandler() : SavedInts::kSector.Get();
  }
  static std::int32_t Galaxy() { return GalaxyHandler ? GalaxyHandler() : SavedInts::kGalaxy.Get(); }
  // The highest unlocked galaxy.
  static std::int32_t HighestGalaxy() {
    return HighestGalaxyHandler ? HighestGalaxyHandler()
                                : std::max(SavedInts::kHighestGalaxy.Get(), Galaxy());
  }
  // The best completed sector of a galaxy, 0 when none.
  static std::int32_t BestSector(std::int32_t galaxy) {
    if (BestSectorHandler) return BestSectorHandler(galaxy);
    return SavedInts::BestSector(galaxy).Get();
  }
};

struct PlanetMiningSetup {
  // Writes the live run (and a running asteroid field) into their saves; absent while no run driver exists.
  static inline std::function<void()> CaptureRunStateHandler;
};

}  // namespace orv
