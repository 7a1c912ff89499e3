/*
 * Drives one ad controller from the engine's callbacks: Init builds and wires it, Update steps the
 * shared network before the controller, and focus, pause and quit are passed on. Until Init has
 * run, those frame, focus, pause and quit callbacks do nothing. The two connections and the
 * service registration depend on the controller, so OnDestroy undoes them before freeing it.
 */
#include "game/monetisation/views/ads_host.h"

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "game/monetisation/no_ads_pricing.h"
#include "services/ads/rewarded_ads.h"

namespace orv::monetisation {

ads::HouseAdNetwork& AdsHost::Network() {
  static ads::HouseAdNetwork network;
  return network;
}

ads::HouseFloorOptimiser& AdsHost::FloorOptimiser() {
  static ads::HouseFloorOptimiser optimiser;
  return optimiser;
}

void AdsHost::Init() {
  // A second call returns here, so the connections are not made twice; after OnDestroy a new
  // controller can be built.
  if (controller_) return;
  instance_ = this;
  controller_ = std::make_unique<AdvertisementController>(
      Network(), [] { return Time::realtimeSinceStartupAsDouble(); }, [] { return clock::UnixMillis(); });
  controller_->SetFloorOptimiser(&FloorOptimiser());
  controller_->Init();
  ads::RewardedAds::Use(controller_.get());
  // Screens with ad buttons listen to the service's notice.
  loaded_ = controller_->OnRewardedAdLoaded.Connect([] { ads::RewardedAds::OnRewardedAdLoaded.Emit(); });
  no_ads_feed_ = controller_->OnAdLoadedEvent.Connect([c = controller_.get()](ads::AdInfo ad) {
    NoAdsPricing::OnAdLoaded(ad.unit_id, c->PrimaryRewardedUnitId(), ad.revenue);
  });
  if (!view_) view_ = HouseAdView::Create(&Network());
}

void AdsHost::Update() {
  if (!controller_) return;
  const double now = Time::realtimeSinceStartupAsDouble();
  Network().Tick(now);
  FloorOptimiser().Step();
  bool touch_began = false;
  for (const auto& t : Input::Touches())
    if (t.phase == TouchPhase::Began) touch_began = true;
  controller_->Frame(touch_began);
  // The deadline starts at 0, so the first frame reports the demand without waiting.
  if (now >= next_demand_at_) {
    next_demand_at_ = now + 0.25;
    controller_->SetAdDemand(owns_no_ads && owns_no_ads(), interstitials_wanted && interstitials_wanted());
  }
}

void AdsHost::OnApplicationFocus(bool focused) {
  if (focused && controller_) controller_->OnFocusRegained();
}

void AdsHost::OnApplicationPause(bool paused) {
  if (paused && controller_) controller_->OnPauseOrQuit();
}

void AdsHost::OnApplicationQuit() {
  if (controller_) controller_->OnPauseOrQuit();
}

void AdsHost::OnDestroy() {
  // The pricing feed's lambda holds a raw controller pointer, so it is cut before the reset below.
  loaded_ = ScopedConnection{};
  no_ads_feed_ = ScopedConnection{};
  if (controller_) ads::RewardedAds::Release(controller_.get());
  controller_.reset();
  if (view_) Destroy(view_->gameObject());
  // Another host may have taken the slot in its own Init; it then keeps it.
  if (instance_ == this) instance_ = nullptr;
}

}  // namespace orv::monetisation
