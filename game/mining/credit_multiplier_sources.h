#pragma once
// Every change that can move the credit multiplier, as one signal: the boosts, the equipped items,
// drones and satellites, the prestige effects, the surge skill and the galaxy. The HUD's chip and
// the breakdown popup both listen here, so the two always show one figure.
#include "engine/core/signal.h"

namespace orv::run {

struct CreditMultiplierSources {
  // Raised after any source changed; each call connects any source whose forward is gone.
  static Signal<>& Changed();
};

}  // namespace orv::run
