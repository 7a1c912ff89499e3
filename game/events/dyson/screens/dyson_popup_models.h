#pragma once
// What the Dyson event's shop, storage, prestige, upgrades and generator screens show: the idle
// modes' screen models over the event, with what is the ring's own (the expand row's cells and its
// wait for a claim, the unlock row's missing cells).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/events/dyson/dyson_event.h"
#include "game/events/dyson/dyson_expand.h"
#include "game/events/framework/views/idle_screen_models.h"

namespace orv::events {

using DysonBundleView = IdleBundleView;
using DysonBoostView = IdleBoostView;
using DysonWarpSize = IdleWarpSize;
using DysonWarpView = IdleWarpView;
using DysonShopView = IdleShopView;
using DysonOffers = IdleOffers;
using DysonPrestigeView = IdlePrestigeView;
using DysonUpgradeRowView = IdleUpgradeRowView<DysonUpgradeKind>;
using DysonGeneratorRowView = IdleGeneratorRowView;
using DysonUnlockView = IdleUnlockView;
using DysonGeneratorInfoView = IdleGeneratorInfoView;

// The Dyson event's segment of the text keys and the points its bundles carry.
struct DysonScreenNames {
  static constexpr const char* kMode = "Dyson";
  static std::int32_t BundlePoints(const DysonBundleDef& d) { return d.DysonPoints; }
};

class DysonPopupModels {
 public:
  static std::string ProductOf(bool bundle_b);
  static std::string ProductOf(DysonWarpSize size);
  // "x2", "x1.5": a bundle's multiplier, empty at 1 or less.
  static std::string BundleMultiplier(double value);
  // "x2.0": a prestige multiplier row.
  static std::string PrestigeMultiplier(double value);
  // A warp's hours: a whole number through the hours unit, else a duration of two units.
  static std::string WarpHours(double hours);
  // A generator's shown name and description: the text table's, else the configured name.
  static std::string GeneratorName(const DysonEvent& event, std::int32_t index);
  static std::string GeneratorDescription(std::int32_t index);

  static DysonBundleView Bundle(DysonEvent& event, bool b);
  static DysonBoostView Boost(DysonEvent& event, bool x5);
  static DysonWarpView Warp(DysonEvent& event, DysonWarpSize size);
  static DysonShopView Shop(DysonEvent& event);
  static DysonOffers Offers(DysonEvent& event);

  static std::string StorageDescription(DysonEvent& event);
  static DysonPrestigeView Prestige(DysonEvent& event);
  // `busy`: a cell claim or another server write is out; `capacity`: the seat's cells.
  static DysonUpgradeRowView Upgrade(DysonEvent& event, DysonUpgradeKind kind, bool busy, std::int64_t capacity);
  // The configuration's upgrades in their order.
  static std::vector<DysonUpgradeKind> UpgradeKinds(const DysonEvent& event);
  // The warning of a cell claim's outcome (empty: none).
  static std::string ExpandWarning(DysonExpandOutcome outcome);

  // The built generators: the leading ones with a level of at least 1.
  static std::int32_t BuiltCount(DysonEvent& event);
  static DysonGeneratorRowView GeneratorRow(DysonEvent& event, std::int32_t index);
  static DysonUnlockView Unlock(DysonEvent& event);
  static DysonGeneratorInfoView GeneratorInfo(DysonEvent& event, std::int32_t index);
};

using DysonGeneratorBuyer = IdleGeneratorBuyer<DysonEvent, DysonScreenNames>;

}  // namespace orv::events
