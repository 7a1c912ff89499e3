/*
 * Builds sorted snapshots of one slot's gear by joining the player's owned lists with catalogue
 * definitions. Both builders copy the owned records but keep plain pointers to the definitions, so
 * a listing must not outlive its catalogue. Entries whose item id the catalogue does not hold are
 * left out.
 */
#include "game/items/inventory_listing.h"

#include <algorithm>

#include "game/state/player_data.h"

namespace orv::items {

namespace {
// Appends in owned order, matching a blueprint by the slot of the item it produces.
void AddBlueprints(const ItemCatalog& catalog, InventoryItemType type, std::vector<ListedBlueprint>& out) {
  for (const auto& bp : PlayerData::OwnedBlueprints()) {
    const auto* d = catalog.Data(bp.ProducesItemId);
    if (d && d->Type == type) out.push_back({bp, d});
  }
}
}  // namespace

InventoryListing InventoryListing::ForPage(const ItemCatalog& catalog, InventoryItemType type, bool with_blueprints) {
  InventoryListing out;
  const std::string equipped = PlayerData::GetEquippedItemId(type);
  for (const auto& item : PlayerData::OwnedInventoryItems()) {
    const auto* d = catalog.Data(item.ItemId);
    // An empty equipped id marks nothing, even an item whose own instance id is empty.
    if (d && d->Type == type) out.Items.push_back({item, d, !equipped.empty() && item.InstanceId == equipped});
  }
  // Entries equal on all four keys keep their owned order, so the grid does not reshuffle between
  // builds.
  std::stable_sort(out.Items.begin(), out.Items.end(), [](const ListedItem& a, const ListedItem& b) {
    if (a.Equipped != b.Equipped) return a.Equipped;
    if (a.Data->Rarity != b.Data->Rarity) return a.Data->Rarity > b.Data->Rarity;
    if (a.Item.Level != b.Item.Level) return a.Item.Level > b.Item.Level;
    return a.Data->DisplayName < b.Data->DisplayName;
  });
  if (with_blueprints) AddBlueprints(catalog, type, out.Blueprints);
  return out;
}

InventoryListing InventoryListing::ForSalvage(const ItemCatalog& catalog, const InventoryItemModel& target,
                                              const InventoryItemData& target_def) {
  InventoryListing out;
  const std::string equipped = PlayerData::GetEquippedItemId(target_def.Type);
  for (const auto& item : PlayerData::OwnedInventoryItems()) {
    // Skipped by instance id, so other copies of the same catalogue item stay available as fodder.
    if (item.InstanceId == target.InstanceId) continue;
    const auto* d = catalog.Data(item.ItemId);
    if (d && d->Type == target_def.Type) out.Items.push_back({item, d, !equipped.empty() && item.InstanceId == equipped});
  }
  std::stable_sort(out.Items.begin(), out.Items.end(), [](const ListedItem& a, const ListedItem& b) {
    // Returning b's flag puts an unequipped a ahead of an equipped b, which moves worn gear to the
    // end.
    if (a.Equipped != b.Equipped) return b.Equipped;
    if (a.Data->Rarity != b.Data->Rarity) return a.Data->Rarity < b.Data->Rarity;
    if (a.Item.Level != b.Item.Level) return a.Item.Level < b.Item.Level;
    return a.Data->DisplayName < b.Data->DisplayName;
  });
  AddBlueprints(catalog, target_def.Type, out.Blueprints);
  std::stable_sort(out.Blueprints.begin(), out.Blueprints.end(), [](const ListedBlueprint& a, const ListedBlueprint& b) {
    if (a.Produces->Rarity != b.Produces->Rarity) return a.Produces->Rarity < b.Produces->Rarity;
    return a.Produces->DisplayName < b.Produces->DisplayName;
  });
  return out;
}

}  // namespace orv::items
