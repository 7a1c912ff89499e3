#pragma once
// The base of the exoplanet event's own popups: the framework's panel popup over the event it shows,
// redrawn after any change of the run (credits, points, generators, upgrades, boosts, store) once
// a frame, and once a second for the booster countdowns when asked. The bundle offer shared by
// the shop, storage and prestige popups fills a card of it.
#include <cstdint>
#include <optional>
#include <string>

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/exoplanet/screens/exoplanet_screen_models.h"
#include "game/events/framework/views/event_panel_popup.h"

namespace orv::events {

class ExoplanetPopup : public EventPanelPopup {
 public:
  ExoplanetPopup() { Mode = EventModeId::Exoplanet; }
  // The event the popups show (null outside the game and the scenarios).
  static ExoplanetEvent* Event();

 protected:
  void Subscribe() override;
  std::optional<std::int64_t> NowSeconds() const override;
  // Card `i` sells the bundle: its contents, "Active" once owned, the store's price.
  void ShowBundleCard(std::size_t i, const ExoplanetBundleView& v);
  // Card `i` offers the bundle the storage and prestige popups offer now; hidden with none.
  void ShowOfferCard(std::size_t i, ExoplanetEvent& event);
  // Asks the store to buy the product.
  static void BuyProduct(const std::string& product);
};

}  // namespace orv::events
