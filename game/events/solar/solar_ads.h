#pragma once
// The solar event's rewarded placements and boost ladder. Their numbers are sent to the ad network
// and analytics (and a ladder's counts under its kind): each keeps its number for good.
#include "game/monetisation/boost_ads.h"

namespace orv::events::solar {

inline constexpr ads::RewardedType kBoostAd{18};
inline constexpr ads::RewardedType kRewardedOfferAd{19};
inline constexpr AdLadderKind kBoostLadder{1};
// Its boost button, on the main game's.
inline constexpr monetisation::EventBoostButton kBoostButton{"solar_ad", kBoostLadder, "UI.BoostAd.SolarTitle"};

}  // namespace orv::events::solar
