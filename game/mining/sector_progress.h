#pragma once
// Where the player is in the main run: the current sector (planet number within its galaxy), the
// current galaxy, the highest unlocked and the highest seen galaxy, and the best completed sector
// of every galaxy. Each value is a plain integer under its own preference key, read lazily and
// cached for the process.
#include <cstdint>
#include <string>

#include "engine/core/signal.h"
#include "wire/save/saved_keys.h"

namespace orv::run {

class SectorProgress {
 public:
  static constexpr const char* kSectorKey = SavedKeys::kSector;
  static constexpr const char* kGalaxyKey = SavedKeys::kGalaxy;
  static constexpr const char* kHighestKey = SavedKeys::kHighestGalaxy;
  static constexpr const char* kSeenKey = SavedKeys::kSeenGalaxy;
  static constexpr const char* kBestKey = SavedKeys::kBestSector;

  static std::int32_t Current();
  static void SetCurrent(std::int32_t sector);
  static std::int32_t Galaxy();
  static std::int32_t HighestUnlockedGalaxy();
  static bool IsGalaxyUnlocked(std::int32_t galaxy);
  static bool UnlockGalaxy(std::int32_t galaxy);
  static void TravelTo(std::int32_t galaxy);
  static std::int32_t SeenGalaxy();
  static bool HasUnseenGalaxy();
  static void MarkGalaxiesSeen();
  static std::int32_t BestCompletedIn(std::int32_t galaxy);
  static std::string BestKeyFor(std::int32_t galaxy);
  static void SetBest(std::int32_t galaxy, std::int32_t value);
  static std::int32_t HighestReachedIn(std::int32_t galaxy);
  static void NoteCompletedIn(std::int32_t galaxy, std::int32_t sector);
  static void Advance();
  static void ResetToFirst();
  static void DropCache();

  // Points the player state's view of the sector keys at this class.
  static void Install();

  static Signal<>& GalaxyChanged();
  static Signal<>& BestChanged();
};

}  // namespace orv::run
