#pragma once
// Server-corrected time: device time plus the offset that the time service measured against the
// game server. Until a fetch has set the offset it reads the device clock.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/platform/clock.h"

namespace orv {

class ServerClock {
 public:
  static std::int64_t NowUnixMs() { return clock::UnixMillis() + offset_ms_.load(std::memory_order_relaxed); }
  static std::int64_t NowUnixSeconds() {
    const std::int64_t ms = NowUnixMs();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  }
  // Whole server-corrected seconds, and those seconds in milliseconds (always a whole second).
  static std::int64_t UnixSeconds() { return NowUnixSeconds(); }
  static std::int64_t UnixMs() { return UnixSeconds() * 1000; }
  static clock::CivilTime UtcNow() { return clock::UtcFromUnix(UnixSeconds()); }
  // Days since 1970-01-01 of the server's UTC date.
  static std::int64_t UtcDayNumber() { return clock::DayNumber(NowUnixSeconds()); }
  // "yyyy-MM-dd" of the server's UTC date (quests, metrics).
  static std::string UtcDate() { return clock::IsoDate(NowUnixSeconds()); }
  // "yyyyMMdd" of the server's UTC date (daily free chest, rewarded offer).
  static std::string UtcDateKey() { return clock::CompactDate(NowUnixSeconds()); }

  // Set by the time service after each successful fetch.
  static void SetOffsetMs(std::int64_t offset_ms) { offset_ms_.store(offset_ms, std::memory_order_relaxed); }
  static std::int64_t OffsetMs() { return offset_ms_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::int64_t> offset_ms_{0};
};

}  // namespace orv
