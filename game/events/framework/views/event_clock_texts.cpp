/*
 * Turns seconds into countdown and clock text, rounding up before the units are split or chosen.
 */
#include "game/events/framework/views/event_clock_texts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/localization/localization.h"

namespace orv::events {

std::int64_t EventClockTexts::CountdownMinutes(double seconds) {
  // Written negated so that NaN also gives 0; the cap below keeps infinity within the cast's
  // range.
  if (!(seconds >= 1)) return 0;
  return static_cast<std::int64_t>(std::ceil(std::min(seconds, 1e12) / 60.0));
}

std::string EventClockTexts::FormatClock(double seconds) {
  // Rounding comes before the choice of form, so 3599.5 s reads 1:00:00; NaN and infinity read
  // 0:00.
  const double up = std::isfinite(seconds) ? std::ceil(std::clamp(seconds, 0.0, 1e12)) : 0;
  const auto s = static_cast<std::int64_t>(up);
  char buf[48];
  if (s < 3600) std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  else
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", static_cast<long long>(s / 3600),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

std::string EventClockTexts::FormatCountdown(double seconds) {
  const std::int64_t minutes = CountdownMinutes(seconds);
  if (minutes == 0) return Loc::DurationUnit(0, Loc::TimeUnit::Minutes);
  const std::int64_t s = minutes * 60;
  // The unit count follows the rounded value: 3541 s becomes 60 minutes and takes two units.
  return Loc::Duration(static_cast<double>(s), s >= 86400 ? 3 : s >= 3600 ? 2 : 1, true, true);
}

}  // namespace orv::events
