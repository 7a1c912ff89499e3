#pragma once
// The event's store: the two bundles and three event-gem packs sold through the store, and the x2
// and x5 boosters bought with event gems. Outside a usable run (window over, not joined, an older
// run) every buy button is off; a running booster shows its time left, once a second.
#include "game/events/asteroid/screens/asteroid_popup.h"

namespace orv::events {

class AsteroidShopPopup final : public AsteroidPopup {
 public:
  static constexpr int kCards = 7;
  static Template MakeTemplate();
  void Render() override;
  void OnBuyClicked(std::size_t card);
  const std::vector<ShopCardView>& Shown() const { return shown_; }

 private:
  std::vector<ShopCardView> shown_;
};

}  // namespace orv::events
