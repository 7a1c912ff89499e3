#pragma once
// The terraform event's store: two bundles (owned for the run: POP and Terra Gem income
// multiplied, Terra Gems added; their main-game gems paid at purchase) and three Terra Gem packs.
// What a purchase gives the run goes to the run of the window that runs now; with none running it
// is carried, a count per product, in the saved state and granted at the next entry into that
// window's run. No state of its own. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "game/events/terraform/terraform_economy.h"

namespace orv::events {

class TerraformShop {
 public:
  static constexpr const char* kBundleA = "brasko.terraformoffer";
  static constexpr const char* kBundleB = "brasko.deluxeterraformoffer";
  static constexpr const char* kPackSmall = "brasko.terraformgems1";
  static constexpr const char* kPackMedium = "brasko.terraformgems2";
  static constexpr const char* kPackLarge = "brasko.terraformgems3";
  static constexpr const char* kGemSource = "iap_purchase";

  // What the store needs outside the run. Unset: no window runs, no gems are paid, nothing tracked.
  struct Host {
    // The key of the window that is active and in the event line-up now; empty when none is.
    std::function<std::string()> running_key;
    std::function<void(std::int64_t gems, const std::string& source)> award_gems;  // main-game gems
    std::function<void(const TerraformTracked&)> track;
  };

  TerraformShop(TerraformEconomy& economy, Host host) : economy_(economy), host_(std::move(host)) {}
  TerraformShop(const TerraformShop&) = delete;
  TerraformShop& operator=(const TerraformShop&) = delete;

  // Exact ids: one differing only in case is not this store's.
  static bool IsShopProduct(const std::string& id);
  static bool IsBundle(const std::string& id) { return id == kBundleA || id == kBundleB; }
  const TerraformBundleDef& Bundle(bool second) const;
  // None for an id that is not a pack.
  const TerraformGemPackDef* Pack(const std::string& id) const;

  // A completed purchase; false (nothing done) for a product that is not this store's.
  bool Grant(const std::string& id);
  // `count` purchases into the current run: a bundle is owned once, its Terra Gems added each time.
  void GrantToRun(const std::string& id, std::int64_t count = 1);
  // At entry into a running window whose run this is: every carried purchase, in id order.
  void ApplyCarriedGrants();

  // After every grant and after carried purchases were applied.
  Signal<> Changed;

 private:
  std::string RunningKey() const { return host_.running_key ? host_.running_key() : std::string(); }
  void RaiseChanged();

  TerraformEconomy& economy_;
  Host host_;
};

}  // namespace orv::events
