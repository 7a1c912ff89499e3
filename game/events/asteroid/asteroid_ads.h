#pragma once
// The asteroid event's rewarded placements, boost ladder and rewarded-offer channel. Their numbers
// are sent to the ad network and analytics (a ladder's counts under its kind, a channel's claims
// under its keys): each keeps its number for good.
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/rewarded_offer.h"

namespace orv::events::asteroid {

inline constexpr ads::RewardedType kBoostAd{21};
inline constexpr ads::RewardedType kRewardedOfferAd{22};
inline constexpr AdLadderKind kBoostLadder{3};
// Its channel of the rewarded-ad pickup and that channel's two reward kinds.
inline constexpr monetisation::OfferChannel kOfferChannel{2};
inline constexpr monetisation::OfferRewardKind kOfferGems{4};
inline constexpr monetisation::OfferRewardKind kOfferCredits{5};

}  // namespace orv::events::asteroid
