#pragma once
// The prestige gain: points paid from the credits earned since the last prestige. Pure functions
// over the configuration (absent: the built-in constants) so the reset and its previews agree.
#include <cstdint>

#include "game/progression/prestige_config.h"

namespace orv {

struct PrestigeGain {
  // The gain before multipliers; 0 when nothing was earned, else at least the configured minimum.
  static double Base(double credits_this_prestige, const PrestigeConfig* config);
  // gain x total multiplier x max(extra, 1), truncated; non-finite or negative gives 0, beyond the
  // 64-bit range saturates.
  static std::int64_t Preview(double base_gain, double total_multiplier, float extra_multiplier);
  static std::int64_t Clamp(double gain);
};

// Price side of the upgrades, shared by the prestige page and the purchases.
struct PrestigeCosts {
  static std::int64_t SummonGeneral(const PrestigeConfig* config, std::int32_t revealed);
  static std::int64_t GeneralLevel(const PrestigeConfig* config, std::int32_t index, std::int32_t current_level);
  static std::int32_t GeneralMaxLevel(const PrestigeConfig* config, std::int32_t index);
  static std::int64_t SummonWeapon(const PrestigeConfig* config, std::int32_t revealed);
  static std::int64_t WeaponBuy(const PrestigeConfig* config, std::int32_t kind, std::int32_t order_index,
                                std::int32_t bought);
};

}  // namespace orv
