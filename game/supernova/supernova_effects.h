#pragma once
// The five values the supernova general upgrades give, computed once from the saved levels and
// again only after a change; read many times per frame by the weapons, the weapon-slot cap, the
// prestige gain and the fleet. Inside the solar event's economy every value reads neutral.
#include <array>
#include <cstdint>

#include "engine/core/signal.h"
#include "game/state/records.h"
#include "game/supernova/supernova_config.h"

namespace orv {

class SupernovaEffects {
 public:
  static constexpr std::int32_t Count = kSupernovaEffectCount;
  // Raised whenever the cache is marked stale.
  static inline Signal<> Changed;

  static bool Multiplicative(SupernovaEffectId id) { return id != SupernovaEffectId::WeaponSlots; }
  static double Get(SupernovaEffectId id);
  static double PrestigeGainMult() { return Get(SupernovaEffectId::PrestigeGainMult); }
  static std::int32_t WeaponSlotBonus();
  static double WeaponDamageMult(AttackKind kind);
  static double AllWeaponDamageMult() { return Get(SupernovaEffectId::AllWeaponDamageMult); }
  static double FleetDamageMult() { return Get(SupernovaEffectId::FleetDamageMult); }

  static bool Suspended() { return suspended_; }
  static void SetSuspended(bool suspended);
  static void MarkDirty();
  static void Invalidate() { MarkDirty(); }
  static void EnsureSubscribed();
  static void EnsureFresh();
  // Answers the player state's and the weapons' reads through their hooks; held for the process.
  static void Install();
  static void ResetForTests();

 private:
  static void Recompute();
  static inline std::array<double, Count> values_{0, 0, 0, 0, 0};
  static inline bool dirty_ = true;
  static inline bool subscribed_ = false;
  static inline bool suspended_ = false;
};

}  // namespace orv
