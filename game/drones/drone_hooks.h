#pragma once
// The drones' share of the credit multiplier, installed by the drone subsystem (0 until then).
#include <functional>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {

// The drones' stat bonuses, recomputed by the drone subsystem (neutral until then).
struct DroneStats {
  static inline float DamageMultiplier = 1.0f;
  static inline float MoveSpeedMultiplier = 1.0f;
  static void Reset() {
    DamageMultiplier = 1.0f;
    MoveSpeedMultiplier = 1.0f;
  }
};

struct DroneHooks {
  // Raised by the drone subsystem when the equipped drones or their levels changed.
  static inline Signal<> Changed;
  static inline Hook<float()> CreditMultPercentHandler{"DroneHooks::CreditMultPercentHandler"};
  static float GetTotalCreditMultPercent() { return CreditMultPercentHandler ? CreditMultPercentHandler() : 0.0f; }
};

}  // namespace orv
