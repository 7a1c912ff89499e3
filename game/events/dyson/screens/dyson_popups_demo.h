#pragma once
// The Dyson event over a scripted server, for the popups' scenarios and tests: the idle modes'
// demo (a running window, a bucket, the player inside with some generators built, credits and
// points) with the ring cells the seat owns.
#include <cstdint>
#include <string>
#include <vector>

#include "game/events/dyson/dyson_event.h"
#include "game/events/framework/views/idle_popups_demo.h"

namespace orv::events {

struct DysonDemoMode {
  using Event = DysonEvent;
  struct Options {
    std::int32_t members = 40;
    std::int32_t own_rank = 7;
    bool join = true;
    std::vector<std::int32_t> levels = {42, 26, 12};  // built generators' levels, in order
    double credits = 2.4e6;      // the wallet
    double lifetime = 0;         // the run's lifetime credits beyond the wallet
    double points = 180;
    std::int32_t cells = 6;      // ring cells owned (the expand upgrade's level + 1)
    std::int64_t gems = 320;     // main gems
    // The configuration's JSON over the built-in one (empty: unchanged).
    std::string config{};
  };
  static constexpr EventModeId kMode = EventModeId::Dyson;
  static EventsConfig Schedule();
  static void Decorate(ScriptedEventServer&) {}
  static void Open(DysonEventState& state, const Options& options);
};

using DysonPopupsDemo = IdlePopupsDemo<DysonDemoMode>;

}  // namespace orv::events
