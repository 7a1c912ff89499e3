#pragma once
// The store of an idle event mode: two bundles and three time warps. A bundle's main-game gems are
// paid at purchase; its part in the run (owned for the run's prestige multiplier, its points and
// free boosts) and a warp (hours of the run's unboosted income in credits) go to the run of the
// window that runs now. A purchase no run can take is carried, a count per product, in the saved
// state and granted at the next entry into that window's run. No state of its own: what it grants
// lives in the mode's state. The mode gives its economy (credits, points, income, boosts, its
// state and configuration with the bundle and warp members every idle mode has), its bundles'
// points member and its product ids. Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "engine/platform/log.h"

namespace orv::events {

struct IdleShopProducts {
  const char* bundle_a;
  const char* bundle_b;
  const char* warp_small;
  const char* warp_medium;
  const char* warp_large;

  bool IsBundle(const std::string& id) const { return id == bundle_a || id == bundle_b; }
  bool IsWarp(const std::string& id) const { return id == warp_small || id == warp_medium || id == warp_large; }
  bool Has(const std::string& id) const { return IsBundle(id) || IsWarp(id); }
  // "small", "medium" or "large" (the analytics value).
  std::string Pack(const std::string& id) const {
    if (id == warp_large) return "large";
    if (id == warp_medium) return "medium";
    return "small";
  }
};

template <class Economy, class BundleDef, class Tracked, std::int32_t BundleDef::*Points>
class IdleModeShop {
 public:
  static constexpr const char* kGemSource = "iap_purchase";

  // What the store needs outside the run. Unset: no window runs, no gems are paid, nothing tracked.
  struct Host {
    // The key of the window that is active and in the event line-up now; empty when none is.
    std::function<std::string()> running_key;
    std::function<void(std::int64_t gems, const std::string& source)> award_gems;  // main-game gems
    std::function<void(const Tracked&)> track;
  };

  IdleModeShop(Economy& economy, Host host, IdleShopProducts products, std::string owner)
      : economy_(economy), host_(std::move(host)), products_(products), owner_(std::move(owner)) {}
  IdleModeShop(const IdleModeShop&) = delete;
  IdleModeShop& operator=(const IdleModeShop&) = delete;

  bool IsShopProduct(const std::string& id) const { return products_.Has(id); }
  bool IsWarpProduct(const std::string& id) const { return products_.IsWarp(id); }
  bool IsBundle(const std::string& id) const { return products_.IsBundle(id); }
  // "small", "medium" or "large" (the analytics value).
  std::string WarpPack(const std::string& id) const { return products_.Pack(id); }

  // The configured hours of a warp; 0 for any other id.
  double WarpHours(const std::string& id) const {
    const auto& d = economy_.config().data();
    if (id == products_.warp_small) return d.TimeWarpSmallHours;
    if (id == products_.warp_medium) return d.TimeWarpMediumHours;
    if (id == products_.warp_large) return d.TimeWarpLargeHours;
    return 0;
  }
  // The credits the warp pays now: its hours of the unboosted income (the output upgrade counts,
  // running x2/x5 boosts do not).
  BigDouble WarpPayout(const std::string& id) const {
    return products_.IsWarp(id) ? economy_.IncomeForHours(WarpHours(id)) : BigDouble();
  }
  // Boosts may be used now: the running window was joined and the run is its run.
  bool CanPayWarpNow() const { return economy_.CanUseBoostNow(); }

  const BundleDef* Bundle(bool b) const {
    const auto& d = economy_.config().data();
    return b ? &d.BundleB : &d.BundleA;
  }
  bool OwnsBundle(bool b) const { return economy_.state().HasBundle(b); }
  // max(1, the bundle's multiplier), owned or not.
  double BundlePrestigeMultiplier(bool b) const {
    const BundleDef* d = Bundle(b);
    return d ? std::max(1.0, d->PrestigeMultiplier) : 1.0;
  }
  // The product of the owned bundles' multipliers (1 with none).
  double PrestigeMultiplier() const {
    double m = 1;
    if (OwnsBundle(false)) m *= BundlePrestigeMultiplier(false);
    if (OwnsBundle(true)) m *= BundlePrestigeMultiplier(true);
    return m;
  }

  // A completed purchase; false (nothing done) for a product that is not this store's.
  bool Grant(const std::string& id) {
    if (!products_.Has(id)) return false;
    auto& state = economy_.state();
    if (products_.IsWarp(id)) {
      // A warp is priced from the run's income: only a run the player plays now can price it.
      if (CanPayWarpNow()) {
        PayWarp(id, 1);
      } else if (state.CarryGrant(id)) {
        log::Info(owner_, id + " arrived before the run could price it — kept for the next entry.");
      } else {
        log::Error(owner_, id + " arrived before the run could price it and could not be kept.");
      }
      return true;
    }
    const BundleDef* d = Bundle(id == products_.bundle_b);
    if (d && d->Gems > 0 && host_.award_gems) host_.award_gems(d->Gems, kGemSource);
    const std::string key = RunningKey();
    if (!key.empty()) {
      state.EnsureRunFor(key);
      GrantToRun(id);
    } else if (state.CarryGrant(id)) {
      log::Info(owner_, id + " arrived with no event running — kept for the next one.");
    } else {
      log::Error(owner_, id + " arrived with no event running and could not be kept.");
    }
    Changed();
    return true;
  }
  // `count` purchases of `id` into the current run (a bundle is owned once; its points and free
  // boosts are added for each purchase; a warp pays each at the income of now).
  void GrantToRun(const std::string& id, std::int64_t count = 1) {
    if (count < 1 || !products_.Has(id)) return;
    if (products_.IsWarp(id)) {
      PayWarp(id, count);
      return;
    }
    const bool b = id == products_.bundle_b;
    auto& state = economy_.state();
    if (!OwnsBundle(b)) state.SetBundleOwned(b);
    if (const BundleDef* d = Bundle(b)) {
      if (d->*Points > 0)
        economy_.AddPoints(BigDouble(static_cast<double>(d->*Points)) * static_cast<double>(count));
      const std::int32_t x2 = Times(d->FreeBoostX2, count), x5 = Times(d->FreeBoostX5, count);
      if (x2 > 0 || x5 > 0) {
        state.AddFreeBoosts(x2, x5);
        economy_.BoostsChanged();
      }
    }
    Track("bundle_granted", {std::string(b ? "bundle_b" : "bundle_a"), PrestigeMultiplier()});
  }
  // At entry into a running window whose run this is: every carried purchase.
  void ApplyCarriedGrants() {
    const std::string key = RunningKey();
    auto& state = economy_.state();
    if (key.empty() || key != state.RunKey()) return;
    const auto carried = state.TakeCarriedGrants();
    if (carried.empty()) return;
    for (const auto& [id, count] : carried) GrantToRun(id, count);
    Changed();
  }

  // After a bundle grant (granted or carried) and after carried purchases were applied.
  Signal<> Changed;
  // A warp paid a positive amount of credits.
  Signal<const BigDouble&> TimeWarpPaid;

 private:
  // A per-purchase amount times a bounded count, held to what the state's counters take.
  static std::int32_t Times(std::int32_t each, std::int64_t count) {
    if (each <= 0 || count <= 0) return 0;
    const std::int64_t max = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(each > max / count ? max : std::min<std::int64_t>(max, each * count));
  }
  std::string RunningKey() const { return host_.running_key ? host_.running_key() : std::string(); }
  void PayWarp(const std::string& id, std::int64_t count) {
    if (count < 1) return;
    const double hours = WarpHours(id) * static_cast<double>(count);
    const BigDouble payout = economy_.IncomeForHours(hours);
    economy_.EarnCredits(payout);
    economy_.state().Save();
    Track("time_warp_granted", {products_.Pack(id), hours, payout.ToDouble()});
    if (payout.Sign() > 0) TimeWarpPaid(payout);
  }
  void Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const {
    if (!host_.track) return;
    values.insert(values.begin(), economy_.state().RunKey());
    host_.track({std::move(event), std::move(values)});
  }

  Economy& economy_;
  Host host_;
  IdleShopProducts products_;
  std::string owner_;
};

}  // namespace orv::events
