#pragma once
// The stops' icons as every screen shows them: the stop planet generator's own planet of the stop
// (body, regions, rings and moons in the stop's colours), drawn once per stop and kept in the
// shared atlas. The HUD panel, the entry route, the board, the result and the reward table all
// take them from here, so a stop looks the same everywhere and as it does in the run.
#include <cstdint>

#include "engine/render/sprite.h"
#include "game/events/solar/solar_config.h"

namespace orv::events {

struct SolarStopIcons {
  // The largest grid an icon is drawn on: a stop planet wider than it is drawn at this size.
  static constexpr std::int32_t kMaxCells = 96;
  // Null for a stop below 1 or one the configuration does not name (the supernova stages).
  static SpritePtr Get(const SolarEventConfig& config, std::int32_t stop);
};

}  // namespace orv::events
