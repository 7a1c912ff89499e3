#pragma once
// What the player state reads of the mining run: the current planet and galaxy of the sector
// progress and the capture of the live run before a cloud upload. The run subsystem installs them;
// until then there is no live run to capture.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/hook.h"
#include "engine/platform/prefs.h"
#include "wire/save/saved_keys.h"

namespace orv {

// Until the run installs its sector progress, the stored sector keys are read as they stand
// (1 when absent; no best sector when absent).
struct SectorProgressHooks {
  static inline Hook<std::int32_t()> CurrentPlanetHandler{"SectorProgressHooks::CurrentPlanetHandler"};
  static inline Hook<std::int32_t()> GalaxyHandler{"SectorProgressHooks::GalaxyHandler"};
  static inline Hook<std::int32_t()> HighestGalaxyHandler{"SectorProgressHooks::HighestGalaxyHandler"};
  static inline Hook<std::int32_t(std::int32_t)> BestSectorHandler{"SectorProgressHooks::BestSectorHandler"};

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

struct LiveRunHooks {
  // Writes the live run (and a running asteroid field) into their saves; absent while no run driver exists.
  static inline Hook<void()> CaptureRunStateHandler{"LiveRunHooks::CaptureRunStateHandler"};
};

}  // namespace orv
