/*
 * Checks conversions between Unix seconds, day numbers, civil dates and date text, then the calls
 * that read the device: wall clock, time zone and monotonic clock. The calendar tests run over
 * fixed tables and day ranges, so they do not depend on when or where they run. The wall-clock and
 * zone tests change state shared by the process, a faked time and the TZ variable, which must be
 * put back before another test reads it. The fixture clears the faked time, while the zone test
 * restores TZ itself.
 */
#include "engine/platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace orv::clock {
namespace {

class ClockTest : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended the test early, so a faked time does not reach the next
  // test.
  void TearDown() override { ClearFakeTime(); }
};

// Plain integer division truncates toward zero and would put second -1 in day 0. Flooring puts it
// in day -1, and -86401, one second before day -1 begins, in day -2.
TEST_F(ClockTest, DayNumbersFloorBeforeTheEpoch) {
  struct Case {
    std::int64_t seconds, day;
  };
  const Case cases[] = {
      {0, 0}, {86399, 0}, {86400, 1}, {-1, -1}, {-86400, -1}, {-86401, -2}, {1700000000, 19675},
  };
  for (const Case& c : cases) EXPECT_EQ(DayNumber(c.seconds), c.day) << c.seconds;
}

TEST_F(ClockTest, CivilDatesOfKnownDays) {
  struct Case {
    std::int64_t day;
    CivilDate date;
  };
  const Case cases[] = {
      {0, {1970, 1, 1}},        {-1, {1969, 12, 31}},     {59, {1970, 3, 1}},
      {10957, {2000, 1, 1}},    {11016, {2000, 2, 29}},   {19723, {2024, 1, 1}},
      {19782, {2024, 2, 29}},   {-25508, {1900, 3, 1}},   {-719468, {0, 3, 1}},
      {2932896, {9999, 12, 31}}, {-719469, {0, 2, 29}},  // year 0 is a leap year
  };
  for (const Case& c : cases) {
    // Each direction is held against the table on its own, since a round trip would also pass with
    // two errors that cancel out.
    EXPECT_EQ(DateFromDayNumber(c.day), c.date) << c.day;
    EXPECT_EQ(DayNumberFromDate(c.date), c.day) << c.day;
  }
}

TEST_F(ClockTest, EveryDayRoundTripsAndDatesAdvanceByOne) {
  struct Window {
    std::int64_t first, last;
  };
  // Around the epoch, and far before and after it (400-year eras, negative years).
  for (const Window w : {Window{-200000, 200000}, Window{-800000, -790000}, Window{2990000, 3000000}}) {
    // Starts a day early so that the first day of the window has a predecessor to compare with.
    CivilDate prev = DateFromDayNumber(w.first - 1);
    for (std::int64_t day = w.first; day <= w.last; ++day) {
      const CivilDate d = DateFromDayNumber(day);
      ASSERT_TRUE(IsValidDate(d)) << day;
      ASSERT_EQ(DayNumberFromDate(d), day);
      // The three steps exclude each other: 1969-12-31 to 1970-01-01 satisfies only next_year.
      const bool next_day = d.year == prev.year && d.month == prev.month && d.day == prev.day + 1;
      const bool next_month = d.year == prev.year && d.month == prev.month + 1 && d.day == 1;
      const bool next_year =
          d.year == prev.year + 1 && d.month == 1 && d.day == 1 && prev.month == 12;
      ASSERT_TRUE(next_day || next_month || next_year) << day;
      prev = d;
    }
  }
}

TEST_F(ClockTest, UtcTimesAndWeekdays) {
  struct Case {
    std::int64_t seconds;
    CivilTime t;
    // Counted from Sunday as 0: 1970-01-01 was a Thursday, hence 4.
    int weekday;
    const char *iso, *compact;
  };
  const Case cases[] = {
      {0, {{1970, 1, 1}, 0, 0, 0}, 4, "1970-01-01", "19700101"},
      {-1, {{1969, 12, 31}, 23, 59, 59}, 3, "1969-12-31", "19691231"},
      {1700000000, {{2023, 11, 14}, 22, 13, 20}, 2, "2023-11-14", "20231114"},
      {951782400, {{2000, 2, 29}, 0, 0, 0}, 2, "2000-02-29", "20000229"},
      {4102444799, {{2099, 12, 31}, 23, 59, 59}, 4, "2099-12-31", "20991231"},
      {-30610224000, {{1000, 1, 1}, 0, 0, 0}, 3, "1000-01-01", "10000101"},
      {-31550169600, {{970, 3, 20}, 0, 0, 0}, 2, "0970-03-20", "09700320"},
  };
  for (const Case& c : cases) {
    // For -1 the day floors to -1 and 86399 seconds remain, which is 23:59:59 on 1969-12-31.
    const CivilTime t = UtcFromUnix(c.seconds);
    EXPECT_EQ(t.date, c.t.date) << c.seconds;
    EXPECT_EQ(t.hour, c.t.hour) << c.seconds;
    EXPECT_EQ(t.minute, c.t.minute) << c.seconds;
    EXPECT_EQ(t.second, c.t.second) << c.seconds;
    EXPECT_EQ(UnixFromUtc(c.t), c.seconds);
    EXPECT_EQ(DayOfWeek(c.seconds), c.weekday) << c.seconds;
    EXPECT_EQ(IsoDate(c.seconds), c.iso);
    EXPECT_EQ(CompactDate(c.seconds), c.compact);
  }
}

TEST_F(ClockTest, ParsesOnlyRealIsoDates) {
  struct Case {
    const char* text;
    bool ok;
    CivilDate date;
  };
  const Case cases[] = {
      {"2024-02-29", true, {2024, 2, 29}},
      {"2000-02-29", true, {2000, 2, 29}},
      {"1970-01-01", true, {1970, 1, 1}},
      {"2023-02-29", false, {}},
      {"1900-02-29", false, {}},
      {"2024-04-31", false, {}},
      {"2024-13-01", false, {}},
      {"2024-00-10", false, {}},
      {"2024-01-00", false, {}},
      {"2024-1-01", false, {}},
      {"2024-01-01 ", false, {}},
      {" 2024-01-01", false, {}},
      {"2024/01/01", false, {}},
      {"20240101", false, {}},
      {"abcd-ef-gh", false, {}},
      {"+024-01-01", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    // Preset to a date that no row expects, so a write by a failed parse shows up.
    CivilDate out{1, 2, 3};
    EXPECT_EQ(ParseIsoDate(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.date) << c.text;
    } else {
      EXPECT_EQ(out, (CivilDate{1, 2, 3})) << c.text;  // untouched on failure
    }
  }
}

TEST_F(ClockTest, FakeTimeOverridesTheDeviceClock) {
  SetFakeUnixMillis(1700000000123);
  EXPECT_EQ(UnixMillis(), 1700000000123);
  EXPECT_EQ(UnixSeconds(), 1700000000);
  SetFakeUnixMillis(-1);
  EXPECT_EQ(UnixSeconds(), -1);  // floored, not truncated
  // Zero is a valid faked time and must not be taken for "no fake set".
  SetFakeUnixMillis(0);
  EXPECT_EQ(UnixSeconds(), 0);
  ClearFakeTime();
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // The two clocks are read one after the other, so a second may tick over in between.
  EXPECT_LE(std::llabs(UnixSeconds() - now), 2);
  EXPECT_GT(UnixMillis(), 1700000000000);
}

TEST_F(ClockTest, LocalTimeFollowsTheDeviceZone) {
  const char* old_tz = std::getenv("TZ");
  // Copied because setenv may overwrite the text old_tz points to; after that, old_tz only tells
  // whether TZ was set at all.
  const std::string saved = old_tz ? old_tz : "";
  struct Case {
    const char* tz;
    // Offsets are positive east of UTC, while POSIX zone text has the opposite sign: IST-5:30
    // gives 5.5 * 3600 = 19800.
    std::int64_t at, offset;
  };
  // POSIX zone rules, so no zone database is needed.
  const Case cases[] = {
      {"UTC0", 1700000000, 0},
      {"IST-5:30", 1700000000, 19800},
      {"EST5EDT,M3.2.0,M11.1.0", 1704067200, -18000},  // January: standard time
      {"EST5EDT,M3.2.0,M11.1.0", 1719792000, -14400},  // July: daylight time
  };
  for (const Case& c : cases) {
    setenv("TZ", c.tz, 1);
    // Makes the C library read TZ again; changing the variable alone need not affect later
    // conversions.
    tzset();
    EXPECT_EQ(LocalOffsetSeconds(c.at), c.offset) << c.tz;
  }
  setenv("TZ", "IST-5:30", 1);
  tzset();
  // 2023-11-14 22:13:20 UTC is 2023-11-15 03:43:20 in UTC+5:30.
  const CivilTime local = LocalFromUnix(1700000000);
  EXPECT_EQ(local.date, (CivilDate{2023, 11, 15}));
  EXPECT_EQ(local.hour, 3);
  EXPECT_EQ(local.minute, 43);
  EXPECT_EQ(LocalDayNumber(1700000000), DayNumber(1700000000) + 1);
  if (old_tz) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();

  // The faked offset must win over whatever zone the machine has, which is back in force here.
  SetFakeLocalOffsetSeconds(-3600);
  EXPECT_EQ(LocalOffsetSeconds(0), -3600);
  EXPECT_EQ(LocalDayNumber(1800), -1);  // 00:30 UTC is still yesterday an hour west
  ClearFakeTime();
}

TEST_F(ClockTest, MonotonicClockNeverGoesBack) {
  double prev = MonotonicSeconds();
  EXPECT_GE(prev, 0.0);
  for (int i = 0; i < 1000; ++i) {
    const double now = MonotonicSeconds();
    // Equal readings are allowed, as two calls can fall within one clock tick.
    ASSERT_GE(now, prev);
    prev = now;
  }
}

}  // namespace
}  // namespace orv::clock
