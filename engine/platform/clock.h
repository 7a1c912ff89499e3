#pragma once
// Device clocks. Times are 64-bit Unix seconds (or milliseconds) internally.
#include <cstdint>
#include <string>

namespace orv::clock {

std::int64_t UnixSeconds();  // device UTC
std::int64_t UnixMillis();
// Offset of the device's local time from UTC at the given instant, in seconds.
std::int64_t LocalOffsetSeconds(std::int64_t unix_seconds);
// Monotonic high-resolution timestamp in seconds since an arbitrary start.
double MonotonicSeconds();
// CPU time the calling thread has used, in seconds (what a frame costs the main thread, whatever
// other threads or the machine's load do meanwhile).
double ThreadCpuSeconds();

struct CivilDate {
  int year = 1970, month = 1, day = 1;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};
struct CivilTime {
  CivilDate date;
  int hour = 0, minute = 0, second = 0;
};

// Days since 1970-01-01 (floor for times before the epoch).
std::int64_t DayNumber(std::int64_t unix_seconds);
CivilDate DateFromDayNumber(std::int64_t day_number);
std::int64_t DayNumberFromDate(const CivilDate& date);
CivilTime UtcFromUnix(std::int64_t unix_seconds);
std::int64_t UnixFromUtc(const CivilTime& t);
// The device's local calendar time and local day number at a UTC instant.
CivilTime LocalFromUnix(std::int64_t unix_seconds);
std::int64_t LocalDayNumber(std::int64_t unix_seconds);
// True for a real Gregorian date (month 1-12, day within the month, leap years counted).
bool IsValidDate(const CivilDate& date);
// 0 = Sunday ... 6 = Saturday.
int DayOfWeek(std::int64_t unix_seconds);

// "yyyy-MM-dd" and "yyyyMMdd" of a UTC instant (years below 1000 zero-padded to four digits).
std::string IsoDate(std::int64_t unix_seconds);
std::string CompactDate(std::int64_t unix_seconds);
// Parses "yyyy-MM-dd" (exactly ten characters, a real date); false on any other form.
bool ParseIsoDate(const std::string& text, CivilDate& out);

// Overrides for tests: when set, UnixSeconds/UnixMillis answer the given value (seconds floored).
void SetFakeUnixMillis(std::int64_t millis);
void ClearFakeTime();
// A fixed local offset for tests (seconds east of UTC); ClearFakeTime removes it too.
void SetFakeLocalOffsetSeconds(std::int64_t offset);

}  // namespace orv::clock
