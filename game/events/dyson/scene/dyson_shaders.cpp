/*
 * Builds the Dyson scene's three shaders from GLSL text held as strings. They share one vertex
 * stage, which hands on the vertex colour, the uv and the world position. The star and the
 * backdrop measure distance from that position, while the light takes its radius and ring column
 * from the uv. Each fragment multiplies its result by the vertex colour, so a mesh can tint or
 * fade it. The property lists name the uniforms and give their defaults, so a uniform renamed in
 * the text must be renamed in its list too.
 */
#include "game/events/dyson/scene/dyson_shaders.h"

#include "engine/render/builtin_shaders.h"
#include "game/events/framework/scene_shader.h"

namespace orv::events {
namespace {

// Positions reach the fragment stage in the star's frame: the star sits at the origin and every
// shape drawn here is round about it, so the world's turn does not matter.
const char* kRadialVertex = R"(
out vec4 v_color;
out vec2 v_uv;
out vec2 v_pos;
void main() {
  vec4 world = orv_ObjectToWorld * vec4(a_position, 1.0);
  gl_Position = orv_MatrixVP * world;
  v_color = a_color;
  v_uv = a_uv;
  v_pos = world.xy;
}
)";

// The body brightens towards its centre and glows along the drained edge; the drained part is a
// dark ring of cooling crust.
const char* kStarFragment = R"(
in vec2 v_uv;
in vec2 v_pos;
uniform vec4 _Body;
uniform vec4 _Drained;
uniform vec4 _Glow;
uniform float _Edge;
out vec4 o_color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
  float r = length(v_pos);
  float edge = max(_Edge, 0.0);
  float inside = 1.0 - smoothstep(edge - 0.15, edge + 0.15, r);
  float core = edge > 0.0 ? clamp(1.0 - r / edge, 0.0, 1.0) : 0.0;
  vec3 body = mix(_Body.rgb, _Glow.rgb, 0.55 * core * core + 0.12);
  float rim = exp(-abs(r - edge) * 1.6) * step(0.01, edge);
  // The drained crust: slow mottling of cooling matter, warmer towards the body.
  float n = 0.65 * Noise(v_pos * 0.09) + 0.35 * Noise(v_pos * 0.31 + 17.0);
  float warm = exp(-max(r - edge, 0.0) * 0.08);
  vec3 crust = _Drained.rgb * (0.75 + 0.5 * n) + _Glow.rgb * 0.07 * warm;
  vec3 c = mix(crust, body, inside) + _Glow.rgb * rim * 0.35;
  o_color = vec4(c, 1.0) * v_color;
}
)";

// uv: x the ring column (0..N clockwise from the top), y the distance from the star's centre.
const char* kLightFragment = R"(
in vec2 v_uv;
in vec2 v_pos;
uniform vec4 _Color;
uniform float _Intensity;
uniform float _Shimmer;
uniform float _ShadowStrength;
uniform float _Softness;
uniform float _LightTime;
uniform float _Columns;
uniform float _Surface;
uniform float _RingRadius;
uniform float _Reach;
uniform sampler2D _ShadowMap;
out vec4 o_color;
void main() {
  float r = v_uv.y;
  float d = max(r - _Surface, 0.0);
  float fall = 1.0 - clamp(d / max(_Reach, 0.01), 0.0, 1.0);
  fall = fall * fall * fall;
  float rise = smoothstep(_Surface - 3.0, _Surface + 0.5, r);
  float shimmer = 1.0 + 0.07 * _Shimmer * sin(_LightTime * 1.3 + v_uv.x * 0.9)
                      + 0.04 * _Shimmer * sin(_LightTime * 2.7 - v_uv.x * 0.37);
  float built = texture(_ShadowMap, vec2(v_uv.x / max(_Columns, 1.0), 0.5)).r;
  float soft = max(_Softness, 0.01) * 6.0;
  float behind = smoothstep(_RingRadius - soft, _RingRadius + soft, r);
  float shade = 1.0 - _ShadowStrength * built * behind;
  float a = 0.42 * fall * rise * shimmer * shade * _Intensity;
  o_color = vec4(_Color.rgb, clamp(a, 0.0, 1.0)) * v_color;
}
)";

// Space behind the ring: the scene's background, a faint warm haze about the star and sparse
// fixed stars.
const char* kBackdropFragment = R"(
in vec2 v_uv;
in vec2 v_pos;
uniform vec4 _Background;
uniform vec4 _Haze;
uniform float _HazeRadius;
out vec4 o_color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
  vec2 cell = floor(v_pos * 0.35);
  float h = Hash(cell);
  vec2 spot = cell + 0.25 + 0.5 * vec2(Hash(cell + 7.1), Hash(cell + 3.3));
  float star = step(0.95, h) * (1.0 - smoothstep(0.01, 0.09, length(v_pos * 0.35 - spot)));
  float haze = exp(-length(v_pos) / max(_HazeRadius, 1.0));
  vec3 c = _Background.rgb + _Haze.rgb * haze * 0.22 + vec3(0.55, 0.62, 0.8) * star * (0.25 + 0.45 * fract(h * 13.0));
  o_color = vec4(c, 1.0) * v_color;
}
)";

// Pairs a fragment text with the shared vertex stage. A fragment's inputs must therefore be among
// v_color, v_uv and v_pos, and a change to those outputs touches all three shaders.
ShaderPtr Find(const char* name, const char* fragment, std::vector<ShaderProperty> props, BlendMode blend) {
  return SceneShader(name, kRadialVertex, fragment, std::move(props), blend);
}

}  // namespace

ShaderPtr DysonStarShader() {
  return Find("Dyson/Star", kStarFragment,
              {{"_Body", PropertyType::Color, {0.17f, 0.07f, 0.03f, 1}},
               {"_Drained", PropertyType::Color, {0.05f, 0.04f, 0.06f, 1}},
               {"_Glow", PropertyType::Color, {1, 0.55f, 0.2f, 1}},
               {"_Edge", PropertyType::Float, {1, 0, 0, 0}}},
              BlendMode::Alpha);
}

// Light falls off with the cube of the remaining reach: with surface 4 and reach 42, radius 25 is
// halfway out and keeps 0.5 cubed, or 0.125. The two shimmer waves add at most 0.11 either way at
// "_Shimmer" 1, and they stand still unless "_LightTime" is advanced.
ShaderPtr DysonStarLightShader() {
  // The shadow map is read by column, uv.x / "_Columns", and its red channel says how far that
  // column blocks the light. The shadow fades in around "_RingRadius" over "_Softness" * 6 on each
  // side, so the defaults 5 and 0.2 blend from 3.8 to 6.2. Beyond that a fully built column lets 1
  // - 0.85 = 0.15 of the light through.
  return Find("Dyson/StarLight", kLightFragment,
              {{"_Color", PropertyType::Color, {1, 0.55f, 0.2f, 1}},
               {"_Intensity", PropertyType::Float, {1, 0, 0, 0}},
               {"_Shimmer", PropertyType::Float, {1, 0, 0, 0}},
               {"_ShadowStrength", PropertyType::Float, {0.85f, 0, 0, 0}},
               {"_Softness", PropertyType::Float, {0.2f, 0, 0, 0}},
               {"_LightTime", PropertyType::Float, {0, 0, 0, 0}},
               {"_Columns", PropertyType::Float, {1, 0, 0, 0}},
               {"_Surface", PropertyType::Float, {4, 0, 0, 0}},
               {"_RingRadius", PropertyType::Float, {5, 0, 0, 0}},
               {"_Reach", PropertyType::Float, {42, 0, 0, 0}},
               {"_ShadowMap", PropertyType::Texture, {}, "black"}},
              BlendMode::Additive);
}

// Stars sit in square cells about 2.9 units wide (1 / 0.35), and roughly one cell in twenty passes
// the 0.95 threshold. The spot stays between 0.25 and 0.75 of its cell and its radius is 0.09, so
// no star is cut at a cell border. The haze drops to about 37% at "_HazeRadius".
ShaderPtr DysonBackdropShader() {
  return Find("Dyson/Backdrop", kBackdropFragment,
              {{"_Background", PropertyType::Color, {0.03f, 0.035f, 0.085f, 1}},
               {"_Haze", PropertyType::Color, {1, 0.55f, 0.2f, 1}},
               {"_HazeRadius", PropertyType::Float, {60, 0, 0, 0}}},
              BlendMode::Opaque);
}

}  // namespace orv::events
