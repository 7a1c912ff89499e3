#pragma once
// What the event economy reads of the solar event: its credit factors and its gem rule for
// weapon stars. The solar event installs them; until then the factors are 1 and stars pay nothing.
#include <cstdint>
#include <functional>

namespace orv {

struct SolarEventBoosts {
  static inline std::function<double()> CreditMultiplierHandler;
  static double CreditMultiplier() { return CreditMultiplierHandler ? CreditMultiplierHandler() : 1.0; }
};

struct SolarShipUpgrades {
  static inline std::function<double()> CreditMultHandler;
  static double CreditMult() { return CreditMultHandler ? CreditMultHandler() : 1.0; }
};

struct SolarShop {
  static inline std::function<double()> ScrMultiplierHandler;
  static double ScrMultiplier() { return ScrMultiplierHandler ? ScrMultiplierHandler() : 1.0; }
};

struct SolarGems {
  static inline std::function<void(std::int32_t stars)> OnWeaponStarsHandler;
  static void OnWeaponStars(std::int32_t stars) {
    if (stars >= 1 && OnWeaponStarsHandler) OnWeaponStarsHandler(stars);
  }
};

}  // namespace orv
