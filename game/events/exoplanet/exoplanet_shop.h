#pragma once
// The exoplanet event's store: the idle modes' store (two bundles, three time warps; granted to the
// running window's run or carried to the next entry) over its economy and its five products.
#include <string>

#include "game/events/exoplanet/exoplanet_economy.h"
#include "game/events/framework/economy/idle_shop.h"

namespace orv::events {

class ExoplanetShop : public IdleModeShop<ExoplanetEconomy, ExoplanetBundleDef, ExoplanetTracked, &ExoplanetBundleDef::ExoplanetPoints> {
 public:
  static constexpr const char* kBundleA = "brasko.exoplanetoffer";
  static constexpr const char* kBundleB = "brasko.deluxeexoplanetoffer";
  static constexpr const char* kWarpSmall = "brasko.exoplanetwarp1";
  static constexpr const char* kWarpMedium = "brasko.exoplanetwarp2";
  static constexpr const char* kWarpLarge = "brasko.exoplanetwarp3";
  static constexpr IdleShopProducts kProducts{kBundleA, kBundleB, kWarpSmall, kWarpMedium, kWarpLarge};

  ExoplanetShop(ExoplanetEconomy& economy, Host host) : IdleModeShop(economy, std::move(host), kProducts, "ExoplanetEvent") {}
};

using ExoplanetShopHost = ExoplanetShop::Host;

}  // namespace orv::events
