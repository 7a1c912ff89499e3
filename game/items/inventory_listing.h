#pragma once
// The orders the gear screens list owned items in: the inventory grid (equipped first, then the
// best) and the salvage fodder (equipped last, then the cheapest first), each followed by the
// owned blueprints of the listed slot.
#include <string>
#include <vector>

#include "game/items/item_catalog.h"
#include "game/state/records.h"

namespace orv::items {

struct ListedItem {
  InventoryItemModel Item;
  const InventoryItemData* Data = nullptr;
  bool Equipped = false;
};
struct ListedBlueprint {
  LegendaryBlueprintModel Blueprint;
  const InventoryItemData* Produces = nullptr;
};

struct InventoryListing {
  std::vector<ListedItem> Items;
  std::vector<ListedBlueprint> Blueprints;
  std::int32_t Total() const { return static_cast<std::int32_t>(Items.size() + Blueprints.size()); }

  // The inventory page's grid of one slot; without blueprints in focus mode.
  static InventoryListing ForPage(const ItemCatalog& catalog, InventoryItemType type, bool with_blueprints);
  // The salvage popup's fodder for a target: the other owned items and blueprints of its slot.
  static InventoryListing ForSalvage(const ItemCatalog& catalog, const InventoryItemModel& target,
                                     const InventoryItemData& target_def);
};

}  // namespace orv::items
