#pragma once
// The solar event's rewarded placements, boost ladder and rewarded-offer channel. Their numbers
// are sent to the ad network and analytics (a ladder's counts under its kind, a channel's claims
// under its keys): each keeps its number for good.
#include "game/events/solar/solar_saved_keys.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/rewarded_offer.h"

namespace orv::events::solar {

inline constexpr ads::RewardedType kBoostAd{18};
inline constexpr ads::RewardedType kRewardedOfferAd{19};
inline constexpr AdLadderKind kBoostLadder{1};
// Its boost button, on the main game's.
inline constexpr monetisation::EventBoostButton kBoostButton{SolarSavedKeys::kRunBoostSource, kBoostLadder, "UI.BoostAd.SolarTitle"};
// Its channel of the rewarded-ad pickup and that channel's two reward kinds.
inline constexpr monetisation::OfferChannel kOfferChannel{1};
inline constexpr monetisation::OfferRewardKind kOfferGems{2};
inline constexpr monetisation::OfferRewardKind kOfferCredits{3};

}  // namespace orv::events::solar
