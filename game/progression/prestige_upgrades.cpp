/*
 * Sells the general prestige upgrades and combines their effects into one total per effect.
 * Definitions come from PrestigeSystem::Config and levels from PlayerData, matched by list index.
 * A purchase pays first and then stores the new count or level. Totals are computed lazily: a
 * change marks them stale, and the next Get rebuilds them. Install exposes them to other systems
 * as hooks that call Get, so those readers need no refresh of their own.
 */
#include "game/progression/prestige_upgrades.h"

#include <algorithm>
#include <limits>

#include "game/progression/prestige_gain.h"
#include "game/progression/prestige_system.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/state/player_data.h"

namespace orv {

// Reads 0 without a configuration, so Def rejects each index before it touches the pointer.
std::int32_t PrestigeUpgrades::DefCount() {
  const auto* cfg = PrestigeSystem::Config;
  return cfg ? static_cast<std::int32_t>(cfg->GeneralUpgrades.size()) : 0;
}

const PrestigeConfig::UpgradeDef* PrestigeUpgrades::Def(std::int32_t index) {
  if (index < 0 || index >= DefCount()) return nullptr;
  return &PrestigeSystem::Config->GeneralUpgrades[static_cast<std::size_t>(index)];
}

// Returns the first match; several definitions may share an effect.
std::int32_t PrestigeUpgrades::FindIndex(PrestigeEffectId effect) {
  for (std::int32_t i = 0; i < DefCount(); ++i)
    if (Def(i)->Effect == effect) return i;
  return -1;
}

std::int32_t PrestigeUpgrades::VisibleCount() {
  // The saved count can be negative or exceed a shorter catalogue, so it is held within 0 and the
  // number of definitions.
  return std::min(std::max(0, PlayerData::PrestigeUpgradeUnlockCount()), DefCount());
}

std::int32_t PrestigeUpgrades::MaxLevel(std::int32_t index) {
  return PrestigeCosts::GeneralMaxLevel(PrestigeSystem::Config, index);
}

bool PrestigeUpgrades::IsMaxed(std::int32_t index) {
  const auto* def = Def(index);
  // An uncapped upgrade is never maxed, whatever its MaxLevel says.
  return !(def && def->Uncapped) && PlayerData::GetPrestigeUpgradeLevel(index) >= MaxLevel(index);
}

std::int64_t PrestigeUpgrades::LevelCost(std::int32_t index, std::int32_t current_level) {
  return PrestigeCosts::GeneralLevel(PrestigeSystem::Config, index, current_level);
}

std::int64_t PrestigeUpgrades::SummonCost() {
  return PrestigeCosts::SummonGeneral(PrestigeSystem::Config, std::max(0, PlayerData::PrestigeUpgradeUnlockCount()));
}

bool PrestigeUpgrades::CanSummon() { return PlayerData::PrestigeUpgradeUnlockCount() < DefCount(); }

std::string PrestigeUpgrades::AnalyticsId(std::int32_t index) {
  const auto* def = Def(index);
  // Built from the effect number, not the list position, so reordering the catalogue keeps the id,
  // while two upgrades with the same effect share one.
  return def ? "prestige_upgrade_" + std::to_string(static_cast<std::int32_t>(def->Effect)) : "unknown";
}

bool PrestigeUpgrades::TrySummon(bool free) {
  if (!CanSummon()) return false;
  // The count before the reveal is the index of the definition being revealed.
  const std::int32_t n = std::max(0, PlayerData::PrestigeUpgradeUnlockCount());
  // A free reveal skips the payment; otherwise a failed payment returns before the count changes.
  if (!free && !PlayerData::TrySpendPrestige(SummonCost(), "prestige_upgrade_summon", AnalyticsId(n), 0)) return false;
  PlayerData::IncrementPrestigeUpgradeUnlockCount();
  return true;
}

bool PrestigeUpgrades::TryUpgrade(std::int32_t index) {
  // Only revealed definitions can be raised, so the stored level list never grows past the
  // authored list.
  if (index < 0 || index >= VisibleCount() || IsMaxed(index)) return false;
  const std::int32_t level = std::max(0, PlayerData::GetPrestigeUpgradeLevel(index));
  // Guards the level + 1 below, which an uncapped upgrade could otherwise push past the int limit.
  if (level == std::numeric_limits<std::int32_t>::max()) return false;
  // The price is for the current level's next step, and the record carries the level reached:
  // going from 3 to 4 passes 4.
  if (!PlayerData::TrySpendPrestige(LevelCost(index, level), "prestige_upgrade", AnalyticsId(index), level + 1))
    return false;
  PlayerData::SetPrestigeUpgradeLevel(index, level + 1);
  return true;
}

void PrestigeUpgrades::Recompute() {
  // Starts from neutral values each time, so nothing from an earlier pass is added or multiplied
  // twice.
  for (std::int32_t id = 0; id < kPrestigeEffectCount; ++id)
    totals_[static_cast<std::size_t>(id)] = IsMultiplicativeEffect(id) ? 1.0 : 0.0;
  // Leaves the neutral totals in place; the stored levels stay untouched and count again once the
  // suspension ends.
  if (suspended_) return;
  // Walks all definitions, not just the revealed ones; what matters is a stored level above 0.
  for (std::int32_t i = 0; i < DefCount(); ++i) {
    const std::int32_t level = PlayerData::GetPrestigeUpgradeLevel(i);
    if (level <= 0) continue;
    const auto* def = Def(i);
    const auto id = static_cast<std::int32_t>(def->Effect);
    // The id indexes the totals array, so an effect outside its range is skipped.
    if (id < 0 || id >= kPrestigeEffectCount) continue;
    const double x = def->EffectAt(level);
    auto& total = totals_[static_cast<std::size_t>(id)];
    // Flat effects of 5 and 10 total 15, and factors of 1.5 and 2 total 3. A factor of 0 or less
    // is left out, since it would zero or flip the whole product.
    if (!IsMultiplicativeEffect(id)) {
      total += x;
    } else if (x > 0.0) {
      total *= x;
    }
  }
}

double PrestigeUpgrades::Get(PrestigeEffectId id) {
  // Connecting on the first read keeps the cached totals current even when Get is called before
  // Install.
  Subscribe();
  if (dirty_) {
    Recompute();
    dirty_ = false;
  }
  const auto i = static_cast<std::int32_t>(id);
  if (i < 0 || i >= kPrestigeEffectCount) return 0.0;
  return totals_[static_cast<std::size_t>(i)];
}

void PrestigeUpgrades::MarkDirty() {
  // Set before the signal, so a listener that calls Get at once receives rebuilt totals.
  dirty_ = true;
  PrestigeEffects::Changed.Emit();
}

void PrestigeUpgrades::SetSuspended(bool suspended) {
  // A repeated state returns early and so does not notify listeners for nothing.
  if (suspended_ == suspended) return;
  suspended_ = suspended;
  MarkDirty();
}

void PrestigeUpgrades::Subscribe() {
  // Connects once per process; a second connection would signal each change twice.
  if (subscribed_) return;
  subscribed_ = true;
  PlayerData::PrestigeUpgradesChanged.Connect([] { MarkDirty(); });
  // The solar event freezes the run's bonuses: the totals read neutral until it ends.
  events::EventModeHooks::SuspendRunEffects.Connect([](bool suspended) { SetSuspended(suspended); });
}

void PrestigeUpgrades::Install() {
  Subscribe();
  // Totals cached before this call may come from another configuration, so the next read rebuilds
  // them.
  dirty_ = true;
  // Makes a getter bound to one effect for the hooks that take a float.
  auto f = [](PrestigeEffectId id) { return [id] { return static_cast<float>(Get(id)); }; };
  // The totals are static: held for the process, installed again only once the slots were cleared.
  auto& h = PrestigeEffects::Installed;
  static HookHandles held;
  // This one slot stands for the whole group, so the hooks below must be installed and cleared
  // together.
  if (!h.credit_flat.Installed()) {
    // Drops the handles of the previous round before new ones are collected.
    held.Clear();
    held += h.credit_flat.Install([] { return Get(PrestigeEffectId::CreditFlat); });
    held += h.credit_mult.Install([] { return Get(PrestigeEffectId::CreditMult); });
    // Totals are doubles but slots are whole: 2.5 gives 2 and 3.5 gives 4.
    held += h.weapon_slot_bonus.Install([] { return RoundHalfEvenToInt32(Get(PrestigeEffectId::WeaponSlots)); });
    held += h.energy_max_bonus.Install([] { return RoundHalfEvenToInt64(Get(PrestigeEffectId::EnergyMax)); });
    held += h.energy_regen_bonus.Install(f(PrestigeEffectId::EnergyRegen));
    held += h.invalidate.Install([] { MarkDirty(); });
    held += h.special_block_freq_mult.Install(f(PrestigeEffectId::SpecialBlockFreq));
    held += h.gold_block_value_mult.Install(f(PrestigeEffectId::GoldBlockValue));
    held += h.energy_block_value_mult.Install(f(PrestigeEffectId::EnergyBlockValue));
    held += h.attack_speed_mult.Install(f(PrestigeEffectId::AttackSpeed));
    held += h.move_speed_mult.Install(f(PrestigeEffectId::MoveSpeed));
    held += h.damage_mult.Install(f(PrestigeEffectId::DamageMult));
    held += h.damage_flat.Install([] { return Get(PrestigeEffectId::DamageFlat); });
  }
  static HookHandle starting_income;
  // This hook belongs to the prestige system, not to the group above, so its connection is tested
  // separately.
  if (!starting_income.connected())
    starting_income =
        PrestigeSystem::Installed.starting_income.Install([] { return BigDouble(Get(PrestigeEffectId::StartingIncome)); });
}

}  // namespace orv
