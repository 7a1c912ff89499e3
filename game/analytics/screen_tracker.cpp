/*
 * Turns per-frame state into screen visits: when the screen changes, Step logs the finished visit
 * with its length and the screen that follows. At most one visit is open; ads, pauses and lost
 * focus close it through EndVisit, and a later Step opens the next. Times are seconds on one clock
 * that all callers must share.
 */
#include "game/analytics/screen_tracker.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orv {

ScreenTracker::ScreenTracker(
    std::function<Screen()> resolve,
    std::function<void(const std::string&, std::string, std::string, std::int64_t, std::string)> log)
    : resolve_(std::move(resolve)), log_(std::move(log)) {}

void ScreenTracker::Step(const Frame& f) {
  if (ad_showing_) {
    // A press on a later frame also ends the ad state, so tracking resumes without EndAd; a press
    // on the starting frame doesn't count.
    if (!(f.press_began && f.number > ad_start_frame_)) return;
    ad_showing_ = false;
    last_touch_ = f.now;
  }
  if (paused_ || unfocused_) return;
  const double now = f.now;
  if (!f.hud_exists) {
    if (suspended_at_ < 0) suspended_at_ = now;
    return;
  }
  if (suspended_at_ >= 0) {
    // Moves the start forward by the time without a HUD: a visit begun at 10 with the HUD gone
    // from 30 to 50 now starts at 30, so ending at 60 logs 30 seconds.
    visit_start_ += now - suspended_at_;
    suspended_at_ = -1;
  }
  if (f.touch_held) last_touch_ = now;
  const Screen s = now - last_touch_ >= IdleSeconds ? Screen{"idle", "Idle"} : (resolve_ ? resolve_() : Screen{"main", "MainPage"});
  if (visit_open_ && screen_ == s.first) return;
  // Must run before screen_ is overwritten, since it logs the old screen.
  EndVisit(s.first, now);
  screen_ = s.first;
  screen_class_ = s.second;
  visit_start_ = now;
  visit_open_ = true;
}

void ScreenTracker::EndVisit(const std::string& next, double now) {
  if (!visit_open_) return;
  visit_open_ = false;
  // A visit closed while the HUD is gone ends when the HUD went.
  const double end = suspended_at_ >= 0 ? suspended_at_ : now;
  const double ms = std::max(0.0, (end - visit_start_) * 1000.0);
  if (log_) log_(EventName, screen_, screen_class_, static_cast<std::int64_t>(std::trunc(ms)), next);
}

void ScreenTracker::StartAd(double now, std::int64_t frame) {
  EndVisit("ad", now);
  ad_showing_ = true;
  ad_start_frame_ = frame;
}

void ScreenTracker::EndAd(double now) {
  if (!ad_showing_) return;
  ad_showing_ = false;
  last_touch_ = now;
}

void ScreenTracker::OnPause(bool paused, double now) {
  paused_ = paused;
  AfterLifecycle(now);
}

void ScreenTracker::OnFocus(bool focused, double now) {
  unfocused_ = !focused;
  AfterLifecycle(now);
}

void ScreenTracker::AfterLifecycle(double now) {
  // Pause and focus are tracked apart, so tracking resumes only when both have cleared; the touch
  // time then restarts, keeping the absence from counting as idle.
  if (paused_ || unfocused_) EndVisit("background", now);
  else last_touch_ = now;
}

std::string ScreenTracker::ClassScreenName(const std::string& class_name, std::string_view suffix) {
  // Cached by class name alone, so a class should come with the same suffix each time.
  if (const auto it = class_names_.find(class_name); it != class_names_.end()) return it->second;
  std::string name = class_name;
  if (!suffix.empty() && name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    name.resize(name.size() - suffix.size());
  std::string out;
  if (name.empty()) {
    out = "popup_other";
  } else {
    auto lower = [](char c) { return c >= 'a' && c <= 'z'; };
    auto upper = [](char c) { return c >= 'A' && c <= 'Z'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (std::size_t i = 0; i < name.size(); ++i) {
      if (i > 0) {
        const char prev = name[i - 1], cur = name[i];
        // Looking ahead splits a run of capitals before the one that starts a word: "HUDShop2Go"
        // becomes "hud_shop2_go".
        const bool next_lower = i + 1 < name.size() && lower(name[i + 1]);
        // (?<=[a-z0-9])(?=[A-Z]) or (?<=[A-Z])(?=[A-Z][a-z])
        if (((lower(prev) || digit(prev)) && upper(cur)) || (upper(prev) && upper(cur) && next_lower)) out += '_';
      }
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    }
  }
  class_names_.emplace(class_name, out);
  return out;
}

std::string ScreenTracker::DronesViewName(std::int32_t view) {
  switch (view) {
    case 1: return "drone_mining";
    case 2: return "satellites";
    case 3: return "astronomy";
    default: return "drones";
  }
}

}  // namespace orv
