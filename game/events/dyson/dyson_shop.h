#pragma once
// The Dyson event's store: the idle modes' store (two bundles, three time warps; granted to the
// running window's run or carried to the next entry) over its economy and its five products.
#include <string>

#include "game/events/dyson/dyson_economy.h"
#include "game/events/framework/economy/idle_shop.h"

namespace orv::events {

class DysonShop : public IdleModeShop<DysonEconomy, DysonBundleDef, DysonTracked, &DysonBundleDef::DysonPoints> {
 public:
  static constexpr const char* kBundleA = "brasko.dysonoffer";
  static constexpr const char* kBundleB = "brasko.deluxedysonoffer";
  static constexpr const char* kWarpSmall = "brasko.dysonwarp1";
  static constexpr const char* kWarpMedium = "brasko.dysonwarp2";
  static constexpr const char* kWarpLarge = "brasko.dysonwarp3";
  static constexpr IdleShopProducts kProducts{kBundleA, kBundleB, kWarpSmall, kWarpMedium, kWarpLarge};

  DysonShop(DysonEconomy& economy, Host host) : IdleModeShop(economy, std::move(host), kProducts, "DysonEvent") {}
};

using DysonShopHost = DysonShop::Host;

}  // namespace orv::events
