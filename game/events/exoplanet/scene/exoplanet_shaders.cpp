/*
 * Holds the GLSL of the scene's five shaders and hands them out, either built in or replaced by a
 * configured name. Much of the per-object data travels inside the vertices: position z and the UVs
 * carry packed numbers that the stages unpack, so the code that fills the meshes has to pack them
 * in exactly the same way. Grid, sky, orbit and planet share one vertex stage, while stars grow
 * their own quads around a centre. Sizes that must stay readable are measured against
 * _ExoPixelWorld, the world length of one pixel. ExoplanetSceneAssetsOf requests the built-in
 * shaders first, then applies the configuration's names over them.
 */
#include "game/events/exoplanet/scene/exoplanet_shaders.h"

#include <vector>

#include "game/events/framework/scene_shader.h"

namespace orv::events {
namespace {

// Screen quads and meshes whose vertices are where they are drawn: the fragment stage gets the
// world position and, for the galaxy's own layers, the packed z; v_factor is a planet quad's
// half size in planet radii (the same at its four corners).
const char* kPlainVertex = R"(
out vec4 v_color;
out vec2 v_uv;
out vec2 v_pos;
out float v_z;
out float v_factor;
void main() {
  vec4 world = orv_ObjectToWorld * vec4(a_position.xy, 0.0, 1.0);
  gl_Position = orv_MatrixVP * world;
  v_color = a_color;
  v_uv = a_uv;
  v_pos = world.xy;
  v_z = a_position.z;
  v_factor = length(a_uv) * 0.70710678;
}
)";

// The backdrop: the scene's background with a faint line grid in world units, coarser as the
// view zooms out so that lines never crowd.
const char* kGridFragment = R"(
in vec2 v_uv;
in vec2 v_pos;
in float v_z;
uniform vec4 _LineColor;
uniform vec4 _BackgroundColor;
uniform float _LineDistance;
uniform float _LineWidth;
uniform float _ExoPixelWorld;
out vec4 o_color;
float Lines(vec2 p, float spacing, float width) {
  vec2 g = abs(fract(p / spacing + 0.5) - 0.5) * spacing;
  float d = min(g.x, g.y);
  return 1.0 - smoothstep(width * 0.5, width * 0.5 + _ExoPixelWorld, d);
}
void main() {
  float px = max(_ExoPixelWorld, 1e-5);
  float base = max(_LineDistance, 0.01);
  float level = max(0.0, ceil(log(px * 14.0 / base) / log(4.0)));
  float spacing = base * pow(4.0, level);
  float w = max(_LineWidth * pow(4.0, level) * 0.5, px);
  float a = Lines(v_pos, spacing, w);
  // The next coarser grid takes over smoothly.
  float t = clamp(log(px * 14.0 / base) / log(4.0) - (level - 1.0), 0.0, 1.0);
  a *= mix(1.0, 0.55, t);
  o_color = vec4(mix(_BackgroundColor.rgb, _LineColor.rgb, a), 1.0);
}
)";

// The galaxy body in galaxy coordinates: a logarithmic arm r = a e^(theta / k), the core's glow,
// the black hole with its hot rim and turning accretion disk, and the far galaxies as small
// tilted spirals.
const char* kSkyFragment = R"(
in vec2 v_uv;
in vec2 v_pos;
in float v_z;
uniform mat4 _ExoWorldToGalaxy;
uniform float _ExoTime;
uniform float _ExoPixelWorld;
uniform vec4 _ArmColor;
uniform vec4 _ArmOuterColor;
uniform vec4 _DiskHotColor;
uniform vec4 _DiskWarmColor;
uniform vec4 _CoreColor;
uniform vec4 _RingColor;
uniform float _ArmInner;
uniform float _ArmOuter;
uniform float _Twist;
uniform float _BhRadius;
uniform float _DiskRadius;
uniform float _DiskSpin;
uniform vec4 _Far[12];
uniform float _FarCount;
uniform float _GalaxyAlpha;
uniform float _FarAlpha;
uniform float _Dim;
out vec4 o_color;
const float TAU = 6.2831853;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
// Closeness to a spiral arm in [0, 1], measured across the arm in radians of winding.
float Arm(float r, float theta, float a, float k, float width) {
  float along = k * log(max(r, 1e-3) / a);
  float d = mod(theta - along + 0.5 * TAU, TAU) - 0.5 * TAU;
  return exp(-d * d / (width * width));
}
void main() {
  vec2 g = (_ExoWorldToGalaxy * vec4(v_pos, 0.0, 1.0)).xy;
  float r = length(g);
  float theta = atan(g.y, g.x);
  vec3 c = vec3(0.0);
  float a = 0.0;
  if (_GalaxyAlpha > 0.001) {
    float t = clamp((r - _ArmInner) / max(_ArmOuter - _ArmInner, 1.0), 0.0, 1.0);
    float reach = 1.0 - smoothstep(_ArmOuter * 0.92, _ArmOuter * 1.18, r);
    float inner = smoothstep(_DiskRadius * 0.6, _ArmInner, r);
    float arm = Arm(r, theta, _ArmInner, _Twist, mix(0.34, 0.52, t)) * reach * inner;
    float n = 0.6 + 0.4 * Noise(g * 0.02) + 0.25 * Noise(g * 0.07);
    vec3 armc = mix(_ArmColor.rgb, _ArmOuterColor.rgb, t);
    float haze = exp(-r / max(_ArmOuter * 0.45, 1.0)) * 0.35;
    c += armc * arm * n * 0.55 + _CoreColor.rgb * haze * 0.5;
    float core = exp(-pow(r / max(_ArmInner * 0.7, 1.0), 2.0));
    c += _CoreColor.rgb * core * 0.5;
    a = clamp(arm * 0.6 + haze + core * 0.6, 0.0, 1.0) * _GalaxyAlpha;
    c *= _GalaxyAlpha;
  }
  // The black hole and its disk show at every zoom when on screen.
  float disk = smoothstep(_BhRadius, _BhRadius * 1.25, r) * (1.0 - smoothstep(_DiskRadius * 0.7, _DiskRadius, r));
  float swirl = 0.65 + 0.35 * sin(theta * 3.0 + log(max(r, 1.0)) * 6.0 - _ExoTime * _DiskSpin * 2.0);
  float heat = clamp(1.0 - (r - _BhRadius) / max(_DiskRadius - _BhRadius, 1.0), 0.0, 1.0);
  c += mix(_DiskWarmColor.rgb, _DiskHotColor.rgb, heat * heat * heat) * disk * swirl * 0.45 * (0.35 + 0.65 * heat);
  float rim = exp(-abs(r - _BhRadius * 1.08) / max(_BhRadius * 0.06, _ExoPixelWorld));
  c += _RingColor.rgb * rim;
  a = max(a, max(disk * swirl * 0.45 * (0.35 + 0.65 * heat), rim));
  float hole = 1.0 - smoothstep(_BhRadius * 0.96, _BhRadius * 1.02, r);
  c = mix(c, vec3(0.0), hole);
  a = max(a, hole);
  if (_FarAlpha > 0.001) {
    for (int i = 0; i < 12; ++i) {
      if (float(i) >= _FarCount) break;
      vec4 f = _Far[i];
      vec2 d = g - f.xy;
      float cs = cos(f.w), sn = sin(f.w);
      d = vec2(cs * d.x + sn * d.y, -sn * d.x + cs * d.y);
      d.y *= 2.2;
      float fr = length(d) / max(f.z, 1.0);
      if (fr > 1.2) continue;
      float ft = atan(d.y, d.x);
      float fa = Arm(fr * 10.0 + 1.0, ft, 1.0, 2.5, 0.9) * (1.0 - smoothstep(0.5, 1.0, fr));
      float fc = exp(-fr * fr * 40.0);
      vec3 fcol = mix(_ArmOuterColor.rgb, _ArmColor.rgb, Hash(vec2(float(i), 3.0)));
      float fx = (fa * 0.35 + fc) * _FarAlpha;
      c += (fcol * fa * 0.35 + _CoreColor.rgb * fc) * _FarAlpha;
      a = max(a, fx);
    }
  }
  o_color = vec4(c * (1.0 - 0.6 * _Dim), clamp(a, 0.0, 1.0) * (1.0 - 0.6 * _Dim));
}
)";

// Star quads arrive as four vertices at the star's centre: z the radius, the UV's signs the
// corner, |u| - 1 the kind (0 field star, 1 a member, 2 the own star) and |v| - 1 the spikes.
const char* kStarVertex = R"(
uniform float _ExoPixelWorld;
out vec4 v_color;
out vec2 v_corner;
out float v_kind;
out float v_spikes;
out float v_size;
void main() {
  vec2 corner = sign(a_uv);
  float kind = abs(a_uv.x) - 1.0;
  float spikes = abs(a_uv.y) - 1.0;
  float px = max(_ExoPixelWorld, 1e-5);
  // Field stars are a few pixels at every zoom; members reach out for their glow and spikes.
  float half_size = kind < 0.5 ? px * 3.0 : max(a_position.z * 4.2, px * 9.0);
  vec4 world = orv_ObjectToWorld * vec4(a_position.xy + corner * half_size, 0.0, 1.0);
  gl_Position = orv_MatrixVP * world;
  v_color = a_color;
  v_corner = corner;
  v_kind = kind;
  v_spikes = spikes;
  // A member's body never shrinks below a couple of pixels: seen from afar it is a coloured dot.
  v_size = kind < 0.5 ? 0.0 : max(a_position.z, px * 2.2) / half_size;
}
)";

// Distances here are in half quads, so a star of radius 10 at 0.5 world units per pixel has a quad
// reaching 42 and a body of 10 / 42 = 0.24. The glow has dropped below 1% at r = 1 for that body,
// which keeps the square's edge from showing; a field star's dot ends near 0.7% for the same
// reason. The marker ring lies at 2.4 bodies, here 0.57, still inside the quad. Making the ring or
// glow wider therefore also needs a larger factor than 4.2 in the vertex stage. The kind is
// compared at 0.5 and 1.5 because it arrives as an interpolated float.
const char* kStarFragment = R"(
in vec2 v_corner;
in float v_kind;
in float v_spikes;
in float v_size;
uniform float _ExoSpikeAlpha;
uniform float _ExoMarkerAlpha;
uniform float _ExoMarkerFlash;
uniform float _ExoFieldAlpha;
uniform vec4 _ExoMarkerColor;
out vec4 o_color;
void main() {
  vec2 p = v_corner;
  float r = length(p);
  if (v_kind < 0.5) {
    float dot_ = exp(-r * r * 5.0);
    o_color = vec4(v_color.rgb, v_color.a * dot_ * _ExoFieldAlpha);
    return;
  }
  // Body, soft glow, and the four spikes thinning outwards.
  float body = max(v_size, 0.02);
  float core = 1.0 - smoothstep(body * 0.75, body, r);
  float glow = exp(-r / (body * 0.9)) * 0.9;
  float sx = exp(-abs(p.y) / (body * 0.08)) * exp(-abs(p.x) * 2.2);
  float sy = exp(-abs(p.x) / (body * 0.08)) * exp(-abs(p.y) * 2.2);
  float spikes = (sx + sy) * v_spikes * _ExoSpikeAlpha;
  vec3 c = v_color.rgb * (glow + spikes) + vec3(1.0) * core * 0.85;
  float a = clamp(core + glow + spikes, 0.0, 1.0);
  if (v_kind > 1.5) {
    // The own star's marker: a ring well outside the glow, flashing on a rise in rank.
    float ring_r = body * 2.4;
    float ring = exp(-pow((r - ring_r) / (body * 0.16), 2.0));
    float m = ring * (_ExoMarkerAlpha + _ExoMarkerFlash * 0.9);
    c += _ExoMarkerColor.rgb * m * 1.4;
    a = max(a, m);
  }
  o_color = vec4(c, a * v_color.a);
}
)";

// Orbit quads: UV is the offset from the system's centre in world units; z packs 4096 for the
// own system, the open orbits (below 64) and 64 times the rings to draw.
const char* kOrbitFragment = R"(
in vec2 v_uv;
in vec2 v_pos;
in float v_z;
uniform float _ExoPixelWorld;
uniform float _ExoFirstOrbit;
uniform float _ExoOrbitSpacing;
uniform float _ExoOrbitAlpha;
uniform float _ExoMyReveal;
uniform float _ExoMyStart;
uniform vec4 _ExoLockedColor;
out vec4 o_color;
const float TAU = 6.2831853;
void main() {
  float z = v_z;
  bool own = z >= 4095.5;
  if (own) z -= 4096.0;
  float rings = floor((z + 0.5) / 64.0);
  float open = floor(z - rings * 64.0 + 0.5);
  float r = length(v_uv);
  float spacing = max(_ExoOrbitSpacing, 1e-3);
  float i = clamp(floor((r - _ExoFirstOrbit) / spacing + 0.5), 0.0, rings - 1.0);
  float ring_r = _ExoFirstOrbit + spacing * i;
  float px = max(_ExoPixelWorld, 1e-5);
  float d = abs(r - ring_r);
  float line = 1.0 - smoothstep(px * 0.6, px * 1.6, d);
  vec4 c = v_color;
  if (i >= open) {
    // The locked ring beyond the open ones: dashed.
    float ang = atan(v_uv.y, v_uv.x);
    float dash = step(0.5, fract(ang * ring_r / (px * 14.0 + 0.6)));
    c = vec4(_ExoLockedColor.rgb, _ExoLockedColor.a * dash * v_color.a / max(v_color.a, 1e-3));
  } else if (own && i == open - 1.0 && _ExoMyReveal < 1.0) {
    float ang = mod(atan(v_uv.y, v_uv.x) - _ExoMyStart + TAU, TAU);
    line *= step(ang, _ExoMyReveal * TAU);
    line *= 1.0 + (1.0 - _ExoMyReveal) * 1.5;
  }
  o_color = vec4(c.rgb, c.a * line * _ExoOrbitAlpha);
}
)";


// Planet quads: UV in planet radii with the ring plane along u; z is 16 times the kind plus the
// drawn radius. The disc is lit from the system's star side; rings reach out to 2.3 radii.
const char* kPlanetFragment = R"(
in vec2 v_uv;
in vec2 v_pos;
in float v_z;
in float v_factor;
uniform vec4 _ExoPlanetBody[32];
uniform float _ExoPixelWorld;
out vec4 o_color;
void main() {
  int kind = int(clamp(floor(v_z / 16.0), 0.0, 31.0));
  float radius = max(v_z - float(kind) * 16.0, 1e-3);
  float px = max(_ExoPixelWorld, 1e-5) / radius;  // one pixel in planet radii
  vec4 body = _ExoPlanetBody[kind];
  float r = length(v_uv);
  float disc = 1.0 - smoothstep(1.0 - px, 1.0 + px, r);
  float shade = clamp(0.55 + 0.45 * dot(normalize(vec3(v_uv, sqrt(max(1.0 - r * r, 0.0)))), normalize(vec3(-0.5, 0.6, 0.65))), 0.25, 1.0);
  vec3 c = mix(body.rgb * shade, v_color.rgb, 0.25 * smoothstep(0.55, 1.0, r));
  float glow = exp(-max(r - 1.0, 0.0) * 5.0) * (1.0 - disc) * 0.55;
  vec3 col = c * disc + v_color.rgb * glow;
  float a = max(disc, glow);
  // Rings (quads of factor 2.3 only): an ellipse band in the tilted plane, hidden behind the
  // upper half of the disc.
  if (v_factor > 2.0) {
    float e = length(vec2(v_uv.x, v_uv.y * 3.2));
    float band = smoothstep(1.35, 1.45, e) * (1.0 - smoothstep(2.1, 2.25, e));
    float behind = step(0.0, v_uv.y) * disc;
    float ring = band * (1.0 - behind) * 0.75;
    col = mix(col, v_color.rgb * 0.9 + 0.1, ring);
    a = max(a, ring);
  }
  o_color = vec4(col, a * v_color.a);
}
)";

}  // namespace

// The spacing is the base distance times the smallest power of four that makes it at least 14
// pixels. With the default 3 and one world unit per pixel, 14 / 3 = 4.67 gives a logarithm of
// 1.11, level 2 and a spacing of 48. The drawn width grows along with it, 0.15 * 16 * 0.5 = 1.2,
// and is held to at least one pixel. Within a level the lines weaken to 55% as the spacing nears
// its 14 pixel limit. The result has alpha 1 and is blended opaque, so this layer has to be drawn
// before the others.
ShaderPtr ExoplanetGridShader() {
  return SceneShader("Exoplanet/Grid", kPlainVertex, kGridFragment,
              {{"_LineColor", PropertyType::Color, {0.099f, 0.099f, 0.099f, 1}},
               {"_BackgroundColor", PropertyType::Color, {0.02f, 0.02f, 0.06f, 1}},
               {"_LineDistance", PropertyType::Float, {3, 0, 0, 0}},
               {"_LineWidth", PropertyType::Float, {0.15f, 0, 0, 0}}},
              BlendMode::Opaque);
}

// Premultiplied blending lets glows add light while alpha separately decides how much of the
// backdrop is covered; the hole is colour 0 with alpha 1 and so comes out black. Every term has to
// be scaled by its own fade before it is added, and _Dim scales colour and alpha together, down to
// 40% at 1. With the defaults the arm winds 7.1 * ln(700 / 150) = 10.9 radians, about 1.7 turns,
// from inner to outer radius. _GalaxyAlpha and _FarAlpha default to 0, which skips the arm and the
// far galaxies but still draws the hole. A _Far entry holds centre, size and tilt angle, and the
// loop stops at 12.
ShaderPtr ExoplanetSkyShader() {
  return SceneShader("Exoplanet/Sky", kPlainVertex, kSkyFragment,
              {{"_ArmColor", PropertyType::Color, {0.9f, 0.34f, 0.62f, 1}},
               {"_ArmOuterColor", PropertyType::Color, {0.42f, 0.38f, 0.95f, 1}},
               {"_DiskHotColor", PropertyType::Color, {1, 0.9f, 1, 1}},
               {"_DiskWarmColor", PropertyType::Color, {0.95f, 0.32f, 0.68f, 1}},
               {"_CoreColor", PropertyType::Color, {0.92f, 0.82f, 1, 1}},
               {"_RingColor", PropertyType::Color, {0.78f, 0.72f, 1, 1}},
               {"_Arms", PropertyType::Float, {1, 0, 0, 0}},
               {"_ArmInner", PropertyType::Float, {150, 0, 0, 0}},
               {"_ArmOuter", PropertyType::Float, {700, 0, 0, 0}},
               {"_Twist", PropertyType::Float, {7.1f, 0, 0, 0}},
               {"_BhRadius", PropertyType::Float, {27, 0, 0, 0}},
               {"_DiskRadius", PropertyType::Float, {142, 0, 0, 0}},
               {"_DiskSpin", PropertyType::Float, {0.35f, 0, 0, 0}},
               {"_Far", PropertyType::VectorArray, {}},
               {"_FarCount", PropertyType::Float, {0, 0, 0, 0}},
               {"_GalaxyAlpha", PropertyType::Float, {0, 0, 0, 0}},
               {"_FarAlpha", PropertyType::Float, {0, 0, 0, 0}},
               {"_Dim", PropertyType::Float, {0, 0, 0, 0}}},
              BlendMode::Premultiplied);
}

// The four vertices of a star share one position, and the vertex stage spreads them by the signs
// of the UV. The 1 added to both packed numbers keeps them away from zero, where the sign, and
// with it the corner, would be lost. The own star with spikes of 0.5 has u = ±3 and v = ±1.5.
// Since the quad is sized on the GPU from the pixel size, zooming needs no new vertices, but the
// mesh's own vertices say nothing about how far the star reaches, so its bounds need extra room.
ShaderPtr ExoplanetStarShader() {
  return SceneShader("Exoplanet/Star", kStarVertex, kStarFragment, {}, BlendMode::Alpha);
}

// One quad draws all rings of a system, because the fragment stage finds the nearest ring from the
// distance to the centre. An own system with 5 rings, 4 of them open, packs 4096 + 5 * 64 + 4 =
// 4420; after 4096 is taken off, 324 yields 5 rings and 4 open, and ring index 4 is dashed. The
// halves added before floor absorb interpolation error. Both counts must stay below 64, or the
// fields run into each other. A reveal of 0.25 shows a quarter of the last open ring from
// _ExoMyStart, brightened 2.125 times.
ShaderPtr ExoplanetOrbitShader() {
  return SceneShader("Exoplanet/Orbit", kPlainVertex, kOrbitFragment, {}, BlendMode::Alpha);
}

// Kind 3 with radius 1.5 packs as 49.5: floor(49.5 / 16) is 3 and 1.5 remains, so a drawn radius
// has to stay below 16. The kind is clamped to 31, the last index of _ExoPlanetBody. The quad's
// size doubles as the switch for rings: corners at (±2.3, ±2.3) give a factor of 2.3, above the
// limit of 2, and leave room for a band that ends at 2.25. A planet without rings needs a quad of
// at most 2 radii.
ShaderPtr ExoplanetPlanetShader() {
  return SceneShader("Exoplanet/Planet", kPlainVertex, kPlanetFragment, {}, BlendMode::Alpha);
}

// The returned names in unknown are a report, not a failure: the caller still gets a full set to
// build materials from. A configured shader takes over its layer's mesh as it is, so it has to
// read the same packed z and UVs as the built-in one it replaces.
ExoplanetSceneAssets ExoplanetSceneAssetsOf(const ExoplanetEventConfig& config) {
  const auto& d = config.data();
  ExoplanetSceneAssets a;
  // The built-in ones first, so that a configured built-in name is found as well.
  a.grid = ExoplanetGridShader();
  a.sky = ExoplanetSkyShader();
  a.star = ExoplanetStarShader();
  a.orbit = ExoplanetOrbitShader();
  a.planet = ExoplanetPlanetShader();
  auto unknown = [&](const char* field, const std::string& name) { a.unknown.push_back(std::string(field) + " \"" + name + "\""); };
  // Writes to the slot when the lookup succeeds and otherwise leaves the built-in shader there. An
  // empty name means not configured and is not reported.
  auto pick = [&](const char* field, const std::string& name, ShaderPtr& into) {
    if (name.empty()) return;
    if (ShaderPtr s = Shader::Find(name)) into = std::move(s);
    else unknown(field, name);
  };
  pick("GridShader", d.GridShader, a.grid);
  pick("SkyShader", d.SkyShader, a.sky);
  pick("StarShader", d.StarShader, a.star);
  pick("OrbitShader", d.OrbitShader, a.orbit);
  pick("PlanetShader", d.PlanetShader, a.planet);
  if (!d.Font.empty()) {
    // A null font is a valid result here, so a failed lookup is recorded but needs no replacement.
    a.font = ui::fonts::Find(d.Font);
    if (!a.font) unknown("Font", d.Font);
  }
  if (!d.BackdropMaterial.empty()) unknown("BackdropMaterial", d.BackdropMaterial);
  if (!d.ScreenTemplate.empty()) unknown("ScreenTemplate", d.ScreenTemplate);
  return a;
}

}  // namespace orv::events
