#pragma once
// The stars' pictures as the Dyson screens show them: a disc in the star's glow colour, white-hot
// at its centre and darker towards its limb where its body colour shows, in a soft halo. Drawn once
// per star colour and kept in the shared atlas, so the board, the notices and the route agree.
#include <cstdint>

#include "engine/render/sprite.h"
#include "engine/render/sprite_factory.h"
#include "game/events/dyson/dyson_config.h"

namespace orv::events {

struct DysonStarIcons {
  static constexpr int kPixels = 96;
  // Null for a star below 1 or a configuration without stars; a star past the last configured
  // one looks like the last (as it is named after it).
  static SpritePtr Get(const DysonEventConfig& config, std::int32_t star);
  // The picture of one body and glow colour.
  static PixelImage Draw(const DysonColor& body, const DysonColor& glow, int size);
};

}  // namespace orv::events
