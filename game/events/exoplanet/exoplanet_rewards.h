#pragma once
// The exoplanet event's rewards: the idle modes' reward grants under its own names (its log owner,
// the source "exoplanet_event", its points as "ExoplanetPoints").
#include <string>
#include <utility>

#include "game/events/framework/idle_mode_rewards.h"

namespace orv::events {

using ExoplanetRewardGrants = IdleRewardGrants;

class ExoplanetRewards : public IdleModeRewards {
 public:
  static constexpr const char* kSource = "exoplanet_event";

  explicit ExoplanetRewards(ExoplanetRewardGrants grants)
      : IdleModeRewards(std::move(grants), {"ExoplanetEvent", kSource, "ExoplanetPoints"}) {}

  // The localised name of a type ("" for the satellite currency: its icon stands for it).
  static std::string DisplayName(const std::string& type) {
    return IdleModeRewards::DisplayName("Exoplanet", type, type == "ExoplanetPoints" ? "Exoplanet Points" : type);
  }
};

}  // namespace orv::events
