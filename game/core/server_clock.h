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

  // Set by the time service after each successful fetch; held within kMaxOffsetSeconds. The
  // clock is trusted from then on until MarkUntrusted or a jump of the device clock.
  static void SetOffsetMs(std::int64_t offset_ms) {
    constexpr std::int64_t kMaxMs = kMaxOffsetSeconds * 1000;
    offset_ms_.store(std::clamp(offset_ms, -kMaxMs, kMaxMs), std::memory_order_relaxed);
    device_ms_at_fetch_.store(clock::UnixMillis(), std::memory_order_relaxed);
    monotonic_ms_at_fetch_.store(MonotonicMs(), std::memory_order_relaxed);
    trusted_.store(true, std::memory_order_relaxed);
  }
  static std::int64_t OffsetMs() { return offset_ms_.load(std::memory_order_relaxed); }

  // How far the device clock may move from the time elapsed since the fetch before the offset
  // stops describing it (the player set the clock, or the device slept).
  static constexpr std::int64_t kMaxDriftMs = 120'000;
  // Whether what is granted by the day or the week may follow this clock: a fetch set the offset
  // and the device clock has kept pace with the time elapsed since. Before a fetch, after the
  // app went to the background and after a jump, it is not.
  static bool IsTrusted() {
    if (!trusted_.load(std::memory_order_relaxed)) return false;
    const std::int64_t device = SaturatingSub(clock::UnixMillis(), device_ms_at_fetch_.load(std::memory_order_relaxed));
    const std::int64_t real = MonotonicMs() - monotonic_ms_at_fetch_.load(std::memory_order_relaxed);
    const std::int64_t drift = SaturatingSub(device, real);
    return drift >= -kMaxDriftMs && drift <= kMaxDriftMs;
  }
  // Until the next fetch (the app left the foreground, the time service ended).
  static void MarkUntrusted() { trusted_.store(false, std::memory_order_relaxed); }

 private:
  static std::int64_t MonotonicMs() { return static_cast<std::int64_t>(clock::MonotonicSeconds() * 1000.0); }

  static inline std::atomic<std::int64_t> offset_ms_{0};
  static inline std::atomic<std::int64_t> device_ms_at_fetch_{0};
  static inline std::atomic<std::int64_t> monotonic_ms_at_fetch_{0};
  static inline std::atomic<bool> trusted_{false};
};

}  // namespace orv
