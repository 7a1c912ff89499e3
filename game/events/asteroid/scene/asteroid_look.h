#pragma once
// The asteroid event's generated look: the fleet's hulls (one authored silhouette per ship of the
// built-in fleet, picked by the ship's place in the list, drawn white so the rarity colour tints
// them), the tone rock is drawn in (lifted off the night backdrop so it reads) and each field's
// icon (its rock in its colours).
#include <cstdint>

#include "engine/base/math_types.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace orv::events {

class AsteroidEventConfig;

class AsteroidLook {
 public:
  static constexpr int kHullDesigns = 3;
  // Nose up, white with grey panel shading; `design` wraps into the designs.
  static SpritePtr Hull(std::int32_t design);
  // A rock colour as drawn: hue and saturation kept, lifted to at least kRockLuminance (relative
  // luminance), so dark palettes still stand out from the backdrop by about 3:1.
  static constexpr float kRockLuminance = 0.11f;
  static Color RockTone(Color c);
  static float Luminance(Color c);
  // The field's icon, the generator's picture of its rock (AsteroidFieldIcons); null without a
  // definition.
  static SpritePtr FieldIcon(const AsteroidEventConfig& config, std::int32_t field);
};

}  // namespace orv::events
