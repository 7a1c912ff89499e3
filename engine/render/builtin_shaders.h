#pragma once
// The shaders the engine ships: registered on first use of the shader registry.
#include <vector>

#include "engine/render/shader.h"

namespace orv {

// The vertex stage most 2D shaders share: position through the object and view-projection
// matrices, vertex colour tinted by _Color, uv passed through (outputs v_color and v_uv).
extern const char* const kTintedVertexShader;

}  // namespace orv

namespace orv::render_detail {

inline constexpr const char* kSpriteDefault = "Sprites/Default";
inline constexpr const char* kParticlesUnlit = "Particles/Unlit";
inline constexpr const char* kGlowLine = "Orvantis/FxGlowLine";

std::vector<ShaderDesc> BuiltinShaderDescs();

}  // namespace orv::render_detail
