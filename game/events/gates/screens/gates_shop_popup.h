#pragma once
// The gates event's shop: the two bundles and the three token packs as cards with their store
// price and a buy button, which starts the product's purchase through the store; what a finished
// purchase grants is the economy's. Buying is open only with a current run the player joined,
// and a bundle owned in the run shows as active instead of its button.
#include <array>
#include <string>

#include "game/events/gates/gates_event_system.h"
#include "game/events/gates/screens/gates_panel_popup.h"

namespace orv::gates {

struct GatesShopCard {
  std::string product;
  std::string name;
  std::string detail;  // a bundle's multiplier, tokens and gems; a pack's tokens
  bool owned = false;  // a bundle of the current run
  bool buyable = false;
};

// The cheap and the deluxe bundle, then the small, medium and large pack.
struct GatesShopView {
  std::array<GatesShopCard, 5> cards;
};

GatesShopView GatesShopViewOf(events::GatesEventSystem& system);
// The gate gem multiplier in the "x1.5" form: up to two decimals, none when whole.
std::string GatesMultiplierText(double multiplier);

class GatesShopPopup final : public GatesPanelPopup {
 public:
  static constexpr int kCards = 5;
  static Template MakeTemplate();
  void Render() override;
  const GatesShopView& Shown() const { return shown_; }

 private:
  GatesShopView shown_;
};

}  // namespace orv::gates
