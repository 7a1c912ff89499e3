#pragma once
// The server-facing half of an event mode's descriptor: its names, its four cloud functions, how
// its score and window are formed, its slot rules and its growth ceiling, and how the client's run
// switch holds the main run while it is played (read by every program that links the descriptors,
// so the switch names no mode). Each mode registers its
// own from its folder (orv_mode_descriptors in CMake, linked into every program as the saved keys
// are); the client's descriptor adds the mode's own code on top of this one.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/events/event_mode_id.h"
#include "wire/events/event_schedule.h"
#include "wire/events/event_score.h"

namespace orv::events {

// The furthest stop, planet or field a run reaches: past the authored content the solar stops go
// on as supernovas, the terraform planets as frontier laps and the asteroid fields as deep
// fields, each with no end of its own; a run's record holds at most this many.
inline constexpr std::int32_t kMaxRunStage = 1'000'000;
// The exoplanet system's planets, each on its own orbit, as a configuration may list them: open
// orbits and built planets are counts within it.
inline constexpr std::int32_t kExoplanetMaxPlanets = 32;
// The most cells a Dyson seat's economy buys.
inline constexpr std::int32_t kDysonMaxCells = 1'000'000'000;

// The tournament's records name things differently ("tournament", "leaderboard", leagues) from
// the modes' ("window", "bucket").
enum class WireDialect : std::int32_t { Tournament = 0, Event = 1 };

// How the client plays a mode: in a session of its own that replaces the main run until it ends
// (the run rebuilt from its save), on the main run rebuilt as the mode's (inside the event economy,
// the run's bonus effects suspended), or on the main run as it is (never entered).
enum class RunPlay : std::uint8_t { OwnSession, OnEventRun, OnMainRun };

struct FunctionNames {
  const char* open;
  const char* join;
  const char* submit;
  const char* claim;
};

// A store product that pays `hours` of the run's unboosted income at once (a time warp), as the
// mode's built-in configuration prices it.
struct WarpProduct {
  const char* id = nullptr;  // null: no product
  double hours = 0;
};
inline constexpr std::size_t kMaxWarpProducts = 3;

// Store products that each pay a fixed number of the run's gems (gem packs). The measured lines
// cover one of each. Runs with K of each were measured too: the gems of one more of each raised the
// fastest run at most `first_orders` at any time, every further such set's worth at most
// `further_orders` more.
struct PackProducts {
  std::array<const char*, kMaxWarpProducts> ids{};   // null: no product
  std::array<std::int64_t, kMaxWarpProducts> gems{};  // each one's gems, as the built-in configuration pays
  double first_orders = 0, further_orders = 0;
};

struct ModeDescriptor {
  EventModeId id;
  const char* name;        // the schedule file's member and the store's mode column
  const char* log_owner;   // "[Tournament]", ...
  EventId lineup_id;       // EventId::None outside the line-up
  FunctionNames functions;
  ScoreModel score_model;
  WindowModel window_model;
  WireDialect dialect;
  bool sends_slot;          // its requests carry the slot name
  bool has_join_cutoff;     // joining closes before the end (joinClosed)
  bool has_leagues;         // members play in leagues with promotion and relegation
  const char* stage_member; // the submit's, row's and result's stage ("field", "stop", ...); "" none
  bool has_variant;         // join carries "variant" ("solo" or "fleet")
  int default_duration_hours;
  GrowthCeiling default_growth;
  std::int32_t max_stage;   // the highest stage a report may name (0 to this); 0 without one
  // Its time warps: each verified purchase since the join lets the growth bound stand that many
  // hours further on (the server's events engine).
  std::array<WarpProduct, kMaxWarpProducts> warps;
  // Its gem packs: the gems of the verified purchases past one of each, in sets of one of each,
  // let the growth bound stand higher (the server's events engine).
  PackProducts packs{};
  RunPlay run_play = RunPlay::OwnSession;
  // Leaving does not wait for the open popups to close first.
  bool leaves_at_once = false;

  std::string_view Name() const { return name; }
};

class ModeDescriptors {
 public:
  // Every registered mode, in id order.
  static const std::vector<ModeDescriptor>& All();
  // A registered mode's; an unregistered id is a fault of the caller (std::out_of_range).
  static const ModeDescriptor& Of(EventModeId id);
  static const ModeDescriptor* Find(EventModeId id);
  static const ModeDescriptor* Find(std::string_view name);
  // From a static registration, before anything holds a descriptor's address: an id past the
  // table, or an id or name already taken, is refused (std::invalid_argument), so two modes never
  // share a stored number or a wire name.
  static void Register(const ModeDescriptor& d);
};

struct ModeDescriptorRegistration {
  explicit ModeDescriptorRegistration(const ModeDescriptor& d) { ModeDescriptors::Register(d); }
};

}  // namespace orv::events
