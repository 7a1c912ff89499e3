#pragma once
// The generated look of the drone-mining shaft: a rounded rock tile under every block, an ore
// inlay in the ore's colour on the collectible ones, the ore icons of the counters, the backdrop
// and the beam colours. Drawn here by code, so real art replaces it in this one place.
#include "engine/base/math_types.h"
#include "engine/render/sprite.h"
#include "game/drones/drone_config.h"

namespace orv::drones {

struct MiningLook {
  static SpritePtr BlockTile();
  static SpritePtr OreInlay(SpaceOreType ore);
  static SpritePtr Icon(SpaceOreType ore);
  // The omnium icon drawn in its colour, for flights that do not tint their icons.
  static SpritePtr FlyingOmnium();
  static SpritePtr Backdrop();
  static SpritePtr Flash();
  static Color RockColor(SpaceOreType ore);
  static Color OreColor(SpaceOreType ore);
};

}  // namespace orv::drones
