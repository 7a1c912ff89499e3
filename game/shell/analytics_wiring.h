#pragma once
// The game's analytics beyond the controller: the event catalogue behind GameTracking, the ads'
// events, screen time, the social network's glue, the remote configuration's user properties,
// the shop's shortfall reports and what the interstitial director and the ad-ROAS mode read of
// the service root. Built by CommerceServices with the analytics controller; stepped each frame.
#include <memory>
#include <vector>

#include "engine/core/signal.h"
#include "services/ads/ad_network.h"

namespace orv {

class AnalyticsController;
class GameAnalytics;
class MainGameTracking;
class ScreenTracker;
class SocialController;
class TrackingController;
namespace analytics {
class AnalyticsService;
}
namespace monetisation {
class AdAnalytics;
class AdvertisementController;
}
namespace social {
class StandInSocialNetwork;
}

class AnalyticsWiring {
 public:
  AnalyticsWiring(AnalyticsController& analytics, analytics::AnalyticsService& service, TrackingController& tracking);
  ~AnalyticsWiring();

  void Frame();
  void OnPause(bool paused);
  void OnFocus(bool focused);
  GameAnalytics& game() { return *game_; }

 private:
  void LinkAds(monetisation::AdvertisementController& ads);

  AnalyticsController& analytics_;
  analytics::AnalyticsService& service_;
  TrackingController& tracking_;
  std::unique_ptr<GameAnalytics> game_;
  std::unique_ptr<MainGameTracking> main_game_;
  std::unique_ptr<ScreenTracker> screens_;
  std::unique_ptr<social::StandInSocialNetwork> social_network_;
  std::unique_ptr<SocialController> social_;
  std::unique_ptr<monetisation::AdAnalytics> ad_events_;
  Signal<ads::AdInfo> ad_revenue_;
  monetisation::AdvertisementController* linked_ads_ = nullptr;
  std::vector<ScopedConnection> subs_;
};

}  // namespace orv
