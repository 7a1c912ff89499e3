/*
 * Turns the event configuration into what drawing a planet needs: its art, its layout request and
 * its icon. Art and PrepareArt resolve the same path, so the file prepared is the one Art asks
 * for. Icon draws from Art and Request, and only when the icon cache holds nothing for that
 * planet.
 */
#include "game/events/terraform/scene/terraform_planet_look.h"

#include "game/events/terraform/planet_art_files.h"
#include "game/events/terraform/planet_icon.h"
#include "game/events/terraform/scene/terraform_planet_icons.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

Color ToColor(const TerraformColor& c) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

std::string TerraformPlanetLook::ArtPath(const TerraformEventConfig& config) {
  return terraform::PlanetArtFiles::Resolve(config->PlanetArt, Loc::AssetDir());
}

const terraform::PlanetArtPlanet* TerraformPlanetLook::Art(const TerraformEventConfig& config, std::int32_t planet) {
  // The file stays kept by the reader; its planets live as long as it does.
  const auto file = terraform::PlanetArtFiles::For(ArtPath(config));
  return file ? file->art.Get(config.ArtPlanet(planet)) : nullptr;
}

bool TerraformPlanetLook::PrepareArt(const TerraformEventConfig& config) {
  return terraform::PlanetArtFiles::Prepare(ArtPath(config));
}

terraform::PlanetLayoutRequest TerraformPlanetLook::Request(const TerraformEventConfig& config, std::int32_t planet) {
  terraform::PlanetLayoutRequest request;
  request.planet = planet;
  request.grid_size = config->GridSize;
  request.caps = config.StationCaps(planet);
  // The caps come first because their count sets how many station colours follow, in the same
  // order.
  for (std::int32_t s = 0; s < static_cast<std::int32_t>(request.caps.size()); ++s)
    request.station_colors.push_back(ToColor(config.StationColor(planet, s)));
  // Without a definition the dead colour and block budget keep the request's defaults.
  if (const TerraformPlanetDef* def = config.PlanetDef(planet)) {
    request.dead = ToColor(def->Barren);
    request.block_budget = def->Blocks;
  }
  return request;
}

SpritePtr TerraformPlanetLook::Icon(const TerraformEventConfig& config, std::int32_t planet) {
  const std::int32_t authored = config.ArtPlanet(planet);
  // Get runs the painter before it returns, so holding config by reference is enough. The config's
  // address is the cache's owner: asking through a copy would empty the cache.
  return terraform::TerraformPlanetIcons::Get(&config, authored, [&config, authored] {
    const terraform::PlanetLayoutRequest r = Request(config, authored);
    return terraform::PaintPlanetIcon(Art(config, authored), static_cast<int>(r.caps.size()), r.station_colors);
  });
}

}  // namespace orv::events
