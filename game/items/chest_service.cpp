/*
 * Rolls chest loot, grants it to the player and steers chest packs towards Ultimates. A roll picks
 * a rarity, then an item, and yields pointers into the active catalogue without granting anything.
 * The result is either granted at once or reduced to ids that wait with a queued chest and come
 * back through GrantItemIds. Granting writes to PlayerData and returns the entries the opening
 * screen shows.
 */
#include "game/items/chest_service.h"

#include <algorithm>

#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/state/player_data.h"

namespace orv::items {

namespace {
constexpr const char* kOwner = "ChestService";
std::shared_ptr<const ChestConfig>& ConfigSlot() {
  static std::shared_ptr<const ChestConfig> c;
  return c;
}
const char* TypeName(ChestType t) {
  switch (t) {
    case ChestType::Small: return "Small";
    case ChestType::Large: return "Large";
    case ChestType::Tournament: return "Tournament";
  }
  return "?";
}
}  // namespace

void ChestService::SetConfig(std::shared_ptr<const ChestConfig> config) { ConfigSlot() = std::move(config); }

// The reference points into the configured object, and SetConfig may release that object, so do
// not keep it across a config change.
const ChestConfig& ChestService::Config() {
  static const ChestConfig builtin;
  return ConfigSlot() ? *ConfigSlot() : builtin;
}

// The fraction is scaled to the total weight and each weight is subtracted in turn. With weights
// 70, 25 and 5, a fraction of 0.72 gives 72; taking off 70 leaves 2, which is below 25, so the
// second rarity wins.
ItemRarity ChestService::RarityAt(const ChestDefinition& def, float fraction) {
  if (def.RarityWeights.empty()) return ItemRarity::Common;
  double total = 0;
  for (const auto& w : def.RarityWeights) total += w.Effective();
  if (!(total > 0)) return ItemRarity::Common;
  double r = total * std::clamp(fraction, 0.0f, 1.0f);
  for (const auto& w : def.RarityWeights) {
    const double wt = w.Effective();
    // The strict comparison keeps a rarity of zero weight from being picked, even when r is
    // exactly 0.
    if (r < wt) return w.Rarity;
    r -= wt;
  }
  // A fraction of 1 leaves r equal to the last weight, and rounding can have the same effect, so
  // the walk may run off the end. The last rarity that has weight is then the answer, never one
  // that cannot drop.
  for (auto it = def.RarityWeights.rbegin(); it != def.RarityWeights.rend(); ++it)
    if (it->Effective() > 0) return it->Rarity;
  return ItemRarity::Common;
}

ItemRarity ChestService::RollRarity(const ChestDefinition& def) { return RarityAt(def, EngineRandom::Value()); }

// Without a rarity this collects the whole catalogue. The output is cleared first, which lets
// RollChest reuse one vector for all its rolls.
void ChestService::CollectByRarity(const ItemCatalog& catalog, std::optional<ItemRarity> rarity,
                                   std::vector<const InventoryItemData*>& out) {
  out.clear();
  for (const auto& d : catalog.AllItems)
    if (d && (!rarity || d->Rarity == *rarity)) out.push_back(d.get());
}

const InventoryItemData* ChestService::RollItem(const ItemCatalog& catalog, const ChestDefinition& def,
                                                std::vector<const InventoryItemData*>& scratch) {
  CollectByRarity(catalog, RollRarity(def), scratch);
  // A rarity with no items in the catalogue falls back to an item of any rarity, so a roll comes
  // up empty only when the catalogue holds no items at all.
  if (scratch.empty()) CollectByRarity(catalog, std::nullopt, scratch);
  if (scratch.empty()) return nullptr;
  return scratch[static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(scratch.size())))];
}

// Player state is untouched here, which lets callers roll first and spend or queue only once they
// hold loot. An empty result means no catalogue, no definition for the type, or no items to pick
// from.
std::vector<const InventoryItemData*> ChestService::RollChest(ChestType type) {
  std::vector<const InventoryItemData*> out;
  const ItemCatalog* catalog = ItemCatalog::Active();
  if (!catalog) {
    log::Warn(kOwner, "[ChestService] Missing InventoryItemRegistry or GameResources.ChestConfig — cannot roll loot.");
    return out;
  }
  const ChestDefinition* def = Config().Get(type);
  if (!def) {
    log::Warn(kOwner, std::string("[ChestService] ChestConfig has no definition for ") + TypeName(type) + ".");
    return out;
  }
  // Authored counts are outside input: at least one item, and never an absurd loop.
  const std::int32_t n = std::clamp(def->ItemCount, 1, 100);
  std::vector<const InventoryItemData*> scratch;
  for (std::int32_t i = 0; i < n; ++i)
    if (const auto* d = RollItem(*catalog, *def, scratch)) out.push_back(d);
  return out;
}

std::vector<ChestRewardEntry> ChestService::GrantItems(const std::vector<const InventoryItemData*>& items) {
  std::vector<ChestRewardEntry> out;
  PlayerData::Batch([&] {
    for (const auto* d : items) {
      // Null items are skipped, so the result can be shorter than the input and its indices need
      // not match.
      if (!d) continue;
      ChestRewardEntry e;
      e.Data = d;
      if (ItemRarityRules::DropsAsBlueprint(d->Rarity)) {
        e.IsBlueprint = true;
        e.Blueprint = PlayerData::AddBlueprint(d->Id);
      } else {
        InventoryItemModel m{NewGuid(), d->Id, 1, 0};
        PlayerData::AddInventoryItem(m);
        // Only real items count as looted for quests; a blueprint is not reported here.
        progression::QuestTracker::ReportItemLooted(static_cast<std::int32_t>(d->Rarity));
        e.Model = m;
      }
      out.push_back(std::move(e));
    }
  });
  return out;
}

// An unknown id costs the chest that one item. If no id resolves, or there is no catalogue, the
// result is empty, and TryGetNextBatch takes that as the cue for a fresh roll.
std::vector<ChestRewardEntry> ChestService::GrantItemIds(const std::vector<std::string>& ids) {
  std::vector<const InventoryItemData*> kept;
  const ItemCatalog* catalog = ItemCatalog::Active();
  if (catalog) {
    for (const auto& id : ids) {
      if (const auto* d = catalog->Data(id)) {
        kept.push_back(d);
      } else {
        log::Warn(kOwner, "[ChestService] Pre-rolled item '" + id + "' is not in the catalog — skipped.");
      }
    }
  }
  return GrantItems(kept);
}

std::vector<std::string> ChestService::ItemIds(const std::vector<const InventoryItemData*>& items) {
  std::vector<std::string> out;
  for (const auto* d : items)
    if (d) out.push_back(d->Id);
  return out;
}

std::vector<const InventoryItemData*> ChestService::AllUltimates(const ItemCatalog* catalog) {
  std::vector<const InventoryItemData*> out;
  if (!catalog) return out;
  // An item without an id is left out because ownership is compared by id.
  for (const auto& d : catalog->AllItems)
    if (d && !d->Id.empty() && d->Rarity == ItemRarity::Ultimate) out.push_back(d.get());
  return out;
}

// An Ultimate counts as owned in three forms: the item itself, a blueprint that produces it, or
// pre-rolled loot still waiting in a queued chest. Counting the last keeps the guarantee from
// spending itself on something already on its way. Ids the catalogue does not know are ignored.
std::set<std::string> ChestService::OwnedUltimateIds(const ItemCatalog* catalog) {
  std::set<std::string> out;
  if (!catalog) return out;
  auto add = [&](const std::string& id) {
    const auto* d = catalog->Data(id);
    if (d && d->Rarity == ItemRarity::Ultimate) out.insert(d->Id);
  };
  for (const auto& item : PlayerData::OwnedInventoryItems()) add(item.ItemId);
  for (const auto& bp : PlayerData::OwnedBlueprints()) add(bp.ProducesItemId);
  for (const auto& id : PlayerData::PendingPreRolledItemIds()) add(id);
  return out;
}

bool ChestService::OwnsEveryUltimate() {
  const ItemCatalog* catalog = ItemCatalog::Active();
  const auto all = AllUltimates(catalog);
  // all_of is true for an empty list, so without this check a catalogue with no Ultimates would
  // count as complete.
  if (all.empty()) return false;
  const auto owned = OwnedUltimateIds(catalog);
  return std::all_of(all.begin(), all.end(), [&](const InventoryItemData* d) { return owned.contains(d->Id); });
}

// Chests are rolled normally first, and a slot is replaced only if the result misses the
// guarantee. The batch is not granted or queued here; the caller does that. The count is held to 0
// through 100.
std::vector<std::vector<const InventoryItemData*>> ChestService::RollGuaranteedUltimateBatch(ChestType type,
                                                                                             std::int32_t count) {
  const std::int32_t chests = std::clamp(count, 0, 100);
  const ItemCatalog* catalog = ItemCatalog::Active();
  if (!catalog) {
    // Nothing to roll from: the chests stay unrolled and roll when opened.
    log::Warn(kOwner, "[ChestService] Missing InventoryItemRegistry or GameResources.ChestConfig — cannot roll loot.");
    return std::vector<std::vector<const InventoryItemData*>>(static_cast<std::size_t>(chests));
  }
  // Chests already queued must have their loot fixed before ownership is read below, or an
  // Ultimate they are about to yield would still look missing.
  PlayerData::PreRollQueuedChests([](ChestType t) { return ItemIds(RollChest(t)); });
  std::vector<std::vector<const InventoryItemData*>> batch;
  for (std::int32_t i = 0; i < chests; ++i) batch.push_back(RollChest(type));
  const auto ultimates = AllUltimates(catalog);
  if (ultimates.empty()) return batch;
  const auto owned = OwnedUltimateIds(catalog);
  std::vector<const InventoryItemData*> unowned;
  for (const auto* u : ultimates)
    if (!owned.contains(u->Id)) unowned.push_back(u);
  using Slot = std::pair<std::size_t, std::size_t>;
  std::vector<Slot> all_slots, ult_slots;
  bool got_new = false;
  for (std::size_t c = 0; c < batch.size(); ++c)
    for (std::size_t s = 0; s < batch[c].size(); ++s) {
      all_slots.emplace_back(c, s);
      // Slots can be dereferenced without a check because RollChest leaves out null items.
      if (batch[c][s]->Rarity == ItemRarity::Ultimate) {
        ult_slots.emplace_back(c, s);
        got_new = got_new || !owned.contains(batch[c][s]->Id);
      }
    }
  // With every roll empty there is no slot to replace, and the random pick below needs at least
  // one candidate.
  if (all_slots.empty()) return batch;
  const std::vector<Slot>* candidates = nullptr;
  const std::vector<const InventoryItemData*>* pool = nullptr;
  // Say A and B are owned and C is missing. A batch that rolled C stays as it is; one that rolled
  // only A has that slot turned into C, which keeps the number of Ultimates unchanged; one with no
  // Ultimate gives up any slot for C. Once all are owned, a batch with any Ultimate stays, and
  // otherwise a random slot becomes a random Ultimate.
  if (!unowned.empty()) {
    if (got_new) return batch;
    candidates = ult_slots.empty() ? &all_slots : &ult_slots;
    pool = &unowned;
  } else {
    if (!ult_slots.empty()) return batch;
    candidates = &all_slots;
    pool = &ultimates;
  }
  const Slot slot = (*candidates)[static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(candidates->size())))];
  const auto* replacement = (*pool)[static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(pool->size())))];
  // Logged before the assignment because the message names the item being replaced.
  log::Info(kOwner, "[ChestService] Ultimate guarantee: " + batch[slot.first][slot.second]->Id + " → " + replacement->Id +
                        " (chest " + std::to_string(slot.first + 1) + "/" + std::to_string(batch.size()) + "; owned " +
                        std::to_string(owned.size()) + "/" + std::to_string(ultimates.size()) + ", rolled Ultimates " +
                        std::to_string(ult_slots.size()) + ").");
  batch[slot.first][slot.second] = replacement;
  return batch;
}

}  // namespace orv::items
