#pragma once
// The remote-configuration hub: reads every key of the server's configuration once, checks it,
// keeps the gameplay values for the run builds (RemoteGameplayOverrides), applies the presentation
// and line-up values at once, hands the ads values to AdsSettings (also after the session
// latched), configures no-ads pricing and the no-ads popup's layout, and gathers the user
// properties that segment later analytics. Social impressions are kept here for their reader.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/rewarded_offer.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/state/remote_values.h"
#include "game/supernova/supernova_config.h"

namespace orv {

struct NoAdsRemoteConfig {
  bool Enabled = false;
  std::optional<double> LowMax, HighMin;
  bool LowPriceEnabled = true;
  std::optional<double> ConsentDivisor;
  std::string ForcedBand;
};

class RemoteConfigController {
 public:
  // Applies an answer ({"values": {...}}), or nothing (a failed fetch: every value its default).
  static void ApplyRemoteConfig(const Json* answer);
  static void ApplyRemoteConfig(const RemoteValues& values);
  // The 21 ads reads.
  static monetisation::AdsRemoteConfig ReadAdsConfig(const RemoteValues& values);
  // The supernova numbers as the supernova layer takes them (effects outside its table dropped).
  static std::shared_ptr<const SupernovaConfig::RemoteNumbers> SupernovaNumbers(
      const std::optional<SupernovaRemoteNumbers>& read);

  // The pickup's reward settings take the stored remote values that are present (each checked
  // with its bounds when it was read); true when one was set.
  static bool ApplyOfferOverrides(const RemoteGameplayValues& values, monetisation::RewardedAdOfferConfig& config);
  // The same into the pickups' active settings, at most once per run (a second build keeps them).
  static bool ApplyOfferOverrides();

  static const std::string& AbTestGroup() { return ab_test_group_; }
  static std::int64_t ConfigVersion() { return config_version_; }
  static bool ShowEverything() { return show_everything_; }
  static const NoAdsRemoteConfig& NoAds() { return no_ads_; }
  static bool ShowNewNoAdsPopup() { return show_new_noads_popup_; }
  static bool SocialAdImpressionEnabled() { return social_ad_impression_; }
  // Name and value of each user property, in the order they are set.
  static const std::vector<std::pair<std::string, std::string>>& UserProperties() { return user_properties_; }
  // The arm name the ads layer reports; set by whoever owns the ad controller.
  static inline std::string (*AdTestGroupName)() = nullptr;
  static void Reset();

 private:
  static inline std::string ab_test_group_;
  static inline std::int64_t config_version_ = 0;
  static inline bool show_everything_ = false;
  static inline NoAdsRemoteConfig no_ads_;
  static inline bool show_new_noads_popup_ = false;
  static inline bool social_ad_impression_ = true;
  static inline bool offer_overrides_applied_ = false;
  static inline std::vector<std::pair<std::string, std::string>> user_properties_;
};

}  // namespace orv
