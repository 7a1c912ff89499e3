#pragma once
// The clock texts of an event window: a countdown rewritten per whole minute, and the clock of
// the last hour.
#include <cstdint>
#include <string>

namespace orv::events {

class EventWindowClock {
 public:
  // 0 below 1 s, else the seconds rounded up to whole minutes.
  static std::int64_t CountdownMinutes(double seconds);
  // "m:ss" below an hour, else "h:mm:ss", of the seconds rounded up (never below 0).
  static std::string FormatClock(double seconds);
  // The countdown in whole minutes: three units from a day on, two from an hour, else one.
  static std::string FormatCountdown(double seconds);
};

}  // namespace orv::events
