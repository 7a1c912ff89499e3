// The weapon side of PrestigeSystem: reveals of the ten main weapons and their meta-upgrade
// purchases, over the player's revealed count and bought counts.
#include <algorithm>
#include <limits>

#include "game/localization/localization.h"
#include "game/progression/prestige_gain.h"
#include "game/progression/prestige_system.h"
#include "game/state/player_data.h"

namespace orv {
namespace {

// The id carries the enum's number, so a kind whose value is 3 reports as "weapon_3"; renumbering
// AttackKind would change the ids sent with each spend.
std::string WeaponAnalyticsId(AttackKind kind) { return "weapon_" + std::to_string(static_cast<std::int32_t>(kind)); }

}  // namespace

// A kind that is not in WeaponOrder gives 0, the same answer as the first weapon, so the result
// can't be used to test membership.
std::int32_t PrestigeSystem::WeaponOrderIndex(AttackKind kind) {
  for (std::size_t i = 0; i < WeaponOrder.size(); ++i)
    if (WeaponOrder[i] == kind) return static_cast<std::int32_t>(i);
  return 0;
}

// Returns the first set that names the kind, as a pointer into Config that must not be kept past a
// change of configuration. Null means either no configuration or no set for this kind.
const PrestigeConfig::WeaponUpgradeSet* PrestigeSystem::WeaponSet(AttackKind kind) {
  if (!Config) return nullptr;
  for (const auto& set : Config->WeaponUpgrades)
    if (set.Weapon == static_cast<std::int32_t>(kind)) return &set;
  return nullptr;
}

std::int32_t PrestigeSystem::WeaponUpgradeDefCount(AttackKind kind) {
  const auto* set = WeaponSet(kind);
  if (!set) return 0;
  return static_cast<std::int32_t>(std::min<std::size_t>(set->Upgrades.size(), std::numeric_limits<std::int32_t>::max()));
}

const PrestigeConfig::WeaponUpgradeDef* PrestigeSystem::WeaponUpgradeDef(AttackKind kind, std::int32_t index) {
  // A kind without a set has a count of 0, so every index fails here and the dereference below
  // never meets a null set.
  if (index < 0 || index >= WeaponUpgradeDefCount(kind)) return nullptr;
  return &WeaponSet(kind)->Upgrades[static_cast<std::size_t>(index)];
}

std::int32_t PrestigeSystem::RevealedWeaponCount() {
  // A saved count outside the range is read as the nearest valid one: a negative count as 0, one
  // past the end as WeaponCount().
  return std::clamp(PlayerData::WeaponMetaUnlockCount(), 0, WeaponCount());
}

bool PrestigeSystem::IsWeaponUnlocked(std::int32_t order_index) {
  // Weapons are revealed strictly in order, so the count alone decides: with 3 revealed, positions
  // 0 to 2 are unlocked and 3 is not.
  return order_index >= 0 && order_index < RevealedWeaponCount();
}

bool PrestigeSystem::CanSummonWeapon() { return RevealedWeaponCount() < WeaponCount(); }

std::int64_t PrestigeSystem::SummonWeaponCost() { return PrestigeCosts::SummonWeapon(Config, RevealedWeaponCount()); }

bool PrestigeSystem::TrySummonWeapon(bool free) {
  if (!CanSummonWeapon()) return false;
  // The revealed count doubles as the position of the next weapon. The check above must come
  // first, since it stops this index once everything is revealed.
  const AttackKind next = WeaponOrder[static_cast<std::size_t>(RevealedWeaponCount())];
  // The payment comes before the count goes up, so a refused spend reveals nothing. A free summon
  // skips the payment only, not the limit above.
  if (!free && !PlayerData::TrySpendPrestige(SummonWeaponCost(), "weapon_meta_summon", WeaponAnalyticsId(next), 0))
    return false;
  PlayerData::IncrementWeaponMetaUnlockCount();
  return true;
}

std::int32_t PrestigeSystem::WeaponBoughtCount(AttackKind kind) {
  const std::int32_t saved = std::max(0, PlayerData::GetWeaponBoughtCount(kind));
  // A saved count past the authored list reads as the whole list bought; it is never grown
  // further, since only the next index of the list can be bought.
  return WeaponSet(kind) ? std::min(saved, WeaponUpgradeDefCount(kind)) : saved;
}

std::int32_t PrestigeSystem::WeaponDisplayLevel(AttackKind kind, std::int32_t order_index) {
  if (!IsWeaponUnlocked(order_index)) return 0;
  const std::int32_t b = WeaponBoughtCount(kind);
  // An unlocked weapon with nothing bought shows level 1, a locked one 0. The maximum is returned
  // as it is because adding 1 would overflow.
  return b == std::numeric_limits<std::int32_t>::max() ? b : b + 1;
}

std::string PrestigeSystem::WeaponDisplayName(AttackKind kind) { return Loc::WeaponName(kind); }

// Gives 1 for a bought slot, 0 for the next one and -1 for a later one. With 2 bought, slots 0 and
// 1 give 1, slot 2 gives 0 and slot 3 gives -1.
std::int32_t PrestigeSystem::WeaponSlotState(AttackKind kind, std::int32_t index) {
  const std::int32_t b = WeaponBoughtCount(kind);
  if (index < b) return 1;
  return index == b ? 0 : -1;
}

std::int64_t PrestigeSystem::WeaponBuyCost(AttackKind kind, std::int32_t weapon_order_index, std::int32_t bought_count) {
  return PrestigeCosts::WeaponBuy(Config, static_cast<std::int32_t>(kind), weapon_order_index,
                                  std::max(bought_count, 0));
}

std::int64_t PrestigeSystem::NextWeaponUpgradeCost(AttackKind kind) {
  return WeaponBuyCost(kind, WeaponOrderIndex(kind), WeaponBoughtCount(kind));
}

bool PrestigeSystem::TryBuyWeaponUpgrade(AttackKind kind, std::int32_t index) {
  const std::int32_t b = WeaponBoughtCount(kind);
  // Only the next index is accepted, so a repeated request for a slot just bought fails without
  // charging again.
  if (index != b || index >= WeaponUpgradeDefCount(kind)) return false;
  const std::int64_t cost = WeaponBuyCost(kind, WeaponOrderIndex(kind), index);
  // With 2 bought on kind 3 the spend is labelled "weapon_3_2" at level 3, and the saved count
  // becomes 3 only after the spend succeeds.
  if (!PlayerData::TrySpendPrestige(cost, "weapon_meta", WeaponAnalyticsId(kind) + "_" + std::to_string(b), b + 1))
    return false;
  PlayerData::SetWeaponBoughtCount(kind, b + 1);
  return true;
}

}  // namespace orv
