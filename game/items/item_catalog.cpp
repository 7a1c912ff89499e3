/*
 * Turns an authored record into owned item definitions, an id index and recipes linked by pointer.
 * Items go in first, because recipes resolve their ids through the index. AllItems owns the
 * definitions, while the index and the recipes only point at them. Loading failures come back as a
 * null catalogue.
 */
#include "game/items/item_catalog.h"

#include <algorithm>
#include <mutex>

#include "engine/platform/log.h"

namespace orv::items {

namespace {
constexpr const char* kOwner = "Items";
}

ItemCatalog::ItemCatalog(const ItemCatalogRecord& record) {
  // Bounded by the experience table's reach: an authored 80 becomes 50, and 0 becomes 1.
  Config.MaxLevel = std::clamp(record.MaxLevel, 1, kItemMaxLevel);
  Config.RarityConfigs = record.RarityConfigs;
  for (const auto& r : record.Items) {
    if (r.ItemId.empty()) continue;
    auto& d = Add(r.ItemId, r.Type, r.Rarity, r.SubStats, r.DisplayName);
    d.Icon = r.Icon;
    // Overrides the count Add took from the list: an authored 5 with two listed entries becomes 2,
    // while 1 counts only the first.
    d.SubStatCount = std::clamp(r.SubStatCount, 0, static_cast<std::int32_t>(r.SubStats.size()));
  }
  RebuildIndex();
  for (const auto& rec : record.Recipes) AddRecipe(rec.Produces, rec.RequiredItems);
}

InventoryItemData& ItemCatalog::Add(std::string id, InventoryItemType type, ItemRarity rarity,
                                    std::vector<ItemSubStatEntry> subs, std::string display_name) {
  auto d = std::make_unique<InventoryItemData>();
  d->Id = std::move(id);
  d->Rarity = rarity;
  d->Type = type;
  // The fallback reads d->Id because id has already been moved from.
  d->DisplayName = display_name.empty() ? d->Id : std::move(display_name);
  d->SubStatCount = static_cast<std::int32_t>(subs.size());
  d->SubStats = std::move(subs);
  AllItems.push_back(std::move(d));
  InventoryItemData& out = *AllItems.back();
  // The definition lives on the heap, so this pointer and the returned reference survive growth of
  // AllItems. A repeated id redirects lookups to the newer item, but both stay in AllItems.
  index_[out.Id] = &out;
  return out;
}

void ItemCatalog::AddRecipe(std::string_view produces, const std::vector<std::string>& required) {
  BlueprintRecipeEntry e;
  e.Legendary = Data(produces);
  if (!e.Legendary) {
    log::Warn(kOwner, "Recipe for '" + std::string(produces) + "' names no catalogue item; skipped.");
    return;
  }
  for (const auto& id : required) {
    if (const auto* d = Data(id)) {
      e.RequiredItems.push_back(d);
    } else {
      // Only the unknown ingredient is dropped; the recipe is still added with the ones that
      // resolved.
      log::Warn(kOwner, "Recipe for '" + std::string(produces) + "' names unknown ingredient '" + id + "'.");
    }
  }
  Recipes.push_back(std::move(e));
}

void ItemCatalog::RebuildIndex() {
  index_.clear();
  for (const auto& d : AllItems)
    if (d && !d->Id.empty()) index_[d->Id] = d.get();
}

const InventoryItemData* ItemCatalog::Data(std::string_view item_id) const {
  if (item_id.empty()) return nullptr;
  auto it = index_.find(std::string(item_id));
  return it == index_.end() ? nullptr : it->second;
}

const BlueprintRecipeEntry* ItemCatalog::FindRecipe(std::string_view produced_item_id) const {
  if (produced_item_id.empty()) return nullptr;
  for (const auto& r : Recipes)
    if (r.Legendary && r.Legendary->Id == produced_item_id) return &r;
  return nullptr;
}

// Stores a borrowed pointer in both places, so the caller must keep the catalogue alive and pass
// nullptr before destroying it.
void ItemCatalog::SetActive(const ItemCatalog* catalog) {
  active_ = catalog;
  InventoryItemRegistry::Instance = catalog;
}

std::shared_ptr<ItemCatalog> ParseItemCatalog(std::string_view text) {
  auto rec = FromJsonText<ItemCatalogRecord>(text);
  if (!rec) return nullptr;
  return std::make_shared<ItemCatalog>(*rec);
}

std::shared_ptr<ItemCatalog> LoadItemCatalog(const std::string& assets_dir) {
  const std::string path = assets_dir + "/items/items.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn(kOwner, "No item catalogue at " + path + "; chests roll nothing.");
    return nullptr;
  }
  auto cat = ParseItemCatalog(*text);
  if (!cat) log::Warn(kOwner, "The item catalogue at " + path + " cannot be read; chests roll nothing.");
  return cat;
}

// The first call decides the result for the whole process: later directories are ignored, and a
// failed read is remembered as null instead of being retried. The lock makes concurrent first
// callers wait for that single read.
std::shared_ptr<const ItemCatalog> ShippedItemCatalog(const std::string& assets_dir) {
  static std::mutex m;
  static std::shared_ptr<const ItemCatalog> cached;
  static bool read = false;
  std::lock_guard lock(m);
  if (!read) {
    read = true;
    cached = LoadItemCatalog(assets_dir);
  }
  return cached;
}

}  // namespace orv::items
