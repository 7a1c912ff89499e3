#pragma once
// The terraform event's rewarded placements and boost ladder. Their numbers are sent to the ad network
// and analytics (and a ladder's counts under its kind): each keeps its number for good.
#include "game/monetisation/boost_ads.h"

namespace orv::events::terraform {

inline constexpr ads::RewardedType kBoostAd{23};
inline constexpr AdLadderKind kBoostLadder{4};

}  // namespace orv::events::terraform
