#pragma once
// What the event economy reads of the solar event: its credit factors and its gem rule for
// weapon stars. The solar event installs them; until then the factors are 1 and stars pay nothing.
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"

namespace orv {

struct SolarEventBoosts {
  static inline Hook<double()> CreditMultiplierHandler{"SolarEventBoosts::CreditMultiplierHandler"};
  static double CreditMultiplier() { return CreditMultiplierHandler ? CreditMultiplierHandler() : 1.0; }
};

struct SolarShipUpgrades {
  static inline Hook<double()> CreditMultHandler{"SolarShipUpgrades::CreditMultHandler"};
  static double CreditMult() { return CreditMultHandler ? CreditMultHandler() : 1.0; }
  // The solar ship's block, speed and damage upgrades while the event economy is live (1 outside).
  static inline Hook<float()> GoldBlockValueMultHandler{"SolarShipUpgrades::GoldBlockValueMultHandler"};
  static inline Hook<float()> AttackSpeedMultHandler{"SolarShipUpgrades::AttackSpeedMultHandler"};
  static inline Hook<float()> MoveSpeedMultHandler{"SolarShipUpgrades::MoveSpeedMultHandler"};
  static inline Hook<float()> DamageMultHandler{"SolarShipUpgrades::DamageMultHandler"};
  static float GoldBlockValueMult() { return GoldBlockValueMultHandler ? GoldBlockValueMultHandler() : 1.0f; }
  static float AttackSpeedMult() { return AttackSpeedMultHandler ? AttackSpeedMultHandler() : 1.0f; }
  static float MoveSpeedMult() { return MoveSpeedMultHandler ? MoveSpeedMultHandler() : 1.0f; }
  static float DamageMult() { return DamageMultHandler ? DamageMultHandler() : 1.0f; }
};

struct SolarShop {
  static inline Hook<double()> ScrMultiplierHandler{"SolarShop::ScrMultiplierHandler"};
  static double ScrMultiplier() { return ScrMultiplierHandler ? ScrMultiplierHandler() : 1.0; }
};

// The solar run's per-weapon statistics (damage, best hit, blocks), kept by the solar event state.
struct SolarEventState {
  static inline Hook<void(std::int32_t kind, double hp, double best, std::int32_t blocks)> AddWeaponStatsHandler{"SolarEventState::AddWeaponStatsHandler"};
  static void AddWeaponStats(std::int32_t kind, double hp, double best, std::int32_t blocks) {
    if (AddWeaponStatsHandler) AddWeaponStatsHandler(kind, hp, best, blocks);
  }
};

struct SolarGems {
  static inline Hook<void(std::int32_t stars)> OnWeaponStarsHandler{"SolarGems::OnWeaponStarsHandler"};
  static void OnWeaponStars(std::int32_t stars) {
    if (stars >= 1 && OnWeaponStarsHandler) OnWeaponStarsHandler(stars);
  }
};

}  // namespace orv
