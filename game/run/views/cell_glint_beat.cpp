/*
 * Adds a timed flash for tiles 2 to 5 to the cell grid renderer's own shader by handing it extra
 * declarations and one colour line. Material registers that shader on first use and keeps one
 * material per period and strength. The C++ Lift mirrors the GLSL one, so their constants must
 * change together.
 */
#include "game/run/views/cell_glint_beat.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "engine/render/cell_grid_renderer.h"
#include "engine/render/shader.h"

namespace orv::run {

namespace {

// The beat of the special tiles 2 to 5, added to the cell grid's own shader.
const char* kLiftDeclarations = R"(
uniform vec4 orv_Time;
uniform float _ShimmerPeriod;
uniform float _ShimmerStrength;
float Lift(int tile, ivec2 cell, float t) {
  if (tile < 2 || tile > 5 || _ShimmerPeriod <= 0.0) return 0.0;
  uint h = ((uint(cell.x) * 73856093u) ^ (uint(cell.y) * 19349663u)) & 1023u;
  float period = tile == 2 ? 0.42 * _ShimmerPeriod : _ShimmerPeriod;
  float u = fract((t - float(h) / 1024.0 * period) / period);
  float k = tile == 2 ? 14.0 : 5.0;
  return _ShimmerStrength * exp(-k * u);
}
)";
// Relies on the host shader having c, tile and cell in scope at this point. Only rgb is mixed, so
// alpha stays as it was: a lift of 0.35 takes a channel from 0.2 to 0.48.
const char* kLiftColour = "  c.rgb = mix(c.rgb, vec3(1.0), Lift(tile, cell, orv_Time.y));";

ShaderPtr ShimmerShader() {
  if (ShaderPtr s = Shader::Find(SpecialShimmer::kShaderName)) return s;
  return Shader::Register(CellGridRenderer::CellShaderDesc(
      SpecialShimmer::kShaderName, kLiftDeclarations, kLiftColour,
      {{"_ShimmerPeriod", PropertyType::Float, {0.8f, 0, 0, 0}, "white"},
       {"_ShimmerStrength", PropertyType::Float, {0.35f, 0, 0, 0}, "white"}}));
}

}  // namespace

MaterialPtr SpecialShimmer::Material(float period, float strength) {
  // One material per setting, shared by every planet drawn with it (so they batch alike).
  static std::map<std::pair<float, float>, MaterialPtr> cache;
  ShaderPtr shader = ShimmerShader();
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

// For tile 2 at (0, 1) with period 1, the hash is 159 and the beat lasts 0.42 s, starting 0.065 s
// late. At t = 0.1 this gives u = 0.083 and a lift of about 0.31 * strength.
float SpecialShimmer::Lift(int tile, int x, int y, float t, float period, float strength) {
  if (tile < 2 || tile > 5 || period <= 0) return 0;
  const std::uint32_t h =
      ((static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u)) & 1023u;
  const float p = tile == 2 ? 0.42f * period : period;
  const float v = (t - static_cast<float>(h) / 1024.0f * p) / p;
  const float u = v - std::floor(v);
  return strength * std::exp(-(tile == 2 ? 14.0f : 5.0f) * u);
}

}  // namespace orv::run
