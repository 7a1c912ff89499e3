#pragma once
// The exoplanet scene's five shaders: the backdrop grid, the galaxy body (arm, core, black hole,
// accretion disk, far galaxies) drawn in galaxy coordinates through "_ExoWorldToGalaxy", star
// sprites with spikes and the own marker, orbit rings with the locked ring and the reveal, and
// planets with their body colour, glow and rings. Registered once, found by name after.
// The configuration may name others: its names are looked up among the registered shaders and
// fonts, and what it does not name, or names but the program does not know, is the built-in one.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/shader.h"
#include "engine/ui/font.h"
#include "game/events/exoplanet/exoplanet_config.h"

namespace orv::events {

ShaderPtr ExoplanetGridShader();
ShaderPtr ExoplanetSkyShader();
ShaderPtr ExoplanetStarShader();
ShaderPtr ExoplanetOrbitShader();
ShaderPtr ExoplanetPlanetShader();

struct ExoplanetSceneAssets {
  ShaderPtr grid, sky, star, orbit, planet;
  std::shared_ptr<ui::Font> font;  // none: the labels' default font
  // "GridShader \"Name\"" for every name set but not known (its built-in stands in).
  std::vector<std::string> unknown;
};
// The configured shaders and font, by name. The program keeps no named materials or screen
// templates, so a set BackdropMaterial or ScreenTemplate is unknown too (the built-in backdrop
// values and screen stand in).
ExoplanetSceneAssets ExoplanetSceneAssetsOf(const ExoplanetEventConfig& config);

}  // namespace orv::events
