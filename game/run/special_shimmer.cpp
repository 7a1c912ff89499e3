/*
 * Draws a planet's cells from two lookup textures and makes tiles 2 to 5 flash toward white, with
 * the timing worked out in the vertex stage. That stage fetches the cell's tile and colour, pushes
 * empty or out of window cells off the screen and mixes in the lift. Material hands out the shared
 * material that carries period and strength. The C++ Lift repeats the formula of the GLSL Lift, so
 * a change to a constant in one must be made in the other.
 */
#include "game/run/special_shimmer.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "engine/render/shader.h"

namespace orv::run {

namespace {

// The cell grid's own vertex stage (same uniforms, filled by the grid's property block) with the
// beat added for the special tiles 2 to 5.
const char* kVertex = R"(
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
uniform vec4 orv_Time;
uniform sampler2D _CellTiles;
uniform sampler2D _CellColors;
uniform vec4 _CellWindow;
uniform vec4 _CellPitch;
uniform vec4 _TileUv[32];
uniform vec4 _TileRect[32];
uniform vec4 _Color;
uniform vec4 _CellTint;
uniform float _ShimmerPeriod;
uniform float _ShimmerStrength;
out vec4 v_color;
out vec2 v_uv;
float Lift(int tile, ivec2 cell, float t) {
  if (tile < 2 || tile > 5 || _ShimmerPeriod <= 0.0) return 0.0;
  uint h = ((uint(cell.x) * 73856093u) ^ (uint(cell.y) * 19349663u)) & 1023u;
  float period = tile == 2 ? 0.42 * _ShimmerPeriod : _ShimmerPeriod;
  float u = fract((t - float(h) / 1024.0 * period) / period);
  float k = tile == 2 ? 14.0 : 5.0;
  return _ShimmerStrength * exp(-k * u);
}
void main() {
  ivec2 local = ivec2(a_uv + 0.5);
  int tile = 0;
  ivec2 cell = ivec2(_CellWindow.xy + 0.5) + local;
  if (local.x < int(_CellWindow.z + 0.5) && local.y < int(_CellWindow.w + 0.5))
    tile = int(texelFetch(_CellTiles, cell, 0).r * 255.0 + 0.5);
  if (tile <= 0 || tile >= 32) {
    gl_Position = vec4(4.0, 4.0, 4.0, 1.0);
    v_color = vec4(0.0);
    v_uv = vec2(0.0);
    return;
  }
  vec4 r = _TileRect[tile];
  vec4 uv = _TileUv[tile];
  vec2 centre = vec2(cell) * _CellPitch.xy + 0.5 * _CellPitch.zw;
  vec2 p = centre + mix(r.xy, r.zw, a_position.xy);
  gl_Position = orv_MatrixVP * (orv_ObjectToWorld * vec4(p, 0.0, 1.0));
  vec4 c = texelFetch(_CellColors, cell, 0) * _Color * _CellTint;
  c.rgb = mix(c.rgb, vec3(1.0), Lift(tile, cell, orv_Time.y));
  v_color = c;
  v_uv = mix(uv.xy, uv.zw, a_position.xy);
}
)";

// A u below -0.5 marks a tile without a picture: it is filled with plain white, so the cell shows
// its vertex colour alone.
const char* kFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 o_color;
void main() {
  vec4 t = v_uv.x < -0.5 ? vec4(1.0) : texture(_MainTex, v_uv);
  o_color = t * v_color;
}
)";

ShaderPtr ShimmerShader() {
  if (ShaderPtr s = Shader::Find(SpecialShimmer::kShaderName)) return s;
  ShaderDesc d;
  d.name = SpecialShimmer::kShaderName;
  d.vertex = kVertex;
  d.fragment = kFragment;
  d.properties = {{"_MainTex", PropertyType::Texture, {}, "white"},
                  {"_Color", PropertyType::Color, {1, 1, 1, 1}, "white"},
                  {"_CellTiles", PropertyType::Texture, {}, "black"},
                  {"_CellColors", PropertyType::Texture, {}, "white"},
                  {"_CellTint", PropertyType::Color, {1, 1, 1, 1}, "white"},
                  {"_ShimmerPeriod", PropertyType::Float, {0.8f, 0, 0, 0}, "white"},
                  {"_ShimmerStrength", PropertyType::Float, {0.35f, 0, 0, 0}, "white"}};
  d.blend = BlendMode::Alpha;
  d.render_queue = kTransparentQueue;
  d.tags = {{"RenderType", "Transparent"}};
  return Shader::Register(std::move(d));
}

}  // namespace

MaterialPtr SpecialShimmer::Material(float period, float strength) {
  // One material per setting, shared by every planet drawn with it (so they batch alike).
  static std::map<std::pair<float, float>, MaterialPtr> cache;
  ShaderPtr shader = ShimmerShader();
  // The first request for a setting inserts a null entry, which the check below fills through the
  // reference. Since the result is shared, a value changed on it shows on every planet that uses
  // the same pair.
  MaterialPtr& m = cache[{period, strength}];
  // A registry reset replaces the shader: the material follows it.
  if (!m || m->GetShader() != shader) {
    m = orv::Material::Create(shader);
    m->name = "PlanetCellsShimmer";
    m->SetFloat("_ShimmerPeriod", period);
    m->SetFloat("_ShimmerStrength", strength);
  }
  return m;
}

// The lift jumps to `strength` when a beat starts and then decays. Halfway through, u = 0.5 leaves
// exp(-2.5), about 8 percent of it, for tiles 3 to 5 and exp(-7), about 0.1 percent, for tile 2.
float SpecialShimmer::Lift(int tile, int x, int y, float t, float period, float strength) {
  if (tile < 2 || tile > 5 || period <= 0) return 0;
  // Unsigned arithmetic wraps as the shader's uint does, also for negative coordinates. Cell (1,
  // 0) gives 73856093 & 1023 = 93, so its beat starts 93/1024 of a period late.
  const std::uint32_t h =
      ((static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u)) & 1023u;
  const float p = tile == 2 ? 0.42f * period : period;
  const float v = (t - static_cast<float>(h) / 1024.0f * p) / p;
  // Subtracting the floor matches GLSL fract and keeps u in [0, 1) when v is negative: at t = 0 a
  // hash of 93 gives v = -0.09 and u = 0.91, the tail of the beat before.
  const float u = v - std::floor(v);
  return strength * std::exp(-(tile == 2 ? 14.0f : 5.0f) * u);
}

}  // namespace orv::run
