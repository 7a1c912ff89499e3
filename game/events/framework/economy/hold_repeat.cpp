/*
 * Turns the length of a button hold into repeats: each tick extends the held time, asks a closed
 * formula for the total due and fires the difference from the last total.
 */
#include "game/events/framework/economy/hold_repeat.h"

#include <algorithm>
#include <cmath>

namespace orv::events {

std::int64_t HoldRepeat::RepeatsBy(double held) {
  if (!(held >= kFirstDelay)) return 0;
  // Repeats after the first are the integral of the rate: 6 + 14 (u / 1.5)^2 while it rises.
  const double u = std::min(held - kFirstDelay, 1e9);
  const double ramp = std::min(u, kRampSeconds);
  // At u = 1.5 this gives 9 + 7 = 16, so a hold of 1.8 s has fired 17 with the first.
  double n = kStartRate * ramp + (kEndRate - kStartRate) * ramp * ramp * ramp / (3 * kRampSeconds * kRampSeconds);
  if (u > kRampSeconds) n += kEndRate * (u - kRampSeconds);
  return 1 + static_cast<std::int64_t>(std::floor(n + 1e-9));
}

void HoldRepeat::Press() {
  held_ = true;
  time_ = 0;
  due_ = 0;
  fired_ = 0;
}

std::int32_t HoldRepeat::Tick(double dt) {
  if (!held_ || !(dt > 0) || !std::isfinite(dt)) return 0;
  time_ += dt;
  const std::int64_t total = RepeatsBy(time_);
  const auto now = static_cast<std::int32_t>(std::min<std::int64_t>(total - due_, kMaxPerTick));
  // Takes the whole total, so repeats above the cap are dropped and not fired on later ticks.
  due_ = total;
  fired_ += now;
  return now;
}

bool HoldRepeat::Release() {
  const bool click = held_ && fired_ == 0;
  held_ = false;
  return click;
}

void HoldRepeat::Cancel() { held_ = false; }

}  // namespace orv::events
