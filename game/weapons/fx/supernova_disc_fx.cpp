/*
 * Draws two animated effects as single quads whose fragment shaders compute the picture from a few
 * floats and colours. SupernovaDiscShaders supplies the shared shaders, materials and mesh, while
 * each FxQuad owns one scene object and its own property values. At has to come first, since Place
 * and Feed do nothing before the object exists; what is written to Values reaches the renderer
 * only through Feed. Because the materials are shared, differences between quads belong in the
 * property block.
 */
#include "game/weapons/fx/supernova_disc_fx.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/builtin_shaders.h"
#include "engine/render/shader.h"

namespace orv::weapons {

namespace {

// The disc: p in -1..1 over the quad. Three log-spiral arms wind into a core that narrows as the
// hole feeds; the inner edge burns hot, the outer part takes the rim colour, a thin horizon ring
// flares after each bite, and the core itself is black, so it reads as a hole over the rock.
const char* kBlackHoleFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform vec4 _ColHot;
uniform vec4 _ColMid;
uniform vec4 _ColRim;
uniform float _Core;
uniform float _Feed;
uniform float _Flare;
uniform float _Fade;
uniform float _Spin;
uniform float _Flow;
out vec4 o_color;
void main() {
  vec2 p = v_uv * 2.0 - 1.0;
  float r = length(p);
  if (r >= 1.0) discard;
  float core = clamp(_Core * (1.0 - 0.3 * _Feed), 0.02, 0.9);
  float a = atan(p.y, p.x);
  float arms = 0.5 + 0.5 * sin(3.0 * (a + _Spin) - 7.0 * log(r + 0.001));
  float grain = 0.5 + 0.5 * sin(7.0 * a + 13.0 * r - 6.0 * _Flow);
  float band = smoothstep(1.0, 0.6, r) * smoothstep(core, core * 1.7, r);
  vec3 col = mix(_ColMid.rgb, _ColRim.rgb, smoothstep(0.45, 1.0, r));
  col = mix(col, _ColHot.rgb, 0.9 * smoothstep(core * 2.4, core, r));
  float glow = band * (0.35 + 0.5 * arms + 0.15 * grain);
  float rim = exp(-pow((r - 0.9) / 0.05, 2.0)) * (0.45 + 0.55 * clamp(_Flare, 0.0, 1.0));
  float inside = 1.0 - smoothstep(core * 0.85, core, r);
  vec3 rgb = mix(col * (glow + rim) + _ColRim.rgb * rim, vec3(0.0), inside);
  float alpha = clamp(max(glow + rim, inside), 0.0, 1.0) * clamp(_Fade, 0.0, 1.0) * smoothstep(1.0, 0.94, r);
  o_color = vec4(rgb * v_color.rgb, alpha * v_color.a);
}
)";

// The wave: y runs along the heading (front at +1). Three octaves of value noise scroll back
// through an egg-shaped body; the tail takes the deep colour, the front the wave colour with
// bright filaments where the cloud is densest.
const char* kNebulaFragment = R"(
precision highp float;
in vec4 v_color;
in vec2 v_uv;
uniform vec4 _Color;
uniform vec4 _ColDeep;
uniform float _Flow;
uniform float _Fade;
out vec4 o_color;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
  vec2 i = floor(p);
  vec2 f = fract(p);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
  vec2 p = v_uv * 2.0 - 1.0;
  float body = clamp(1.0 - length(vec2(p.x, p.y * 0.8 + 0.1)), 0.0, 1.0);
  float n = 0.5 * Noise(p * 3.0 + vec2(0.0, -_Flow)) + 0.3 * Noise(p * 6.0 + vec2(0.7 * _Flow, -1.3 * _Flow)) +
            0.2 * Noise(p * 12.0 + vec2(-0.4 * _Flow, -2.1 * _Flow));
  float density = smoothstep(0.0, 0.5, body) * pow(0.25 + 0.95 * n, 1.6);
  float front = smoothstep(-0.2, 0.9, p.y);
  vec3 col = mix(_ColDeep.rgb, _Color.rgb, front) + vec3(0.35) * pow(density, 3.0) * front;
  float alpha = clamp(density, 0.0, 1.0) * clamp(_Fade, 0.0, 1.0);
  // _Color is the wave colour here, so the vertex tint (which carries it too) is not applied again.
  o_color = vec4(col, alpha);
}
)";

ShaderProperty Float(const char* name, float v) { return {name, PropertyType::Float, {v, 0, 0, 0}, "white"}; }
ShaderProperty Colour(const char* name, Color c) { return {name, PropertyType::Color, {c.r, c.g, c.b, c.a}, "white"}; }

// The first registration under a name wins: once Find succeeds, the fragment and properties passed
// in are ignored.
ShaderPtr Ensure(const char* name, const char* fragment, std::vector<ShaderProperty> props) {
  if (ShaderPtr s = Shader::Find(name)) return s;
  ShaderDesc d;
  d.name = name;
  d.vertex = kTintedVertexShader;
  d.fragment = fragment;
  props.push_back(Colour("_Color", Color::white()));
  d.properties = std::move(props);
  d.blend = BlendMode::Alpha;
  d.render_queue = kTransparentQueue;
  d.tags = {{"RenderType", "Transparent"}};
  return Shader::Register(std::move(d));
}

// `slot` is the caller's static, so a material made here is reused until the shader changes again.
MaterialPtr Cached(MaterialPtr& slot, ShaderPtr shader, const char* name) {
  // A registry reset replaces the shader: the material follows it.
  if (!slot || slot->GetShader() != shader) {
    slot = Material::Create(std::move(shader));
    slot->name = name;
  }
  return slot;
}

}  // namespace

// Ensure runs on each call, even with a material cached; that is how a shader replaced by a
// registry reset gets noticed. _Core is a radius where 1 reaches the quad's edge, and the shader
// shrinks it by up to 30 percent as _Feed goes to 1: 0.25 becomes 0.175.
MaterialPtr SupernovaDiscShaders::BlackHoleMaterial() {
  static MaterialPtr m;
  return Cached(m,
                Ensure(kBlackHole, kBlackHoleFragment,
                       {Colour("_ColHot", {1, 0.88f, 1, 1}), Colour("_ColMid", {0.58f, 0.32f, 1, 1}),
                        Colour("_ColRim", {0.25f, 0.5f, 1, 1}), Float("_Core", 0.25f), Float("_Feed", 0),
                        Float("_Flare", 0), Float("_Fade", 1), Float("_Spin", 0), Float("_Flow", 0)}),
                "SupernovaBlackHole");
}

MaterialPtr SupernovaDiscShaders::NebulaMaterial() {
  static MaterialPtr m;
  return Cached(m,
                Ensure(kNebula, kNebulaFragment,
                       {Colour("_ColDeep", {0.1f, 0.16f, 0.55f, 1}), Float("_Flow", 0), Float("_Fade", 1)}),
                "SupernovaNebula");
}

// One mesh is shared by every FxQuad, so editing it would alter them all. Its sides measure 1,
// which lets Place use the wanted size directly as the scale.
std::shared_ptr<Mesh> SupernovaDiscShaders::UnitQuad() {
  static std::shared_ptr<Mesh> quad;
  if (!quad) {
    quad = Mesh::Create();
    const Vec3 v[] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const Vec2 uv[] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Both triangles run clockwise with x to the right and y up.
    const std::int32_t tris[] = {0, 2, 1, 0, 3, 2};
    quad->SetVertices(v);
    quad->SetUVs(0, uv);
    quad->SetTriangles(tris);
  }
  return quad;
}

// Emptying the source's handles matters: its destructor calls Destroy, which would otherwise take
// down the object just handed over.
FxQuad::FxQuad(FxQuad&& o) noexcept
    : go_(std::exchange(o.go_, {})), renderer_(std::exchange(o.renderer_, {})), values_(std::move(o.values_)) {}

FxQuad& FxQuad::operator=(FxQuad&& o) noexcept {
  if (this != &o) {
    // The old object goes first, or it would stay in the scene with no owner; the self check keeps
    // a quad from destroying its own object here.
    Destroy();
    go_ = std::exchange(o.go_, {});
    renderer_ = std::exchange(o.renderer_, {});
    values_ = std::move(o.values_);
  }
  return *this;
}

MeshRenderer* FxQuad::At(Transform* parent, const char* name, const MaterialPtr& material, int sorting_order) {
  // Also true when the renderer was destroyed from outside, for example with its parent, so the
  // quad is built anew. `parent` and `name` count only at creation.
  if (!renderer_.get()) {
    GameObject* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMesh(SupernovaDiscShaders::UnitQuad());
    go_ = go;
    renderer_ = r;
  }
  MeshRenderer* r = renderer_.get();
  if (r->SharedMaterial() != material) r->SetSharedMaterial(material);
  r->SetSortingOrder(sorting_order);
  // Undoes an earlier Hide, so calling At is enough to activate the quad again.
  if (GameObject* go = go_.get(); go && !go->activeSelf()) go->SetActive(true);
  return r;
}

// The scale is local, so a scaled parent multiplies the size given here.
void FxQuad::Place(Vec2 centre, Vec2 size, float degrees) {
  GameObject* go = go_.get();
  if (!go) return;
  go->transform()->setPosition({centre.x, centre.y, 0});
  go->transform()->setRotationZ(degrees);
  go->transform()->setLocalScale({size.x, size.y, 1});
}

void FxQuad::Feed() {
  // Assigned over the renderer's block of the same names: its storage is reused.
  if (MeshRenderer* r = renderer_.get()) r->SetPropertyBlock(values_);
}

// Keeps the object for reuse by the next At instead of destroying it.
void FxQuad::Hide() {
  if (GameObject* go = go_.get(); go && go->activeSelf()) go->SetActive(false);
}

bool FxQuad::Shown() const {
  const GameObject* go = go_.get();
  return go && go->activeSelf();
}

// The qualified call is needed because this member hides the free function of the same name.
// Clearing the handles makes a second call do nothing and lets At build a fresh object; values_
// stays as it was.
void FxQuad::Destroy() {
  if (GameObject* go = go_.get()) orv::Destroy(go);
  go_ = {};
  renderer_ = {};
}

}  // namespace orv::weapons
