/*
 * Keeps two kinds of boost time: counters that are lowered by ticks, and end times compared with a
 * clock passed in. Counter values are cleaned before use, so a bad stored value acts as no time
 * left. End times are in milliseconds while durations are in seconds, with saturating arithmetic
 * between them.
 */
#include "game/events/framework/economy/timed_boosts.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/bignum.h"

namespace orv::events {

float BoostTimers::Clean(float s) { return std::isfinite(s) && s > 0 ? s : 0.f; }

double BoostTimers::Multiplier(double x2, double x5) const {
  const auto m = [](double v) { return std::isfinite(v) && v >= 1 ? v : 1.0; };
  return (Active(false) ? m(x2) : 1.0) * (Active(true) ? m(x5) : 1.0);
}

void BoostTimers::Add(bool x5, float seconds) {
  float& t = Of(x5);
  t = Clean(t) + Clean(seconds);
}

bool BoostTimers::Tick(float dt) {
  if (!(dt > 0) || !std::isfinite(dt)) return false;
  bool ended = false;
  for (float* t : {&X2Seconds, &X5Seconds}) {
    // A timer that was already empty is not reported as ended.
    if (!(Clean(*t) > 0)) {
      *t = 0;
      continue;
    }
    *t -= dt;
    if (*t <= 0) {
      *t = 0;
      ended = true;
    }
  }
  return ended;
}

double ExpiryBoost::SecondsLeft(std::int64_t expiry_ms, std::int64_t now_ms) {
  return expiry_ms > now_ms ? static_cast<double>(SaturatingSub(expiry_ms, now_ms)) / 1000.0 : 0.0;
}

std::int64_t ExpiryBoost::Extend(std::int64_t expiry_ms, std::int64_t now_ms, std::int64_t add_seconds,
                                 std::int64_t max_seconds) {
  const std::int64_t base = std::max(expiry_ms, now_ms);
  const std::int64_t added = SaturatingAdd(base, SaturatingMul(std::max<std::int64_t>(0, add_seconds), 1000));
  const std::int64_t cap = SaturatingAdd(now_ms, SaturatingMul(std::max<std::int64_t>(0, max_seconds), 1000));
  // With now 2000, end 5000, 10 s added and a maximum of 12 s, 15000 is cut to 14000.
  return std::min(added, cap);
}

}  // namespace orv::events
