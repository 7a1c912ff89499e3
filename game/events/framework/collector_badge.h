#pragma once
// The entry button's badge for a full collector, as every idle mode with a collector lights it:
// outside the event, joined to the running window whose run it is; seen per fill, so every
// collection starts a new one ("<run key>:<collections>").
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
};

}  // namespace orv::events
