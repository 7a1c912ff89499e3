/*
 * Holds a single completion reward as JSON in the preferences until Grant pays it. Owe replaces
 * whatever record is there, Pending validates it, and Grant removes it before paying.
 */
#include "game/run/owed_completion.h"

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/run/planet_completion_hooks.h"
#include "game/run/sector_progress.h"
#include "game/state/player_data.h"

namespace orv::run {

void OwedCompletion::Owe(std::int32_t galaxy, std::int32_t planet, bool first_clear) {
  Prefs().SetString(kKey, ToJsonText(OwedCompletionDto{galaxy, planet, first_clear}));
}

std::optional<OwedCompletionDto> OwedCompletion::Pending() {
  const std::string text = Prefs().GetString(kKey, "");
  if (text.empty()) return std::nullopt;
  auto read = FromJsonText<OwedCompletionDto>(text);
  // Unreadable text or a planet below 1 counts as nothing owed, but a galaxy below 1 is raised to
  // 1.
  if (!read || read->Planet < 1) return std::nullopt;
  OwedCompletionDto dto = *read;
  if (dto.Galaxy < 1) dto.Galaxy = 1;
  return dto;
}

bool OwedCompletion::Grant() {
  const auto owed = Pending();
  // Tells an unusable record, which is deleted below, from no record at all.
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
  // With planet 5 as the best, an owed planet 5 pays nothing and 6 pays. Noting the planet
  // afterwards makes a repeated record fail this test.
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
