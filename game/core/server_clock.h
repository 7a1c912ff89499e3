#pragma once
// Server-corrected time: device time plus the offset that the time service measured against the
// game server. Until a fetch has set the offset it reads the device clock.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/platform/bignum.h"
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
  // Saturating: the device clock is outside input too.
  static std::int64_t NowUnixMs() { return orv::SaturatingAdd(clock::UnixMillis(), offset_ms_.load(std::memory_order_relaxed)); }
  static std::int64_t NowUnixSeconds() {
    const std::int64_t ms = NowUnixMs();
    return ms / 1000 - (ms % 1000 < 0 ? 1 : 0);  // floor, without negating INT64_MIN
  }
  // Whole server-corrected seconds, and those seconds in milliseconds (always a whole second).
  static std::int64_t UnixSeconds() { return NowUnixSeconds(); }
  static std::int64_t UnixMs() { return orv::SaturatingMul(UnixSeconds(), 1000); }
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
