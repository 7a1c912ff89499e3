#pragma once
// The planets' icon sprites for the HUD, popups and boards: drawn once per authored planet (planets
// past the authored route reuse the icon of the one they repeat) and kept until the configuration
// they were drawn for changes.
#include <functional>
#include <span>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/sprite.h"

namespace orv::terraform {

class TerraformPlanetIcons {
 public:
  // The icon of authored planet `authored` for the configuration `owner` (compared by identity: a
  // different owner empties the cache first); `draw` paints its pixels (PaintPlanetIcon) when none
  // is kept. None for a null owner (no configuration, no icon).
  static SpritePtr Get(const void* owner, int authored, const std::function<std::vector<Color32>()>& draw);
  // Drops every kept icon with its picture.
  static void Clear();
  static int Kept();

  // A 48 x 48 picture (row 0 at the bottom) as a sprite: point filtered, clamped, no mip levels, its
  // pixels dropped once uploaded, pivot at the centre and 48 pixels a world unit.
  static SpritePtr Make(std::span<const Color32> pixels, int authored);
};

}  // namespace orv::terraform
