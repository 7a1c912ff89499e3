#pragma once
// The event schedule file (assets/server/events.json), read by the server's event engine and by the
// client: whether the gaps are always on, the line-up's rotation lists, and per mode its schedule,
// bucket size, grace after the end, submit spacing, leagues, growth ceiling and reward bands.
// Outside input: every member is type-checked and bounded; a file that breaks a rule is refused
// with the reason, and members it lacks keep the built-in values.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/json_record.h"
#include "wire/events/dyson_ring.h"
#include "wire/events/mode_descriptor.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

// The bounds of a reward entry in the file; the client holds what a server sends to the same ones.
inline constexpr std::int32_t kMaxRewardAmount = 1'000'000;
inline constexpr std::size_t kMaxRewardsPerBand = 16;

struct ModeConfig {
  bool enabled = true;
  // Retired: no new members; those joined play their window out, and results are still claimed.
  bool retired = false;
  ScheduleParams schedule;
  std::int32_t bucket_size = 100;
  std::int32_t grace_seconds = 20;           // a final submit is taken this long after the end
  std::int32_t submit_spacing_seconds = 5;   // the least time between two accepted submits
  std::int32_t result_days = 14;             // results are kept this long
  std::int32_t leagues = 1;                  // leagues 1..leagues (the tournament)
  std::int32_t promote_count = 0, demote_count = 0;
  GrowthCeiling growth;
  // A level mode's most a report may rise above the stored best (0: no such bound); 1 for a level
  // mode unless its file says otherwise, since one play clears one level.
  std::int32_t max_level_step = 0;
  std::vector<RankBand> bands;                               // the modes' bands
  std::map<std::int32_t, std::vector<RewardRange>> league_rewards;  // the tournament's, by league
};

struct EventsConfig {
  bool always_on = false;
  std::string lineup_weekend, lineup_weekday;
  std::array<ModeConfig, kMaxEventModes> modes;  // by mode id
  // The Dyson event's ring and stars (the "dyson" entry's "ring" and "planets").
  DysonRingParams dyson_ring;
  DysonPlanetsParams dyson_planets;
  // The least time between two granted column claims of one seat ("dyson" "claimSpacingMs"): under
  // half the four frames (67 ms) the client's fastest claims leave between them.
  std::int32_t dyson_claim_spacing_ms = 30;

  // The built-in values: every descriptor's defaults, no rewards.
  static EventsConfig Defaults();
  const ModeConfig& Of(EventModeId id) const { return modes[static_cast<std::size_t>(id)]; }
  EventSchedule ScheduleOf(EventModeId id) const;
  // The rotation lists, with the enabled modes as the ones that may be picked.
  online::LineupPlan Lineup() const;
  // What the board answers carry as "config" for a mode, and its version (a hash of that text).
  Json ServerConfigJson(EventModeId id) const;
  std::string ContentVersion(EventModeId id) const;
};

// nullopt with `error` set when the text breaks a rule.
std::optional<EventsConfig> ParseEventsConfig(std::string_view text, std::string* error);
std::optional<EventsConfig> LoadEventsConfig(const std::string& path, std::string* error);

}  // namespace orv::events
