#pragma once
// The Dyson scene's own shaders: the star's body (undrained inside "_Edge", drained outside), its
// light spreading over the ring with the ring's shadow, and the backdrop's faint stars.
#include "engine/render/shader.h"

namespace orv::events {

ShaderPtr DysonStarShader();
ShaderPtr DysonStarLightShader();
ShaderPtr DysonBackdropShader();

}  // namespace orv::events
