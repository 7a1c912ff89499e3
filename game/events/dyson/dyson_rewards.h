#pragma once
// The Dyson event's rewards: the idle modes' reward grants under its own names (its log owner,
// the source "dyson_event", its points as "DysonPoints").
#include <string>
#include <utility>

#include "game/events/framework/idle_mode_rewards.h"

namespace orv::events {

using DysonRewardGrants = IdleRewardGrants;

class DysonRewards : public IdleModeRewards {
 public:
  static constexpr const char* kSource = "dyson_event";

  explicit DysonRewards(DysonRewardGrants grants)
      : IdleModeRewards(std::move(grants), {"DysonEvent", kSource, "DysonPoints"}) {}

  // The localised name of a type ("" for the satellite currency: its icon stands for it).
  static std::string DisplayName(const std::string& type) {
    return IdleModeRewards::DisplayName("Dyson", type, type == "DysonPoints" ? "Dyson Points" : type);
  }
};

}  // namespace orv::events
