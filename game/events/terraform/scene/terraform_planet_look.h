#pragma once
// How a planet of the terraform route looks, from the configuration: the art file it is painted
// from (the configured one, relative to the assets, else the shipped one), the layout its field
// asks for and its icon for the screens.
#include <cstdint>
#include <string>

#include "engine/render/sprite.h"
#include "game/events/terraform/terraform_layout.h"
#include "game/events/terraform/terraform_config.h"

namespace orv::events {

struct TerraformPlanetLook {
  static std::string ArtPath(const TerraformEventConfig& config);
  // The art of `planet` (its authored planet's), none when the file has no such planet.
  static const terraform::PlanetArtPlanet* Art(const TerraformEventConfig& config, std::int32_t planet);
  // Starts reading the art file on a worker (PlanetArtFiles::Prepare); true once Art answers
  // without reading or waiting.
  static bool PrepareArt(const TerraformEventConfig& config);
  static terraform::PlanetLayoutRequest Request(const TerraformEventConfig& config, std::int32_t planet);
  // The icon of `planet` (drawn once per authored planet and configuration).
  static SpritePtr Icon(const TerraformEventConfig& config, std::int32_t planet);
};

}  // namespace orv::events
