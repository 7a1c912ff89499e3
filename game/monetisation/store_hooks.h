#pragma once
// What the shell listens to of the store: a completed purchase. The store subsystem raises it;
// until it is built nothing does.
#include <string>

#include "engine/core/signal.h"

namespace orv {

struct StoreEvents {
  // The product id of a purchase the store confirmed.
  static inline Signal<std::string> PurchaseCompleted;
};

}  // namespace orv
