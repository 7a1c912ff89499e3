#pragma once
// The Dyson event's rewards: the idle modes' reward grants under its own names (its log owner,
// the source "dyson_event", its points as "DysonPoints").
#include "game/events/framework/idle_mode_rewards.h"

namespace orv::events {

struct DysonRewardNames {
  static constexpr const char* kOwner = "DysonEvent";
  static constexpr const char* kSource = "dyson_event";
  static constexpr const char* kPoints = "DysonPoints";
  static constexpr const char* kMode = "Dyson";
  static constexpr const char* kPointsName = "Dyson Points";
};

using DysonRewardGrants = IdleRewardGrants;
using DysonRewards = IdleModeRewardsOf<DysonRewardNames>;

}  // namespace orv::events
