#pragma once
// The solar event's rewards: the grant of each reward type a milestone or a result may carry
// (main-game gems, satellite currency, prestige, chests, solar gems of the running run), their
// names and display order, and the rank ranges of the reward bands for a bucket. Unknown types
// are logged and skipped by the registry, never failing a claim. Also the mode's short texts:
// the countdown's whole minutes and the multiplier forms of its cards and HUD.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/events/framework/reward_registry.h"
#include "game/events/solar/solar_config.h"
#include "game/seams/record_kinds.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

// Where the rewards go; absent entries grant nothing of their type.
struct SolarRewardGrants {
  std::function<void(std::int64_t amount, const std::string& source)> gems;
  std::function<void(std::int32_t amount, const std::string& source)> satellite_currency;
  std::function<void(std::int64_t amount, const std::string& source)> prestige;
  std::function<void(ChestType type, std::int32_t count, const std::string& source)> chests;
  // Solar gem income of the running run; answers the whole gems added.
  std::function<std::int64_t(std::int32_t amount)> solar_gems;
  // Through the player record and the satellites (dropped while they are locked); no solar gems.
  static SolarRewardGrants Player();
};

class SolarRewards {
 public:
  static constexpr const char* kSource = "solar_event";

  explicit SolarRewards(SolarRewardGrants grants);
  SolarRewards(const SolarRewards&) = delete;
  SolarRewards& operator=(const SolarRewards&) = delete;

  const RewardRegistry& registry() const { return registry_; }
  SolarRewardGrants& grants() { return grants_; }
  // Grants every entry in order; the solar gems added.
  std::int64_t Grant(const std::vector<Reward>& rewards) const;
  static std::vector<Reward> ToRewards(const std::vector<SolarReward>& rewards);

  static bool IsChest(const std::string& type);
  static std::string ChestTypeIn(const std::vector<Reward>& rewards);
  static std::int64_t AmountOf(const std::vector<Reward>& rewards, const std::string& type);
  // The localised name of a type ("" for the satellite currency: its icon stands for it).
  static std::string DisplayName(const std::string& type);
  static std::vector<RankRange> Ranges(const std::vector<RankBand>& bands, std::int32_t members) {
    return RankBands::Ranges(bands, members);
  }

 private:
  SolarRewardGrants grants_;
  RewardRegistry registry_;
  mutable std::int64_t solar_gems_added_ = 0;
};

struct SolarTexts {
  // 0 below 1 s, else the seconds rounded up to whole minutes.
  static std::int64_t CountdownMinutes(double seconds);
  // A card's multiplier: empty when not above 1, else "x" and the value with at most two
  // decimals, trailing zeros dropped (2 gives "x2").
  static std::string Mult(double value);
  // The HUD's credit multiplier: "x" and two decimals (2 gives "x2.00").
  static std::string MultiplierText(double value);
};

}  // namespace orv::events
