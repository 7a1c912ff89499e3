/*
 * Lets the first marked change through at once, then keeps later ones marked until the spacing has
 * passed.
 */
#include "game/events/framework/economy/notice_throttle.h"

namespace orv::events {

bool NoticeThrottle::Flush(double now) {
  if (!dirty_) return false;
  if (sent_ && now >= last_ && now < last_ + spacing_) return false;
  dirty_ = false;
  sent_ = true;
  last_ = now;
  return true;
}

void NoticeThrottle::Reset() {
  dirty_ = false;
  sent_ = false;
  last_ = 0;
}

}  // namespace orv::events
