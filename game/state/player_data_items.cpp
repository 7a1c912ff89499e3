// Items, blueprints, the chest queue and the skill collection.
#include <algorithm>
#include <limits>

#include "engine/platform/random.h"
#include "game/seams/game_tracking.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/state/player_data_state.h"
#include "game/state/records.h"

namespace orv {

namespace {

// Blueprints share the ever-owned and new-item lists with plain item ids, and this prefix keeps
// the two apart. The load step that back-fills the ever-owned list spells the same prefix as a
// literal, and saved records contain it, so both places and the stored keys must agree.
constexpr std::string_view kBlueprintPrefix = "bp:";

bool ListHas(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// Inverse of JoinComma. Empty pieces are kept: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece instead of none. That is why the callers test for an empty loot text
// before splitting.
std::vector<std::string> SplitComma(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // With no comma left the count is npos, so substr takes the rest of the text as the last
    // piece.
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

// There is no escaping, so an id that contains a comma would come back from SplitComma as two ids.
std::string JoinComma(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += ',';
    out += parts[i];
  }
  return out;
}

// Removes the last owned item with that instance id and empties every gear slot holding it;
// false when no item has the id.
bool RemoveOwnedItem(InventoryDto& inv, PlayerDataDto& d, const std::string& instance_id) {
  auto& items = inv.OwnedInventoryItems;
  for (std::size_t i = items.size(); i-- > 0;) {
    if (items[i].InstanceId != instance_id) continue;
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(i));
    // The slots live in the main record while the items live in the inventory record, so a caller
    // has to write both records after a removal. Otherwise a stored slot could still name an item
    // that is gone.
    for (auto& slot : d.EquippedInventoryItems)
      if (slot == instance_id) slot.clear();
    return true;
  }
  return false;
}

}  // namespace

// ---- New-item markers

bool PlayerData::RegisterItemAcquired(const std::string& item_id) { return RegisterAcquiredKey(item_id); }

// The empty id is rejected here because the prefix would turn it into the non-empty key "bp:",
// which passes the empty check in RegisterAcquiredKey.
bool PlayerData::RegisterBlueprintAcquired(const std::string& produced_item_id) {
  if (produced_item_id.empty()) return false;
  return RegisterAcquiredKey(BlueprintNewKey(produced_item_id));
}

// Returns true only the first time a key is met. It neither saves nor raises a signal; the callers
// register first, then save, and use the result to decide whether to raise NewItemsChanged.
bool PlayerData::RegisterAcquiredKey(const std::string& key) {
  auto& d = D();
  if (key.empty() || ListHas(d.EverOwnedItemIds, key)) return false;
  // This entry stays after the marker has been viewed, so getting another copy of the same item
  // later does not mark it as new again.
  d.EverOwnedItemIds.push_back(key);
  if (!ListHas(d.NewItemIds, key)) d.NewItemIds.push_back(key);
  return true;
}

bool PlayerData::HasNewItems() { return !D().NewItemIds.empty(); }

const std::vector<std::string>& PlayerData::UnviewedNewItemIds() { return D().NewItemIds; }

bool PlayerData::IsItemNew(const std::string& item_id) { return !item_id.empty() && ListHas(D().NewItemIds, item_id); }

// An item and the blueprint that produces it have separate markers: "sword" and "bp:sword" can be
// new independently of each other.
bool PlayerData::IsBlueprintNew(const std::string& produced_item_id) {
  return ListHas(D().NewItemIds, BlueprintNewKey(produced_item_id));
}

std::string PlayerData::BlueprintNewKey(const std::string& produced_item_id) {
  return std::string(kBlueprintPrefix) + produced_item_id;
}

// Undoes BlueprintNewKey, so "bp:sword" becomes "sword"; a key without the prefix comes back
// unchanged.
std::string PlayerData::NewIdToCatalogId(const std::string& key) {
  if (key.starts_with(kBlueprintPrefix)) return key.substr(kBlueprintPrefix.size());
  return key;
}

// Clears only the new markers and leaves the ever-owned list alone. Keys that are not marked are
// skipped, and when nothing was removed there is neither a save nor a signal.
void PlayerData::MarkNewItemsViewed(const std::vector<std::string>& keys) {
  auto& list = D().NewItemIds;
  bool removed = false;
  for (const auto& key : keys) {
    auto it = std::find(list.begin(), list.end(), key);
    if (it == list.end()) continue;
    list.erase(it);
    removed = true;
  }
  if (!removed) return;
  Save();
  RaiseNewItemsChanged();
}

// ---- Items and equipment

const std::vector<InventoryItemModel>& PlayerData::OwnedInventoryItems() { return Inv().OwnedInventoryItems; }

// The pointer refers into the live inventory vector. Adding or removing items can invalidate it or
// leave it on another item, so look the item up again after such a change.
const InventoryItemModel* PlayerData::GetInventoryItem(const std::string& instance_id) {
  if (instance_id.empty()) return nullptr;
  for (const auto& item : Inv().OwnedInventoryItems)
    if (item.InstanceId == instance_id) return &item;
  return nullptr;
}

void PlayerData::AddInventoryItem(const std::optional<InventoryItemModel>& item) {
  EnsureLoaded();
  if (!item) return;
  Inv().OwnedInventoryItems.push_back(*item);
  // Registration changes the main record, so it has to come before Save.
  const bool is_new = RegisterItemAcquired(item->ItemId);
  // SaveInventory only queues the inventory text; the commit made by Save carries it to storage.
  // Calling them the other way round would leave the inventory waiting for some later save. Inside
  // a batch both are held, and FlushBatch keeps the same order.
  SaveInventory();
  Save();
  RaiseInventoryChanged();
  if (is_new) RaiseNewItemsChanged();
}

// An empty result means either an empty slot or a type outside the slot list. Loading guarantees
// at least one slot per item type.
std::string PlayerData::GetEquippedItemId(InventoryItemType type) {
  const auto& slots = D().EquippedInventoryItems;
  const auto t = static_cast<std::int32_t>(type);
  if (t < 0 || t >= static_cast<std::int32_t>(slots.size())) return {};
  return slots[static_cast<std::size_t>(t)];
}

// Gives null for an empty slot and also for a slot whose instance id matches no owned item.
const InventoryItemModel* PlayerData::GetEquippedItem(InventoryItemType type) {
  const std::string id = GetEquippedItemId(type);
  return id.empty() ? nullptr : GetInventoryItem(id);
}

// An empty instance id clears the slot; that change is saved and signalled like any other, but not
// tracked.
void PlayerData::SetEquippedItem(InventoryItemType type, const std::string& instance_id, const std::string& source) {
  auto& slots = D().EquippedInventoryItems;
  const auto t = static_cast<std::int32_t>(type);
  if (t < 0 || t >= static_cast<std::int32_t>(slots.size())) return;
  slots[static_cast<std::size_t>(t)] = instance_id;
  Save();
  RaiseInventoryChanged();
  if (instance_id.empty()) return;
  const InventoryItemModel* item = GetInventoryItem(instance_id);
  // The definition is needed for the rarity, so tracking and the rating prompt are skipped when
  // the registry is absent or does not know the item.
  const InventoryItemDefinition* def =
      (item && InventoryItemRegistry::Instance) ? InventoryItemRegistry::Instance->Get(item->ItemId) : nullptr;
  if (!item || !def) return;
  GameTracking::ItemEquipped(t, static_cast<std::int32_t>(def->Rarity), item->ItemId, item->Level, source);
  // The comparison is strict: equipping a Rare item does not ask for a rating, the next rarity
  // above it does.
  if (def->Rarity > ItemRarity::Rare) RateUs::TryShow(static_cast<std::int32_t>(RateUsTrigger::EpicEquip));
}

// ---- Blueprints and crafting

const std::vector<LegendaryBlueprintModel>& PlayerData::OwnedBlueprints() { return Inv().OwnedBlueprints; }

std::optional<LegendaryBlueprintModel> PlayerData::AddBlueprint(const std::string& produced_item_id) {
  EnsureLoaded();
  if (produced_item_id.empty()) return std::nullopt;
  // Each blueprint gets its own instance id, so several blueprints for the same product can be
  // owned and used up one at a time.
  LegendaryBlueprintModel bp{NewGuid(), produced_item_id};
  Inv().OwnedBlueprints.push_back(bp);
  const bool is_new = RegisterBlueprintAcquired(produced_item_id);
  SaveInventory();
  Save();
  RaiseInventoryChanged();
  if (is_new) RaiseNewItemsChanged();
  return bp;
}

std::optional<InventoryItemModel> PlayerData::CraftBlueprint(const std::string& blueprint_instance_id,
                                                             const std::vector<std::string>& ingredient_instance_ids,
                                                             const std::string& produced_item_id) {
  auto& inv = Inv();
  auto& d = D();
  auto bp = std::find_if(inv.OwnedBlueprints.begin(), inv.OwnedBlueprints.end(),
                         [&](const LegendaryBlueprintModel& b) { return b.InstanceId == blueprint_instance_id; });
  // The blueprint is checked before the ingredients are touched, so an unknown id returns with
  // both records unchanged.
  if (bp == inv.OwnedBlueprints.end()) return std::nullopt;
  // Removal also empties the gear slots that held an ingredient, so equipped items may be used for
  // crafting.
  for (const auto& id : ingredient_instance_ids) RemoveOwnedItem(inv, d, id);
  // Removing items does not move the blueprint list, but look it up again to stay obvious.
  bp = std::find_if(inv.OwnedBlueprints.begin(), inv.OwnedBlueprints.end(),
                    [&](const LegendaryBlueprintModel& b) { return b.InstanceId == blueprint_instance_id; });
  inv.OwnedBlueprints.erase(bp);
  std::optional<InventoryItemModel> crafted;
  bool is_new = false;
  if (!produced_item_id.empty()) {
    crafted = InventoryItemModel{NewGuid(), produced_item_id, 1, 0};
    inv.OwnedInventoryItems.push_back(*crafted);
    // Only the item id is registered here. The blueprint's own "bp:" key was registered when it
    // was added, so the crafted item can still show as new.
    is_new = RegisterItemAcquired(produced_item_id);
  }
  SaveInventory();
  Save();
  RaiseInventoryChanged();
  if (is_new) RaiseNewItemsChanged();
  return crafted;
}

// ---- Chest queue

std::int32_t PlayerData::PendingChestCount() { return static_cast<std::int32_t>(D().PendingChests.size()); }

namespace {
// Shared by the four queue lists so that they all insert at the same end. An entry added at the
// front of one list and the back of another would pair a chest with the wrong source, loot or
// cost.
template <typename V, typename T>
void PutChestEntry(V& list, bool first, T value) {
  list.insert(first ? list.begin() : list.end(), std::move(value));
}
}  // namespace

void PlayerData::QueueChest(ChestType type, const std::string& source, const std::vector<std::string>* item_ids,
                            std::int32_t gem_cost, bool first) {
  auto& d = D();
  // The side lists follow the queue (a record loaded before the costs existed has none).
  d.PendingChestSources.resize(d.PendingChests.size(), "queue");
  // Padding before the insert keeps the indexes aligned. With three queued chests and no stored
  // costs, the costs become 0, 0, 0 and a new chest's cost lands at index 3; without padding it
  // would land at index 0 and belong to the oldest chest.
  d.PendingChestLoot.resize(d.PendingChests.size(), "");
  d.PendingChestGemCosts.resize(d.PendingChests.size(), 0);
  PutChestEntry(d.PendingChests, first, static_cast<std::int32_t>(type));
  PutChestEntry(d.PendingChestSources, first, source.empty() ? std::string("queue") : source);
  // An empty text means the contents are not rolled yet. PreRollQueuedChests fills such entries
  // later, while a chest granted with fixed items keeps them.
  PutChestEntry(d.PendingChestLoot, first, item_ids && !item_ids->empty() ? JoinComma(*item_ids) : std::string());
  PutChestEntry(d.PendingChestGemCosts, first, std::max(gem_cost, 0));
  Save();
  RaiseChestsChanged();
}

void PlayerData::GrantChest(ChestType type, const std::string& source, const std::vector<std::string>* item_ids,
                            std::int32_t gem_cost) {
  QueueChest(type, source, item_ids, gem_cost, false);
}

void PlayerData::GrantChestFirst(ChestType type, const std::string& source, const std::vector<std::string>* item_ids,
                                 std::int32_t gem_cost) {
  QueueChest(type, source, item_ids, gem_cost, true);
}

// Takes the front chest together with its entry in each side list. On an empty queue it returns
// false with the outputs already set to defaults: a Small chest, source "queue", no items and cost
// 0.
bool PlayerData::TryDequeueChest(ChestType& type, std::string& source, std::vector<std::string>& item_ids,
                                 std::int32_t* gem_cost) {
  type = ChestType::Small;
  source = "queue";
  item_ids.clear();
  if (gem_cost) *gem_cost = 0;
  auto& d = D();
  if (d.PendingChests.empty()) return false;
  type = static_cast<ChestType>(d.PendingChests.front());
  d.PendingChests.erase(d.PendingChests.begin());
  // Each side list is tested on its own, since one may be shorter than the queue; the default set
  // above then stands for the missing entry.
  if (!d.PendingChestSources.empty()) {
    if (!d.PendingChestSources.front().empty()) source = d.PendingChestSources.front();
    d.PendingChestSources.erase(d.PendingChestSources.begin());
  }
  if (!d.PendingChestLoot.empty()) {
    // When item_ids stays empty, the chest was never pre-rolled and the caller has no fixed
    // contents for it.
    if (!d.PendingChestLoot.front().empty()) item_ids = SplitComma(d.PendingChestLoot.front());
    d.PendingChestLoot.erase(d.PendingChestLoot.begin());
  }
  if (!d.PendingChestGemCosts.empty()) {
    if (gem_cost) *gem_cost = d.PendingChestGemCosts.front();
    d.PendingChestGemCosts.erase(d.PendingChestGemCosts.begin());
  }
  Save();
  RaiseChestsChanged();
  return true;
}

// A flat list in queue order with duplicates kept; it does not tell which chest an id belongs to.
std::vector<std::string> PlayerData::PendingPreRolledItemIds() {
  std::vector<std::string> out;
  for (const auto& loot : D().PendingChestLoot) {
    if (loot.empty()) continue;
    for (auto& piece : SplitComma(loot)) out.push_back(std::move(piece));
  }
  return out;
}

// Fixes the contents of queued chests ahead of opening. No chest signal is raised, since the queue
// itself does not change.
void PlayerData::PreRollQueuedChests(const std::function<std::vector<std::string>(ChestType)>& roll) {
  auto& d = D();
  if (!roll) return;
  bool stored = false;
  // Bounded by the shorter list, so a chest without a loot entry is passed over rather than read
  // out of range.
  const std::size_t n = std::min(d.PendingChests.size(), d.PendingChestLoot.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Contents already stored are never rolled again, so calling this repeatedly does not change
    // what a chest holds.
    if (!d.PendingChestLoot[i].empty()) continue;
    const auto ids = roll(static_cast<ChestType>(d.PendingChests[i]));
    // An empty roll leaves the entry blank, so the next call tries that chest again.
    if (ids.empty()) continue;
    d.PendingChestLoot[i] = JoinComma(ids);
    stored = true;
  }
  if (stored) Save();
}

// ---- Salvage

std::int32_t PlayerData::SalvageItemsInto(const std::string& target_instance_id, const std::vector<std::string>& fodder_ids,
                                          const std::vector<std::string>& blueprint_ids, const InventoryItemConfig* config,
                                          const InventoryItemRegistry* registry) {
  // The early returns all come before the first removal, so a refused salvage destroys nothing and
  // reports 0.
  if (!config || !registry) return 0;
  auto& inv = Inv();
  auto& d = D();
  auto find_target = [&]() -> InventoryItemModel* {
    for (auto& item : inv.OwnedInventoryItems)
      if (item.InstanceId == target_instance_id) return &item;
    return nullptr;
  };
  const InventoryItemModel* target = find_target();
  if (!target) return 0;
  // An item at its top level gains nothing: salvaging into it would only destroy the fodder.
  if (target->Level >= config->MaxLevel) return 0;
  const InventoryItemDefinition* target_def = registry->Get(target->ItemId);
  if (!target_def) return 0;
  // Id and rarity are copied now because the removals below shift the vector, after which the
  // target pointer may refer to another item.
  const std::string target_item_id = target->ItemId;
  const auto target_rarity = static_cast<std::int32_t>(target_def->Rarity);

  // Each fodder item pays once: a repeated id finds the item gone the second time, and the target
  // cannot feed itself.
  std::int64_t xp = 0;
  for (const auto& id : fodder_ids) {
    if (id == target_instance_id) continue;
    const InventoryItemModel* fodder = nullptr;
    // Searches from the end like RemoveOwnedItem, so if two items share an instance id, the one
    // that pays is also the one removed.
    for (std::size_t i = inv.OwnedInventoryItems.size(); i-- > 0;)
      if (inv.OwnedInventoryItems[i].InstanceId == id) {
        fodder = &inv.OwnedInventoryItems[i];
        break;
      }
    if (!fodder) continue;
    if (const auto* def = registry->Get(fodder->ItemId))
      xp += config->GetSalvageXP(static_cast<std::int32_t>(def->Rarity), fodder->Level);
    RemoveOwnedItem(inv, d, id);
  }
  auto& bps = inv.OwnedBlueprints;
  for (const auto& id : blueprint_ids) {
    for (std::size_t i = bps.size(); i-- > 0;) {
      if (bps[i].InstanceId != id) continue;
      // A blueprint whose product has no definition pays nothing and is kept.
      if (const auto* def = registry->Get(bps[i].ProducesItemId)) {
        xp += config->GetBlueprintSalvageXP(static_cast<std::int32_t>(def->Rarity));
        bps.erase(bps.begin() + static_cast<std::ptrdiff_t>(i));
      }
      // At most one blueprint goes per listed id, and leaving the loop also avoids using an index
      // that the erase has made stale.
      break;
    }
  }
  // The sum is built in 64 bits and clamped before narrowing, so a large pile of fodder saturates
  // instead of wrapping.
  constexpr std::int64_t kIntMax = std::numeric_limits<std::int32_t>::max();
  xp = std::clamp<std::int64_t>(xp, std::numeric_limits<std::int32_t>::min(), kIntMax);

  InventoryItemModel* t = find_target();  // the removals above moved the list
  const std::int32_t level_before = t->Level;
  // The addition is also done in 64 bits: 10 held plus a gain of 2147483647 stops at 2147483647
  // rather than turning negative.
  t->CurrentXP = static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{t->CurrentXP} + xp, 0, kIntMax));
  // One salvage can pass several levels, each paid from the held experience. For instance, 50 held
  // plus 120 gained is 170; if the current level needs 100, the item goes up once and keeps 70
  // towards the next level.
  while (t->Level < config->MaxLevel) {
    const std::int32_t need = config->GetRequiredXP(target_rarity, t->Level);
    if (t->CurrentXP < need) break;
    t->CurrentXP -= need;
    ++t->Level;
  }
  // Experience left over at the top level is dropped, yet the return value still counts the whole
  // gain.
  if (t->Level >= config->MaxLevel) t->CurrentXP = 0;
  const std::int32_t level_after = t->Level;
  SaveInventory();
  Save();
  RaiseInventoryChanged();
  GameTracking::ItemSalvaged(target_item_id, static_cast<std::int32_t>(fodder_ids.size() + blueprint_ids.size()),
                             level_after - level_before, level_after);
  return static_cast<std::int32_t>(xp);
}

// ---- Skills

const std::vector<SkillState>& PlayerData::AllSkillStates() { return D().SkillStates; }

// These are kind numbers in slot order. Loading drops undefined, repeated and unowned entries, so
// the positions are usable as slots.
const std::vector<std::int32_t>& PlayerData::EquippedSkillsRaw() { return D().EquippedSkills; }

bool PlayerData::IsSkillEquipped(SkillKind kind) {
  const auto& list = D().EquippedSkills;
  return std::find(list.begin(), list.end(), static_cast<std::int32_t>(kind)) != list.end();
}

std::int32_t PlayerData::EquippedSkillCount() { return static_cast<std::int32_t>(D().EquippedSkills.size()); }

std::optional<SkillKind> PlayerData::GetEquippedSkillAt(std::int32_t slot) {
  const auto& list = D().EquippedSkills;
  if (slot < 0 || slot >= static_cast<std::int32_t>(list.size())) return std::nullopt;
  return static_cast<SkillKind>(list[static_cast<std::size_t>(slot)]);
}

std::vector<SkillKind> PlayerData::GetOwnedSkills() {
  std::vector<SkillKind> out;
  for (const auto& s : D().SkillStates)
    if (s.Owned) out.push_back(s.Kind);
  return out;
}

// Takes a position in SkillStates, not a skill kind. The shared end of the paid roll and the
// direct grant; a bad index returns false with nothing changed.
bool PlayerData::GrantSkillAt(std::int32_t index, SkillKind& kind, bool& is_new) {
  kind = SkillKind::BaseDamage;
  is_new = false;
  auto& list = D().SkillStates;
  if (index < 0 || index >= static_cast<std::int32_t>(list.size())) return false;
  auto& s = list[static_cast<std::size_t>(index)];
  is_new = !s.Owned;
  s.Owned = true;
  // The first grant counts as a copy too, so a skill that was unowned with count 0 ends up owned
  // with count 1. The test stops the counter at the integer limit.
  if (s.Count < std::numeric_limits<std::int32_t>::max()) ++s.Count;
  kind = s.Kind;
  Save();
  // The signals follow the state change, so listeners read the new values. They are not held by a
  // batch: during a paid roll they go out at once, while the save waits for the batch to end.
  if (is_new) SkillObtained.Emit(kind);
  SkillCountChanged.Emit(kind);
  const auto owned = static_cast<std::int32_t>(std::count_if(list.begin(), list.end(), [](const SkillState& x) { return x.Owned; }));
  GameTracking::SkillRolled(static_cast<std::int32_t>(kind), is_new, owned);
  return true;
}

bool PlayerData::TryRollSkillBuy(SkillKind& rolled, bool& is_new) {
  rolled = SkillKind::BaseDamage;
  is_new = false;
  const auto n = static_cast<int>(D().SkillStates.size());
  // Tested before any payment, so gems are not spent when there is nothing to roll.
  if (n == 0) return false;
  // Checked, paid and granted in one batch, so one flush holds both or neither.
  const std::int64_t cost = SkillBuyGemCost;
  // A cheap refusal before a batch is opened. A cost of zero or less makes the roll free and skips
  // both gem checks.
  if (cost > 0 && Gems() < cost) return false;
  bool granted = false;
  Batch([&] {
    // This return leaves only the lambda; granted stays false, and that is what the caller gets
    // when the payment fails.
    if (cost > 0 && !TrySpendGems(cost, "skill_roll")) return;
    // The index is drawn over the whole state list, owned or not, so a roll may give a further
    // copy of an owned skill.
    granted = GrantSkillAt(EngineRandom::Range(0, n), rolled, is_new);
  });
  return granted;
}

// Grants one chosen skill without a gem cost. It can fail only when the kind has no state entry,
// and loading adds one for each kind.
bool PlayerData::TryGrantSkill(SkillKind kind, SkillKind& granted, bool& is_new) {
  granted = SkillKind::BaseDamage;
  is_new = false;
  const std::int32_t i = FindSkillIndex(kind);
  if (i < 0) return false;
  return GrantSkillAt(i, granted, is_new);
}

// Turns spare copies into rarity steps for each owned skill and returns the total number of steps.
// Saves once at the end, and only if something rose.
std::int32_t PlayerData::UpgradeAllSkills() {
  auto& list = D().SkillStates;
  std::int32_t total = 0;
  for (auto& s : list) {
    if (!s.Owned) continue;
    std::int32_t steps = 0;
    auto rarity = static_cast<std::int32_t>(s.Rarity);
    std::int32_t count = s.Count;
    // Works on local copies and repeats until the copies run out. If two successive rarities
    // needed 5 and 10, a count of 17 would go to 12 and then 2, giving two steps with 2 copies
    // left.
    for (;;) {
      if (rarity >= static_cast<std::int32_t>(Rarity::Ultimate)) break;
      const std::int32_t r = RarityRules::RequiredCount(rarity);
      // A requirement below 1 ends the climb; otherwise the rarity would rise without using up
      // copies.
      if (r < 1 || count < r) break;
      count -= r;
      rarity = RarityRules::Next(rarity);
      ++steps;
    }
    if (steps == 0) continue;
    // Nothing lies above the top rarity, so copies left after reaching it are cleared.
    if (rarity >= static_cast<std::int32_t>(Rarity::Ultimate)) count = 0;
    s.Rarity = static_cast<Rarity>(rarity);
    s.Count = count;
    total += steps;
    // Both fields are written before the signals, so a listener never sees the new rarity with the
    // old count.
    SkillRarityChanged.Emit(s.Kind);
    SkillCountChanged.Emit(s.Kind);
  }
  if (total > 0) Save();
  return total;
}

// Uses the same conditions as the first step in UpgradeAllSkills, so it is true when that call
// would raise at least one skill. A change to the rules there has to be made here as well.
bool PlayerData::HasAnyPendingSkillUpgrade() {
  for (const auto& s : D().SkillStates) {
    if (!s.Owned) continue;
    const auto rarity = static_cast<std::int32_t>(s.Rarity);
    if (rarity >= static_cast<std::int32_t>(Rarity::Ultimate)) continue;
    const std::int32_t r = RarityRules::RequiredCount(rarity);
    if (r >= 1 && s.Count >= r) return true;
  }
  return false;
}

std::vector<SkillKind> PlayerData::GetBestSkills(std::int32_t n) {
  std::vector<SkillState> owned;
  for (const auto& s : D().SkillStates)
    if (s.Owned) owned.push_back(s);
  // Higher rarity first, then more copies, then the lower kind number. The last rule settles ties,
  // so the same collection gives the same ranking whatever order the states are stored in.
  std::stable_sort(owned.begin(), owned.end(), [](const SkillState& a, const SkillState& b) {
    if (a.Rarity != b.Rarity) return a.Rarity > b.Rarity;
    if (a.Count != b.Count) return a.Count > b.Count;
    return a.Kind < b.Kind;
  });
  std::vector<SkillKind> out;
  // A negative n gives an empty list, and an n above the number owned gives all of them.
  const auto take = static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, static_cast<std::int64_t>(owned.size())));
  for (std::size_t i = 0; i < take; ++i) out.push_back(owned[i].Kind);
  return out;
}

// Compares membership and ignores slot order: with 7 and 3 as the best, equipped 3 and 7 still
// counts. Equal sizes plus each best skill being found are enough, since equipped skills do not
// repeat.
bool PlayerData::IsCurrentEquipBest() {
  const auto best = GetBestSkills(kMaxEquippedSkills);
  const auto& equipped = D().EquippedSkills;
  if (equipped.size() != best.size()) return false;
  for (SkillKind k : best)
    if (std::find(equipped.begin(), equipped.end(), static_cast<std::int32_t>(k)) == equipped.end()) return false;
  return true;
}

// Refuses a skill that is not owned or is already equipped, which keeps the equipped list free of
// repeats.
bool PlayerData::TryEquipSkill(SkillKind kind, std::int32_t slot_to_replace) {
  auto& d = D();
  const std::int32_t i = FindSkillIndex(kind);
  if (i < 0 || !d.SkillStates[static_cast<std::size_t>(i)].Owned || IsSkillEquipped(kind)) return false;
  auto& list = d.EquippedSkills;
  std::int32_t slot = slot_to_replace;
  // A slot in range replaces its skill; any other value means append. With two equipped, slot 1
  // replaces the second, while -1 or 5 appends and the tracked slot becomes 2.
  if (slot >= 0 && slot < static_cast<std::int32_t>(list.size())) {
    list[static_cast<std::size_t>(slot)] = static_cast<std::int32_t>(kind);
  } else {
    // Only appending can hit the limit; replacing works with a full set because the size stays the
    // same.
    if (static_cast<std::int32_t>(list.size()) >= kMaxEquippedSkills) return false;
    list.push_back(static_cast<std::int32_t>(kind));
    slot = static_cast<std::int32_t>(list.size()) - 1;
  }
  Save();
  SkillEquipChanged.Emit();
  GameTracking::SkillEquipped(static_cast<std::int32_t>(kind), slot, static_cast<std::int32_t>(list.size()), "manual");
  return true;
}

bool PlayerData::UnequipSkill(SkillKind kind) {
  auto& list = D().EquippedSkills;
  auto it = std::find(list.begin(), list.end(), static_cast<std::int32_t>(kind));
  if (it == list.end()) return false;
  // Later skills move down one slot, so slot numbers taken before this call may be out of date.
  list.erase(it);
  Save();
  SkillEquipChanged.Emit();
  return true;
}

// Replaces the whole set with the ranking from GetBestSkills, so slot 0 holds the best skill. It
// saves and signals even when the set was already the best one.
std::int32_t PlayerData::EquipBest() {
  const auto best = GetBestSkills(kMaxEquippedSkills);
  auto& list = D().EquippedSkills;
  // This has to be a copy: the list is a reference and is cleared next, and the old set is needed
  // to tell which skills are newly equipped.
  const std::vector<std::int32_t> before = list;
  list.clear();
  for (SkillKind k : best) list.push_back(static_cast<std::int32_t>(k));
  Save();
  SkillEquipChanged.Emit();
  for (std::size_t slot = 0; slot < best.size(); ++slot) {
    const auto v = static_cast<std::int32_t>(best[slot]);
    // A skill that was already equipped is not tracked again, even if it moved to another slot.
    if (std::find(before.begin(), before.end(), v) == before.end())
      GameTracking::SkillEquipped(v, static_cast<std::int32_t>(slot), static_cast<std::int32_t>(best.size()), "auto_best");
  }
  return static_cast<std::int32_t>(best.size());
}

}  // namespace orv
