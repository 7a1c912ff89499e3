#pragma once
// Server-corrected time: device time plus the offset that the time service measured against the
// game server. Until a fetch has set the offset it reads the device clock.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/platform/clock.h"

namespace orv {

class ServerClock {
 public:
  // A server clock further than this from the device's is no clock: the time service refuses it,
  // and any offset set is held within it, so dates stay four-digit years.
  static constexpr std::int64_t kMaxOffsetSeconds = 50LL * 366 * 86400;

  static bool IsPlausibleOffsetSeconds(std::int64_t offset_seconds) {
    return offset_seconds >= -kMaxOffsetSeconds && offset_seconds <= kMaxOffsetSeconds;
  }
  // a + b held within the 64-bit range (a device clock is outside input too).
  static std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  static std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
  }

  static std::int64_t NowUnixMs() { return SaturatingAdd(clock::UnixMillis(), offset_ms_.load(std::memory_order_relaxed)); }
  static std::int64_t NowUnixSeconds() {
    const std::int64_t ms = NowUnixMs();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  }
  // Whole server-corrected seconds, and those seconds in milliseconds (always a whole second).
  static std::int64_t UnixSeconds() { return NowUnixSeconds(); }
  static std::int64_t UnixMs() { return SaturatingMul(UnixSeconds(), 1000); }
  static clock::CivilTime UtcNow() { return clock::UtcFromUnix(UnixSeconds()); }
  // Days since 1970-01-01 of the server's UTC date.
  static std::int64_t UtcDayNumber() { return clock::DayNumber(NowUnixSeconds()); }
  // "yyyy-MM-dd" of the server's UTC date (quests, metrics).
  static std::string UtcDate() { return clock::IsoDate(NowUnixSeconds()); }
  // "yyyyMMdd" of the server's UTC date (daily free chest, rewarded offer).
  static std::string UtcDateKey() { return clock::CompactDate(NowUnixSeconds()); }

  // Set by the time service after each successful fetch; held within kMaxOffsetSeconds.
  static void SetOffsetMs(std::int64_t offset_ms) {
    constexpr std::int64_t kMaxMs = kMaxOffsetSeconds * 1000;
    offset_ms_.store(std::clamp(offset_ms, -kMaxMs, kMaxMs), std::memory_order_relaxed);
  }
  static std::int64_t OffsetMs() { return offset_ms_.load(std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::int64_t> offset_ms_{0};
};

}  // namespace orv
