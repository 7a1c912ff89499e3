#pragma once
// The rewards of an idle event mode's results: the grant of each reward type a result may carry
// (main-game gems, chests, satellite currency, points of the running run under the mode's own
// type name), their display order, and the rank ranges of the reward bands for a bucket. Unknown
// types are logged and skipped by the registry, never failing a claim.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game/events/framework/reward_registry.h"
#include "game/seams/record_kinds.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

// Where the rewards go; absent entries grant nothing of their type.
struct IdleRewardGrants {
  std::function<void(std::int64_t amount, const std::string& source)> gems;
  std::function<void(ChestType type, std::int32_t count, const std::string& source)> chests;
  std::function<void(std::int32_t amount, const std::string& source)> satellite_currency;
  std::function<void(double points)> points;  // the running run's points (its economy)
  // Through the player record and the satellites (dropped while they are locked); no points.
  static IdleRewardGrants Player();
};

// What differs between the modes: the registry's log owner, the source the grants name, and the
// type name of the run's points ("DysonPoints", "ExoplanetPoints"; empty for a mode without them).
struct IdleRewardNames {
  std::string owner, source, points_type;
};

class IdleModeRewards {
 public:
  IdleModeRewards(IdleRewardGrants grants, IdleRewardNames names);
  IdleModeRewards(const IdleModeRewards&) = delete;
  IdleModeRewards& operator=(const IdleModeRewards&) = delete;

  const RewardRegistry& registry() const { return registry_; }
  IdleRewardGrants& grants() { return grants_; }
  int Grant(const std::vector<Reward>& rewards) const { return registry_.GrantAll(rewards); }

  static bool IsChest(const std::string& type);
  // The first chest type with an amount above 0; empty when none.
  static std::string ChestTypeIn(const std::vector<Reward>& rewards);
  static std::int64_t AmountOf(const std::vector<Reward>& rewards, const std::string& type);
  // Concrete rank ranges of `bands` for a bucket of `members` (see RankBands::Ranges).
  static std::vector<RankRange> Ranges(const std::vector<RankBand>& bands, std::int32_t members) {
    return RankBands::Ranges(bands, members);
  }
  // The localised name of a type under `mode` ("Dyson", "Exoplanet"): "" for the satellite
  // currency (its icon stands for it), the chests' common names, else "Content.<mode>.Reward.<type>".
  static std::string DisplayName(const std::string& mode, const std::string& type, const std::string& fallback);

 private:
  IdleRewardGrants grants_;
  IdleRewardNames names_;
  RewardRegistry registry_;
};

// A mode's rewards under its names. Names give `kOwner` (the registry's log owner), `kSource`,
// `kPoints` (the type name of the run's points), `kMode` ("Dyson": its content keys) and
// `kPointsName` (the points' English name where the table has none).
template <class Names>
class IdleModeRewardsOf : public IdleModeRewards {
 public:
  static constexpr const char* kSource = Names::kSource;

  explicit IdleModeRewardsOf(IdleRewardGrants grants)
      : IdleModeRewards(std::move(grants), {Names::kOwner, Names::kSource, Names::kPoints}) {}

  // The localised name of a type ("" for the satellite currency: its icon stands for it).
  static std::string DisplayName(const std::string& type) {
    return IdleModeRewards::DisplayName(Names::kMode, type, type == Names::kPoints ? Names::kPointsName : type);
  }
};

}  // namespace orv::events
