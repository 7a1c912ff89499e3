#pragma once
// The event screens' clock texts: a window's countdown in whole minutes (rewritten only when the
// minute changes) and the "m:ss" / "h:mm:ss" clock of a running boost.
#include <cstdint>
#include <string>

namespace orv::events {

struct EventClockTexts {
  // 0 below 1 s, else the seconds rounded up to whole minutes.
  static std::int64_t CountdownMinutes(double seconds);
  // "m:ss" below an hour, else "h:mm:ss", of the seconds rounded up (never below 0).
  static std::string FormatClock(double seconds);
  // The countdown in whole minutes: three units from a day on, two from an hour, else one.
  static std::string FormatCountdown(double seconds);
};

}  // namespace orv::events
