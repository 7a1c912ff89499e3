#pragma once
// The glue to the social network: starts its service once the ads are up (and on each return to
// the foreground), and reports paid ad impressions with their revenue and completed purchases as
// add-to-cart events with their price. Nothing is sent while the service is not initialised.
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "services/ads/ad_network.h"
#include "services/social/social_network.h"

namespace orv {

class SocialController {
 public:
  // Set by the remote configuration ("social_ad_impression_enabled").
  static inline bool AdImpressionEnabled = true;

  // Listens to the ads' tracking switch, their revenue and the completed purchases until destroyed.
  SocialController(social::SocialNetwork& network, Signal<bool>& tracking_enabled, Signal<ads::AdInfo>& ad_revenue);

  void OnTrackingEnabled(bool enabled);
  void Init();
  void SendAdRevenueEvent(const ads::AdInfo& ad);
  void OnPurchaseCompleted(const std::string& product, const std::string& currency, double price,
                           const std::string& transaction);
  void LogAddedToCartEvent(float value, const std::string& currency);
  // The app returned from the background (pausing does nothing here).
  void OnResume();

 private:
  social::SocialNetwork& network_;
  std::vector<ScopedConnection> listening_;
};

}  // namespace orv
