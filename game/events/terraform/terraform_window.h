#pragma once
// The terraform event's window is the framework's line-up window (slot 5) over the configuration's
// schedule values, bounded by the schedule (start hour 0..23, 1 to 168 hours, a cut-off of at least
// 0), so a window's end read back from its key agrees with the window the schedule ran; its clock
// texts are every event window's.
#include "game/events/framework/window_clock.h"
#include "game/events/terraform/terraform_config.h"
#include "wire/events/event_schedule.h"

namespace orv::events {

class TerraformWindow : public EventWindowClock {
 public:
  static ScheduleParams Params(const TerraformEventConfig& config) {
    ScheduleParams p;
    p.start_hour_utc = config->StartHourUtc;
    p.duration_hours = config->DurationHours;
    p.join_cutoff_minutes = config->JoinCutoffMinutes;
    return p;
  }
  static EventSchedule Schedule(const TerraformEventConfig& config) {
    return EventSchedule(WindowModel::LineupSlot, EventId::Terraform, Params(config));
  }
};

}  // namespace orv::events
