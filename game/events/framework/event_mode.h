#pragma once
// The client's descriptor of an event mode: the shared, server-facing descriptor plus what only
// the client knows (its saved key, the report spacing, its live score and stage, whether it is
// unlocked, how it is entered and left). A new mode is this descriptor and its own code; the
// event system does the rest.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/json_record.h"
#include "wire/events/event_score.h"
#include "wire/events/mode_descriptor.h"

namespace orv::events {

// The spacing of live reports: `heartbeat_seconds` normally, `final_heartbeat_seconds` while the
// window has between 1 and `final_stretch_seconds` left; a forced report (pause, quit, the board
// opened) needs `forced_spacing_seconds` since the last one.
struct ReportSpacing {
  double heartbeat_seconds = 180;
  double final_heartbeat_seconds = 20;
  std::int64_t final_stretch_seconds = 300;
  double forced_spacing_seconds = 10;

  double For(std::int64_t seconds_left) const {
    return seconds_left >= 1 && seconds_left <= final_stretch_seconds ? final_heartbeat_seconds : heartbeat_seconds;
  }
};

// The descriptor's log owner without its brackets (the logger adds them).
inline std::string LogOwnerOf(const ModeDescriptor& mode) {
  std::string s = mode.log_owner;
  if (s.size() >= 2 && s.front() == '[' && s.back() == ']') s = s.substr(1, s.size() - 2);
  return s;
}

struct ClientMode {
  const ModeDescriptor* server = nullptr;
  std::string save_key;           // the mode's record under SavedKeys
  ReportSpacing spacing;
  // A window's final score is still reported this long after its end (inside the server's grace).
  std::int64_t final_report_seconds = 15;
  std::int32_t max_pending_attempts = 6;  // failed sends before an unsent score is given up
  // The wait for an ended window's results: the player's settle slot plus the settlement delay
  // (the server settles each player at that offset) instead of the grace plus the delay.
  bool settle_by_slot = false;
  // A throttled report waits the server's retryAfterMs, bounded to this range.
  double min_throttle_wait_seconds = 1, max_throttle_wait_seconds = 600;

  // The mode's own code. Absent hooks: always unlocked, no live score, stage 0, scoring allowed
  // for any joined window, nothing to enter.
  std::function<bool()> unlocked;
  std::function<EventScore()> live_score;  // the run's score now
  std::function<std::int32_t()> stage;
  std::function<bool(const std::string& key)> scoring_allowed;  // e.g. the tournament's arming
  std::function<bool(const std::string& key)> enter;            // false: entry refused
  std::function<void()> leave;
  // A named figure of the mode for its analytics events ("seat", "cells", "orbits"); absent: 0.
  std::function<std::int64_t(const std::string& name)> analytics_value;
  // Members of the mode's own in a report (the Dyson event's drain), added as it is sent; the
  // score and the stage stay the framework's.
  std::function<void(Json& body)> report_members;
  // News for the server besides a higher score (a new drain rate or cell count): reported at the
  // usual spacing although the score did not rise.
  std::function<bool()> report_news;
  // A readable answer's members of the mode's own (seats, the star), read just before the
  // framework applies it; only answers that succeeded. `overtaken`: an open's answer that a later
  // report's answer overtook; its player row is older than the one taken, so the mode leaves its
  // own figures of the player as they are, as the framework leaves the best and rank.
  std::function<void(const Json& answer, bool overtaken)> read_answer;

  EventModeId id() const { return server->id; }
  std::string LogOwner() const { return LogOwnerOf(*server); }
};

}  // namespace orv::events
