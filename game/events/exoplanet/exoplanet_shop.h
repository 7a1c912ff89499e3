#pragma once
// The exoplanet event's store: two bundles and three time warps. A bundle's main-game gems are paid at
// purchase; its part in the run (owned for the run's prestige multiplier, its points and free
// boosts) and a warp (hours of the run's unboosted income in credits) go to the run of the window
// that runs now. A purchase no run can take is carried, a count per product, in the saved state
// and granted at the next entry into that window's run. No state of its own: what it grants lives
// in the event's state. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/events/exoplanet/exoplanet_economy.h"

namespace orv::events {

// What the store needs outside the run. Unset: no window runs, no gems are paid, nothing tracked.
struct ExoplanetShopHost {
  // The key of the window that is active and in the event line-up now; empty when none is.
  std::function<std::string()> running_key;
  std::function<void(std::int64_t gems, const std::string& source)> award_gems;  // main-game gems
  std::function<void(const ExoplanetTracked&)> track;
};

class ExoplanetShop {
 public:
  static constexpr const char* kBundleA = "brasko.exoplanetoffer";
  static constexpr const char* kBundleB = "brasko.deluxeexoplanetoffer";
  static constexpr const char* kWarpSmall = "brasko.exoplanetwarp1";
  static constexpr const char* kWarpMedium = "brasko.exoplanetwarp2";
  static constexpr const char* kWarpLarge = "brasko.exoplanetwarp3";
  static constexpr const char* kGemSource = "iap_purchase";

  ExoplanetShop(ExoplanetEconomy& economy, ExoplanetShopHost host);
  ExoplanetShop(const ExoplanetShop&) = delete;
  ExoplanetShop& operator=(const ExoplanetShop&) = delete;

  static bool IsShopProduct(const std::string& id);
  static bool IsWarpProduct(const std::string& id);
  static bool IsBundle(const std::string& id) { return id == kBundleA || id == kBundleB; }
  // "small", "medium" or "large" (the analytics value).
  static std::string WarpPack(const std::string& id);

  // The configured hours of a warp; 0 for any other id.
  double WarpHours(const std::string& id) const;
  // The credits the warp pays now: its hours of the unboosted income (the output upgrade counts,
  // running x2/x5 boosts do not).
  BigDouble WarpPayout(const std::string& id) const;
  // Boosts may be used now: the running window was joined and the run is its run.
  bool CanPayWarpNow() const { return economy_.CanUseBoostNow(); }

  const ExoplanetBundleDef* Bundle(bool b) const;
  bool OwnsBundle(bool b) const;
  // max(1, the bundle's multiplier), owned or not.
  double BundlePrestigeMultiplier(bool b) const;
  // The product of the owned bundles' multipliers (1 with none).
  double PrestigeMultiplier() const;

  // A completed purchase; false (nothing done) for a product that is not this store's.
  bool Grant(const std::string& id);
  // `count` purchases of `id` into the current run (a bundle is owned once; its points and free
  // boosts are added for each purchase; a warp pays each at the income of now).
  void GrantToRun(const std::string& id, std::int64_t count = 1);
  // At entry into a running window whose run this is: every carried purchase.
  void ApplyCarriedGrants();

  // After a bundle grant (granted or carried) and after carried purchases were applied.
  Signal<> Changed;
  // A warp paid a positive amount of credits.
  Signal<const BigDouble&> TimeWarpPaid;

 private:
  std::string RunningKey() const { return host_.running_key ? host_.running_key() : std::string(); }
  void PayWarp(const std::string& id, std::int64_t count);
  void Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const;

  ExoplanetEconomy& economy_;
  ExoplanetShopHost host_;
};

}  // namespace orv::events
