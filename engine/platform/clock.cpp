/*
 * Reads the device's clocks and converts between Unix seconds and civil dates, in UTC and in local
 * time. Conversions pass through a day number found by floor division, so instants before the
 * epoch still land on the day that contains them. Local results come from shifting the instant by
 * the local offset and then running the UTC code on it. Two process-wide overrides can replace the
 * wall clock and the local offset; the monotonic and CPU clocks ignore both.
 */
#include "engine/platform/clock.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace orv::clock {

namespace {

// Fakes are read from any thread; a flag next to each value keeps "unset" distinct from 0.
std::atomic<bool> g_fake_time{false};
std::atomic<std::int64_t> g_fake_millis{0};
std::atomic<bool> g_fake_offset{false};
std::atomic<std::int64_t> g_fake_offset_seconds{0};

// Division in C++ truncates toward zero, so a negative inexact quotient is lowered by one: -1 /
// 86400 gives 0, and here -1. The divisor must not be 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::int64_t UnixMillis() {
  // The acquire load pairs with the release store in SetFakeUnixMillis, so a thread that sees the
  // flag set also sees the value.
  if (g_fake_time.load(std::memory_order_acquire)) return g_fake_millis.load();
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t UnixSeconds() { return FloorDiv(UnixMillis(), 1000); }

std::int64_t LocalOffsetSeconds(std::int64_t unix_seconds) {
  if (g_fake_offset.load(std::memory_order_acquire)) return g_fake_offset_seconds.load();
  const std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  // An instant that has no representable local time is treated as UTC.
  if (localtime_r(&t, &local) == nullptr) return 0;
  return static_cast<std::int64_t>(local.tm_gmtoff);
}

double MonotonicSeconds() {
  using namespace std::chrono;
  // Initialised once, on the first call, which therefore returns a value near 0.
  static const auto start = steady_clock::now();
  return duration<double>(steady_clock::now() - start).count();
}

double ThreadCpuSeconds() {
  timespec ts{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Day counting after the proleptic Gregorian civil calendar algorithms (eras of 400 years).
std::int64_t DayNumberFromDate(const CivilDate& d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  const std::int64_t y = static_cast<std::int64_t>(d.year) - (d.month <= 2 ? 1 : 0);
  const std::int64_t era = FloorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (d.month + 9) % 12;  // March is 0
  // Five months from March hold 153 days, so the formula gives the days before each month: 0, 31,
  // 61 and so on.
  const std::int64_t doy = (153 * mp + 2) / 5 + d.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 days separate 0000-03-01 from the epoch. For 1970-01-01:
  // era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDate DateFromDayNumber(std::int64_t z) {
  z += 719468;
  const std::int64_t era = FloorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes out the leap days before dividing by 365. The last term matters on the final day of an
  // era: doe 146096 gives 145999 / 365 = 399, where 146000 would give 400.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{static_cast<int>(year), month, day};
}

std::int64_t DayNumber(std::int64_t unix_seconds) { return FloorDiv(unix_seconds, 86400); }

CivilTime UtcFromUnix(std::int64_t unix_seconds) {
  const std::int64_t day = DayNumber(unix_seconds);
  // Flooring keeps this in 0..86399: second -1 is day -1 with 86399 left, which is 23:59:59.
  const std::int64_t rem = unix_seconds - day * 86400;
  CivilTime t;
  t.date = DateFromDayNumber(day);
  t.hour = static_cast<int>(rem / 3600);
  t.minute = static_cast<int>(rem % 3600 / 60);
  t.second = static_cast<int>(rem % 60);
  return t;
}

std::int64_t UnixFromUtc(const CivilTime& t) {
  return DayNumberFromDate(t.date) * 86400 + t.hour * 3600LL + t.minute * 60LL + t.second;
}

CivilTime LocalFromUnix(std::int64_t unix_seconds) {
  // The offset is looked up at the true instant, before the shift.
  return UtcFromUnix(unix_seconds + LocalOffsetSeconds(unix_seconds));
}

std::int64_t LocalDayNumber(std::int64_t unix_seconds) {
  return DayNumber(unix_seconds + LocalOffsetSeconds(unix_seconds));
}

int DayOfWeek(std::int64_t unix_seconds) {
  // 1970-01-01 was a Thursday (4).
  return static_cast<int>((DayNumber(unix_seconds) % 7 + 7 + 4) % 7);
}

bool IsValidDate(const CivilDate& d) {
  // The month must be checked before it indexes kDays.
  if (d.month < 1 || d.month > 12 || d.day < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
  const int max = d.month == 2 && leap ? 29 : kDays[d.month - 1];
  return d.day <= max;
}

std::string IsoDate(std::int64_t unix_seconds) {
  const CivilDate d = DateFromDayNumber(DayNumber(unix_seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}

std::string CompactDate(std::int64_t unix_seconds) {
  const CivilDate d = DateFromDayNumber(DayNumber(unix_seconds));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.year, d.month, d.day);
  return buf;
}

bool ParseIsoDate(const std::string& text, CivilDate& out) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  int v[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8}, lens[3] = {4, 2, 2};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < lens[k]; ++i) {
      const char c = text[starts[k] + i];
      if (c < '0' || c > '9') return false;
      v[k] = v[k] * 10 + (c - '0');
    }
  }
  const CivilDate d{v[0], v[1], v[2]};
  if (!IsValidDate(d)) return false;
  // Written only on success; a rejected text leaves the caller's date as it was.
  out = d;
  return true;
}

void SetFakeUnixMillis(std::int64_t millis) {
  // The value goes in before the flag, or a reader could see the flag with a stale value.
  g_fake_millis.store(millis);
  g_fake_time.store(true, std::memory_order_release);
}

void SetFakeLocalOffsetSeconds(std::int64_t offset) {
  g_fake_offset_seconds.store(offset);
  g_fake_offset.store(true, std::memory_order_release);
}

void ClearFakeTime() {
  g_fake_time.store(false, std::memory_order_release);
  g_fake_offset.store(false, std::memory_order_release);
}

}  // namespace orv::clock
