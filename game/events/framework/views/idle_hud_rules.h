#pragma once
// The rules every idle mode's HUD strip and tab bar share, plain functions beside the components.
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/platform/bignum.h"
#include "game/events/framework/window_clock.h"

namespace orv::events {

struct IdleHudRules {
  // "x2  29:59": the multiplier ("0.#") and the time left on the event's clock.
  static std::string BoostText(double multiplier, double seconds_left) {
    const double m = std::isfinite(multiplier) ? multiplier : 1.0;
    const double tenths = std::round(m * 10);
    char buf[32];
    if (std::fmod(tenths, 10) == 0) std::snprintf(buf, sizeof buf, "x%.0f", tenths / 10);
    else std::snprintf(buf, sizeof buf, "x%.1f", tenths / 10);
    return std::string(buf) + "  " + EventWindowClock::FormatClock(seconds_left);
  }
  // The home button shows while a scene exists and its camera is away from the seat.
  static bool HomeShown(bool has_scene, bool is_home) { return has_scene && !is_home; }
  // A prestige now would at least double the points: the gain reaches the balance, or 1.
  static bool PrestigeWorthIt(bool can_prestige, const BigDouble& gain, const BigDouble& balance) {
    if (!can_prestige) return false;
    const BigDouble floor = balance > BigDouble(1) ? balance : BigDouble(1);
    return gain >= floor;
  }
  // The badge stays off for the rest of the run once acknowledged.
  static bool PrestigeBadge(bool seen, bool worth_it) { return !seen && worth_it; }
  // The tab bar's buttons open nothing without a popup controller or over another popup.
  static bool CanOpen(bool has_controller, bool popup_open) { return has_controller && !popup_open; }
};

}  // namespace orv::events
