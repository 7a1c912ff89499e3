#pragma once
// Diagnostic timings written by the state and the screens; nothing reads them back.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

  // What the frame under way carried (a prestige, a travel, a planet built, a save), kept only
  // while the --frame-stats writer collects them; it takes them after every frame. Main thread.
  static inline bool CollectFrameMarks = false;
  static inline std::vector<std::string> FrameMarks;
  static void MarkFrame(const char* what) {
    if (CollectFrameMarks && FrameMarks.size() < 16) FrameMarks.emplace_back(what);
  }
  static std::vector<std::string> TakeFrameMarks() { return std::exchange(FrameMarks, {}); }

  using Stamp = std::chrono::steady_clock::time_point;
  static Stamp Now() { return std::chrono::steady_clock::now(); }
  // Milliseconds since a stamp taken earlier.
  static float MsSince(Stamp stamp) {
    return std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - stamp).count();
  }
};

}  // namespace orv
