#pragma once
// Diagnostic timings written by the state and the screens; nothing reads them back.
#include <cstdint>
#include <string>

namespace orv {

struct PerfProbe {
  static inline float LastFlushMs = 0;
  static inline std::int32_t FlushCount = 0;
  static inline std::int32_t LastMainJsonChars = 0;
  static inline std::int32_t LastInvJsonChars = 0;
  static inline float LastRebuildMs = 0;
  static inline float LastPageOpenMs = 0;
  static inline float LastPopupMs = 0;
  static inline std::string LastPopupName = "-";
};

}  // namespace orv
