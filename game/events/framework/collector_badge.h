#pragma once
// The entry button's badge for a full collector, as every idle mode with a collector lights it:
// outside the event, joined to the running window whose run it is; seen per fill, so every
// collection starts a new one ("<run key>:<collections>").
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace orv::events {

struct CollectorBadge {
  static bool Full(bool in_event, bool joined, bool same_run, bool collector_full) {
    return !in_event && joined && same_run && collector_full;
  }
  static std::string FillKey(const std::string& run_key, std::int32_t collect_count) {
    return run_key + ":" + std::to_string(collect_count);
  }
  static bool Unseen(bool full, const std::string& fill_key, const std::string& seen) { return full && seen != fill_key; }
  // The collector button's fill at a moment: a sweep from empty to full repeating every cycle (0
  // for a cycle that is not positive or a time that is not finite).
  static float Sweep(double unscaled_seconds, float cycle_seconds) {
    if (!(cycle_seconds > 0) || !std::isfinite(unscaled_seconds)) return 0;
    const double t = unscaled_seconds / cycle_seconds;
    return std::clamp(static_cast<float>(t - std::floor(t)), 0.0f, 1.0f);
  }
};

}  // namespace orv::events
