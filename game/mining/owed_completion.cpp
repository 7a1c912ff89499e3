#include "game/mining/owed_completion.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/mining/sector_progress.h"
#include "game/seams/planet_completion_hooks.h"
#include "game/state/player_data.h"
#include "game/state/stored_record.h"

namespace orv::run {

namespace {
// Read afresh by every Pending: the key is written beside the sector advance and replaced by a
// cloud restore, so no copy is held between calls.
StoredRecord<OwedCompletionDto>& Stored() {
  static StoredRecord<OwedCompletionDto> record{
      OwedCompletion::kKey, "PlanetMiningSetup", {.normalise = [](OwedCompletionDto& d) {
        // Held to the ranges the sector keys keep, so a tampered record cannot name a galaxy
        // past the last one (its best sector would be written there at the grant).
        d.Galaxy = std::clamp(d.Galaxy, 1, SavedBounds::kMaxGalaxy);
        d.Planet = std::min(d.Planet, SavedBounds::kMaxSector);
      }}};
  return record;
}
}  // namespace

void OwedCompletion::Owe(std::int32_t galaxy, std::int32_t planet, bool first_clear) {
  Stored().emplace(OwedCompletionDto{galaxy, planet, first_clear});
  Stored().Write();
}

std::optional<OwedCompletionDto> OwedCompletion::Pending() {
  // Text that cannot be read is kept aside (the owed reward stays recoverable) and counts as none.
  if (Stored().Load() != StoredRead::Read || Stored()->Planet < 1) return std::nullopt;
  return *Stored();
}

bool OwedCompletion::Grant() {
  const auto owed = Pending();
  const bool stored = Prefs().HasKey(kKey);
  if (!owed) {
    if (stored) {
      Prefs().DeleteKey(kKey);
      Prefs().Save();
    }
    return false;
  }
  // Forget it first: a reward hook that throws or re-enters must not pay twice.
  Prefs().DeleteKey(kKey);
  if (owed->FirstClear && SectorProgress::BestCompletedIn(owed->Galaxy) < owed->Planet) {
    if (PlanetCompletionHooks::GrantReward) {
      PlanetCompletionHooks::GrantReward(owed->Galaxy, owed->Planet);
    } else {
      PlayerData::AwardGems(PlayerData::GemsPerPlanetComplete, "planet_complete");
    }
    SectorProgress::NoteCompletedIn(owed->Galaxy, owed->Planet);
  }
  Prefs().Save();
  log::Info("PlanetMiningSetup", "Completion reward of Galaxy " + std::to_string(owed->Galaxy) + " Planet " +
                                     std::to_string(owed->Planet) + " granted.");
  return true;
}

}  // namespace orv::run
