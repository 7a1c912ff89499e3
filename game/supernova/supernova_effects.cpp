/*
 * Keeps one number per supernova effect in a cache that is rebuilt lazily. A changed upgrade level
 * or event suspension only marks the cache stale and raises Changed, and the next Get recomputes
 * from the saved levels. Get also makes the subscriptions on first use, so readers need no set-up
 * call first. Install puts the same readers behind the hooks other systems call.
 */
#include "game/supernova/supernova_effects.h"

#include <cmath>

#include "game/progression/prestige_config.h"
#include "game/seams/event_mode_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/player_data.h"
#include "game/supernova/supernova_system.h"

namespace orv {

double SupernovaEffects::Get(SupernovaEffectId id) {
  EnsureFresh();
  const auto i = static_cast<std::int32_t>(id);
  if (i < 0 || i >= Count) return 1.0;
  return values_[static_cast<std::size_t>(i)];
}

std::int32_t SupernovaEffects::WeaponSlotBonus() {
  return std::max(0, RoundHalfEvenToInt32(Get(SupernovaEffectId::WeaponSlots)));
}

double SupernovaEffects::WeaponDamageMult(AttackKind kind) {
  return SupernovaSystem::IsSupernovaWeapon(kind) ? Get(SupernovaEffectId::WeaponDamageMult) : 1.0;
}

void SupernovaEffects::SetSuspended(bool suspended) {
  if (suspended_ == suspended) return;
  suspended_ = suspended;
  MarkDirty();
}

void SupernovaEffects::MarkDirty() {
  // Set before the signal, so a listener that reads a value from inside Changed already gets the
  // new one.
  dirty_ = true;
  Changed.Emit();
}

void SupernovaEffects::EnsureSubscribed() {
  if (subscribed_) return;
  subscribed_ = true;
  PlayerData::SupernovaUpgradesChanged.Connect([] { MarkDirty(); });
  events::EventModeHooks::SuspendRunEffects.Connect([](bool s) { SetSuspended(s); });
}

void SupernovaEffects::EnsureFresh() {
  EnsureSubscribed();
  if (!dirty_) return;
  Recompute();
  dirty_ = false;
}

void SupernovaEffects::Recompute() {
  // Neutral start: 1 for factors, 0 for the slot sum. While suspended these are the final values.
  for (std::int32_t i = 0; i < Count; ++i)
    values_[static_cast<std::size_t>(i)] = Multiplicative(static_cast<SupernovaEffectId>(i)) ? 1.0 : 0.0;
  if (suspended_) return;
  for (const auto& def : SupernovaSystem::Cfg().GeneralUpgrades) {
    const auto i = static_cast<std::int32_t>(def.Effect);
    if (i < 0 || i >= Count) continue;
    const std::int32_t level = PlayerData::GetSupernovaUpgradeLevel(i);
    if (level <= 0) continue;
    const double x = def.EffectAt(level);
    if (!std::isfinite(x)) continue;
    double& v = values_[static_cast<std::size_t>(i)];
    if (!Multiplicative(def.Effect))
      v += x;
    else if (x > 0)
      v *= x;
  }
}

void SupernovaEffects::Install() {
  EnsureSubscribed();
  using H = SupernovaEffectHooks;
  static HookHandles held;
  // One slot stands for the whole set. If it is empty, the old handles are dropped before
  // installing again.
  if (H::WeaponSlotBonusHandler.Installed()) return;
  held.Clear();
  held += H::WeaponSlotBonusHandler.Install([] { return WeaponSlotBonus(); });
  held += H::AllWeaponDamageMultHandler.Install([] { return static_cast<float>(AllWeaponDamageMult()); });
  held += H::WeaponDamageMultHandler.Install(
      [](std::int32_t kind) { return static_cast<float>(WeaponDamageMult(static_cast<AttackKind>(kind))); });
  held += H::FleetDamageMultHandler.Install([] { return static_cast<float>(FleetDamageMult()); });
  held += H::OnInvalidate.Install([] { MarkDirty(); });
}

void SupernovaEffects::ResetForTests() {
  suspended_ = false;
  dirty_ = true;
}

}  // namespace orv
