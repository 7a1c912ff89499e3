#pragma once
// Monetisation's saved keys.
namespace orv {

struct MonetisationSavedKeys {
  // The rewarded offer's day ("yyyyMMdd") and its count of that day, in the cloud save at slots 18
  // and 24; a restore keeps today's local claims.
  static constexpr const char* kRewardedOfferDate = "rewardedoffer.dailydate";
  static constexpr const char* kRewardedOfferCount = "rewardedoffer.dailycount";
  static constexpr int kRewardedOfferDateSlot = 18;
  static constexpr int kRewardedOfferCountSlot = 24;
  // Kept on this device: the store transactions already granted.
  static constexpr const char* kStoreGranted = "orvantis.store.granted";
};

}  // namespace orv
