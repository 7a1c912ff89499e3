#pragma once
// The exoplanet event's rewards: the grant of each reward type a result may carry (main-game gems,
// chests, satellite currency, points of the running run), their display order, and the rank
// ranges of the reward bands for a bucket. Unknown types are logged and skipped by the registry,
// never failing a claim.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/events/framework/reward_registry.h"
#include "game/events/shared/rank_bands.h"
#include "game/seams/record_kinds.h"

namespace orv::events {

// Where the rewards go; absent entries grant nothing of their type.
struct ExoplanetRewardGrants {
  std::function<void(std::int64_t amount, const std::string& source)> gems;
  std::function<void(ChestType type, std::int32_t count, const std::string& source)> chests;
  std::function<void(std::int32_t amount, const std::string& source)> satellite_currency;
  std::function<void(double points)> points;  // the running run's points (its economy)
  // Through the player record and the satellites (dropped while they are locked); no points.
  static ExoplanetRewardGrants Player();
};

class ExoplanetRewards {
 public:
  static constexpr const char* kSource = "exoplanet_event";

  explicit ExoplanetRewards(ExoplanetRewardGrants grants);
  ExoplanetRewards(const ExoplanetRewards&) = delete;
  ExoplanetRewards& operator=(const ExoplanetRewards&) = delete;

  const RewardRegistry& registry() const { return registry_; }
  ExoplanetRewardGrants& grants() { return grants_; }
  int Grant(const std::vector<Reward>& rewards) const { return registry_.GrantAll(rewards); }

  static bool IsChest(const std::string& type);
  // The first chest type with an amount above 0; empty when none.
  static std::string ChestTypeIn(const std::vector<Reward>& rewards);
  static std::int64_t AmountOf(const std::vector<Reward>& rewards, const std::string& type);
  // The localised name of a type ("" for the satellite currency: its icon stands for it).
  static std::string DisplayName(const std::string& type);
  // Concrete rank ranges of `bands` for a bucket of `members` (see RankBands::Ranges).
  static std::vector<RankRange> Ranges(const std::vector<RankBand>& bands, std::int32_t members) {
    return RankBands::Ranges(bands, members);
  }

 private:
  ExoplanetRewardGrants grants_;
  RewardRegistry registry_;
};

}  // namespace orv::events
