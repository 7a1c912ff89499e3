#pragma once
// The gem collector: what it holds of its capacity, the time to full, its rate, the bundles'
// multipliers on gem income and what collecting pays now; the collect button; the one bundle that
// raises the income next (the first, then the deluxe one). Ticks once a second.
#include "engine/core/hook.h"
#include "game/events/asteroid/screens/asteroid_popup.h"

namespace orv::events {

class AsteroidCollectorPopup final : public AsteroidPopup {
 public:
  static Template MakeTemplate();
  Ref<ui::Button> CollectButton;
  void Init(Action on_complete) override;
  void Render() override;
  void OnCollectClicked();
  // Tall: the table over the offer and the collect button. Wide: the table on the left, the offer
  // and the collect button on the right, in a panel that fits a landscape screen unscaled.
  void LayOut(bool wide) override;
  static constexpr Vec2 kTallSize{620, 900}, kWideSize{1200, 600};
  static constexpr int kRows = 7;
  // Where the collected gems fly from (the event screen's readout is theirs to fly to).
  static inline Hook<void(std::int64_t gems, Vec2 from)> FlyGems{"AsteroidCollectorPopup::FlyGems"};
};

}  // namespace orv::events
