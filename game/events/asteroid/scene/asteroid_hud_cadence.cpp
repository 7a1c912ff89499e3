/*
 * Gates three periodic reads, each by its own next due time; Take rearms from now, so a late frame
 * gives one read, not a backlog.
 */
#include "game/events/asteroid/scene/asteroid_hud_cadence.h"

namespace orv::events {

bool AsteroidHudCadence::Take(double& next, double now, double period) {
  if (now < next) return false;
  next = now + period;
  return true;
}

AsteroidHudCadence::Due AsteroidHudCadence::Frame(double now) {
  Due d;
  d.wallet = Take(wallet_, now, kWalletSeconds);
  d.rank = Take(rank_, now, kRankSeconds);
  d.badge = Take(badge_, now, kBadgeSeconds);
  return d;
}

}  // namespace orv::events
