#pragma once
// The terraform event's rewards: the idle modes' reward grants under its own names (its log owner,
// the source "terraform_event", its Terra Gems as "TerraGem", paid through the run's gem income).
#include "game/events/framework/idle_mode_rewards.h"

namespace orv::events {

struct TerraformRewardNames {
  static constexpr const char* kOwner = "TerraformEvent";
  static constexpr const char* kSource = "terraform_event";
  static constexpr const char* kPoints = "TerraGem";
  static constexpr const char* kMode = "Terraform";
  static constexpr const char* kPointsName = "Terra Gems";
};

using TerraformRewards = IdleModeRewardsOf<TerraformRewardNames>;

}  // namespace orv::events
