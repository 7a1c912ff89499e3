#pragma once
// Equips the best owned item of every slot: highest rarity, then level, then the earlier owned.
#include "game/items/item_catalog.h"

namespace orv::items {

struct InventoryAutoEquip {
  // True when it changed at least one slot; false without a catalogue.
  static bool EquipBest(const ItemCatalog* catalog);
};

}  // namespace orv::items
