#pragma once
// Chest rolls and grants: rarity by the chest's weights, an item of that rarity from the
// catalogue, granted as an owned item or (above Epic) as a blueprint; pre-rolled loot of queued
// chests; and the Ultimate guarantee of chest packs.
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/items/chest_config.h"
#include "game/items/item_catalog.h"

namespace orv::items {

// One granted reward: the item (for a blueprint, the item it produces) and what was made of it.
struct ChestRewardEntry {
  const InventoryItemData* Data = nullptr;
  std::optional<InventoryItemModel> Model;
  bool IsBlueprint = false;
  std::optional<LegendaryBlueprintModel> Blueprint;
};

struct ItemRarityRules {
  static bool DropsAsBlueprint(ItemRarity r) { return r > ItemRarity::Epic; }
};

class ChestService {
 public:
  // The chest list in use (the built-in one while unset).
  static void SetConfig(std::shared_ptr<const ChestConfig> config);
  static const ChestConfig& Config();

  static std::vector<const InventoryItemData*> RollChest(ChestType type);
  static ItemRarity RollRarity(const ChestDefinition& def);
  // The weight walk for a given fraction in [0, 1].
  static ItemRarity RarityAt(const ChestDefinition& def, float fraction);
  static const InventoryItemData* RollItem(const ItemCatalog& catalog, const ChestDefinition& def,
                                           std::vector<const InventoryItemData*>& scratch);
  static void CollectByRarity(const ItemCatalog& catalog, std::optional<ItemRarity> rarity,
                              std::vector<const InventoryItemData*>& out);
  // Grants in one player-state batch, in order.
  static std::vector<ChestRewardEntry> GrantItems(const std::vector<const InventoryItemData*>& items);
  static std::vector<ChestRewardEntry> GrantItemIds(const std::vector<std::string>& ids);
  static std::vector<ChestRewardEntry> OpenChest(ChestType type) { return GrantItems(RollChest(type)); }
  static std::vector<std::string> ItemIds(const std::vector<const InventoryItemData*>& items);

  static std::vector<const InventoryItemData*> AllUltimates(const ItemCatalog* catalog);
  static std::set<std::string> OwnedUltimateIds(const ItemCatalog* catalog);
  static bool OwnsEveryUltimate();
  // One roll per chest, with at most one slot changed so the batch holds an Ultimate new to the
  // player whenever one is missing (or any Ultimate when none is).
  static std::vector<std::vector<const InventoryItemData*>> RollGuaranteedUltimateBatch(ChestType type, std::int32_t count);
};

}  // namespace orv::items
