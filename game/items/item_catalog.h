#pragma once
// The gear catalogue: every authored item, the level and salvage tables and the blueprint
// recipes, read from assets/items/items.json. The live catalogue answers the player state's item
// questions through `InventoryItemRegistry::Instance`.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/items/item_level_table.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv::items {

enum class ItemSubStatType : std::int32_t { MiningDamage = 0, MaxEnergy = 1, EnergyRegen = 2, MovementSpeed = 3 };

struct ItemSubStatEntry {
  ItemSubStatType Type = ItemSubStatType::MiningDamage;
  float BaseValue = 0;
};
ORV_RECORD(ItemSubStatEntry, Type, BaseValue)

// One catalogue item. `Id` (the base's field) is the catalogue id.
struct InventoryItemData : InventoryItemDefinition {
  std::string DisplayName;
  InventoryItemType Type = InventoryItemType::Hull;
  std::string Icon;  // the drawn shape's name (see ItemArt)
  std::int32_t SubStatCount = 0;
  std::vector<ItemSubStatEntry> SubStats;
  const std::string& ItemId() const { return Id; }
};

// The authored form of an item.
struct ItemRecord {
  std::string ItemId;
  std::string DisplayName;
  InventoryItemType Type = InventoryItemType::Hull;
  ItemRarity Rarity = ItemRarity::Common;
  std::string Icon;
  std::int32_t SubStatCount = 0;
  std::vector<ItemSubStatEntry> SubStats;
};
ORV_RECORD(ItemRecord, ItemId, DisplayName, Type, Rarity, Icon, SubStatCount, SubStats)

// A recipe by catalogue ids: the item produced and one ingredient per slot (repeats allowed).
struct RecipeRecord {
  std::string Produces;
  std::vector<std::string> RequiredItems;
};
ORV_RECORD(RecipeRecord, Produces, RequiredItems)

struct ItemCatalogRecord {
  std::int32_t MaxLevel = kItemMaxLevel;
  std::vector<InventoryRarityXPConfig> RarityConfigs;
  std::vector<ItemRecord> Items;
  std::vector<RecipeRecord> Recipes;
};
ORV_RECORD(ItemCatalogRecord, MaxLevel, RarityConfigs, Items, Recipes)

struct BlueprintRecipeEntry {
  const InventoryItemData* Legendary = nullptr;
  std::vector<const InventoryItemData*> RequiredItems;
};

class ItemCatalog final : public InventoryItemRegistry {
 public:
  ItemCatalog() = default;
  explicit ItemCatalog(const ItemCatalogRecord& record);
  ItemCatalog(const ItemCatalog&) = delete;
  ItemCatalog& operator=(const ItemCatalog&) = delete;

  // Catalogue order: the order chest rolls draw from.
  std::vector<std::unique_ptr<InventoryItemData>> AllItems;
  ItemLevelTable Config;
  std::vector<BlueprintRecipeEntry> Recipes;

  InventoryItemData& Add(std::string id, InventoryItemType type, ItemRarity rarity, std::vector<ItemSubStatEntry> subs = {},
                         std::string display_name = {});
  // The recipe by ids; ids the catalogue does not hold are left out.
  void AddRecipe(std::string_view produces, const std::vector<std::string>& required);
  // Rebuilds the id index; a later item with the same id replaces an earlier one.
  void RebuildIndex();

  const InventoryItemDefinition* Get(std::string_view item_id) const override { return Data(item_id); }
  const InventoryItemData* Data(std::string_view item_id) const;
  // The first recipe producing that id, or nullptr.
  const BlueprintRecipeEntry* FindRecipe(std::string_view produced_item_id) const;

  // The catalogue the scene runs on (also `InventoryItemRegistry::Instance`), or nullptr.
  static const ItemCatalog* Active() { return active_; }
  static void SetActive(const ItemCatalog* catalog);

 private:
  std::unordered_map<std::string, const InventoryItemData*> index_;
  static inline const ItemCatalog* active_ = nullptr;
};

// Reads the catalogue; nullptr (logged) when the file is missing or unreadable. Items without an
// id are dropped, and sub-stat counts are bounded by the listed entries.
std::shared_ptr<ItemCatalog> LoadItemCatalog(const std::string& assets_dir);
std::shared_ptr<ItemCatalog> ParseItemCatalog(std::string_view text);
// The shipped catalogue, read once per process; nullptr when it cannot be read.
std::shared_ptr<const ItemCatalog> ShippedItemCatalog(const std::string& assets_dir);

}  // namespace orv::items
