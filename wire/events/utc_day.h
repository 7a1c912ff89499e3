#pragma once
// UTC calendar days on 64-bit Unix seconds: the date keys ("yyyy-MM-dd") that name event windows,
// ISO weekdays and midnights. Proleptic Gregorian; valid far past 2038 and before 1970.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orv::events {

constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int64_t kHourSeconds = 3600;

// Whole days since 1970-01-01 (floor division, so times before the epoch fall on earlier days).
std::int64_t DayIndex(std::int64_t unix_seconds);
// Midnight UTC of the day holding t.
std::int64_t StartOfDayUtc(std::int64_t unix_seconds);
// 1 = Monday ... 7 = Sunday.
int IsoWeekday(std::int64_t unix_seconds);
int IsoWeekdayOfDay(std::int64_t day_index);
// "yyyy-MM-dd" of the day holding t.
std::string KeyOf(std::int64_t unix_seconds);
// Exactly "yyyy-MM-dd" with a real date: the day's midnight; nullopt otherwise.
std::optional<std::int64_t> ParseDay(std::string_view text);

}  // namespace orv::events
