/*
 * For each slot, scans the owned items for the strongest one the catalogue can describe and asks
 * PlayerData to equip it where a different instance id is equipped.
 */
#include "game/items/inventory_auto_equip.h"

#include "game/state/player_data.h"

namespace orv::items {

bool InventoryAutoEquip::EquipBest(const ItemCatalog* catalog) {
  if (!catalog) return false;
  bool changed = false;
  for (std::int32_t t = 0; t < kInventoryItemTypeCount; ++t) {
    const auto type = static_cast<InventoryItemType>(t);
    const InventoryItemModel* best = nullptr;
    const InventoryItemData* best_def = nullptr;
    for (const auto& item : PlayerData::OwnedInventoryItems()) {
      const InventoryItemData* def = catalog->Data(item.ItemId);
      if (!def || def->Type != type) continue;
      // Strict comparisons keep the first item met on a full tie. Rarity outranks level, so a
      // level 1 item of higher rarity beats a level 50 one below it.
      if (!best || def->Rarity > best_def->Rarity || (def->Rarity == best_def->Rarity && item.Level > best->Level)) {
        best = &item;
        best_def = def;
      }
    }
    if (!best || best->InstanceId == PlayerData::GetEquippedItemId(type)) continue;
    // The equip raises InventoryChanged, whose listeners may read the list: copy the id first.
    const std::string id = best->InstanceId;
    PlayerData::SetEquippedItem(type, id, "auto_best");
    changed = true;
  }
  return changed;
}

}  // namespace orv::items
