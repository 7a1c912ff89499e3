#pragma once
// The planets' pictures as the exoplanet screens show them: a sphere of the planet's body colour,
// lit from the upper left in its own colour, with a thin rim of that colour, as the scene draws
// it small in its orbit. Drawn once per colour pair and kept in the shared atlas.
#include <cstdint>

#include "engine/render/sprite.h"
#include "engine/render/sprite_factory.h"
#include "game/events/exoplanet/exoplanet_config.h"

namespace orv::events {

struct ExoplanetPlanetIcons {
  static constexpr int kPixels = 64;
  // The picture of planet `index` (0-based, as the generators); null for one the configuration
  // does not list.
  static SpritePtr Get(const ExoplanetEventConfig& config, std::int32_t index);
  static PixelImage Draw(const ExoplanetColor& body, const ExoplanetColor& light, int size);
};

}  // namespace orv::events
