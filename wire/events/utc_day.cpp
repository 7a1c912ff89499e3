/*
 * Turns 64-bit Unix seconds into day numbers, weekdays and date keys, and date keys back into
 * seconds, by integer arithmetic alone. Seconds are floored to a day number first, and the weekday
 * and the key are worked out from that. Parsing checks both text and date before the reverse
 * conversion, which checks nothing itself.
 */
#include "wire/events/utc_day.h"

#include <cstdio>

namespace orv::events {
namespace {

// Days from 1970-01-01 to y-m-d (the civil-calendar algorithm: eras of 400 years).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Counting years from March puts the leap day last, so it shifts no month that follows it in the
  // same year.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // With March as month 0, the fraction gives the days before the month: for May it is (153 * 2 +
  // 2) / 5 = 61.
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(std::int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

}  // namespace

std::int64_t DayIndex(std::int64_t t) {
  std::int64_t q = t / kDaySeconds;
  // Integer division truncates toward zero, so t = -1 gives 0 and has to step down to day -1.
  if (t % kDaySeconds != 0 && t < 0) --q;
  return q;
}

std::int64_t StartOfDayUtc(std::int64_t t) { return DayIndex(t) * kDaySeconds; }

int IsoWeekdayOfDay(std::int64_t day) {
  // 1970-01-01 was a Thursday (4).
  const std::int64_t w = ((day % 7) + 7 + 3) % 7;  // 0 = Monday
  return static_cast<int>(w) + 1;
}

int IsoWeekday(std::int64_t t) { return IsoWeekdayOfDay(DayIndex(t)); }

std::string KeyOf(std::int64_t t) {
  std::int64_t y = 0;
  int m = 0, d = 0;
  CivilFromDays(DayIndex(t), y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(y), m, d);
  return buf;
}

std::optional<std::int64_t> ParseDay(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  auto digits = [&](std::size_t from, std::size_t n) -> std::optional<int> {
    int v = 0;
    for (std::size_t i = from; i < from + n; ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      v = v * 10 + (s[i] - '0');
    }
    return v;
  };
  const auto y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
  // The month range is tested before DaysInMonth runs, because that uses the month as an array
  // index.
  if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(*y, *m)) return std::nullopt;
  return DaysFromCivil(*y, *m, *d) * kDaySeconds;
}

}  // namespace orv::events
