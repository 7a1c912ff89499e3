#pragma once
// The shop's chests bought with gems (plain logic, the page draws it): each chest's button state
// and its purchase. A Small chest is free once a day (the daily free chest the HUD's chest button
// offers too); a bought chest is rolled, paid and queued together and opened through the queue.
#include <cstdint>

#include "game/state/records.h"

namespace orv::monetisation {

struct ShopChestState {
  bool available = false;  // the chest configuration defines this kind
  bool free = false;       // today's free Small chest
  bool affordable = false;
  std::int32_t price = 0;
  std::int32_t item_count = 0;
};

class StoreChests {
 public:
  static constexpr ChestType kKinds[3] = {ChestType::Small, ChestType::Large, ChestType::Tournament};
  static constexpr const char* kSink = "store_chest";
  static constexpr const char* kSource = "store_gems";

  static ShopChestState State(ChestType type);
  enum class Buy { Opened, NotEnoughGems, Unavailable };
  static Buy BuyChest(ChestType type);
  // A tap on a disabled chest button: a shortfall while the gems are below its price.
  static void ReportShortfall(ChestType type);
};

}  // namespace orv::monetisation
