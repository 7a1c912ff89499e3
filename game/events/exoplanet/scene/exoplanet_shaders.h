#pragma once
// The exoplanet scene's five shaders: the backdrop grid, the galaxy body (arm, core, black hole,
// accretion disk, far galaxies) drawn in galaxy coordinates through "_ExoWorldToGalaxy", star
// sprites with spikes and the own marker, orbit rings with the locked ring and the reveal, and
// planets with their body colour, glow and rings. Registered once, found by name after.
#include "engine/render/shader.h"

namespace orv::events {

ShaderPtr ExoplanetGridShader();
ShaderPtr ExoplanetSkyShader();
ShaderPtr ExoplanetStarShader();
ShaderPtr ExoplanetOrbitShader();
ShaderPtr ExoplanetPlanetShader();

}  // namespace orv::events
