#pragma once
// The satellites' share of the credit multiplier, installed by the satellite subsystem (0 until then).
#include <functional>

namespace orv {

struct SatelliteSystem {
  static inline std::function<float()> CreditMultPercentHandler;
  static float GetTotalCreditMultPercent() { return CreditMultPercentHandler ? CreditMultPercentHandler() : 0.0f; }
};

}  // namespace orv
