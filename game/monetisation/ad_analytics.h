#pragma once
// The ads' analytics events: each paid impression, each show started, each close report and each
// loaded ad, as the ad controller raises them, and each start of the floor optimiser. Texts from the ad network are cut to 100 characters.
#include <vector>

#include "engine/core/signal.h"

namespace orv {
class AnalyticsController;
}

namespace orv::monetisation {

class AdvertisementController;

class AdAnalytics {
 public:
  static constexpr const char* kPlatform = "houseads";

  // Logs the controller's events into `analytics` until destroyed.
  AdAnalytics(AdvertisementController& ads, AnalyticsController& analytics);

 private:
  std::vector<ScopedConnection> subs_;
};

}  // namespace orv::monetisation
