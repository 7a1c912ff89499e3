#pragma once
// The drones' share of the credit multiplier, installed by the drone subsystem (0 until then).
#include <functional>

namespace orv {

struct DroneSystem {
  static inline std::function<float()> CreditMultPercentHandler;
  static float GetTotalCreditMultPercent() { return CreditMultPercentHandler ? CreditMultPercentHandler() : 0.0f; }
};

}  // namespace orv
