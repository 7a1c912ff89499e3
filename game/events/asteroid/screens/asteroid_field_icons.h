#pragma once
// The fields' icons as every screen shows them: the generator's picture of the field's main rock
// (and its moon) in the field's colours, made once per field and look and kept in the shared
// atlas. The HUD, the entry route, the board, the result, the field-completed popup and the
// reward table all take them from here, so a field looks the same everywhere.
#include <cstdint>

#include "engine/render/sprite.h"
#include "game/events/asteroid/asteroid_config.h"

namespace orv::events {

struct AsteroidFieldIcons {
  static constexpr std::int32_t kPixels = 64;
  // Null for a field below 1 or a configuration without fields.
  static SpritePtr Get(const AsteroidEventConfig& config, std::int32_t field);
};

}  // namespace orv::events
