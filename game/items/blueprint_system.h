#pragma once
// Blueprints: what a recipe needs, how much of it the player owns, and the checked craft.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/items/item_catalog.h"
#include "game/state/records.h"

namespace orv::items {

struct BlueprintSystem {
  // Raised after every craft with the produced item's id.
  static inline Signal<const std::string&> Crafted;
  // The recipe's ingredients in order, repeats kept; empty without a catalogue or recipe.
  static std::vector<const InventoryItemData*> GetRequiredItems(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp);
  static std::int32_t RequiredCount(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp);
  static const InventoryItemData* ProducedData(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp);
  // Slots the owned items could fill now (two slots of one item need two instances).
  static std::int32_t CountSatisfiedSlots(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp);
  // Crafts with exactly one owned instance per slot; nullopt (nothing changed) when refused.
  static std::optional<InventoryItemModel> TryCraft(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp,
                                                    const std::vector<std::string>& ingredient_ids);
};

}  // namespace orv::items
