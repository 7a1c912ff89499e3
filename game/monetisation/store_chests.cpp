/*
 * Works out each chest button's state from the chest configuration, the gem balance and the daily
 * free claim, then buys on the same terms. Purchases and shortfall reports compute the state again
 * at the tap, so neither depends on what the page last drew.
 */
#include "game/monetisation/store_chests.h"

#include <algorithm>

#include "game/items/chest_controller.h"
#include "game/items/chest_service.h"
#include "game/items/daily_free_chest.h"
#include "game/monetisation/store_shop.h"
#include "game/state/player_data.h"

namespace orv::monetisation {

namespace {
const items::ChestDefinition* Definition(ChestType type) { return items::ChestService::Config().Get(type); }
}  // namespace

ShopChestState StoreChests::State(ChestType type) {
  ShopChestState s;
  const items::ChestDefinition* def = Definition(type);
  if (!def) return s;
  s.available = true;
  // A negative configured price is raised to 0, so -5 becomes a chest that a balance of 0 affords.
  s.price = std::max(def->GemPrice, 0);
  s.item_count = def->ItemCount;
  s.free = type == ChestType::Small && items::DailyFreeChest::IsAvailable();
  s.affordable = s.free || PlayerData::Gems() >= s.price;
  return s;
}

// The free claim comes before the gem check, so a Small chest due today opens even with 0 gems.
StoreChests::Buy StoreChests::BuyChest(ChestType type) {
  const ShopChestState s = State(type);
  if (!s.available) return Buy::Unavailable;
  // The day's chest is claimed with its roll and queue entry in one flush (an empty roll claims
  // nothing).
  if (s.free) return items::DailyFreeChest::Claim() ? Buy::Opened : Buy::Unavailable;
  if (PlayerData::Gems() < s.price) return Buy::NotEnoughGems;
  return items::ChestController::OpenChestNow(type, kSource, s.price, kSink) ? Buy::Opened : Buy::Unavailable;
}

void StoreChests::ReportShortfall(ChestType type) {
  const ShopChestState s = State(type);
  if (s.available && !s.free) StoreShop::ReportShortfall(kSink, s.price);
}

}  // namespace orv::monetisation
