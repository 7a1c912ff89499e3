#include "game/items/daily_free_chest.h"

#include "engine/platform/prefs.h"
#include "game/core/server_clock.h"
#include "game/items/chest_controller.h"
#include "game/items/chest_service.h"
#include "game/seams/saved_keys.h"
#include "game/state/player_data.h"
#include "game/items/item_saved_keys.h"

namespace orv::items {

std::string DailyFreeChest::TodayKey() { return ServerClock::UtcDateKey(); }

bool DailyFreeChest::IsAvailable() {
  if (OnboardingDone && !OnboardingDone()) return false;
  return Prefs().GetString(ItemSavedKeys::kFreeChestDate, "") != TodayKey();
}

void DailyFreeChest::MarkClaimed() {
  Prefs().SetString(ItemSavedKeys::kFreeChestDate, TodayKey());
  Prefs().Save();
  Changed.Emit();
}

bool DailyFreeChest::Claim() {
  if (!IsAvailable()) return false;
  const auto roll = ChestService::RollChest(ChestType::Small);
  if (roll.empty()) return false;
  const auto ids = ChestService::ItemIds(roll);
  // The chest and the claimed day reach the store together: a stop leaves both or neither, so
  // the day's chest is neither lost nor claimed twice.
  PlayerData::Batch([&] {
    PlayerData::GrantChestFirst(ChestType::Small, "daily_free", &ids);
    Prefs().SetString(ItemSavedKeys::kFreeChestDate, TodayKey());
    PlayerData::Save();
  });
  Changed.Emit();
  ChestController::OpenNextChest();
  return true;
}

}  // namespace orv::items
