// Stored records: the first byte picks a record, the rest is its stored text. Loading never
// throws; the loaded record holds values play can reach; saving it and loading that again gives
// the same text (normalising is stable).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/platform/clock.h"
#include "engine/platform/prefs.h"
#include "fuzz/fuzz_check.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"
#include "game/state/saved_keys.h"

namespace {

using namespace orv;

void CheckPlayerData(const PlayerDataDto& d) {
  for (const BigDouble* v : {&d.Credits, &d.CreditsThisPrestige}) {
    ORV_FUZZ_CHECK(v->Sign() >= 0);
    ORV_FUZZ_CHECK(v->exponent() <= 1000000);
  }
  ORV_FUZZ_CHECK(d.Gems >= 0 && d.Energy >= 0 && d.Prestige >= 0 && d.DarkMatter >= 0);
  for (const auto& a : d.AttackStates) ORV_FUZZ_CHECK(a.Level >= 0 && a.Level <= PlayerData::kMaxAttackLevel);
  for (auto* list : {&d.PrestigeUpgradeLevels, &d.SupernovaUpgradeLevels})
    for (std::int32_t v : *list) ORV_FUZZ_CHECK(v >= 0 && v <= PlayerData::kMaxAttackLevel);
  ORV_FUZZ_CHECK(d.EquippedSkills.size() <= static_cast<std::size_t>(PlayerData::kMaxEquippedSkills));
}

// Loads the stored texts afresh, checks them and saves them; returns what was written.
std::string LoadCheckSave() {
  PlayerData::DropCache();
  CheckPlayerData(PlayerData::Record());
  PlayerData::Save();
  PlayerData::SaveInventory();
  return Prefs().GetString(SavedKeys::kPlayerData) + '\x1f' + Prefs().GetString(SavedKeys::kInventory);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const bool init = [] {
    clock::SetFakeUnixMillis(1'700'000'000'000);
    SaveScheduler::Detach();
    return true;
  }();
  (void)init;
  SetPrefs(std::make_unique<MemoryPreferenceStore>());
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const char* key = data[0] % 2 == 0 ? SavedKeys::kPlayerData : SavedKeys::kInventory;
  Prefs().SetString(key, text);
  const std::string first = LoadCheckSave();
  const std::string second = LoadCheckSave();
  ORV_FUZZ_CHECK(first == second);
  return 0;
}
