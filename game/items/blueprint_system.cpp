/*
 * Resolves a legendary blueprint to its recipe through the item it produces, tells how far the
 * inventory covers that recipe, and performs the craft. Progress is counted by item kind, while
 * TryCraft takes the ids of the particular inventory items to spend. Both treat a repeated
 * ingredient as separate slots.
 */
#include "game/items/blueprint_system.h"

#include <map>
#include <set>

#include "game/progression/quests/quest_tracker.h"
#include "game/state/player_data.h"

namespace orv::items {

// An empty result covers a null argument, a missing recipe and a recipe with no usable entries
// alike, so callers treat empty as not craftable.
std::vector<const InventoryItemData*> BlueprintSystem::GetRequiredItems(const ItemCatalog* catalog,
                                                                         const LegendaryBlueprintModel* bp) {
  std::vector<const InventoryItemData*> out;
  if (!catalog || !bp) return out;
  const BlueprintRecipeEntry* recipe = catalog->FindRecipe(bp->ProducesItemId);
  if (!recipe) return out;
  for (const auto* d : recipe->RequiredItems)
    if (d) out.push_back(d);
  return out;
}

std::int32_t BlueprintSystem::RequiredCount(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp) {
  return static_cast<std::int32_t>(GetRequiredItems(catalog, bp).size());
}

const InventoryItemData* BlueprintSystem::ProducedData(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp) {
  return catalog && bp ? catalog->Data(bp->ProducesItemId) : nullptr;
}

std::int32_t BlueprintSystem::CountSatisfiedSlots(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp) {
  const auto required = GetRequiredItems(catalog, bp);
  if (required.empty()) return 0;
  std::map<std::string, std::int32_t, std::less<>> owned;
  for (const auto& item : PlayerData::OwnedInventoryItems())
    if (!item.ItemId.empty()) ++owned[item.ItemId];
  std::int32_t satisfied = 0;
  for (const auto* d : required) {
    auto it = owned.find(d->Id);
    if (it == owned.end() || it->second <= 0) continue;
    // Each owned item fills one slot only. For a recipe A, A, B and an inventory A, C, the first A
    // is satisfied, the second finds a count of 0, and the result is 1.
    --it->second;
    ++satisfied;
  }
  return satisfied;
}

// Checks everything before changing anything; an empty result means no craft.
std::optional<InventoryItemModel> BlueprintSystem::TryCraft(const ItemCatalog* catalog, const LegendaryBlueprintModel* bp,
                                                            const std::vector<std::string>& ingredient_ids) {
  const InventoryItemData* produced = ProducedData(catalog, bp);
  if (!produced) return std::nullopt;
  const auto required = GetRequiredItems(catalog, bp);
  if (required.empty() || ingredient_ids.size() != required.size()) return std::nullopt;
  std::map<std::string, std::int32_t, std::less<>> need;
  for (const auto* d : required) ++need[d->Id];
  std::set<std::string, std::less<>> seen;
  for (const auto& id : ingredient_ids) {
    // Without the duplicate test, one item listed twice could fill two slots.
    if (id.empty() || !seen.insert(id).second) return std::nullopt;
    const InventoryItemModel* item = PlayerData::GetInventoryItem(id);
    if (!item) return std::nullopt;
    // For a recipe A, A, B the needs are A 2, B 1. Ids of three different A items fail at the
    // third, when A is already 0.
    auto it = need.find(item->ItemId);
    if (it == need.end() || it->second <= 0) return std::nullopt;
    --it->second;
  }
  for (const auto& [id, n] : need)
    if (n != 0) return std::nullopt;
  // Copies: the craft removes the blueprint these refer to.
  const std::string bp_id = bp->InstanceId;
  const std::string produces = bp->ProducesItemId;
  const auto rarity = static_cast<std::int32_t>(produced->Rarity);
  std::optional<InventoryItemModel> crafted;
  // The result comes back through the captured reference and is read right after, so Batch has to
  // run the lambda before returning.
  PlayerData::Batch([&] { crafted = PlayerData::CraftBlueprint(bp_id, ingredient_ids, produces); });
  // Quests and listeners hear of the craft only if it succeeded, and after the batch has ended.
  if (crafted) progression::QuestTracker::ReportItemLooted(rarity);
  if (crafted) Crafted.Emit(produces);
  return crafted;
}

}  // namespace orv::items
