#pragma once
// What the rest of the game reads of the drones: their stat bonuses, their change signal and their
// share of the credit multiplier (installed by the drone subsystem; neutral until then).
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {

// The drones' stat bonuses, recomputed by the drone subsystem (neutral until then).
struct DroneStats {
  static inline float DamageMultiplier = 1.0f;
  static inline float MoveSpeedMultiplier = 1.0f;
  // Added to the run's maximum energy and to its regeneration per second.
  static inline std::int64_t MaxEnergyBonus = 0;
  static inline float EnergyRegenBonus = 0.0f;
  static void Reset() {
    DamageMultiplier = 1.0f;
    MoveSpeedMultiplier = 1.0f;
    MaxEnergyBonus = 0;
    EnergyRegenBonus = 0.0f;
  }
};

struct DroneHooks {
  // Raised by the drone subsystem when the equipped drones or their levels changed.
  static inline Signal<> Changed;
  static inline Hook<float()> CreditMultPercentHandler{"DroneHooks::CreditMultPercentHandler"};
  static float GetTotalCreditMultPercent() { return CreditMultPercentHandler ? CreditMultPercentHandler() : 0.0f; }
};

}  // namespace orv
