/*
 * Holds the GLSL text of the built-in shaders and assembles it, with default properties and blend
 * state, into three shader descriptions. A vertex stage hands v_color and v_uv to its fragment
 * stage, so those names and types must agree within a pair. The sprite and particle shaders share
 * both stages and differ in their blend setup; the glow shader has its own pair.
 */
#include "engine/render/builtin_shaders.h"

namespace orv {

// External linkage comes from the extern declaration in the header; a const pointer defined
// without it would be private to this source.
const char* const kTintedVertexShader = R"(
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
uniform vec4 _Color;
out vec4 v_color;
out vec2 v_uv;
void main() {
  gl_Position = orv_MatrixVP * (orv_ObjectToWorld * vec4(a_position, 1.0));
  v_color = a_color * _Color;
  v_uv = a_uv;
}
)";

}  // namespace orv

namespace orv::render_detail {

namespace {

// The colour is not multiplied by its alpha here, so the blend state has to do that weighting, as
// SrcAlpha does in the particle defaults.
const char* kTexturedFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() {
  o_color = texture(_MainTex, v_uv) * v_color;
}
)";

// The glow textures carry the hard core mask in red and the soft halo in alpha. The core,
// sharpened by _CorePower, whitens the line's colour; the halo carries it outwards. The result
// is premultiplied so that the default One/One factors add light.
const char* kGlowVertex = R"(
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
uniform vec4 _BaseColor;
uniform vec4 _Color;
out vec4 v_color;
out vec2 v_uv;
void main() {
  gl_Position = orv_MatrixVP * (orv_ObjectToWorld * vec4(a_position, 1.0));
  v_color = a_color * _BaseColor * _Color;
  v_uv = a_uv;
}
)";

// The floor on _CorePower avoids pow(0, 0), which GLSL leaves undefined. With red 0.5 and a power
// of 2 the core is 0.25, so the colour moves 0.1875 of the way to white.
const char* kGlowFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform float _CorePower;
out vec4 o_color;
void main() {
  vec4 t = texture(_MainTex, v_uv);
  float core = pow(clamp(t.r, 0.0, 1.0), max(_CorePower, 0.001));
  float halo = t.a;
  vec3 rgb = mix(v_color.rgb, vec3(1.0), core * 0.75);
  float a = clamp(max(halo, core) * v_color.a, 0.0, 1.0);
  o_color = vec4(rgb * a, a);
}
)";

// The number goes into the first of four slots and the rest are zero, so scalars and colours share
// one layout.
ShaderProperty Float(const char* name, float v) { return {name, PropertyType::Float, {v, 0, 0, 0}, "white"}; }
ShaderProperty Colour(const char* name, Color c) { return {name, PropertyType::Color, {c.r, c.g, c.b, c.a}, "white"}; }
ShaderProperty Tex(const char* name) { return {name, PropertyType::Texture, {}, "white"}; }

}  // namespace

// Builds a new list on each call, so a caller can change its copy freely.
std::vector<ShaderDesc> BuiltinShaderDescs() {
  std::vector<ShaderDesc> out;

  ShaderDesc sprite;
  sprite.name = kSpriteDefault;
  sprite.vertex = kTintedVertexShader;
  sprite.fragment = kTexturedFragment;
  // These names must match the uniforms in the GLSL text letter for letter.
  sprite.properties = {Tex("_MainTex"), Colour("_Color", Color::white())};
  sprite.blend = BlendMode::Alpha;
  sprite.render_queue = kTransparentQueue;
  sprite.tags = {{"RenderType", "Transparent"}, {"Queue", "Transparent"}};
  out.push_back(sprite);

  ShaderDesc particles;
  particles.name = kParticlesUnlit;
  particles.vertex = kTintedVertexShader;
  particles.fragment = kTexturedFragment;
  // The blend factors are enum values stored as floats, next to the Custom blend mode set below.
  particles.properties = {Tex("_MainTex"), Colour("_Color", Color::white()),
                          Float("_SrcBlend", static_cast<float>(BlendFactor::SrcAlpha)),
                          Float("_DstBlend", static_cast<float>(BlendFactor::OneMinusSrcAlpha))};
  particles.blend = BlendMode::Custom;
  particles.render_queue = kTransparentQueue;
  particles.tags = {{"RenderType", "Transparent"}};
  out.push_back(particles);

  ShaderDesc glow;
  glow.name = kGlowLine;
  glow.vertex = kGlowVertex;
  glow.fragment = kGlowFragment;
  // The first four names are uniforms of the glow stages; the others do not occur in that GLSL
  // text.
  glow.properties = {Tex("_MainTex"),
                     Colour("_BaseColor", Color::white()),
                     Colour("_Color", Color::white()),
                     Float("_CorePower", 1.0f),
                     Float("_Surface", 1.0f),
                     Float("_Blend", 2.0f),
                     Float("_SrcBlend", static_cast<float>(BlendFactor::One)),
                     Float("_DstBlend", static_cast<float>(BlendFactor::One)),
                     Float("_ZWrite", 0.0f),
                     Float("_Cull", 0.0f),
                     Float("_AlphaClip", 0.0f),
                     Float("_ReceiveShadows", 0.0f)};
  // One/One adds the source as it is, which works because the fragment stage has already
  // multiplied the colour by alpha.
  glow.blend = BlendMode::Custom;
  glow.render_queue = kTransparentQueue;
  glow.tags = {{"RenderType", "Transparent"}};
  out.push_back(glow);

  return out;
}

}  // namespace orv::render_detail
