/*
 * Draws the state the scene model holds. Init creates the model, the materials and one mesh layer
 * per kind of thing, then runs a first step. After that LateUpdate gathers input and calls
 * StepWith, unless external_clock is set. A step advances the model first, rebuilds orbits and
 * stars if they changed, places galaxy and camera, then refreshes planets, names and floating
 * texts from that same view. All layers share one set of vertex buffers, so each must be cleared,
 * filled and applied before the next begins.
 */
#include "game/events/exoplanet/scene/exoplanet_session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <string_view>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "engine/input/input.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader.h"
#include "engine/ui/events.h"
#include "engine/ui/rich_text.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy.h"
#include "game/events/exoplanet/scene/exoplanet_shaders.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Back to front. The mesh layers are all negative and the texts positive, so names and payouts
// stay above the scene.
constexpr int kGridOrder = -18, kBodyOrder = -16, kFieldOrder = -15, kOrbitOrder = -14, kStarOrder = -13,
              kPlanetOrder = -12, kNameOrder = 30, kPayoutOrder = 40;
// Layout size of the labels, not their size on screen: that comes from the transform's scale,
// divided by the measured text_unit_.
constexpr float kNameFontSize = 10;

// Smooth step from 0 to 1 with flat ends. The clamp lets callers pass any range, so S((u - 0.4f) /
// 0.45f) is 0 up to u = 0.4, 0.5 at 0.625 and 1 from 0.85 on.
float S(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}
Color Of(const ExoplanetColor& c) { return {c[0], c[1], c[2], c[3]}; }

// Six hex digits for a colour tag, alpha left out. Clamping keeps each channel at two digits, so
// the text and its terminator fit the buffer; 0.5 becomes 128, written 80.
std::string Hex6(const Color& c) {
  const auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X%02X%02X", b(c.r), b(c.g), b(c.b));
  return buf;
}

// Bottom left, top left, top right, bottom right: the order the triangle indices of both quad
// builders rely on.
constexpr Vec2 kCorners[4] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};

}  // namespace

// The parent decides how a layer moves: children of the galaxy object turn and shift with the
// view, while children of the session stay upright.
ExoplanetSession::Layer ExoplanetSession::MakeLayer(const char* name, Transform* parent, int order,
                                                    const MaterialPtr& material) {
  GameObject* go = GameObject::Create(name, parent);
  auto mesh = Mesh::Create();
  mesh->name = name;
  mesh->MarkDynamic();
  auto* r = go->AddComponent<MeshRenderer>();
  r->SetMesh(mesh);
  r->SetSharedMaterial(material);
  r->SetSortingOrder(order);
  return {Ref<GameObject>(go), mesh};
}

void ExoplanetSession::ClearBuffers() {
  verts_.clear();
  uvs_.clear();
  colors_.clear();
  tris_.clear();
}

// Uploads the shared buffers to one mesh. Past 65000 vertices (16250 quads) it switches to 32-bit
// indices, since 16 bits cannot address many more.
void ExoplanetSession::Apply(Mesh& mesh, float extra_bounds) {
  mesh.Clear();
  if (verts_.size() > 65000) mesh.SetIndexFormat(IndexFormat::UInt32);
  mesh.SetVertices(verts_);
  if (uvs_.size() == verts_.size()) mesh.SetUVs(0, uvs_);
  mesh.SetColors(colors_);
  mesh.SetTriangles(tris_, true);
  // The shaders move vertices off their stored positions: the bounds lie flat and grow.
  Bounds b = mesh.GetBounds();
  // The stored z holds a radius or packed numbers, not a depth, so it must not count in the
  // bounds. Extents are half sizes: extra_bounds of 30 adds 15 on each side.
  Vec3 c = b.center, e = b.extents;
  c.z = 0;
  e.z = 0;
  if (extra_bounds > 0) e += Vec3{extra_bounds, extra_bounds, extra_bounds} * 0.5f;
  mesh.SetBounds(Bounds{c, e});
}

// All four vertices sit on the centre, with the radius in z; the signs of the uv tell the corners
// apart. The + 1 keeps those signs alive when kind or spikes is 0. Kind 2 with spikes 0.5 at
// corner (-1, 1) gives uv (-3, 1.5).
void ExoplanetSession::AddStarQuad(Vec2 centre, float radius, int kind, float spikes, Color colour) {
  const auto n = static_cast<std::int32_t>(verts_.size());
  for (const Vec2& k : kCorners) {
    verts_.push_back({centre.x, centre.y, radius});
    uvs_.push_back({k.x * static_cast<float>(kind + 1), k.y * (spikes + 1)});
    colors_.push_back(colour);
  }
  tris_.insert(tris_.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}

// Unlike the star quad this one stores its real corners, which leaves z free for a number the
// caller packs.
void ExoplanetSession::AddQuad(const Vec2 (&corners)[4], float z, const Vec2 (&uvs)[4], Color colour) {
  const auto n = static_cast<std::int32_t>(verts_.size());
  for (int i = 0; i < 4; ++i) {
    verts_.push_back({corners[i].x, corners[i].y, z});
    uvs_.push_back(uvs[i]);
    colors_.push_back(colour);
  }
  tris_.insert(tris_.end(), {n, n + 1, n + 2, n, n + 2, n + 3});
}

// Without a config or a source this returns before inited_ is set, and the session then ignores
// every step. first_entry_done is handed to the model here, so it has to be set before this call.
void ExoplanetSession::Init(const ExoplanetEventConfig* config, const ExoplanetGalaxySource* source, Camera* camera,
                            Color background, bool first_entry) {
  config_ = config;
  source_ = source;
  background_ = background;
  background_.a = 1;
  camera_ = camera;
  if (!config || !source) return;
  if (camera) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = background_;
    camera->transform()->setRotationZ(0);
  }
  model_ = std::make_unique<ExoplanetSceneModel>(config, source);
  model_->first_entry_done = first_entry_done;
  ExoplanetSceneAssets assets = ExoplanetSceneAssetsOf(*config);
  if (!assets.unknown.empty()) {
    std::string names;
    for (const std::string& n : assets.unknown) names += (names.empty() ? "" : ", ") + n;
    log::Warn("ExoplanetEvent", "the scene does not know " + names + "; the built-in ones stand in");
  }
  font_ = assets.font;
  grid_material_ = Material::Create(assets.grid);
  grid_material_->name = "ExoplanetGrid";
  sky_material_ = Material::Create(assets.sky);
  sky_material_->name = "ExoplanetSky";
  star_material_ = Material::Create(assets.star);
  star_material_->name = "ExoplanetStar";
  orbit_material_ = Material::Create(assets.orbit);
  orbit_material_->name = "ExoplanetOrbit";
  planet_material_ = Material::Create(assets.planet);
  planet_material_->name = "ExoplanetPlanet";
  grid_material_->SetColor("_LineColor", {0.099f, 0.099f, 0.099f, 1});
  grid_material_->SetColor("_BackgroundColor", background_);
  grid_material_->SetFloat("_LineDistance", 3);
  grid_material_->SetFloat("_LineWidth", 0.15f);

  galaxy_ = GameObject::Create("Galaxy", transform());
  Transform* g = galaxy_->transform();
  grid_ = MakeLayer("Grid", transform(), kGridOrder, grid_material_);
  body_ = MakeLayer("GalaxyBody", transform(), kBodyOrder, sky_material_);
  field_ = MakeLayer("FieldStars", g, kFieldOrder, star_material_);
  orbits_ = MakeLayer("Orbits", g, kOrbitOrder, orbit_material_);
  stars_ = MakeLayer("Stars", g, kStarOrder, star_material_);
  planets_ = MakeLayer("Planets", g, kPlanetOrder, planet_material_);
  // Grid and body are one unit quad each, filled once. PlaceView stretches them over the view by
  // scale, so the bounds are the plain unit box.
  for (Layer* l : {&grid_, &body_}) {
    ClearBuffers();
    const Vec2 c[4] = {{-0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}};
    const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    AddQuad(c, 0, uv, Color::white());
    Apply(*l->mesh, 0);
    l->mesh->SetBounds(Bounds{{0, 0, 0}, {1, 1, 1}});
  }
  SetupSky();
  BuildFieldStars();
  const int sw = camera ? camera->PixelWidth() : Input::ScreenWidth();
  const int sh = camera ? camera->PixelHeight() : Input::ScreenHeight();
  now_ = Time::unscaledTime();
  model_->Init(sw, sh, now_, first_entry);
  // Paired with the Release in OnDestroy, which inited_ guards.
  pointers_.Hold();
  inited_ = true;
  // Draws the first picture at once with no time passed. It must follow inited_ = true, or
  // StepWith would return without doing anything.
  StepWith(ExoplanetInputFrame{.screen_width = sw, .screen_height = sh}, 0, now_);
}

// The black hole and disk radii in the config are multiples of the galaxy's inner radius: a factor
// of 0.5 on an inner radius of 8 gives 4.
void ExoplanetSession::SetupSky() {
  const auto& d = config_->data();
  const double a = ExoplanetGalaxy::Inner(*config_);
  const float outer = static_cast<float>(ExoplanetGalaxy::Outer(*config_, model_->bucket_size())) + config_->SystemRadius();
  sky_material_->SetColor("_ArmColor", Of(d.ArmColor));
  sky_material_->SetColor("_ArmOuterColor", Of(d.ArmOuterColor));
  sky_material_->SetColor("_DiskHotColor", Of(d.DiskHotColor));
  sky_material_->SetColor("_DiskWarmColor", Of(d.DiskWarmColor));
  sky_material_->SetColor("_CoreColor", Of(d.CoreColor));
  sky_material_->SetColor("_RingColor", Of(d.BlackHoleRingColor));
  sky_material_->SetFloat("_Arms", 1);
  sky_material_->SetFloat("_ArmInner", static_cast<float>(a));
  sky_material_->SetFloat("_ArmOuter", outer);
  sky_material_->SetFloat("_Twist", static_cast<float>(ExoplanetGalaxy::Twist(*config_)));
  sky_material_->SetFloat("_BhRadius", static_cast<float>(a) * d.BlackHoleRadius);
  sky_material_->SetFloat("_DiskRadius", static_cast<float>(a) * d.AccretionDiskRadius);
  sky_material_->SetFloat("_DiskSpin", d.AccretionSpin);
  ExoplanetGalaxy::FarGalaxies(*config_, outer, far_);
  // The array always goes out at full length; the copy is bounded by it and unused entries stay
  // zero.
  std::array<Vec4, ExoplanetGalaxy::kMaxFarGalaxies> fixed{};
  std::copy_n(far_.begin(), std::min(far_.size(), fixed.size()), fixed.begin());
  sky_material_->SetVectorArray("_Far", fixed);
  sky_material_->SetFloat("_FarCount", static_cast<float>(far_.size()));
  // Set as shader globals rather than on one material, so every shader that reads them gets the
  // same values.
  Shader::SetGlobalColor("_ExoMarkerColor", Of(d.MyLabelColor));
  Shader::SetGlobalFloat("_ExoFirstOrbit", d.FirstOrbitRadius);
  Shader::SetGlobalFloat("_ExoOrbitSpacing", d.OrbitSpacing);
  Shader::SetGlobalColor("_ExoLockedColor", Of(d.LockedOrbitColor));
}

void ExoplanetSession::BuildFieldStars() {
  const ExoplanetGalaxy::FieldStarSet& stars = ExoplanetGalaxy::FieldStarsOf(*config_, model_->bucket_size());
  const std::vector<Vec2>& at = stars.positions;
  const std::vector<Color>& tint = stars.colors;
  ClearBuffers();
  // Kind 0 with no spikes leaves the uv as the bare corner, and radius 0 is stored in z. These
  // stars are not rebuilt with the geometry; later only their global alpha and the renderer's
  // switch change.
  for (std::size_t i = 0; i < at.size(); ++i) AddStarQuad(at[i], 0, 0, 0, tint[i]);
  Apply(*field_.mesh, 1.5f * static_cast<float>(ExoplanetGalaxy::Outer(*config_, model_->bucket_size())));
}

// Runs when the model marks its geometry dirty. The orbit reveal is sent from here too, so it
// advances on frames that rebuild. GeometryBuilt comes last, once both meshes match the model.
void ExoplanetSession::BuildGeometry(float now) {
  const auto& d = config_->data();
  const float extra = 1.5f * static_cast<float>(ExoplanetGalaxy::Outer(*config_, model_->bucket_size()));
  Shader::SetGlobalFloat("_ExoMyReveal", model_->OrbitReveal(now));
  Shader::SetGlobalFloat("_ExoMyStart", model_->OwnStartAngle());
  const std::int32_t count = std::max(model_->planet_count(), 1);
  ClearBuffers();
  for (const ExoplanetSystem& s : model_->Systems()) {
    const float v = model_->Shown(s);
    if (v <= 0.001f) continue;
    // The own system shows one orbit beyond those it has open, up to the generator count. With 8
    // generators and 3 open orbits the own system gets 4 rings, another one 3.
    const std::int32_t n = std::min(count, s.orbits + (s.mine ? 1 : 0));
    const float q = d.FirstOrbitRadius + d.OrbitSpacing * static_cast<float>(std::max(n - 1, 0)) + 0.6f;
    // Three numbers packed into one float: open orbits in the lowest 64 steps, shown orbits times
    // 64, and 4096 for the own system. Own, 3 open and 4 shown gives 4096 + 256 + 3 = 4355. The
    // clamps to 63 keep one part from spilling into the next, and the largest sum, 8191, is exact
    // in a float.
    const float z = (s.mine ? 4096.0f : 0.0f) + static_cast<float>(std::clamp(s.orbits, 0, 63)) +
                    64.0f * static_cast<float>(std::clamp(n, 0, 63));
    Color c = Of(d.OrbitColor);
    if (!s.mine) c.a *= 0.7f;
    c.a *= v;
    Vec2 corners[4], uv[4];
    for (int i = 0; i < 4; ++i) {
      // The uv is the offset from the system's centre in galaxy units, so its length is the
      // distance to compare with an orbit radius.
      uv[i] = kCorners[i] * q;
      corners[i] = s.centre + uv[i];
    }
    AddQuad(corners, z, uv, c);
  }
  Apply(*orbits_.mesh, 0);
  ClearBuffers();
  for (const ExoplanetSystem& s : model_->Systems()) {
    const float v = model_->Shown(s);
    if (v <= 0.001f) continue;
    Color c = s.star;
    c.a = v;
    AddStarQuad(s.centre, s.star_radius, s.mine ? 2 : 1, s.spikes, c);
  }
  Apply(*stars_.mesh, extra);
  model_->GeometryBuilt();
}

// Galaxy point to session space: the focus lands on the origin, then the axes turn with the view.
// Names and payouts need this because they do not hang on the galaxy object, which keeps them
// level.
Vec2 ExoplanetSession::ToWorld(Vec2 p) const {
  const ExoplanetView& v = model_->view();
  return v.ToScreenAxes(p - v.focus());
}

// Tests against the camera's rectangle: half height is the zoom, half width the zoom times the
// aspect. cam_y must stay the same formula as in PlaceView; a band middle of 0.6 at zoom 10 puts
// the camera at -2.
bool ExoplanetSession::OnScreen(Vec2 world, float margin) const {
  const ExoplanetView& v = model_->view();
  const float cam_y = -(2 * v.BandMiddle() - 1) * v.zoom();
  return std::abs(world.x) < v.zoom() * v.Aspect() + margin && std::abs(world.y - cam_y) < v.zoom() + margin;
}

// Refills the planet mesh every frame and also drives the laps: LapStep runs for own planets while
// their system is in view, and OwnHidden runs on frames when it was not really seen.
void ExoplanetSession::DrawPlanets(float now) {
  ClearBuffers();
  const float alpha = model_->PlanetsAlpha();
  bool own_shown = false;
  const float px = model_->view().PixelWorld();
  if (alpha > 0.005f) {
    const float margin = config_->SystemRadius() + 2;
    for (const ExoplanetSystem& s : model_->Systems()) {
      const float v = model_->Shown(s);
      if (v <= 0.001f || !OnScreen(ToWorld(s.centre), margin)) continue;
      // For the own system all generators are walked and unbuilt ones skipped, as gaps are
      // possible; other systems show their first s.planets generators.
      const std::int32_t n = s.mine ? model_->planet_count() : s.planets;
      for (std::int32_t i = 0; i < n; ++i) {
        const ExoplanetGeneratorDef* def = config_->Generator(i);
        if (!def || (s.mine && !source_->IsBuilt(i))) continue;
        float pop = 1;
        double turn;
        if (s.mine) {
          turn = model_->MyTurn(i);
          model_->LapStep(i, turn, now);
          pop = model_->Pop(i, now);
        } else {
          turn = model_->OtherTurn(s.seat, i);
        }
        const Vec2 at = model_->PlanetPosition(s, i, turn);
        // Keeps a planet visible when zoomed out: with a pixel 0.5 units wide the radius is at
        // least 0.8.
        const float r = std::max(def->Radius, ExoplanetSceneModel::kPlanetMinPx * px);
        // f is the quad's half side in planet radii; a ringed planet needs more room around its
        // body.
        float c = 1, sn = 0, f = 1.7f;
        if (def->Rings) {
          const float tilt = s.start_angle - kPi / 2 + 0.35f;
          c = std::cos(tilt);
          sn = std::sin(tilt);
          f = 2.3f;
        }
        const int k = std::min(i, 31);
        planet_body_[static_cast<std::size_t>(k)] = {def->Body[0], def->Body[1], def->Body[2], def->Body[3]};
        const float p = std::max(pop, 0.01f);
        const float h = p * r * f;
        // Packs the colour slot and the drawn radius: slot 3 with radius 0.8 gives 48.8. The
        // radius is capped just under 16 so that it cannot change the slot.
        const float z = 16.0f * static_cast<float>(k) + std::min(p * r, 15.99f);
        Vec2 corners[4], uv[4];
        for (int j = 0; j < 4; ++j) {
          corners[j] = at + kCorners[j] * h;
          const Vec2 fc = kCorners[j] * f;
          // Turns the corner back by the tilt, so in uv space the rings always lie along the same
          // axes.
          uv[j] = {c * fc.x + sn * fc.y, c * fc.y - sn * fc.x};
        }
        AddQuad(corners, z, uv, {def->Color[0], def->Color[1], def->Color[2], def->Color[3] * alpha * v});
      }
      // Stricter than the 0.005 for drawing: nearly faded planets are still drawn but do not count
      // as seen.
      if (s.mine && alpha >= 0.3f) own_shown = true;
    }
  }
  if (!own_shown) model_->OwnHidden();
  // An empty result is uploaded once, to remove the last planets; planet_quads_ then stays 0 and
  // later empty frames skip the upload.
  const int quads = static_cast<int>(verts_.size() / 4);
  if (quads > 0) {
    planet_quads_ = quads;
    Shader::SetGlobalVectorArray("_ExoPlanetBody", planet_body_);
    Apply(*planets_.mesh, 1.5f * static_cast<float>(ExoplanetGalaxy::Outer(*config_, model_->bucket_size())));
  } else if (planet_quads_ != 0) {
    planet_quads_ = 0;
    Apply(*planets_.mesh, 0);
  }
}

float ExoplanetSession::Turn() const {
  return model_ ? static_cast<float>(model_->view().WorldRadians() * 180 / std::numbers::pi) : 0;
}

// The camera stays at x = 0 and only shifts vertically and zooms; panning and turning are done by
// moving the galaxy object the opposite way. Its position is where the galaxy's origin falls, the
// same as ToWorld of (0, 0).
void ExoplanetSession::PlaceView() {
  ExoplanetView& v = model_->view();
  const float w = Turn();
  const Vec2 off = v.ToScreenAxes(Vec2{} - v.focus());
  Transform* g = galaxy_->transform();
  g->setLocalRotationZ(w);
  g->setLocalPosition({off.x, off.y, 0});
  const float cam_y = -(2 * v.BandMiddle() - 1) * v.zoom();
  if (Camera* cam = camera_.get()) {
    cam->orthographicSize = v.zoom();
    cam->transform()->setPosition({0, cam_y, -10});
  }
  // Read after the rotation and position are set, so that the shaders get this frame's view.
  Shader::SetGlobalMatrix("_ExoWorldToGalaxy", g->worldToLocalMatrix());
  // The view is 2 zooms high, so 2.2 covers it with a tenth to spare.
  const Vec3 cover{2.2f * v.zoom() * v.Aspect(), 2.2f * v.zoom(), 1};
  for (Layer* l : {&grid_, &body_}) {
    Transform* t = l->object->transform();
    t->setLocalPosition({0, cam_y, 0});
    t->setLocalScale(cover);
  }
}

void ExoplanetSession::ApplyZoomLook(float now) {
  const ExoplanetView& v = model_->view();
  const auto& d = config_->data();
  const float u = v.ZoomU(), px = v.PixelWorld();
  Shader::SetGlobalFloat("_ExoPixelWorld", px);
  Shader::SetGlobalFloat("_ExoTime", now);
  // Full at u = 0.55, falling to 0.6 at u = 0.15 and 0.95.
  Shader::SetGlobalFloat("_ExoSpikeAlpha", 0.6f + 0.4f * std::clamp(1 - std::abs(u - 0.55f) / 0.4f, 0.0f, 1.0f));
  Shader::SetGlobalFloat("_ExoMarkerAlpha", S(4 * (u - 0.45f)));
  Shader::SetGlobalFloat("_ExoMarkerFlash", model_->MarkerFlash(now));
  const float field = S((u - 0.4f) / 0.45f);
  Shader::SetGlobalFloat("_ExoFieldAlpha", field * (1 - model_->blink_level()));
  // Orbits must pass two tests: they fade out between u = 0.5 and 0.8, and also as neighbouring
  // rings close from 6 to 2.2 pixels apart. The floor under px avoids a division by zero.
  Shader::SetGlobalFloat("_ExoOrbitAlpha",
                         (1 - S((u - 0.5f) / 0.3f)) * S((d.OrbitSpacing / std::max(px, 1e-5f) - 2.2f) / 3.8f));
  const float galaxy = S(2 * (u - 0.35f));
  const float fit = v.FitZoom();
  // With a fit zoom of 100 the far galaxies start to appear at 105 and are full at 160. A fit of 0
  // would divide by zero, so it gives none.
  const float far = fit > 0 ? S((v.zoom() - 1.05f * fit) / (0.55f * fit)) : 0;
  sky_material_->SetFloat("_GalaxyAlpha", galaxy);
  sky_material_->SetFloat("_FarAlpha", far);
  sky_material_->SetFloat("_Dim", model_->blink_level());
  const float margin = 1.3f * static_cast<float>(ExoplanetGalaxy::Inner(*config_)) * d.AccretionDiskRadius;
  // Even when the arms are faded out, the body stays on while the disk around the centre may be in
  // view.
  const bool body = galaxy > 0.001f || far > 0.001f || OnScreen(ToWorld({0, 0}), margin);
  if (body != body_on_) {
    body_on_ = body;
    body_.object->GetComponent<MeshRenderer>()->setEnabled(body);
  }
  const bool fs = field > 0.001f;
  if (fs != field_on_) {
    field_on_ = fs;
    field_.object->GetComponent<MeshRenderer>()->setEnabled(fs);
  }
}

ui::WorldLabel* ExoplanetSession::NewText(const char* name, int order) {
  GameObject* go = GameObject::Create(name, transform());
  auto* label = go->AddComponent<ui::WorldLabel>();
  ui::TextSettings& s = label->block().settings;
  s.halign = ui::HAlign::Center;
  s.valign = ui::VAlign::Middle;
  s.wrap = false;
  label->rectSize = {30, 2};
  if (font_) {
    label->block().font = font_;
    label->block().Invalidate();
  }
  label->setFontSize(kNameFontSize);
  label->SetSortingOrder(order);
  // The value 1 means not measured yet. The first label with a usable height sets the unit for all
  // later ones; a height near 0 leaves it at 1, so the next label tries again. Callers replace the
  // sample text.
  if (text_unit_ == 1) {
    label->setText("Ag8");
    const float h = label->PreferredSize().y;
    if (h > 0.01f) text_unit_ = h;
  }
  return label;
}

int ExoplanetSession::LabelsShown() const {
  int n = 0;
  for (const auto& [k, ref] : label_by_key_)
    if (const ui::WorldLabel* l = ref.get(); l && l->gameObject()->activeSelf()) ++n;
  return n;
}

void ExoplanetSession::UpdateLabels() {
  const ExoplanetView& v = model_->view();
  const auto& d = config_->data();
  const float u = v.ZoomU(), uw = v.UiWorld();
  // Names of others fade out from u = 0.25 to 0.42, while the own name fades in from 0.1 to 0.28.
  const float others = 1 - S((u - 0.25f) / 0.17f), own = S((u - 0.1f) / 0.18f);
  for (const ExoplanetSystem& s : model_->Systems()) {
    const float a = (s.mine ? own : others) * model_->Shown(s);
    const Vec2 p = ToWorld(s.centre);
    // Creates an empty slot even for a hidden system; the size comparison after the loop depends
    // on that.
    Ref<ui::WorldLabel>& slot = label_by_key_[s.key];
    if (!(a > 0.01f) || !OnScreen(p, 120 * uw)) {
      if (ui::WorldLabel* l = slot.get(); l && l->gameObject()->activeSelf()) l->gameObject()->SetActive(false);
      continue;
    }
    if (!slot.get()) slot = NewText("Name", kNameOrder);
    ui::WorldLabel* l = slot.get();
    if (!l->gameObject()->activeSelf()) l->gameObject()->SetActive(true);
    // Cleared only when the text is written, so a change made while the label is hidden waits
    // until it shows again.
    if (const_cast<ExoplanetSystem&>(s).label_dirty) {
      const_cast<ExoplanetSystem&>(s).label_dirty = false;
      const std::string rank = s.placed >= 0 ? std::to_string(s.placed + 1) : "-";
      // The name is escaped so that markup characters in it show as text instead of changing the
      // label.
      Loc::SetText(*l, "<color=#" + Hex6(Of(d.MyLabelColor)) + ">" + rank + "</color>  " + ui::EscapeMarkup(s.name));
    }
    const float rings = d.FirstOrbitRadius +
                        d.OrbitSpacing * static_cast<float>(std::max(s.orbits + (s.mine ? 1 : 0) - 1, 0)) + 0.6f;
    // The name hangs below whichever reaches lowest: the star, 14 interface pixels, or the rings.
    // The rings' part shrinks with zooming out, from all of it at u = 0 to 0.2 at u = 0.5 and none
    // from 0.625.
    const float drop = std::max({2.2f * s.star_radius, 14 * uw, std::clamp(1 - 1.6f * u, 0.0f, 1.0f) * rings});
    l->transform()->setLocalPosition({p.x, p.y - drop - 0.6f * d.NameTextPx * uw, 0});
    const float scale = uw * d.NameTextPx / text_unit_ * (s.mine ? 1.1f : 1);
    l->transform()->setLocalScale({scale, scale, 1});
    Color c = Of(s.mine ? d.MyLabelColor : d.OtherLabelColor);
    c.a *= a;
    const Color o = l->color;
    // Squared colour distance: a label whose colour has practically not moved is not written
    // again.
    const float diff = (o.r - c.r) * (o.r - c.r) + (o.g - c.g) * (o.g - c.g) + (o.b - c.b) * (o.b - c.b) + (o.a - c.a) * (o.a - c.a);
    if (diff >= 1e-10f) l->color = c;
  }
  // Every system has a slot now: as many slots as systems means none is left of a system gone
  // (keys are unique), which is every frame but the few a system goes in.
  if (label_by_key_.size() == model_->Systems().size()) return;
  // The views point into the systems' own keys, which holds because the list does not change
  // during this cleanup.
  std::set<std::string_view> alive;
  for (const ExoplanetSystem& s : model_->Systems()) alive.insert(s.key);
  for (auto it = label_by_key_.begin(); it != label_by_key_.end();) {
    if (alive.contains(it->first)) {
      ++it;
      continue;
    }
    if (ui::WorldLabel* l = it->second.get()) Destroy(l->gameObject());
    it = label_by_key_.erase(it);
  }
}

// A text whose point is off screen is dropped, not delayed. At the limit the oldest running text
// gives up its place, and its label goes to the pool for reuse.
void ExoplanetSession::SpawnText(Vec2 galaxy_point, const std::string& text, Color colour, float clearance) {
  const Vec2 p = ToWorld(galaxy_point);
  if (!OnScreen(p, 0)) return;
  if (static_cast<int>(payouts_.size()) >= kMaxPayoutTexts) {
    Payout old = payouts_.front();
    payouts_.erase(payouts_.begin());
    if (ui::WorldLabel* l = old.label.get()) {
      l->gameObject()->SetActive(false);
      pool_.push_back(old.label);
    }
  }
  ui::WorldLabel* l = nullptr;
  // Pool entries may refer to labels that are gone; those are thrown away until a live one turns
  // up.
  while (!pool_.empty() && !l) {
    l = pool_.back().get();
    pool_.pop_back();
  }
  if (!l) l = NewText("Payout", kPayoutOrder);
  l->gameObject()->SetActive(true);
  l->color = colour;
  Loc::SetPlainText(*l, text);
  const float uw = model_->view().UiWorld();
  // The anchor is fixed in session space at the start, so a running text does not follow its
  // planet or later camera moves.
  const Vec3 anchor{p.x, p.y + clearance + uw * (config_->data().PayoutTextPx * 0.5f + 4), 0};
  l->transform()->setLocalPosition(anchor);
  payouts_.push_back({Ref<ui::WorldLabel>(l), anchor, 0, colour});
}

void ExoplanetSession::UpdatePayouts(float dt) {
  const auto& d = config_->data();
  const float life = std::max(d.PayoutTextSeconds, 0.2f), uw = model_->view().UiWorld();
  // Backwards, so that erasing an entry does not shift those still to be visited.
  for (std::size_t k = payouts_.size(); k-- > 0;) {
    Payout& p = payouts_[k];
    p.age += dt;
    const float w = p.age / life;
    ui::WorldLabel* l = p.label.get();
    if (w >= 1 || !l) {
      if (l) {
        l->gameObject()->SetActive(false);
        pool_.push_back(p.label);
      }
      payouts_.erase(payouts_.begin() + static_cast<std::ptrdiff_t>(k));
      continue;
    }
    // Fast at first, then slowing: at half its life a text has risen 0.875 of the way.
    const float rise = 1 - (1 - w) * (1 - w) * (1 - w);
    l->transform()->setLocalPosition(p.anchor + Vec3{0, d.PayoutRisePx * rise * uw, 0});
    const float scale = d.PayoutTextPx * uw / text_unit_ * (0.6f + 0.4f * std::clamp(p.age / kPayoutPopSeconds, 0.0f, 1.0f));
    l->transform()->setLocalScale({scale, scale, 1});
    const float fade = w <= 1 - kPayoutFade ? 1 : 1 - (w - (1 - kPayoutFade)) / kPayoutFade;
    Color c = p.color;
    c.a *= fade * fade;
    l->color = c;
  }
}

// Uses the time of the last step, and a payout arriving before the model exists is ignored.
void ExoplanetSession::OnPaid(std::int32_t planet, double amount) {
  if (model_) model_->OnPaid(planet, amount, now_);
}

// The order matters: the model moves first, and everything after reads its view. ToWorld, the
// layers and the labels therefore agree within one frame.
void ExoplanetSession::StepWith(const ExoplanetInputFrame& input, float dt, float now) {
  if (!inited_) return;
  now_ = now;
  const bool cover = (covered && covered()) || input.popup_open;
  model_->Frame(input, dt, now, cover, paused && paused());
  if (model_->geometry_dirty()) BuildGeometry(now);
  PlaceView();
  for (ExoplanetFloatWish& w : model_->FloatWishes()) {
    std::string text = w.rank_up > 0 ? Loc::Get("Events.Exoplanet.RankLabel", std::to_string(w.rank_up)) : w.text;
    SpawnText(w.at, text, w.color, w.clearance);
  }
  // Must be emptied before DrawPlanets, which can add new wishes through LapStep; otherwise the
  // first ones would start twice.
  model_->FloatWishes().clear();
  ApplyZoomLook(now);
  DrawPlanets(now);
  // Payouts released by completed laps while drawing start now.
  for (ExoplanetFloatWish& w : model_->FloatWishes()) SpawnText(w.at, w.text, w.color, w.clearance);
  model_->FloatWishes().clear();
  UpdateLabels();
  // After a long hitch texts age by at most 0.1 seconds, so one does not vanish in a single step.
  UpdatePayouts(std::min(dt, 0.1f));
}

void ExoplanetSession::OnApplicationFocus(bool) { focus_changed_ = true; }

// With external_clock set, the owner calls StepWith itself and no input is read here. A focus
// change is kept until the next step that runs, and then reported once.
void ExoplanetSession::LateUpdate() {
  if (!inited_ || external_clock) return;
  ExoplanetInputFrame in;
  pointers_.Read(in, over_ui, camera_.get());
  in.popup_open = popup_open && popup_open();
  in.focus_changed = focus_changed_;
  focus_changed_ = false;
  StepWith(in, Time::unscaledDeltaTime(), Time::unscaledTime());
}

void ExoplanetSession::OnDestroy() {
  // Release only if Init got as far as Hold. Clearing inited_ makes any later step return before
  // it touches the meshes and materials dropped below.
  if (inited_) pointers_.Release();
  inited_ = false;
  for (Layer* l : {&grid_, &body_, &field_, &orbits_, &stars_, &planets_}) {
    if (l->mesh) l->mesh->Clear();
    l->mesh.reset();
  }
  grid_material_.reset();
  sky_material_.reset();
  star_material_.reset();
  orbit_material_.reset();
  planet_material_.reset();
}

}  // namespace orv::events
