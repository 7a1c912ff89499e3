#pragma once
// The Dyson event's window is the framework's line-up window (slot 3, the schedule file's hours,
// its rolling form from the anchor day); these are its clock texts: a countdown rewritten per
// whole minute, and the clock of the last hour.
#include <cstdint>
#include <string>

namespace orv::events {

class DysonWindow {
 public:
  // 0 below 1 s, else the seconds rounded up to whole minutes.
  static std::int64_t CountdownMinutes(double seconds);
  // "m:ss" below an hour, else "h:mm:ss", of the seconds rounded up (never below 0).
  static std::string FormatClock(double seconds);
  // The countdown in whole minutes: three units from a day on, two from an hour, else one.
  static std::string FormatCountdown(double seconds);
};

}  // namespace orv::events
