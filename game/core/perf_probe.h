#pragma once
// Diagnostic timings written by the state and the screens; nothing reads them back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace orv {

struct PerfProbe {
  static inline float LastFlushMs = 0;
  static inline std::int32_t FlushCount = 0;
  // Set where the records are serialised: on the store's writer thread.
  static inline std::atomic<std::int32_t> LastMainJsonChars = 0;
  static inline std::atomic<std::int32_t> LastInvJsonChars = 0;
  static inline float LastRebuildMs = 0;
  static inline float LastPageOpenMs = 0;
  static inline float LastPopupMs = 0;
  static inline std::string LastPopupName = "-";

  using Stamp = std::chrono::steady_clock::time_point;
  static Stamp Now() { return std::chrono::steady_clock::now(); }
  // Milliseconds since a stamp taken earlier.
  static float MsSince(Stamp stamp) {
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - stamp).count();
  }
};

}  // namespace orv
