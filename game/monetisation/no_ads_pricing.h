#pragma once
// Which of the three no-ads products a player is offered: banded once by the revenue rate of the
// first primary rewarded ad that loads for them, tuned and forced by remote settings, and locked
// for good the first time a no-ads price is put on screen. Static, main thread only.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/state/records.h"

namespace orv {

class NoAdsPricing {
 public:
  static constexpr const char* kDefaultProduct = "brasko.noads";
  static constexpr const char* kLowProduct = "brasko.noads_low";
  static constexpr const char* kHighProduct = "brasko.noads_high";
  static constexpr const char* kOverrideLaunchKey = "noads_pricing.override_launch";

  struct Settings {
    bool enabled = false;
    double low_max_ecpm = 50;
    double high_min_ecpm = 300;
    bool low_price_enabled = true;
    double att_ecpm_divisor = 1;
    NoAdsEcpmBand override_band = NoAdsEcpmBand::Unknown;
  };

  // Raised when settings are applied, a first band is recorded, or the save was replaced.
  static inline Signal<> Changed;
  // Whether the store sells a product now; none: the store is not up (every product counts as in).
  static inline Hook<std::optional<bool>(const std::string& product)> StoreHas{"NoAdsPricing::StoreHas"};
  // The player gave tracking consent (the consent divisor applies).
  static inline Hook<bool()> TrackingConsent{"NoAdsPricing::TrackingConsent"};

  static void Configure(bool enabled, std::optional<double> low_max, std::optional<double> high_min, bool low_price,
                        std::optional<double> consent_divisor, std::string_view forced_bands);
  static void RecordAdLoaded(double ecpm);
  // An ad the ad controller loaded: only the primary rewarded unit's load bands the player, at its
  // revenue per impression x 1000; every other unit's is ignored.
  static void OnAdLoaded(std::string_view unit_id, std::string_view primary_rewarded_unit, double revenue);
  static void OnPriceShown();
  static void OnSaveReplaced() { Changed.Emit(); }

  static std::string ProductId() { return ProductIdOf(PriceBand()); }
  static NoAdsEcpmBand PriceBand();
  static NoAdsEcpmBand RulePriceBand();
  static bool ShowsCustomPrice() { return PriceBand() != NoAdsEcpmBand::Unknown; }

  static bool IsNoAdsProduct(std::string_view id);
  static std::string ProductIdOf(NoAdsEcpmBand band);
  static NoAdsEcpmBand BandFor(double ecpm);
  static std::string BandName(NoAdsEcpmBand band);
  static std::optional<NoAdsEcpmBand> BandFromName(std::string_view name);
  static bool IsInStore(const std::string& product);

  static const Settings& settings();
  // Back to an unconfigured process (tests).
  static void ResetForTests();
};

}  // namespace orv
