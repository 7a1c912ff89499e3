/*
 * Prices and effects of an upgrade, computed from the ladder's own fields; a negative level counts
 * as 0 in both.
 */
#include "game/events/framework/economy/upgrade_ladder.h"

#include <algorithm>
#include <cmath>

namespace orv::events {

BigDouble UpgradeLadder::Cost(std::int32_t level) const {
  // With the default fields, level 3 costs 1 (1.2^3 = 1.728) and level 4 costs 2 (2.0736).
  return (BigDouble(BaseCost) * BigDouble(CostGrowth).Pow(std::max(0, level))).Floor();
}

double UpgradeLadder::Multiplier(std::int32_t level) const {
  // An infinite step times level 0 would be NaN, so a non-finite step counts as 0.
  const double step = std::isfinite(Step) ? std::max(0.0, Step) : 0.0;
  return 1 + step * std::max(0, level);
}

}  // namespace orv::events
