/*
 * Feeds the metric store from two sides: signal handlers and the Report functions push counts and
 * peaks as things happen, while live providers are callbacks that compute a value from the current
 * player state. Init wires both, and the quest configuration may arrive with a later call.
 * OnPlanetBuilt moves the cell subscription to the new grid, whose destroyed cells go through
 * OnCellDestroyed to the weapon attribution and then to the metrics. The Suspended flag, set
 * through a hook, mutes some handlers but not others. Tick gathers play time into whole seconds
 * and then steps the store.
 */
#include "game/progression/quests/quest_tracker.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/quests/quest_system.h"
#include "game/mining/mining_grid.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/loadout_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/store_hooks.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/records.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::progression {

namespace {

void AddBoth(const char* today, const char* lifetime, double amount) {
  Metrics::Add(today, amount);
  Metrics::Add(lifetime, amount);
}

// The keys paid on every destroyed cell and every payment, resolved once.
struct PerCellKeys {
  MetricHandle today_blocks{"today_blocks_destroyed"}, lifetime_blocks{"lifetime_blocks_destroyed"};
  MetricHandle today_damage{"today_damage_dealt"}, lifetime_damage{"lifetime_damage_dealt"};
  MetricHandle explosive{"lifetime_explosive_blocks"}, energy{"lifetime_energy_blocks"}, gold{"lifetime_gold_blocks"};
  MetricHandle today_credits{"today_credits_earned"}, lifetime_credits{"lifetime_credits_earned"};
  MetricHandle planet_credits{"max_credits_single_planet"}, peak_balance{"peak_credit_balance"};
  MetricHandle block_kinds{"distinct_block_kinds_destroyed"};
};

// The static is built on the first call, so no metric handle is constructed during the program's
// static initialisation.
const PerCellKeys& CellKeys() {
  static const PerCellKeys keys;
  return keys;
}

// The event modes' suspension of the quests, held for the process like the links.
HookHandle& SuspendHook() {
  static HookHandle held;
  return held;
}

// A template because the providers return different number types, such as int and size_t; the cast
// here is the one place they become double. The callable is copied into the registered lambda, so
// it may be a temporary.
template <class Fn>
void Live(const char* key, Fn fn) {
  Metrics::RegisterLiveProvider(key, [fn] { return static_cast<double>(fn()); });
}

}  // namespace

// Two flags latch separately: inited_ guards the wiring and configured_ the quest side.
// Init(nullptr) followed by Init(config) wires on the first call and configures on the second; a
// third call does nothing.
void QuestTracker::Init(std::shared_ptr<const QuestConfig> config) {
  if (!inited_) {
    inited_ = true;
    QuestSystem::InstallHooks();
    RegisterLiveProviders();
    Subscribe();
    // Weapons owned before Subscribe ran have raised no unlock signal here, so their kinds and
    // levels are entered by hand.
    for (const AttackState& s : PlayerData::GetOwnedAttacksOrdered()) {
      Metrics::MarkDistinct("distinct_weapons_unlocked", static_cast<std::int32_t>(s.Kind));
      Metrics::Observe("max_weapon_level", s.Level);
    }
  }
  // The quest side starts once, with the first configuration it is given.
  if (configured_ || !config) return;
  configured_ = true;
  QuestSystem::Configure(std::move(config));
  QuestSystem::NotePlayed();
}

// The providers capture nothing and read the static player state afresh on each call, so they need
// no update when skills, items or upgrades change.
void QuestTracker::RegisterLiveProviders() {
  Live("skills_owned", [] { return PlayerData::GetOwnedSkills().size(); });
  Live("skills_equipped", [] { return PlayerData::EquippedSkillCount(); });
  Live("skills_at_legendary", [] {
    int n = 0;
    // The comparison adds 0 or 1 per owned skill.
    for (SkillKind k : PlayerData::GetOwnedSkills()) n += PlayerData::GetSkillState(k).Rarity == Rarity::Ultimate;
    return n;
  });
  Live("max_skill_rarity", [] {
    int best = 0;
    for (SkillKind k : PlayerData::GetOwnedSkills())
      best = std::max(best, static_cast<int>(PlayerData::GetSkillState(k).Rarity));
    return best;
  });
  Live("weapons_owned", [] { return PlayerData::GlobalUnlockCount(); });
  Live("max_item_level", [] {
    std::int32_t best = 0;
    for (const auto& item : PlayerData::OwnedInventoryItems()) best = std::max(best, item.Level);
    return best;
  });
  Live("max_energy_capacity", [] { return PlayerData::MaxEnergy; });
  Live("equipped_item_slots", [] {
    int n = 0;
    for (int t = 0; t < kInventoryItemTypeCount; ++t)
      n += PlayerData::GetEquippedItem(static_cast<InventoryItemType>(t)) != nullptr;
    return n;
  });
  Live("equipped_legendary_slots", [] {
    // Without an item registry no rarity can be looked up, and the metric reads 0.
    const InventoryItemRegistry* reg = InventoryItemRegistry::Instance;
    if (!reg) return 0;
    int n = 0;
    for (int t = 0; t < kInventoryItemTypeCount; ++t) {
      const InventoryItemModel* item = PlayerData::GetEquippedItem(static_cast<InventoryItemType>(t));
      // An empty slot and an item whose id has no definition both end as a null definition, which
      // the next line counts as 0.
      const InventoryItemDefinition* def = item ? reg->Get(item->ItemId) : nullptr;
      n += def && def->Rarity == ItemRarity::Legendary;
    }
    return n;
  });
  Live("distinct_item_rarities_owned", [] {
    const InventoryItemRegistry* reg = InventoryItemRegistry::Instance;
    if (!reg) return 0;
    // One bit per rarity, so duplicates collapse: items with rarity values 1, 1 and 3 set bits 1
    // and 3, and the popcount is 2.
    std::uint32_t bits = 0;
    for (const auto& item : PlayerData::OwnedInventoryItems()) {
      const InventoryItemDefinition* def = reg->Get(item.ItemId);
      const auto r = def ? static_cast<int>(def->Rarity) : -1;
      // Shifting a 32-bit value by 32 or more, or by a negative count, is undefined, so values
      // outside 0 to 31 are dropped, including the -1 of an unknown item.
      if (r >= 0 && r < 32) bits |= 1u << r;
    }
    return std::popcount(bits);
  });
  Live("prestige_upgrades_revealed", [] { return PlayerData::PrestigeUpgradeUnlockCount(); });
  Live("maxed_general_upgrades", [] {
    int n = 0;
    for (std::int32_t i = 0; i < PrestigeUpgrades::VisibleCount(); ++i) n += PrestigeUpgrades::IsMaxed(i);
    return n;
  });
  Live("weapon_meta_unlocked", [] { return PlayerData::WeaponMetaUnlockCount(); });
}

// The credit and weapon handlers do nothing while Suspended is set; the gem, energy, prestige,
// purchase and skill handlers keep counting. The connections go into links_ so that ResetForTests
// can cut them.
void QuestTracker::Subscribe() {
  auto& l = links_;
  l.push_back(PlayerData::CreditsAwarded.Connect([](BigDouble amount) {
    if (Suspended) return;
    const PerCellKeys& k = CellKeys();
    Metrics::Add(k.today_credits, amount.ToDouble());
    // The lifetime total and the planet's sum stay BigDouble; only the daily figure is narrowed to
    // a double.
    Metrics::AddBig(k.lifetime_credits, amount);
    // The running sum since the last OnPlanetBuilt. Awards of 100 and then 50 on one planet are
    // observed as 100 and 150.
    planet_credits_ = planet_credits_ + amount;
    Metrics::ObserveBig(k.planet_credits, planet_credits_);
  }));
  l.push_back(PlayerData::CreditsSpent.Connect([](BigDouble amount) {
    if (!Suspended) Metrics::Add("today_credits_spent", amount.ToDouble());
  }));
  l.push_back(PlayerData::GemsAwarded.Connect(
      [](std::int64_t n) { Metrics::Add("lifetime_gems_earned", static_cast<double>(n)); }));
  l.push_back(PlayerData::GemsSpent.Connect(
      [](std::int64_t n) { AddBoth("today_gems_spent", "lifetime_gems_spent", static_cast<double>(n)); }));
  l.push_back(PlayerData::EnergySpent.Connect(
      [](std::int64_t n) { Metrics::Add("lifetime_energy_spent", static_cast<double>(n)); }));
  l.push_back(PlayerData::PrestigePointsAwarded.Connect([](std::int64_t n) {
    Metrics::Add("lifetime_prestige_points", static_cast<double>(n));
    Metrics::Observe("max_prestige_single", static_cast<double>(n));
  }));
  l.push_back(PlayerData::WeaponStarsGained.Connect([](std::int32_t stars) {
    if (!Suspended) Metrics::Add("lifetime_weapon_stars", stars);
  }));
  l.push_back(PlayerData::GemsChanged.Connect(
      [](std::int64_t balance) { Metrics::Observe("peak_gems_held", static_cast<double>(balance)); }));
  l.push_back(PlayerData::CreditsChanged.Connect([](BigDouble balance) {
    if (!Suspended) Metrics::ObserveBig(CellKeys().peak_balance, balance);
  }));
  l.push_back(PlayerData::AttackUnlocked.Connect([](AttackKind kind) {
    if (Suspended) return;
    Metrics::Add("today_weapons_unlocked", 1);
    Metrics::MarkDistinct("distinct_weapons_unlocked", static_cast<std::int32_t>(kind));
  }));
  l.push_back(PlayerData::AttackLeveledUp.Connect([](AttackKind kind) {
    if (Suspended) return;
    AddBoth("today_weapon_upgrades", "lifetime_weapon_upgrades", 1);
    // The signal carries only the kind, so the level is read back from the player state.
    Metrics::Observe("max_weapon_level", PlayerData::GetAttackState(kind).Level);
  }));
  l.push_back(StoreEvents::PurchaseCompleted.Connect([](const std::string&) { Metrics::Add("lifetime_iap_count", 1); }));
  l.push_back(PrestigeSystem::PrestigePerformed.Connect([] {
    // An unpaid travel raises the same signal as a prestige but must not count as one.
    if (!PrestigeSystem::LastPrestigeWasUnpaidTravel()) AddBoth("today_prestige_count", "lifetime_prestige_count", 1);
  }));
  // The ship reports skill activations through the state library's seam.
  l.push_back(SkillActivations::Activated.Connect([] { ReportSkillActivated(); }));
  SuspendHook() = events::EventModeHooks::SuspendQuests.Install([](bool suspended) { Suspended = suspended; });
}

// The old link is cut first so that cells of the previous grid no longer reach the metrics. A null
// grid leaves no cell subscription, and the planet's credit sum restarts in either case.
void QuestTracker::OnPlanetBuilt(run::MiningGrid* grid) {
  grid_link_.Disconnect();
  grid_ = grid;
  if (grid_) {
    grid_link_ = grid_->CellDestroyed.Connect(
        [](int, int, double hp, BlockKind kind) { OnCellDestroyed(hp, static_cast<std::int32_t>(kind)); });
  }
  planet_credits_ = BigDouble{};
}

// Completions before the first Init are dropped. Suspended is not consulted here.
void QuestTracker::OnPlanetCompleted() {
  if (!inited_) return;
  AddBoth("today_planets_completed", "lifetime_planets_completed", 1);
}

void QuestTracker::OnCellDestroyed(double hp, std::int32_t kind) {
  // The per-weapon block counts depend on this forwarding, also inside an event mode.
  weapons::WeaponDamageAttribution::ReportCellDestroyed();
  if (Suspended) return;
  const PerCellKeys& keys = CellKeys();
  Metrics::Add(keys.today_blocks, 1);
  Metrics::Add(keys.lifetime_blocks, 1);
  const auto k = static_cast<BlockKind>(kind);
  // Exotic cells still count as blocks and damage, but not towards the number of distinct kinds.
  if (k != BlockKind::Exotic) Metrics::MarkDistinct(keys.block_kinds, kind);
  // The hp passed with the destroyed cell is what counts as damage dealt, added once when the cell
  // goes.
  Metrics::Add(keys.today_damage, hp);
  Metrics::Add(keys.lifetime_damage, hp);
  switch (k) {
    case BlockKind::Explosive: Metrics::Add(keys.explosive, 1); break;
    case BlockKind::Energy: Metrics::Add(keys.energy, 1); break;
    case BlockKind::Gold: Metrics::Add(keys.gold, 1); break;
    default: break;
  }
}

void QuestTracker::Tick(float dt) {
  // A zero or negative frame time adds no play time, yet the store below is still ticked.
  if (dt > 0) {
    playtime_frac_ += dt;
    if (playtime_frac_ >= 1) {
      // Only whole seconds are paid out and the remainder is carried over: 0.9 held plus a step of
      // 2.3 gives 3.2, so 3 is added and 0.2 stays. This also spares the store two additions on
      // every frame.
      const double whole = std::floor(playtime_frac_);
      playtime_frac_ -= whole;
      AddBoth("today_playtime_sec", "lifetime_playtime_sec", whole);
    }
  }
  // The only tick of the metric store: the daily reset and the deferred save ride on it.
  Metrics::Tick();
}

void QuestTracker::ReportSkillActivated() { AddBoth("today_skills_activated", "lifetime_skills_activated", 1); }
void QuestTracker::ReportSkillBought() { Metrics::Add("today_skills_bought", 1); }
void QuestTracker::ReportChestOpened(std::int32_t chest_type) {
  AddBoth("today_chests_opened", "lifetime_chests_opened", 1);
  // A large chest counts here in addition to the general chest totals above.
  if (chest_type == static_cast<std::int32_t>(ChestType::Large)) Metrics::Add("lifetime_large_chests_opened", 1);
}
void QuestTracker::ReportItemsSalvaged(std::int32_t count) {
  if (count > 0) Metrics::Add("today_items_salvaged", count);
}
void QuestTracker::ReportItemLooted(std::int32_t rarity) {
  if (rarity == static_cast<std::int32_t>(Rarity::Legendary)) Metrics::Add("legendary_items_looted", 1);
}
void QuestTracker::ReportBoostActivated() { Metrics::Add("today_boosts_activated", 1); }
void QuestTracker::ReportRewardedAd() { AddBoth("today_ads_watched", "lifetime_ads_watched", 1); }
void QuestTracker::ReportComboPeak(double multiplier) { Metrics::Observe("combo_peak", multiplier); }
// Observes a constant 1 instead of adding, so the metric works as a flag and not as a count of
// hits.
void QuestTracker::ReportComboCapHit() { Metrics::Observe("combo_cap_hit", 1); }

// The grid link and the suspend hook live outside links_ and need their own disconnect. Clearing
// inited_ lets the next Init subscribe again, so a connection left alive here would make its event
// count twice.
void QuestTracker::ResetForTests() {
  for (auto& c : links_) c.Disconnect();
  links_.clear();
  grid_link_.Disconnect();
  grid_ = nullptr;
  inited_ = configured_ = false;
  Suspended = false;
  planet_credits_ = BigDouble{};
  playtime_frac_ = 0;
  SuspendHook().Disconnect();
}

}  // namespace orv::progression
