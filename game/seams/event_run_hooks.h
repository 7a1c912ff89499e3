#pragma once
// What the main run reads of an event mode played on it with an economy of its own: its credit
// factors, its ship upgrades, its per-weapon statistics and its gem rule for weapon stars. The
// mode installs them; until then every factor is 1, statistics go nowhere and stars pay nothing.
#include <cstdint>

#include "engine/core/hook.h"

namespace orv {

struct EventRunHooks {
  // The mode's timed boosts, ship upgrades and shop purchases, each a factor on credits.
  static inline Hook<double()> BoostCreditMultiplierHandler{"EventRunHooks::BoostCreditMultiplierHandler"};
  static inline Hook<double()> ShipCreditMultHandler{"EventRunHooks::ShipCreditMultHandler"};
  static inline Hook<double()> ShopCreditMultiplierHandler{"EventRunHooks::ShopCreditMultiplierHandler"};
  static double BoostCreditMultiplier() { return BoostCreditMultiplierHandler ? BoostCreditMultiplierHandler() : 1.0; }
  static double ShipCreditMult() { return ShipCreditMultHandler ? ShipCreditMultHandler() : 1.0; }
  static double ShopCreditMultiplier() { return ShopCreditMultiplierHandler ? ShopCreditMultiplierHandler() : 1.0; }

  // The ship's block, speed and damage upgrades while the mode's economy is live (1 outside).
  static inline Hook<float()> GoldBlockValueMultHandler{"EventRunHooks::GoldBlockValueMultHandler"};
  static inline Hook<float()> AttackSpeedMultHandler{"EventRunHooks::AttackSpeedMultHandler"};
  static inline Hook<float()> MoveSpeedMultHandler{"EventRunHooks::MoveSpeedMultHandler"};
  static inline Hook<float()> DamageMultHandler{"EventRunHooks::DamageMultHandler"};
  static float GoldBlockValueMult() { return GoldBlockValueMultHandler ? GoldBlockValueMultHandler() : 1.0f; }
  static float AttackSpeedMult() { return AttackSpeedMultHandler ? AttackSpeedMultHandler() : 1.0f; }
  static float MoveSpeedMult() { return MoveSpeedMultHandler ? MoveSpeedMultHandler() : 1.0f; }
  static float DamageMult() { return DamageMultHandler ? DamageMultHandler() : 1.0f; }

  // The run's per-weapon statistics (damage, best hit, blocks), kept by the mode's state.
  static inline Hook<void(std::int32_t kind, double hp, double best, std::int32_t blocks)> AddWeaponStatsHandler{
      "EventRunHooks::AddWeaponStatsHandler"};
  static void AddWeaponStats(std::int32_t kind, double hp, double best, std::int32_t blocks) {
    if (AddWeaponStatsHandler) AddWeaponStatsHandler(kind, hp, best, blocks);
  }

  // Stars gained by the run's weapons, which the mode may pay in gems.
  static inline Hook<void(std::int32_t stars)> OnWeaponStarsHandler{"EventRunHooks::OnWeaponStarsHandler"};
  static void OnWeaponStars(std::int32_t stars) {
    if (stars >= 1 && OnWeaponStarsHandler) OnWeaponStarsHandler(stars);
  }
};

}  // namespace orv
