/*
 * Builds glow lines and spark systems in code and shares one look among them. A request for a
 * shared material creates it on first use, which in turn bakes its texture from the current
 * settings, so new look settings show only after the caches are dropped, as Configure does. The
 * textures are data rather than colour: red holds the core, alpha the halo, and the tint comes
 * from the line or particle. Settings, caches and the effects root are process-wide state without
 * locks.
 */
#include "game/weapons/fx/runtime_fx.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/render/builtin_shaders.h"
#include "game/weapons/fx/beam_fx.h"

namespace orv::weapons {

namespace {

MaterialPtr g_line_material;
MaterialPtr g_particle_material;
Texture2DPtr g_beam_texture;
Texture2DPtr g_dot_texture;
Ref<GameObject> g_root;
bool g_warned_missing_shader = false;

float ClampBelow(float v, float lo, float hi) { return v < lo ? lo : std::min(v, hi); }

// The two glow looks live here and nowhere else: a real texture can replace either in one place.
Texture2DPtr MakeGlowTexture(const char* name, int width, int height) {
  auto tex = Texture2D::Create(width, height, false);
  tex->name = name;
  tex->SetFilterMode(FilterMode::Bilinear);
  tex->SetWrapMode(WrapMode::Clamp);
  return tex;
}

Texture2DPtr BuildBeamTexture(float core_fraction) {
  // Rows run across the line (the line's v), so every column carries the same profile.
  auto tex = MakeGlowTexture("FxBeamSoft", 4, 64);
  std::vector<Color32> px(4 * 64);
  for (int i = 0; i < 64; ++i) {
    // Sampling at row centres keeps the profile symmetric: rows 0 and 63 both give d = 0.984375,
    // and rows 31 and 32 both give 0.015625.
    const double x = std::fabs((i + 0.5) / 64.0 - 0.5);
    const double d = 2.0 * x;
    const Color32 c{FxCoreMask(d, core_fraction), 255, 255, FxHalo(d)};
    for (int j = 0; j < 4; ++j) px[static_cast<std::size_t>(i) * 4 + j] = c;
  }
  tex->SetPixels32(px);
  tex->Apply(false);
  return tex;
}

Texture2DPtr BuildDotTexture(float core_fraction) {
  auto tex = MakeGlowTexture("FxDotSoft", 32, 32);
  std::vector<Color32> px(32 * 32);
  for (int i = 0; i < 32; ++i) {
    for (int j = 0; j < 32; ++j) {
      // Offsets of 15.5 steps of 1/16 reach 0.96875 at the border pixels; a corner lies at about
      // 1.37, where core and halo are both 0.
      const double di = (i - 15.5) * 0.0625, dj = (j - 15.5) * 0.0625;
      const double d = std::sqrt(di * di + dj * dj);
      px[static_cast<std::size_t>(i) * 32 + j] = Color32{FxCoreMask(d, core_fraction), 255, 255, FxHalo(d)};
    }
  }
  tex->SetPixels32(px);
  tex->Apply(false);
  return tex;
}

MaterialPtr BuildGlowMaterial(const char* name, const Texture2DPtr& texture) {
  // Falls back in two steps when the glow shader is not found: first the unlit particle shader,
  // then the default one. The warning is logged once per process.
  ShaderPtr shader = Shader::Find(RuntimeFx::kGlowShaderName);
  if (!shader) {
    if (!g_warned_missing_shader) {
      g_warned_missing_shader = true;
      log::Warn("RuntimeFx", std::string("shader \"") + RuntimeFx::kGlowShaderName +
                                 "\" is missing: it was left out of the build and must be included with it; "
                                 "effects fall back to the unlit particle shader and may render dark");
    }
    shader = Shader::Find(render_detail::kParticlesUnlit);
    if (!shader) shader = Shader::Default();
  }
  auto m = Material::Create(shader);
  m->name = name;
  m->SetMainTexture(texture);
  // Properties the chosen shader does not declare are skipped, which lets one list serve the glow
  // shader and both fallbacks.
  auto set = [&](const char* prop, float v) {
    if (m->HasProperty(prop)) m->SetFloat(prop, v);
  };
  set("_CorePower", RuntimeFx::CoreSharpness());
  set("_Surface", 1);
  set("_Blend", 2);
  set("_SrcBlend", static_cast<float>(BlendFactor::One));
  set("_DstBlend", static_cast<float>(BlendFactor::One));
  set("_ZWrite", 0);
  set("_Cull", 0);
  set("_AlphaClip", 0);
  set("_ReceiveShadows", 0);
  if (m->HasProperty("_BaseColor"))
    m->SetColor("_BaseColor", Color::white());
  else if (m->HasProperty("_Color"))
    m->SetColor("_Color", Color::white());
  // One + one: every glow adds light, whatever the shader's own default blend.
  m->SetBlendMode(BlendMode::Custom);
  // The helper above skipped the source factor for such a shader, so both factors of the custom
  // blend are written here without asking.
  if (!m->HasProperty("_SrcBlend")) {
    m->SetFloat("_SrcBlend", static_cast<float>(BlendFactor::One));
    m->SetFloat("_DstBlend", static_cast<float>(BlendFactor::One));
  }
  m->SetOverrideTag("RenderType", "Transparent");
  m->EnableKeyword("_SURFACE_TYPE_TRANSPARENT");
  m->DisableKeyword("_ALPHAPREMULTIPLY_ON");
  m->DisableKeyword("_ALPHATEST_ON");
  m->DisableKeyword("_ALPHAMODULATE_ON");
  m->SetRenderQueue(kTransparentQueue);
  return m;
}

}  // namespace

MaterialPtr RuntimeFx::NewGlowMaterial(const char* name, const Texture2DPtr& texture) {
  return BuildGlowMaterial(name, texture);
}

// A smoothstep falling from 255 at the centre to 0 at `fraction`: d = 0.25 with fraction 0.5 gives
// t = 0.5, s = 0.5 and 127.5, stored as 128. The floor of 0.001 keeps a fraction of 0 from
// dividing by zero.
std::uint8_t FxCoreMask(double d, double fraction) {
  const double t = std::clamp(d / std::max(fraction, 0.001), 0.0, 1.0);
  const double s = t * t * (3.0 - 2.0 * t);
  // nearbyint rounds a half to the even neighbour (the default rounding mode).
  return static_cast<std::uint8_t>(std::nearbyint(255.0 * std::clamp(1.0 - s, 0.0, 1.0)));
}

// The exponent below 1 holds the halo up longer than a straight ramp: d = 0.5 gives 146 where a
// linear fall would give about 128. Distances past 1 clamp to 0.
std::uint8_t FxHalo(double d) {
  return static_cast<std::uint8_t>(std::nearbyint(255.0 * std::pow(std::clamp(1.0 - d, 0.0, 1.0), 0.8)));
}

void RuntimeFx::Configure(float glow_width_mul, float beam_core_fraction, float spark_core_fraction,
                          float core_sharpness) {
  // NewLine and NewSparkSystem multiply this in when they create a renderer, so changing it here
  // resizes nothing already made.
  glow_width_mul_ = ClampBelow(glow_width_mul, 0.25f, 6.0f);
  beam_core_fraction_ = ClampBelow(beam_core_fraction, 0.0f, 0.95f);
  spark_core_fraction_ = ClampBelow(spark_core_fraction, 0.0f, 0.95f);
  core_sharpness_ = ClampBelow(core_sharpness, 1.0f, 16.0f);
  DropLooks();
}

// Out-of-range input is pulled to the nearest limit, so 9 subdivisions become 3 and a flicker
// interval of 0 becomes 0.016. The dust rate is tested with > 0, which also turns NaN into 0.
void RuntimeFx::ConfigureWeaponFeel(float bolt_flicker_interval, float bolt_jaggedness,
                                    std::int32_t bolt_subdivisions, float beam_width_punch,
                                    bool impact_flash_enabled, float impact_flash_size, float dig_dust_per_second) {
  bolt_flicker_interval_ = std::max(bolt_flicker_interval, 0.016f);
  bolt_jaggedness_ = std::clamp(bolt_jaggedness, 0.0f, 1.0f);
  bolt_subdivisions_ = std::clamp<std::int32_t>(bolt_subdivisions, 0, 3);
  beam_width_punch_ = std::clamp(beam_width_punch, 1.0f, 4.0f);
  impact_flash_enabled_ = impact_flash_enabled;
  impact_flash_size_ = std::max(impact_flash_size, 0.01f);
  dig_dust_per_second_ = dig_dust_per_second > 0 ? dig_dust_per_second : 0.0f;
  ImpactFx::Reset();
}

// Textures and materials go together: a cached material kept here would still hold the texture
// baked from the old fractions.
void RuntimeFx::DropLooks() {
  g_line_material.reset();
  g_particle_material.reset();
  g_beam_texture.reset();
  g_dot_texture.reset();
}

// These values repeat the member initialisers and FxConfig's defaults, so a change to one must be
// made in all three places.
void RuntimeFx::ResetToDefaults() {
  glow_width_mul_ = 3.0f;
  beam_core_fraction_ = 0.12f;
  spark_core_fraction_ = 0.18f;
  core_sharpness_ = 4.0f;
  bolt_flicker_interval_ = 0.08f;
  bolt_jaggedness_ = 0.14f;
  bolt_subdivisions_ = 2;
  beam_width_punch_ = 1.6f;
  impact_flash_enabled_ = true;
  impact_flash_size_ = 0.35f;
  dig_dust_per_second_ = 20.0f;
  clock_ = nullptr;
  DropLooks();
  ImpactFx::Reset();
  g_root.reset();
}

float RuntimeFx::DefaultNow() { return Time::time(); }

Transform* RuntimeFx::SceneFxRoot() {
  GameObject* root = g_root.get();
  // An object waiting to be destroyed can still resolve through the handle, but effects parented
  // to it would go down with it, so it is replaced at once.
  if (!root || root->destroyPending()) {
    root = GameObject::Create("[FX]");
    g_root = root;
  }
  return root->transform();
}

const Texture2DPtr& RuntimeFx::BeamTexture() {
  if (!g_beam_texture) g_beam_texture = BuildBeamTexture(beam_core_fraction_);
  return g_beam_texture;
}

const Texture2DPtr& RuntimeFx::DotTexture() {
  if (!g_dot_texture) g_dot_texture = BuildDotTexture(spark_core_fraction_);
  return g_dot_texture;
}

// Returns a reference to the cache slot itself, which DropLooks empties; a caller that keeps the
// material needs its own copy of the pointer.
const MaterialPtr& RuntimeFx::SharedLineMaterial() {
  if (!g_line_material) g_line_material = BuildGlowMaterial("FxLineAdditive", BeamTexture());
  return g_line_material;
}

const MaterialPtr& RuntimeFx::SharedParticleMaterial() {
  if (!g_particle_material) g_particle_material = BuildGlowMaterial("FxParticleAdditive", DotTexture());
  return g_particle_material;
}

LineRenderer* RuntimeFx::NewLine(Transform* parent, const std::string& name, const Color& colour, float width,
                                 int position_count) {
  GameObject* go = GameObject::Create(name, parent);
  auto* line = go->AddComponent<LineRenderer>();
  line->useWorldSpace = true;
  line->SetPositionCount(std::max(0, position_count));
  line->style.widthMultiplier = glow_width_mul_ * width;
  line->style.widthCurve = AnimationCurve::Constant(0.f, 1.f, 1.f);
  line->style.numCornerVertices = kRoundCornerVertices;
  line->style.numCapVertices = 4;
  line->style.textureMode = LineTextureMode::Stretch;
  SetLineColors(line, colour, colour);
  line->SetSharedMaterial(SharedLineMaterial());
  line->SetSortingOrder(4);
  line->setEnabled(false);
  return line;
}

ParticleSystem* RuntimeFx::NewSparkSystem(Transform* parent, const Color& colour, float size, float lifetime,
                                          float speed) {
  GameObject* go = GameObject::Create("Sparks", parent);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.startColor = MinMaxGradient(colour);
  ps->main.startSize = glow_width_mul_ * size;
  ps->main.startLifetime = lifetime;
  ps->main.startSpeed = speed;
  ps->main.gravityModifier = 0.f;
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.maxParticles = 1024;
  ps->emission.enabled = true;
  ps->emission.rateOverTime = 0.f;
  ps->shape.enabled = true;
  ps->shape.shapeType = ParticleShape::Sphere;
  ps->shape.radius = 0.02f;
  ps->colorOverLifetime.enabled = true;
  // White keys leave the start colour as it is; just the alpha runs from 1 to 0 over the life.
  ps->colorOverLifetime.color = MinMaxGradient(Gradient(
      {{Color::white(), 0.f}, {Color::white(), 1.f}}, {{1.f, 0.f}, {0.f, 1.f}}));
  ps->SetSharedMaterial(SharedParticleMaterial());
  ps->SetSortingOrder(5);
  return ps;
}

void RuntimeFx::EmitAt(ParticleSystem* system, const Vec3& position, int count) {
  if (!system || count < 1) return;
  system->EmitAt(position, count);
}

// The edges must differ, since their distance is the divisor. Reversed edges give a falling ramp:
// edges 1 and 0 with x = 0.25 give t = 0.75 and a result of about 0.84.
float RuntimeFx::SmoothStep01(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

void RuntimeFx::SetLineColors(LineRenderer* line, const Color& start, const Color& end) {
  if (!line) return;
  const Gradient& g = line->style.colorGradient;
  const auto& c = g.ColorKeys();
  const auto& a = g.AlphaKeys();
  // The same test as comparing with Gradient::TwoColors(start, end), without building it.
  const bool same = g.mode == GradientMode::Blend && c.size() == 2 && a.size() == 2 &&
                    c[0] == GradientColorKey{start, 0.f} && c[1] == GradientColorKey{end, 1.f} &&
                    a[0] == GradientAlphaKey{start.a, 0.f} && a[1] == GradientAlphaKey{end.a, 1.f};
  if (!same) line->SetColors(start, end);
}

}  // namespace orv::weapons
