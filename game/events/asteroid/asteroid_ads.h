#pragma once
// The asteroid event's rewarded placements and boost ladder. Their numbers are sent to the ad network
// and analytics (and a ladder's counts under its kind): each keeps its number for good.
#include "game/monetisation/boost_ads.h"

namespace orv::events::asteroid {

inline constexpr ads::RewardedType kBoostAd{21};
inline constexpr ads::RewardedType kRewardedOfferAd{22};
inline constexpr AdLadderKind kBoostLadder{3};

}  // namespace orv::events::asteroid
