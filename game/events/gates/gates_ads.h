#pragma once
// The gates event's rewarded placements and boost ladder. Their numbers are sent to the ad network
// and analytics (and a ladder's counts under its kind): each keeps its number for good.
#include "services/ads/rewarded_ads.h"

namespace orv::events::gates {

inline constexpr ads::RewardedType kTokensAd{20};

}  // namespace orv::events::gates
