#pragma once
// The exoplanet event over a scripted server, for the popups' scenarios and tests: the idle modes'
// demo (a running window, a bucket, the player inside with some planets built, credits and
// points) with the orbits open and every row's system on the board's answers.
#include <cstdint>
#include <string>
#include <vector>

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/views/idle_popups_demo.h"

namespace orv::events {

struct ExoplanetDemoMode {
  using Event = ExoplanetEvent;
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 7;
    bool join = true;
    std::vector<std::int32_t> levels = {42, 26, 12};  // built planets' levels, in order
    double credits = 2.4e6;      // the wallet
    double lifetime = 0;         // the run's lifetime credits beyond the wallet
    double points = 180;
    std::int32_t orbits = 4;     // open orbits (the New Orbit upgrade's level + 1)
    std::int64_t gems = 320;     // main gems
    // The configuration's JSON over the built-in one (empty: unchanged).
    std::string config{};
  };
  static constexpr EventModeId kMode = EventModeId::Exoplanet;
  static EventsConfig Schedule();
  static void Decorate(ScriptedEventServer& server);
  // The answers' systems: the player's seat and orbits, and each row's seat (its rank) with
  // 10 - rank / `step` planets and orbits (at least 1), as a server gives them.
  static void DecorateSeats(ScriptedEventServer& server, std::int32_t seat, std::int32_t orbits, std::int32_t step);
  static void Open(ExoplanetEventState& state, const Options& options);
};

using ExoplanetPopupsDemo = IdlePopupsDemo<ExoplanetDemoMode>;

}  // namespace orv::events
