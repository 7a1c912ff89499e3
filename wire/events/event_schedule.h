#pragma once
// Event windows for every window model, from authored schedule parameters. A window is computed
// from the clamped parameters only (start hour 0..23, 1 to 168 hours, a cut-off of at least 0), so a
// window's end, the end recovered from its key and the server's settlement all agree. Times are
// 64-bit Unix seconds. Stateless: the client caches per second, the server computes per request.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire/rules/event_calendar.h"

namespace orv::events {

using online::EventId;
using online::EventSlot;

enum class WindowModel : std::int32_t {
  LineupSlot = 0,  // the weekly calendar's slot of the mode, picked by the line-up; rolling optional
  Weekly = 1,      // one window a week from a fixed weekday and hour, no slot (gates)
  Weekdays = 2,    // windows on a list of weekdays, no slot and no join cut-off (the tournament)
};

// The authored values, as the configuration holds them (unclamped).
struct ScheduleParams {
  std::vector<int> weekdays{2, 5, 7};  // Weekdays: ISO weekdays a window starts on
  int start_weekday = 2;               // Weekly: ISO weekday of the start
  int start_hour_utc = 0;
  int duration_hours = 72;
  int join_cutoff_minutes = 30;        // not used by Weekdays
  bool rolling = false;                // LineupSlot: fixed periods from an anchor day instead
  std::string rolling_anchor_date_utc = "2026-10-26";
};

struct EventWindow {
  std::string Key;  // the start's UTC date; "aon-" + the next start's date for the always-on gap
  bool IsActive = false;
  std::int64_t StartsAt = 0, EndsAt = 0, JoinClosesAt = 0, NextStartsAt = 0;
  EventSlot Slot = EventSlot::Weekend;
  bool HasSlot = false;  // false for the Weekly and Weekdays models

  std::int64_t SecondsLeft(std::int64_t now) const { return EndsAt > now ? EndsAt - now : 0; }
  std::int64_t SecondsToStart(std::int64_t now) const { return StartsAt > now ? StartsAt - now : 0; }
  bool JoinOpen(std::int64_t now) const { return IsActive && now < JoinClosesAt; }
  friend bool operator==(const EventWindow&, const EventWindow&) = default;
};

// What a window depends on besides the time and the parameters.
struct WindowContext {
  bool always_on = false;   // show-everything: the gap between windows is a window of its own
  std::string joined_key{};  // the window the player joined (held while it runs), LineupSlot only
  const online::LineupPlan* lineup = nullptr;  // LineupSlot: without one only the home slot runs
};

class EventSchedule {
 public:
  EventSchedule() = default;
  EventSchedule(WindowModel model, EventId lineup_id, ScheduleParams params);

  WindowModel model() const { return model_; }
  const ScheduleParams& params() const { return params_; }

  // The clamped parameters.
  int StartHour() const;
  std::int64_t DurationSeconds() const;
  std::int64_t JoinCutoffSeconds() const;
  std::vector<int> ActiveWeekdays() const;  // Weekdays: valid, distinct, sorted; 2, 5, 7 when none
  int StartWeekday() const;
  std::int64_t RollingPeriodSeconds() const;  // the duration rounded up to whole days
  std::int64_t RollingAnchor() const;         // midnight of the anchor day; 2026-10-26 when unreadable
  EventSlot HomeSlot() const;

  EventWindow WindowAt(std::int64_t now, const WindowContext& context = {}) const;
  // The end of the window a key names ("dbg-" ignored; an "aon-" key ends at the start it names);
  // 0 when the key names no day.
  std::int64_t EndsAtForKey(std::string_view key) const;
  const char* SlotParam(const EventWindow& w) const { return online::EventCalendar::SlotName(w.Slot); }

 private:
  EventWindow OnWeekdays(std::int64_t now, const std::vector<int>& days, bool always_on) const;
  EventWindow OnLineup(std::int64_t now, const WindowContext& context) const;
  EventWindow Running(std::string key, EventSlot slot, std::int64_t start, std::int64_t next) const;

  WindowModel model_ = WindowModel::Weekdays;
  EventId lineup_id_ = EventId::None;
  ScheduleParams params_;
};

}  // namespace orv::events
