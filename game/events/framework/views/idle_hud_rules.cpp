/*
 * Formats a boost's label and judges whether a prestige pays enough, from the arguments alone.
 */
#include "game/events/framework/views/idle_hud_rules.h"

#include <cmath>
#include <cstdio>

#include "game/events/framework/window_clock.h"

namespace orv::events {

std::string IdleHudRules::BoostText(double multiplier, double seconds_left) {
  const double m = std::isfinite(multiplier) ? multiplier : 1.0;
  // Rounded before the whole-number test, so 1.96 becomes 20 tenths and prints "x2", not "x2.0".
  const double tenths = std::round(m * 10);
  char buf[32];
  if (std::fmod(tenths, 10) == 0) std::snprintf(buf, sizeof buf, "x%.0f", tenths / 10);
  else std::snprintf(buf, sizeof buf, "x%.1f", tenths / 10);
  return std::string(buf) + "  " + EventWindowClock::FormatClock(seconds_left);
}

bool IdleHudRules::PrestigeWorthIt(bool can_prestige, const BigDouble& gain, const BigDouble& balance) {
  if (!can_prestige) return false;
  // Without the minimum of 1, a zero gain would pass on a zero balance.
  const BigDouble floor = balance > BigDouble(1) ? balance : BigDouble(1);
  return gain >= floor;
}

}  // namespace orv::events
