#pragma once
// The small square picture of a terraform planet that the HUD, popups and boards show: the art
// planet fully alive, or, without art, concentric rings of the station colours.
#include <span>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/terraform/planet_art.h"

namespace orv::terraform {

inline constexpr int kPlanetIconSide = 48;

// kPlanetIconSide x kPlanetIconSide pixels, row 0 at the bottom (as a texture is uploaded), left to
// right. With art, whatever its station count, the art's alive colours with its top row at the
// top and transparent black outside the disc; without, `stations` rings (at least one), station 0
// in the middle, coloured from the list (white beyond it).
std::vector<Color32> PaintPlanetIcon(const PlanetArtPlanet* art, int stations, std::span<const Color> station_colors);

}  // namespace orv::terraform
