#pragma once
// What the exoplanet event's shop, storage, prestige, upgrades, planet rows and HUD show: the idle
// modes' screen models over the event, with what is the star system's own: the New Orbit row
// counts open orbits against the planets, and a planet whose orbit is closed leads to it.
#include <cstdint>
#include <string>

#include "engine/platform/bignum.h"
#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/views/idle_hud_rules.h"
#include "game/events/framework/views/idle_screen_models.h"

namespace orv::events {

// The exoplanet event's segment of the text keys and the points its bundles carry.
struct ExoplanetScreenNames {
  static constexpr const char* kMode = "Exoplanet";
  static std::int32_t BundlePoints(const ExoplanetBundleDef& d) { return d.ExoplanetPoints; }
};

using ExoplanetBundleView = IdleBundleView;
using ExoplanetBoostView = IdleBoostView;
using ExoplanetWarpSize = IdleWarpSize;
using ExoplanetWarpView = IdleWarpView;
using ExoplanetShopView = IdleShopView;
using ExoplanetOffers = IdleOffers;
using ExoplanetPrestigeView = IdlePrestigeView;
using ExoplanetUpgradeRowView = IdleUpgradeRowView<ExoplanetUpgradeKind>;
using ExoplanetGeneratorRowView = IdleGeneratorRowView;
using ExoplanetUnlockView = IdleUnlockView;
using ExoplanetGeneratorInfoView = IdleGeneratorInfoView;

struct ExoplanetScreenModels : IdleScreenModels<ExoplanetEvent, ExoplanetScreenNames> {
  using Base = IdleScreenModels<ExoplanetEvent, ExoplanetScreenNames>;
  static ExoplanetUpgradeRowView Upgrade(ExoplanetEvent& event, ExoplanetUpgradeKind kind);
  static IdleUnlockView Unlock(ExoplanetEvent& event);
};

using ExoplanetGeneratorBuyer = IdleGeneratorBuyer<ExoplanetEvent, ExoplanetScreenNames>;

// The HUD strip's own rules beside the idle modes' shared ones.
struct ExoplanetHudRules : IdleHudRules {
  // The planets bar: built of count, the count at least 1 so no definitions divide by 1.
  static float PlanetsFill(std::int32_t built, std::int32_t count);
  static std::string PlanetsText(std::int32_t built, std::int32_t count);
};

}  // namespace orv::events
