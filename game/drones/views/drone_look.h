#pragma once
// The generated look of drones: one top-down sprite per weapon kind (a rotor quad for the beam, a
// nosed hull for the drill, a spiked ring for the nova), drawn in light greys so a rarity colour
// tints them, and the rarity colours themselves. Every image is drawn here by code, so real art
// replaces them in this one place.
#include "engine/base/math_types.h"
#include "engine/render/sprite.h"
#include "game/drones/drone_config.h"

namespace orv::drones {

struct DroneLook {
  static SpritePtr Sprite(DroneWeaponType weapon);
  // A soft round glow drawn under a drone in the run.
  static SpritePtr Glow();
  static Color RarityColor(ItemRarity rarity);
  // The badge colour of an ore in cost rows and counters.
  static Color OreColor(SpaceOreType ore);
  // "RRGGBB" of a colour (rich-text tags).
  static std::string Hex(const Color& c);
};

}  // namespace orv::drones
