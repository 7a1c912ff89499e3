#pragma once
// An in-event prestige on a power curve: a run's lifetime credits C are worth
// floor((C / scaler) ^ exponent) points in all; each prestige pays the growth since the last one
// (the base gain), times the mode's multiplier. Sums are kept by the mode's state.
#include "engine/platform/bignum.h"

namespace orv::events {

struct PrestigeCurve {
  double Scaler = 100;     // below 1 (or not a number) counts as 1
  double Exponent = 0.46;  // not finite or not positive counts as 1

  // Points the whole run's credits are worth; zero for credits at or below zero.
  BigDouble Total(const BigDouble& lifetime) const;
  // What a prestige pays before the multiplier: the total less what earlier prestiges claimed.
  BigDouble BaseGain(const BigDouble& lifetime, const BigDouble& claimed) const;
  // The points paid: floor(base x multiplier); a multiplier below 1 or not finite counts as 1.
  static BigDouble Gain(const BigDouble& base, double multiplier);
  // The score of a run: the points its prestiges paid plus what one would pay now, floored.
  static BigDouble Score(const BigDouble& paid, const BigDouble& gain) { return (paid + gain).Floor(); }
};

}  // namespace orv::events
