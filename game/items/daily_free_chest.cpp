#include "game/items/daily_free_chest.h"

#include <algorithm>
#include <optional>

#include "engine/platform/clock.h"
#include "engine/platform/prefs.h"
#include "game/core/server_clock.h"
#include "game/items/chest_controller.h"
#include "game/items/chest_service.h"
#include "wire/save/saved_keys.h"
#include "game/state/player_data.h"
#include "game/items/item_saved_keys.h"

namespace orv::items {

std::string DailyFreeChest::TodayKey() { return ServerClock::UtcDateKey(); }

namespace {
// The day number of a stored "yyyyMMdd", or none for any other text.
std::optional<std::int64_t> DayOfKey(const std::string& key) {
  if (key.size() != 8 || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const clock::CivilDate date{std::stoi(key.substr(0, 4)), std::stoi(key.substr(4, 2)), std::stoi(key.substr(6, 2))};
  if (!clock::IsValidDate(date)) return std::nullopt;
  return clock::DayNumberFromDate(date);
}
}  // namespace

bool DailyFreeChest::IsAvailable() {
  if (OnboardingDone && !OnboardingDone()) return false;
  // Only a server day counts: never before the clock was fetched, nor after the device clock
  // moved since.
  if (!ServerClock::IsTrusted()) return false;
  const auto claimed = DayOfKey(Prefs().GetString(ItemSavedKeys::kFreeChestDate, ""));
  if (!claimed) return true;
  const std::int64_t today = ServerClock::UtcDayNumber();
  // A later day than the claim; a claim dated past tomorrow came from no server day (a device
  // clock set ahead before the claim followed the server) and does not hold the chest back.
  return today > *claimed || *claimed > today + 1;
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
