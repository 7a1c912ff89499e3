#pragma once
// The exoplanet event's rewards: the idle modes' reward grants under its own names (its log owner,
// the source "exoplanet_event", its points as "ExoplanetPoints").
#include "game/events/framework/idle_mode_rewards.h"

namespace orv::events {

struct ExoplanetRewardNames {
  static constexpr const char* kOwner = "ExoplanetEvent";
  static constexpr const char* kSource = "exoplanet_event";
  static constexpr const char* kPoints = "ExoplanetPoints";
  static constexpr const char* kMode = "Exoplanet";
  static constexpr const char* kPointsName = "Exoplanet Points";
};

using ExoplanetRewardGrants = IdleRewardGrants;
using ExoplanetRewards = IdleModeRewardsOf<ExoplanetRewardNames>;

}  // namespace orv::events
