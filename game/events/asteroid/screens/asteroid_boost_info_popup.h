#pragma once
// The factors of the event currency's multiplier, one row each, and the total; follows every
// change of boosters, bundles, upgrades and the ad boost while open.
#include "game/events/asteroid/screens/asteroid_popup.h"

namespace orv::events {

class AsteroidBoostInfoPopup final : public AsteroidPopup {
 public:
  static Template MakeTemplate();
  void Render() override;
};

}  // namespace orv::events
