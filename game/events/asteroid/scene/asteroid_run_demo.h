#pragma once
// A joined asteroid run for scenarios, tests and benchmarks: no server, a fixed clock inside a
// running window, the full fleet (three ships of three slots) owning all ten weapon kinds at one
// level, on a chosen field.
#include <cstdint>
#include <memory>

#include "game/events/asteroid/asteroid_event.h"

namespace orv::events {

struct AsteroidRunDemo {
  struct Options {
    std::int32_t field = 6;
    std::int32_t weapon_level = 25;
    double field_hp = 0;  // above 0: replaces the field's total HP
    std::int32_t weapons = 10;  // kinds owned, in weapon order (the first is carried by every ship)
    // The shipped assets/events/asteroid/asteroid.json over the built-in values (scenarios show
    // what a player sees); off, the built-in values alone (tests and benchmarks stay fixed).
    bool shipped = false;
  };
  // The in-memory preference store must already be installed.
  static std::unique_ptr<AsteroidEvent> Make(Options options);
};

}  // namespace orv::events
