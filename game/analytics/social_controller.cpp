/*
 * Turns signals from the ads and the purchase tracking into app events of the social network. The
 * constructor connects three signals and keeps the connections in listening_, since the handlers
 * capture this and must not outlive the controller. Events that arrive before the network is
 * initialised are dropped, not queued for later.
 */
#include "game/analytics/social_controller.h"

#include "engine/platform/log.h"
#include "game/analytics/tracking_controller.h"

namespace orv {

SocialController::SocialController(social::SocialNetwork& network, Signal<bool>& tracking_enabled,
                                   Signal<ads::AdInfo>& ad_revenue)
    : network_(network) {
  listening_.push_back(tracking_enabled.Connect([this](bool on) { OnTrackingEnabled(on); }));
  listening_.push_back(ad_revenue.Connect([this](ads::AdInfo ad) { SendAdRevenueEvent(ad); }));
  listening_.push_back(TrackingController::PurchaseCompleted.Connect(
      [this](std::string product, std::string currency, double price, std::string transaction) {
        OnPurchaseCompleted(product, currency, price, transaction);
      }));
}

void SocialController::OnTrackingEnabled(bool) { Init(); }

void SocialController::Init() {
  if (network_.IsInitialized()) {
    network_.ActivateApp();
    return;
  }
  network_.Initialize([this] {
    log::Info("Analytics", network_.IsInitialized() ? "social network initialised" : "social network failed to initialise");
  });
}

void SocialController::SendAdRevenueEvent(const ads::AdInfo& ad) {
  if (!AdImpressionEnabled || !network_.IsInitialized()) return;
  // Written as a negated comparison so that a NaN revenue is refused together with zero and
  // negative ones.
  if (!(ad.revenue > 0)) return;
  network_.LogAppEvent({"AdImpression", static_cast<float>(ad.revenue), {{social::kCurrencyParam, "USD"}}});
}

void SocialController::OnPurchaseCompleted(const std::string&, const std::string& currency, double price,
                                           const std::string&) {
  LogAddedToCartEvent(static_cast<float>(price), currency);
}

void SocialController::LogAddedToCartEvent(float value, const std::string& currency) {
  if (!network_.IsInitialized()) return;
  network_.LogAppEvent({social::kAddedToCartEvent, value, {{social::kCurrencyParam, currency}}});
}

// Unlike Init, this also activates the app after a start it had to make itself, so that the return
// to the foreground is reported once the start has succeeded.
void SocialController::OnResume() {
  if (network_.IsInitialized()) {
    network_.ActivateApp();
    return;
  }
  network_.Initialize([this] {
    if (network_.IsInitialized()) network_.ActivateApp();
  });
}

}  // namespace orv
