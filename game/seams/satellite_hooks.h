#pragma once
// The satellites' share of the credit multiplier, installed by the satellite subsystem (0 until then).
#include <functional>

#include "engine/core/hook.h"
#include "engine/core/signal.h"

namespace orv {

// The satellites' ship damage factor, recomputed by the satellite subsystem (neutral until then).
struct SatelliteStats {
  static inline float DamageMultiplier = 1.0f;
  static void Reset() { DamageMultiplier = 1.0f; }
};

struct SatelliteHooks {
  // Raised by the satellite subsystem when the placed satellites or their levels changed.
  static inline Signal<> Changed;
  static inline Hook<float()> CreditMultPercentHandler{"SatelliteHooks::CreditMultPercentHandler"};
  static float GetTotalCreditMultPercent() { return CreditMultPercentHandler ? CreditMultPercentHandler() : 0.0f; }
  // Onboarding's wish to point at the satellites (the first star's unlock); no pointer until installed.
  static inline Hook<bool()> ShouldPointSatellites{"SatelliteHooks::ShouldPointSatellites"};
};

}  // namespace orv
