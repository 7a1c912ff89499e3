// Loading, normalising, migrating and saving the player records.
#include <algorithm>
#include <set>
#include <tuple>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/utf.h"
#include "game/core/perf_probe.h"
#include "game/state/player_data_state.h"
#include "game/state/save_scheduler.h"

namespace orv {
namespace detail {
PlayerDataState& PD() {
  static PlayerDataState state;
  return state;
}
}  // namespace detail

using detail::BoundedCredits;
using detail::BoundedLevel;
using detail::PD;

namespace detail {

constexpr std::int64_t kMaxCreditExponent = SavedBounds::kMaxCreditExponent;

BigDouble BoundedCredits(const BigDouble& v) {
  if (v.Sign() <= 0) return {};
  if (v.exponent() > kMaxCreditExponent) return BigDouble::FromParts(v.mantissa(), kMaxCreditExponent);
  return v;
}

std::int32_t BoundedLevel(std::int32_t v) { return std::clamp(v, 0, PlayerData::kMaxAttackLevel); }

}  // namespace detail

bool detail::PlayerDataHoldsMore(const PlayerDataDto& a, const PlayerDataDto& b) {
  // Supernovas, then the prestige upgrades bought and the prestige points held, then this
  // prestige's unlocks and the onboarding reached; then its credits and the gems held.
  const auto stage = [](const PlayerDataDto& d) {
    std::int64_t levels = 0;
    for (const std::int32_t level : d.PrestigeUpgradeLevels) levels += std::max(0, level);
    return std::tuple{d.SupernovaCount, levels, d.Prestige, d.GlobalUnlockCount, d.OnboardingStage};
  };
  if (stage(a) != stage(b)) return stage(a) > stage(b);
  if (a.CreditsThisPrestige != b.CreditsThisPrestige) return a.CreditsThisPrestige > b.CreditsThisPrestige;
  return a.Gems > b.Gems;
}

bool detail::InventoryHoldsMore(const InventoryDto& a, const InventoryDto& b) {
  return a.OwnedInventoryItems.size() + a.OwnedBlueprints.size() > b.OwnedInventoryItems.size() + b.OwnedBlueprints.size();
}

std::optional<PlayerDataDto> detail::ReadPlayerDataText(std::string_view text) {
  return FromJsonTextMemberwise<PlayerDataDto>(text);
}

namespace {

void LoadInventory() {
  auto& s = PD();
  s.inventory.Load();
  auto& main = *s.data;
  auto& inv = *s.inventory;
  const bool had_legacy = !main.OwnedInventoryItems.empty() || !main.OwnedBlueprints.empty();
  for (auto& item : main.OwnedInventoryItems) {
    const bool present = std::any_of(inv.OwnedInventoryItems.begin(), inv.OwnedInventoryItems.end(),
                                     [&](const InventoryItemModel& m) { return m.InstanceId == item.InstanceId; });
    if (!present) inv.OwnedInventoryItems.push_back(item);
  }
  main.OwnedInventoryItems.clear();
  for (auto& bp : main.OwnedBlueprints) {
    const bool present = std::any_of(inv.OwnedBlueprints.begin(), inv.OwnedBlueprints.end(),
                                     [&](const LegendaryBlueprintModel& m) { return m.InstanceId == bp.InstanceId; });
    if (!present) inv.OwnedBlueprints.push_back(bp);
  }
  main.OwnedBlueprints.clear();
  // Stored levels and experience are outside input: levels within the gear's 1 .. 50 and
  // experience far below the integer range, so level-ups and salvage sums cannot wrap.
  for (auto& item : inv.OwnedInventoryItems) {
    item.Level = std::clamp(item.Level, 1, PlayerData::kMaxItemLevel);
    item.CurrentXP = std::clamp(item.CurrentXP, 0, PlayerData::kMaxItemXP);
  }
  if (had_legacy) {
    PlayerData::SaveInventory();
    PlayerData::Save();
  }
}

void NormaliseSkills(PlayerDataDto& d) {
  for (std::int32_t k = 0; k < kSkillKindCount; ++k) {
    const bool present = std::any_of(d.SkillStates.begin(), d.SkillStates.end(),
                                     [&](const SkillState& s) { return static_cast<std::int32_t>(s.Kind) == k; });
    if (!present) d.SkillStates.push_back(SkillState{static_cast<SkillKind>(k), false, Rarity::Common, 0});
  }
  auto owned = [&](std::int32_t kind) {
    for (const auto& s : d.SkillStates)
      if (static_cast<std::int32_t>(s.Kind) == kind) return s.Owned;
    return false;
  };
  std::set<std::int32_t> met;
  for (std::size_t i = d.EquippedSkills.size(); i-- > 0;) {
    const std::int32_t v = d.EquippedSkills[i];
    if (!IsDefinedSkillKind(v) || met.count(v) || !owned(v)) {
      d.EquippedSkills.erase(d.EquippedSkills.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    met.insert(v);
  }
  if (d.EquippedSkills.size() > static_cast<std::size_t>(PlayerData::kMaxEquippedSkills))
    d.EquippedSkills.resize(PlayerData::kMaxEquippedSkills);
}


// A stored chest price is only reported, never paid back; far above any shop price.
constexpr std::int32_t kMaxChestGemCost = 1000000;


void NormaliseAmounts(PlayerDataDto& d) {
  d.Credits = BoundedCredits(d.Credits);
  d.CreditsThisPrestige = BoundedCredits(d.CreditsThisPrestige);
  for (std::int64_t* v : {&d.Gems, &d.Energy, &d.Prestige}) *v = std::max<std::int64_t>(0, *v);
  // Gems come in shop-sized amounts and energy refills to its cap (when it has one), so values
  // near the integer range are no progress (and are drawn digit by digit). Prestige points do reach it: their gain
  // saturates once credits pass the double range.
  d.Gems = std::min(d.Gems, PlayerData::kMaxGems);
  if (PlayerData::MaxEnergy > 0) d.Energy = std::min(d.Energy, std::max(PlayerData::kMaxStoredEnergy, PlayerData::MaxEnergy));
  for (std::int32_t* v : {&d.GlobalUnlockCount, &d.SupernovaCount, &d.WeaponMetaUnlockCount, &d.AdCreditBoostWatches,
                          &d.AdPrestigeWatches, &d.TournamentOfferClimb})
    *v = BoundedLevel(*v);
  for (auto& a : d.AttackStates) {
    a.Level = BoundedLevel(a.Level);
    a.UnlockStep = BoundedLevel(a.UnlockStep);
  }
  for (auto& s : d.SkillStates) s.Count = BoundedLevel(s.Count);
  for (auto& w : d.WeaponUpgradeStates) w.BoughtCount = BoundedLevel(w.BoughtCount);
  d.ExoticUntimedShards = std::clamp<std::int64_t>(d.ExoticUntimedShards, 0, PlayerData::kMaxUntimedExoticShards);
  for (auto& e : d.ExoticWeapons) {
    e.Shards = std::max<std::int64_t>(0, e.Shards);
    e.Evolution1 = BoundedLevel(e.Evolution1);
    e.Evolution2 = BoundedLevel(e.Evolution2);
  }
  for (auto* list : {&d.PrestigeUpgradeLevels, &d.SupernovaUpgradeLevels})
    for (auto& v : *list) v = BoundedLevel(v);
}

void Normalise(PlayerDataDto& d, const InventoryDto& inv) {
  // Step 2: back-fill the ever-owned list from the inventory.
  if (d.EverOwnedItemIds.empty() && (!inv.OwnedInventoryItems.empty() || !inv.OwnedBlueprints.empty())) {
    auto add = [&](const std::string& key) {
      if (std::find(d.EverOwnedItemIds.begin(), d.EverOwnedItemIds.end(), key) == d.EverOwnedItemIds.end())
        d.EverOwnedItemIds.push_back(key);
    };
    for (const auto& item : inv.OwnedInventoryItems)
      if (!item.ItemId.empty()) add(item.ItemId);
    for (const auto& bp : inv.OwnedBlueprints)
      if (!bp.ProducesItemId.empty()) add("bp:" + bp.ProducesItemId);
  }
  // Step 3: the chest side lists follow the queue.
  d.PendingChestSources.resize(d.PendingChests.size(), "queue");
  d.PendingChestLoot.resize(d.PendingChests.size(), "");
  d.PendingChestGemCosts.resize(d.PendingChests.size(), 0);
  for (auto& c : d.PendingChestGemCosts) c = std::clamp(c, 0, kMaxChestGemCost);
  // A chest kind the game does not know opens as a Small chest rather than as nothing.
  for (auto& t : d.PendingChests)
    if (t < 0 || t > static_cast<std::int32_t>(ChestType::Tournament)) t = static_cast<std::int32_t>(ChestType::Small);
  // Step 4: counters that must not be negative.
  d.PrestigeUpgradeUnlockCount = std::max(0, d.PrestigeUpgradeUnlockCount);
  d.DarkMatter = std::max<std::int64_t>(0, d.DarkMatter);
  d.DarkMatterPaid = std::max<std::int64_t>(0, d.DarkMatterPaid);
  d.DarkMatterPackBonusPaid = std::max<std::int64_t>(0, d.DarkMatterPackBonusPaid);
  // Stored values are outside input: wallets are not negative, credits stay within what play
  // reaches, and levels and counts stay far below the integer range so +1 and sums cannot wrap.
  NormaliseAmounts(d);
  // Step 5: one gear slot per item type at least.
  if (d.EquippedInventoryItems.size() < static_cast<std::size_t>(kInventoryItemTypeCount))
    d.EquippedInventoryItems.resize(kInventoryItemTypeCount, "");
  // Step 6: drop states of undefined kinds.
  bool removed_owned = false;
  for (std::size_t i = d.AttackStates.size(); i-- > 0;) {
    if (IsDefinedAttackKind(d.AttackStates[i].Kind)) continue;
    removed_owned = removed_owned || d.AttackStates[i].Owned;
    d.AttackStates.erase(d.AttackStates.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Step 7.
  std::erase_if(d.PendingUnlockPicks, [](AttackKind k) { return !IsDefinedAttackKind(k); });
  // Step 8: renumber the owned weapons when an owned one went away.
  if (removed_owned) {
    std::vector<std::size_t> owned;
    for (std::size_t i = 0; i < d.AttackStates.size(); ++i)
      if (d.AttackStates[i].Owned) owned.push_back(i);
    std::stable_sort(owned.begin(), owned.end(), [&](std::size_t a, std::size_t b) {
      return d.AttackStates[a].UnlockStep < d.AttackStates[b].UnlockStep;
    });
    for (std::size_t n = 0; n < owned.size(); ++n)
      d.AttackStates[owned[n]].UnlockStep = static_cast<std::int32_t>(n + 1);
    d.GlobalUnlockCount = static_cast<std::int32_t>(owned.size());
  }
  // Step 9: one state per defined kind.
  for (AttackKind k : kAllAttackKinds)
    if (PlayerData::FindAttackIndexIn(d.AttackStates, k) < 0) d.AttackStates.push_back(AttackState{k, false, 0, 0});
  // Step 10: the starting weapon is always owned.
  const std::int32_t basic = PlayerData::FindAttackIndexIn(d.AttackStates, AttackKind::Basic);
  if (basic >= 0 && !d.AttackStates[static_cast<std::size_t>(basic)].Owned) {
    auto& b = d.AttackStates[static_cast<std::size_t>(basic)];
    b.Owned = true;
    b.UnlockStep = 1;
    b.Level = 1;
    d.GlobalUnlockCount = std::max(1, d.GlobalUnlockCount);
  }
  NormaliseSkills(d);
}

bool Migrate(PlayerDataDto& d) {
  if (d.SaveVersion >= PlayerData::kCurrentSaveVersion) return false;
  if (d.SaveVersion < 1) {
    // Two general upgrades were inserted at index 3.
    if (d.PrestigeUpgradeLevels.size() > 3) d.PrestigeUpgradeLevels.insert(d.PrestigeUpgradeLevels.begin() + 3, 2, 0);
    if (d.PrestigeUpgradeUnlockCount > 3) d.PrestigeUpgradeUnlockCount += 2;
    d.SaveVersion = 1;
  }
  if (d.SaveVersion <= 1) {
    // The upgrade at index 3 was rescaled to four times as many levels, capped at 16.
    if (d.PrestigeUpgradeLevels.size() > 3)
      d.PrestigeUpgradeLevels[3] = static_cast<std::int32_t>(std::min<std::int64_t>(4LL * d.PrestigeUpgradeLevels[3], 16));
    d.SaveVersion = 2;
  }
  if (d.SaveVersion <= 2) {
    if (d.WeaponMetaUnlockCount == 9) d.WeaponMetaUnlockCount = 10;
    d.SaveVersion = 3;
  }
  return true;
}

// The player record is serialised on the store's writer, from a copy taken now, in the commit of
// the save that follows (a prestige saves it several times in one frame).
void WritePlayerRecord() {
  PD().data.WriteLater(
      [](std::string_view text) { PerfProbe::LastMainJsonChars = static_cast<std::int32_t>(utf::Utf16Length(text)); });
}

void FlushBatch() {
  auto& s = PD();
  if (s.held_inventory_save) {
    s.held_inventory_save = false;
    PlayerData::SaveInventory();
  }
  if (s.held_save) {
    s.held_save = false;
    PlayerData::Save();
  }
  if (s.held_chests_changed) {
    s.held_chests_changed = false;
    PlayerData::ChestsChanged.Emit();
  }
  if (s.held_inventory_changed) {
    s.held_inventory_changed = false;
    PlayerData::InventoryChanged.Emit();
  }
  if (s.held_new_items_changed) {
    s.held_new_items_changed = false;
    PlayerData::NewItemsChanged.Emit();
  }
}

}  // namespace

void PlayerData::ResetLimits() {
  MaxAttacks = 15;
  BaseWeaponSlots = 3;
  MaxEnergy = 100;
  EnergyRegenPerSecond = 1.0f;
  SkillBuyGemCost = 100;
  GemsPerAttackMilestone = 1;
  GemsPerPlanetComplete = 10;
}

void PlayerData::EnsureLoaded() {
  if (!PD().loaded) Load();
}

bool PlayerData::IsLoaded() { return PD().loaded; }

void PlayerData::Load() {
  auto& s = PD();
  s.loaded = true;  // saves made below must not start another load
  if (s.data.Load() != StoredRead::Read) s.data->SaveVersion = kCurrentSaveVersion;
  LoadInventory();
  Normalise(*s.data, *s.inventory);
  if (Migrate(*s.data)) Save();
}

void PlayerData::DropCache() {
  auto& s = PD();
  s.data.reset();
  s.inventory.reset();
  s.loaded = false;
  s.pending_write = false;
  s.economy.reset();
  s.save_callback = nullptr;
  s.energy_fraction = 0;
}

PlayerDataDto& PlayerData::D() {
  EnsureLoaded();
  return *PD().data;
}

InventoryDto& PlayerData::Inv() {
  EnsureLoaded();
  return *PD().inventory;
}

const PlayerDataDto& PlayerData::Record() { return D(); }
const InventoryDto& PlayerData::InventoryRecord() { return Inv(); }

void PlayerData::Save() {
  auto& s = PD();
  if (s.batch_depth > 0) {
    s.held_save = true;
    return;
  }
  EnsureLoaded();
  s.pending_write = false;
  WritePlayerRecord();
  if (s.economy && s.save_callback) s.save_callback(true);
  Prefs().Save();
}

void PlayerData::SaveInventory() {
  auto& s = PD();
  if (s.batch_depth > 0) {
    s.held_inventory_save = true;
    return;
  }
  EnsureLoaded();
  // Serialised on the store's writer, from a copy, in the commit of the save that follows.
  s.inventory.WriteLater(
      [](std::string_view text) { PerfProbe::LastInvJsonChars = static_cast<std::int32_t>(utf::Utf16Length(text)); });
}

void PlayerData::Batch(const std::function<void()>& body) {
  auto& s = PD();
  ++s.batch_depth;
  try {
    if (body) body();
  } catch (...) {
    if (--s.batch_depth == 0) FlushBatch();
    throw;
  }
  if (--s.batch_depth == 0) FlushBatch();
}

void PlayerData::RaiseInventoryChanged() {
  if (PD().batch_depth > 0)
    PD().held_inventory_changed = true;
  else
    InventoryChanged.Emit();
}

void PlayerData::RaiseNewItemsChanged() {
  if (PD().batch_depth > 0)
    PD().held_new_items_changed = true;
  else
    NewItemsChanged.Emit();
}

void PlayerData::RaiseChestsChanged() {
  if (PD().batch_depth > 0)
    PD().held_chests_changed = true;
  else
    ChestsChanged.Emit();
}

void PlayerData::SaveDeferred() {
  PD().pending_write = true;
  SaveScheduler::MarkDirty();
}

void PlayerData::SaveWalletDeferred() {
  auto& s = PD();
  if (!s.economy) {
    SaveDeferred();
    return;
  }
  if (s.save_callback) s.save_callback(false);
  SaveScheduler::MarkDirty();
}

bool PlayerData::WritePendingToPrefs() {
  auto& s = PD();
  if (!s.pending_write || !s.data) return false;
  s.pending_write = false;
  WritePlayerRecord();
  return true;
}

bool PlayerData::HasPendingWrite() { return PD().pending_write; }

std::int32_t PlayerData::FindAttackIndexIn(const std::vector<AttackState>& list, AttackKind kind) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Kind == kind) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t PlayerData::FindAttackIndex(AttackKind kind) { return FindAttackIndexIn(D().AttackStates, kind); }

std::int32_t PlayerData::FindSkillIndex(SkillKind kind) {
  const auto& list = D().SkillStates;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Kind == kind) return static_cast<std::int32_t>(i);
  return -1;
}

SkillState PlayerData::GetSkillState(SkillKind kind) {
  const std::int32_t i = FindSkillIndex(kind);
  if (i < 0) return SkillState{kind, false, Rarity::Common, 0};
  return D().SkillStates[static_cast<std::size_t>(i)];
}

}  // namespace orv
