/*
 * Declares how monetisation's three saved keys are stored, in one namespace-scope object: the
 * daily count is bounded from 0 to SavedBounds::kMaxDailyCount and tied through day_key to the
 * offer's date.
 */
#include "game/monetisation/monetisation_saved_keys.h"

#include "wire/save/save_payload.h"

namespace orv {
namespace {

// kStoreGranted sets neither slot nor daily rule, so SavedKey's defaults apply to it.
const SavedKeyRegistration kMonetisationKeys{{
    SavedKey{.key = MonetisationSavedKeys::kRewardedOfferDate, .slot = MonetisationSavedKeys::kRewardedOfferDateSlot,
     .daily = DailyRule::kKeepTodaysDate},
    SavedKey{.key = MonetisationSavedKeys::kRewardedOfferCount,
     .slot = MonetisationSavedKeys::kRewardedOfferCountSlot,
     .is_int = true,
     .fallback = 0,
     .min = 0,
     .max = SavedBounds::kMaxDailyCount,
     .daily = DailyRule::kTodaysCount,
     .day_key = MonetisationSavedKeys::kRewardedOfferDate},
    SavedKey{.key = MonetisationSavedKeys::kStoreGranted},
}};

}  // namespace
}  // namespace orv
