#pragma once
// The event schedule the server-side targets run their modes on: every mode on, the tournament
// with buckets of three and rewards for its top ranks, so a settlement leaves a result to claim;
// and, per mode, the first hour its window is open, searched once (the search costs more than
// the rest of an input).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "tests/server/event_test_schedule.h"
#include "wire/events/event_schedule.h"
#include "wire/events/events_config.h"

namespace orv::fuzz {

// The suites' tournament schedule, so a fuzz input meets the windows the contract suites test.
inline constexpr const char* kEventSchedule = server::testing::kTournamentTestSchedule;

inline constexpr std::int64_t kScheduleTuesday = 1'798'502'400;  // 2026-12-29, midnight UTC

inline const events::EventsConfig& FuzzEventsConfig() {
  static const events::EventsConfig config = [] {
    std::string error;
    auto parsed = events::ParseEventsConfig(kEventSchedule, &error);
    ORV_FUZZ_CHECK(parsed.has_value());
    return *parsed;
  }();
  return config;
}

// The first hour from that Tuesday on, within six weeks, when the mode's window is open (its
// line-up turn, for the rotating ones), and that window; the search's end when there is none.
struct ModeOpening {
  std::int64_t start = 0;
  events::EventWindow window;
};

inline const ModeOpening& OpeningOf(events::EventModeId id) {
  static const std::vector<ModeOpening> openings = [] {
    std::vector<ModeOpening> out;
    const online::LineupPlan lineup = FuzzEventsConfig().Lineup();
    events::WindowContext ctx;
    ctx.lineup = &lineup;
    for (int mode = 0; mode <= static_cast<int>(events::EventModeId::Terraform); ++mode) {
      const events::EventSchedule schedule = FuzzEventsConfig().ScheduleOf(static_cast<events::EventModeId>(mode));
      ModeOpening o{kScheduleTuesday + 3600, {}};
      o.window = schedule.WindowAt(o.start, ctx);
      for (int hour = 0; hour < 42 * 24 && !o.window.IsActive; ++hour) o.window = schedule.WindowAt(o.start += 3600, ctx);
      out.push_back(o);
    }
    return out;
  }();
  return openings.at(static_cast<std::size_t>(id));
}

}  // namespace orv::fuzz
