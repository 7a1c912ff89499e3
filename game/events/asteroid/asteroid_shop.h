#pragma once
// Rewards by type (placement rewards and the rank-band preview) and the asteroid store's five
// products. A product bought while no asteroid window runs is carried in the state and granted at
// the player's next entry into a running window, so it never feeds a run the player may not join.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/events/asteroid/asteroid_config.h"
#include "game/events/framework/reward_registry.h"

namespace orv::events {

class AsteroidRun;

class AsteroidEventRewards {
 public:
  explicit AsteroidEventRewards(AsteroidRun& run);

  const RewardRegistry& registry() const { return registry_; }
  // Grants every entry in order (unknown types skipped with a warning); the event gems added.
  std::int64_t Grant(const std::vector<Reward>& rewards);
  std::int64_t GrantOne(const std::string& type, std::int32_t amount);
  static std::vector<Reward> ToDTO(const std::vector<AsteroidReward>& rewards);
  static std::int32_t AmountOf(const std::vector<Reward>& rewards, const std::string& type);
  static bool IsChest(const std::string& type);
  static std::optional<std::string> ChestTypeIn(const std::vector<Reward>& rewards);
  static std::string DisplayName(const std::string& type);
  static std::int32_t DisplayOrder(const std::string& type);
  // The configured icon of the type; empty: none.
  std::string IconFor(const std::string& type) const;

 private:
  AsteroidRun& run_;
  RewardRegistry registry_;
  std::int64_t gems_added_ = 0;
};

class AsteroidShop {
 public:
  static constexpr const char* kBundleA = "brasko.asteroidoffer";
  static constexpr const char* kBundleB = "brasko.deluxeasteroidoffer";
  static constexpr const char* kPackSmall = "brasko.asteroidgems1";
  static constexpr const char* kPackMedium = "brasko.asteroidgems2";
  static constexpr const char* kPackLarge = "brasko.asteroidgems3";

  explicit AsteroidShop(AsteroidRun& run) : run_(run) {}

  static bool IsShopProduct(const std::string& id);
  static bool IsBundle(const std::string& id);
  const AsteroidBundleDef* Bundle(bool b) const;
  const AsteroidGemPackDef* Pack(const std::string& id) const;
  bool OwnsBundle(bool b) const;
  double BundleAcrMultiplier(bool b) const;
  double BundleIncomeMultiplier(bool b) const;
  double AcrMultiplier() const { return BundleAcrMultiplier(false) * BundleAcrMultiplier(true); }
  double IncomeMultiplier() const { return BundleIncomeMultiplier(false) * BundleIncomeMultiplier(true); }
  // A completed purchase. False for a product that is not the asteroid store's.
  bool Grant(const std::string& id);
  // `count` purchases of `id` at once (a bundle is owned once, its event gems paid per purchase).
  void GrantToRun(const std::string& id, std::int64_t count = 1);
  // At entry into a running window whose run this is: the carried products.
  void ApplyCarriedGrants();

  Signal<> Changed;

 private:
  AsteroidRun& run_;
};

}  // namespace orv::events
