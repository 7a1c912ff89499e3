#pragma once
// The rules every idle mode's HUD strip and tab bar share, plain functions beside the components.
#include <string>

#include "engine/platform/bignum.h"

namespace orv::events {

struct IdleHudRules {
  // "x2  29:59": the multiplier ("0.#") and the time left on the event's clock.
  static std::string BoostText(double multiplier, double seconds_left);
  // The home button shows while a scene exists and its camera is away from the seat.
  static bool HomeShown(bool has_scene, bool is_home) { return has_scene && !is_home; }
  // A prestige now would at least double the points: the gain reaches the balance, or 1.
  static bool PrestigeWorthIt(bool can_prestige, const BigDouble& gain, const BigDouble& balance);
  // The badge stays off for the rest of the run once acknowledged.
  static bool PrestigeBadge(bool seen, bool worth_it) { return !seen && worth_it; }
  // The tab bar's buttons open nothing without a popup controller or over another popup.
  static bool CanOpen(bool has_controller, bool popup_open) { return has_controller && !popup_open; }
};

}  // namespace orv::events
