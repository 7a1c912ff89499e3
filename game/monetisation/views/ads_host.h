#pragma once
// The ads layer as a service of the app: the house-ad network (kept for the process, as a
// mediation SDK stays initialised across a restart of the game), the ad controller over it, the
// full-screen view, and the controller installed as the game's rewarded-ad service. Steps both
// each frame with real time and tells the controller the player's ad demand every 0.25 s. The
// controller's loads feed no-ads pricing.
#include <functional>
#include <memory>

#include "engine/core/game_object.h"
#include "game/monetisation/advertisement_controller.h"
#include "game/monetisation/views/house_ad_view.h"
#include "services/ads/house_ad_network.h"

namespace orv::monetisation {

class AdsHost final : public Component {
 public:
  static AdsHost* Instance() { return instance_; }
  static ads::HouseAdNetwork& Network();
  // The floor-optimisation service that runs here, kept for the process like the network.
  static ads::HouseFloorOptimiser& FloorOptimiser();

  // Whether the player owns the no-ads product; unset reads as not owned.
  std::function<bool()> owns_no_ads;
  // Whether interstitials are wanted now; unset reads as not wanted.
  std::function<bool()> interstitials_wanted;

  AdvertisementController* Controller() const { return controller_.get(); }
  HouseAdView* View() const { return view_.get(); }

  // Builds the controller and its view and starts it.
  void Init();
  void Update() override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  static inline AdsHost* instance_ = nullptr;
  std::unique_ptr<AdvertisementController> controller_;
  ScopedConnection loaded_, no_ads_feed_;
  Ref<HouseAdView> view_;
  double next_demand_at_ = 0;
};

}  // namespace orv::monetisation
