#pragma once
// The shaders the engine ships: registered on first use of the shader registry.
#include <vector>

#include "engine/render/shader.h"

namespace orv::render_detail {

inline constexpr const char* kSpriteDefault = "Sprites/Default";
inline constexpr const char* kParticlesUnlit = "Particles/Unlit";
inline constexpr const char* kGlowLine = "Orvantis/FxGlowLine";

std::vector<ShaderDesc> BuiltinShaderDescs();

}  // namespace orv::render_detail
