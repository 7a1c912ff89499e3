/*
 * Turns the schedule parameters and a moment into the window running then, or the coming one when
 * none runs. WindowAt picks the path by model: OnWeekdays serves both weekday models by stepping
 * through the days around now, while OnLineup asks the calendar and the line-up, or uses plain
 * arithmetic for rolling periods. A window's key is made from its start, and EndsAtForKey works
 * back from that key to the end, so the two directions have to change together.
 */
#include "wire/events/event_schedule.h"

#include <algorithm>

#include "wire/events/utc_day.h"

namespace orv::events {
namespace {
using online::EventCalendar;
constexpr std::int64_t kDefaultAnchor = 1792972800;  // 2026-10-26 00:00 UTC
}  // namespace

EventSchedule::EventSchedule(WindowModel model, EventId lineup_id, ScheduleParams params)
    : model_(model), lineup_id_(lineup_id), params_(std::move(params)) {}

int EventSchedule::StartHour() const { return std::clamp(params_.start_hour_utc, 0, 23); }

std::int64_t EventSchedule::DurationSeconds() const {
  return static_cast<std::int64_t>(std::clamp(params_.duration_hours, 1, 168)) * kHourSeconds;
}

std::int64_t EventSchedule::JoinCutoffSeconds() const {
  if (model_ == WindowModel::Weekdays) return 0;
  return static_cast<std::int64_t>(std::max(0, params_.join_cutoff_minutes)) * 60;
}

std::vector<int> EventSchedule::ActiveWeekdays() const {
  std::vector<int> out;
  // Drops invalid and repeated days: {7, 9, 2, 7} becomes {2, 7}.
  for (int d : params_.weekdays)
    if (d >= 1 && d <= 7 && std::find(out.begin(), out.end(), d) == out.end()) out.push_back(d);
  if (out.empty()) out = {2, 5, 7};
  std::sort(out.begin(), out.end());
  return out;
}

int EventSchedule::StartWeekday() const { return std::clamp(params_.start_weekday, 1, 7); }

std::int64_t EventSchedule::RollingPeriodSeconds() const {
  // Rounds up with integer division: 72 hours stay 3 days, 73 become 4. Whole days keep each
  // period starting at midnight like the anchor, so its date alone identifies it.
  return (DurationSeconds() + kDaySeconds - 1) / kDaySeconds * kDaySeconds;
}

std::int64_t EventSchedule::RollingAnchor() const {
  return ParseDay(params_.rolling_anchor_date_utc).value_or(kDefaultAnchor);
}

EventSlot EventSchedule::HomeSlot() const { return EventCalendar::HomeSlot(lineup_id_); }

EventWindow EventSchedule::Running(std::string key, EventSlot slot, std::int64_t start, std::int64_t next) const {
  EventWindow w;
  w.Key = std::move(key);
  w.IsActive = true;
  w.StartsAt = start;
  w.EndsAt = start + DurationSeconds();
  // Counted back from the full duration, so a caller that moves EndsAt afterwards has to set this
  // again.
  w.JoinClosesAt = w.EndsAt - JoinCutoffSeconds();
  w.NextStartsAt = next;
  w.Slot = slot;
  w.HasSlot = model_ == WindowModel::LineupSlot;
  return w;
}

EventWindow EventSchedule::WindowAt(std::int64_t now, const WindowContext& context) const {
  switch (model_) {
    case WindowModel::Weekdays: return OnWeekdays(now, ActiveWeekdays(), context.always_on);
    case WindowModel::Weekly: return OnWeekdays(now, {StartWeekday()}, context.always_on);
    case WindowModel::LineupSlot: return OnLineup(now, context);
  }
  return {};
}

EventWindow EventSchedule::OnWeekdays(std::int64_t now, const std::vector<int>& days, bool always_on) const {
  const std::int64_t hour = StartHour() * kHourSeconds;
  const std::int64_t today = DayIndex(now);
  auto active = [&](std::int64_t day) {
    return std::find(days.begin(), days.end(), IsoWeekdayOfDay(day)) != days.end();
  };
  std::optional<std::int64_t> last;
  // Goes back beyond today because today's start may still lie ahead: for a weekly start on
  // Tuesday at 10:00, Tuesday 09:00 finds the one 7 days earlier. A start equal to now counts as
  // begun here, and the search below takes later ones only.
  for (std::int64_t off = 0; off >= -8 && !last; --off) {
    const std::int64_t s = (today + off) * kDaySeconds + hour;
    if (active(today + off) && s <= now) last = s;
  }
  std::int64_t next = (today + 7) * kDaySeconds + hour;
  for (std::int64_t off = 0; off <= 8; ++off) {
    const std::int64_t s = (today + off) * kDaySeconds + hour;
    if (active(today + off) && s > now) {
      next = s;
      break;
    }
  }
  const std::int64_t d = DurationSeconds();
  if (last && now < *last + d) {
    EventWindow w = Running(KeyOf(*last), HomeSlot(), *last, next);
    // A window longer than the gap to the next start ends where the next one begins.
    w.EndsAt = std::min(w.EndsAt, next);
    // With days 2, 5 and 7 and 72 hours, Friday's window ends at Sunday's start after 48 hours,
    // and joining ends with it.
    w.JoinClosesAt = std::min(w.JoinClosesAt, w.EndsAt);
    return w;
  }
  EventWindow w;
  w.NextStartsAt = next;
  if (always_on) {
    // The prefix keeps the gap's key apart from that of the window starting at `next`, which is
    // the bare date.
    w.Key = "aon-" + KeyOf(next);
    w.IsActive = true;
    w.StartsAt = last ? *last + d : now;
    w.EndsAt = w.JoinClosesAt = next;
    return w;
  }
  w.Key = KeyOf(next);
  w.StartsAt = next;
  w.EndsAt = next + d;
  w.JoinClosesAt = w.EndsAt - JoinCutoffSeconds();
  return w;
}

EventWindow EventSchedule::OnLineup(std::int64_t now, const WindowContext& context) const {
  const std::int64_t d = DurationSeconds();
  const int h = StartHour();
  const EventSlot home = HomeSlot();
  if (params_.rolling) {
    const std::int64_t p = RollingPeriodSeconds();
    const std::int64_t a = RollingAnchor();
    std::int64_t n = (now - a) / p;
    // Division truncates toward zero, so times before the anchor need a step down. With 3-day
    // periods, one day before the anchor gives 0 and becomes -1; exactly 3 days before is already
    // -1 with no remainder.
    if ((now - a) % p != 0 && now < a) --n;
    const std::int64_t s = a + n * p;
    EventWindow w = Running(KeyOf(s), home, s, s + p);
    // Running ended the window after the bare duration; stretching it to the full period lets
    // periods follow each other without a gap. The start hour plays no part in rolling mode.
    w.EndsAt = s + p;
    w.JoinClosesAt = s + p - JoinCutoffSeconds();
    return w;
  }
  // Show-everything follows the home slot alone: neither the line-up nor the joined key is
  // consulted on this path.
  if (context.always_on) {
    const std::int64_t last = EventCalendar::LastSlotStart(home, now, h);
    const std::int64_t next = EventCalendar::NextSlotStart(home, now, h);
    if (now < last + d) return Running(KeyOf(last), home, last, next);
    EventWindow w;
    w.Key = "aon-" + KeyOf(next);
    w.IsActive = true;
    w.StartsAt = last + d;
    w.EndsAt = w.JoinClosesAt = w.NextStartsAt = next;
    w.Slot = home;
    w.HasSlot = true;
    return w;
  }
  EventSlot slot = home;
  // The home slot's next start stands unless the line-up names a turn.
  std::int64_t next = EventCalendar::NextSlotStart(home, now, h);
  online::LineupPlan::Turn turn;
  if (context.lineup && context.lineup->TryNextTurn(lineup_id_, now, h, turn)) {
    slot = turn.Slot;
    next = turn.StartsAt;
  }
  // The joined window is kept while it runs, whatever the line-up says meanwhile.
  if (const auto day = ParseDay(context.joined_key)) {
    // The key holds a date only, so the start hour is added again and the slot is looked up from
    // the weekday.
    const std::int64_t start = *day + h * kHourSeconds;
    if (start <= now && now < start + d) {
      EventSlot held = home;
      if (!EventCalendar::TrySlotStartingOn(IsoWeekday(*day), held)) held = home;
      return Running(context.joined_key, held, start, next);
    }
  }
  if (context.lineup && context.lineup->TryRunningTurn(lineup_id_, now, h, d, turn))
    return Running(KeyOf(turn.StartsAt), turn.Slot, turn.StartsAt, next);
  EventWindow w;
  w.Key = KeyOf(next);
  w.StartsAt = next;
  w.EndsAt = next + d;
  w.JoinClosesAt = w.EndsAt - JoinCutoffSeconds();
  w.NextStartsAt = next;
  w.Slot = slot;
  w.HasSlot = true;
  return w;
}

std::int64_t EventSchedule::EndsAtForKey(std::string_view key) const {
  // Stripped first, so that an "aon-" behind it is still recognised.
  if (key.rfind("dbg-", 0) == 0) key.remove_prefix(4);
  const bool gap = key.rfind("aon-", 0) == 0;
  if (gap) key.remove_prefix(4);
  const auto day = ParseDay(key);
  if (!day) return 0;
  // Matches the rolling branch of OnLineup: from midnight, without the start hour, for the whole
  // period.
  if (model_ == WindowModel::LineupSlot && params_.rolling && !gap) return *day + RollingPeriodSeconds();
  const std::int64_t start = *day + StartHour() * kHourSeconds;
  if (gap) return start;
  if (model_ == WindowModel::LineupSlot) return start + DurationSeconds();
  // Asks for the window at its own start, since the next start may cut it short. If the day is no
  // start under the present parameters, the full duration is used.
  const EventWindow w = WindowAt(start);
  return w.IsActive && w.StartsAt == start ? w.EndsAt : start + DurationSeconds();
}

}  // namespace orv::events
