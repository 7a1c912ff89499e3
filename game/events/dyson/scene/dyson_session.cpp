/*
 * Draws the ring around its star from a read-only source and keeps the drawing in step with it.
 * Init makes the materials and one mesh holder per layer, and BuildWorld makes whatever depends on
 * the ring's size or the star. Each StepWith then compares the source with what is shown, moves
 * the view, updates star and light, rebuilds the ring if a change is due and redraws the beams.
 * One mesh kit serves all the drawings in turn, so each must be applied to its mesh before the
 * next begins.
 */
#include "game/events/dyson/scene/dyson_session.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/platform/math.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/events.h"
#include "game/events/dyson/scene/dyson_shaders.h"
#include "game/localization/localization.h"

namespace orv::events {
namespace {

constexpr float kTau = 2 * std::numbers::pi_v<float>;
// Layers from back to front: the light lies over the star, the beams over the light, and the names
// over everything.
constexpr int kBackdropOrder = -10, kStarOrder = -2, kSurfaceOrder = -1, kLightOrder = 0, kBeamsOrder = 1,
              kTurretsOrder = 2, kRingOrder = 3, kOutlinesOrder = 5, kLabelOrder = 7;

Color Toward(const Color& a, const Color& b, float t) { return a + (b - a) * t; }
Color Opaque(const Color& c) { return {c.r, c.g, c.b, 1}; }

}  // namespace

// The material is shared, so values set later through the session's own pointers reach this
// renderer.
DysonSession::Holder DysonSession::MakeHolder(const char* name, Transform* parent, int order,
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

// The source is kept as a plain pointer and must outlive the session's steps. With a null source
// the materials and holders are still made, but inited_ stays false and every step returns at
// once.
void DysonSession::Init(const DysonRingSource* source, DysonSceneLook look, Camera* camera) {
  source_ = source;
  look_ = std::move(look);
  look_.background.a = 1;
  camera_ = camera;
  if (camera) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = look_.background;
    camera->transform()->setRotationZ(0);
  }
  material_ = Material::Create();
  material_->name = "DysonVertexColor";
  glow_texture_ = DysonMeshKit::BuildGlowTexture();
  // A copy, so that giving it the glow texture leaves the plain material untextured.
  glow_material_ = std::make_shared<Material>(*material_);
  glow_material_->name = "DysonGlow";
  glow_material_->SetMainTexture(glow_texture_);
  star_material_ = Material::Create(DysonStarShader());
  star_material_->name = "DysonStar";
  light_material_ = Material::Create(DysonStarLightShader());
  light_material_->name = "DysonStarLight";
  backdrop_material_ = Material::Create(DysonBackdropShader());
  backdrop_material_->name = "DysonBackdrop";

  world_ = GameObject::Create("World", transform());
  Transform* w = world_->transform();
  // Hangs from the session rather than World, so it does not turn when PlaceCamera rotates the
  // ring.
  backdrop_ = MakeHolder("Backdrop", transform(), kBackdropOrder, backdrop_material_);
  disk_ = MakeHolder("Star", w, kStarOrder, star_material_);
  surface_ = MakeHolder("StarSurface", w, kSurfaceOrder, glow_material_);
  light_ = MakeHolder("StarLight", w, kLightOrder, light_material_);
  beams_ = MakeHolder("SuctionBeams", w, kBeamsOrder, material_);
  turrets_ = MakeHolder("Turrets", w, kTurretsOrder, material_);
  ring_ = MakeHolder("Ring", w, kRingOrder, material_);
  outlines_ = MakeHolder("SphereOutlines", w, kOutlinesOrder, glow_material_);

  inited_ = source_ != nullptr;
  if (!inited_) return;
  revision_seen_ = source_->Revision();
  BuildWorld();
  // Needs BuildWorld first: the home column is worked out from the model's frame.
  view_.SetViewColumn(HomeColumn());
  const int sw = camera ? camera->PixelWidth() : Input::ScreenWidth();
  const int sh = camera ? camera->PixelHeight() : Input::ScreenHeight();
  view_.FitZoom(true, sw, sh);
  view_.BeginEntry();
  pointers_.Hold();
  // A step of no duration places the camera and draws the scene before the first LateUpdate.
  StepWith(DysonInputFrame{.screen_width = sw, .screen_height = sh}, 0, Time::unscaledTime());
}

// Column 0 stands in when there is no source, no seat yet, or a seat outside the bucket.
float DysonSession::HomeColumn() const {
  if (!source_) return 0;
  const std::int32_t seat = source_->Own().seat;
  return seat >= 0 && seat < model_.Frame().layout.bucket_size ? model_.Frame().layout.SeatAnchor(seat) : 0;
}

float DysonSession::EnergyLeft01() const {
  const float e = source_ ? source_->EnergyLeft01() : 1;
  // A clamp alone would let NaN through, so a value that is not finite counts as a full star.
  return std::isfinite(e) ? std::clamp(e, 0.0f, 1.0f) : 1;
}

// Follows the edge as drawn, not the source's energy, so the light dims together with the gliding
// edge. The squared ratio undoes the root in DrawDisk: an edge at half the radius means a quarter
// of the energy and a shine of 0.25 * 2/3 + 1/3 = 0.5. A drained star keeps a third.
float DysonSession::StarShine() const {
  if (edge_shown_ < 0) return 1;
  const float rp = model_.Frame().star_radius;
  const float f = edge_shown_ / rp;
  return std::min(1.0f, f * f) * 2.0f / 3 + 1.0f / 3;
}

// How far from the viewed column, in columns, beams and names are still wanted: zoom 10 at aspect
// 2 gives 30 plus one sector. A portrait screen counts as square.
float DysonSession::Range() const {
  return view_.zoom() * std::max(view_.aspect(), 1.0f) * 1.5f +
         static_cast<float>(model_.Frame().layout.SectorColumns());
}

void DysonSession::SetStarColours() {
  const std::optional<DysonStarLook> def = source_->Star(planet_shown_);
  body_ = def ? Opaque(def->body) : Color{0.17f, 0.07f, 0.03f, 1};
  glow_ = def ? Opaque(def->glow) : Color{1, 0.55f, 0.2f, 1};
  // With the default 0.72, a body red of 0.42 over a background red of 0.03 becomes about 0.14.
  drained_ = Opaque(Toward(body_, look_.background, std::clamp(look_.drained_darken, 0.0f, 1.0f)));
  // A negative edge makes DrawDisk jump to the new star's level instead of gliding there from the
  // old one's.
  edge_shown_ = -1;
}

// The order matters: the colours go into the frame, and the kit, the view and the meshes below all
// take their sizes from that frame. The ring itself is only marked dirty here and drawn by a later
// part of StepWith.
void DysonSession::BuildWorld() {
  const DysonRingLayout layout = source_->Layout();
  planet_shown_ = source_->CurrentPlanet();
  SetStarColours();
  DysonRingFrame frame = DysonRingFrame::Make(layout, source_->Height(), look_.suction_gap, look_.background);
  frame.star_glow = glow_;
  model_.SetFrame(frame);
  kit_.SetColumns(frame.columns);
  view_.SetRing(frame.columns, frame.height, frame.star_radius, HomeColumn());
  BuildDisk();
  DrawDisk(0);
  DrawSurface();
  BuildLight();
  BuildBackdrop();
  dirty_ = true;
  world_rebuilt_ = true;
  ++version_;
}

// The mesh is always the full star; draining only moves the _Edge value, so it needs no new mesh.
void DysonSession::BuildDisk() {
  kit_.Reset();
  kit_.AddDisk(model_.Frame().star_radius, Color::white());
  kit_.Apply(*disk_.mesh);
}

void DysonSession::DrawDisk(float dt) {
  const float rp = model_.Frame().star_radius;
  // The root makes the undrained area, not its radius, follow the energy: 0.64 left puts the edge
  // at 0.8 of the radius.
  const float target = rp * std::sqrt(EnergyLeft01());
  if (edge_shown_ < 0) {
    edge_shown_ = target;
    edge_speed_ = 0;
  } else {
    edge_shown_ = math::SmoothDamp(edge_shown_, target, edge_speed_, kEdgeGlideSeconds,
                             std::numeric_limits<float>::infinity(), dt);
  }
  star_material_->SetColor("_Body", body_);
  star_material_->SetColor("_Drained", drained_);
  star_material_->SetColor("_Glow", glow_);
  star_material_->SetFloat("_Edge", edge_shown_);
}

void DysonSession::DrawSurface() {
  kit_.Reset();
  auto& points = kit_.points();
  auto& along = kit_.along();
  points.clear();
  along.clear();
  const float rp = model_.Frame().star_radius;
  // About one segment per unit of circumference, so a radius of 10 gives 63; tiny stars still get
  // 16.
  const int n = std::max(16, static_cast<int>(std::nearbyint(kTau * rp)));
  for (int i = 0; i < n; ++i) {
    const float a = kTau * static_cast<float>(i) / static_cast<float>(n);
    points.push_back({rp * std::cos(a), rp * std::sin(a), 0});
  }
  // One value more than there are points, so the closing segment runs from n-1 to n instead of
  // back to 0.
  for (int i = 0; i <= n; ++i) along.push_back(static_cast<float>(i));
  kit_.AddGlowLoop(0, Toward(glow_, look_.surface_glow, 0.5f));
  kit_.Apply(*surface_.mesh);
}

// Builds a band of 361 vertex pairs whose uvs carry column and radius rather than 0..1. The last
// pair lies on the first but has column n instead of 0, so the columns keep rising across the
// seam.
void DysonSession::BuildLight() {
  light_reach_shown_ = look_.star_light_reach;
  kit_.Reset();
  const float rp = model_.Frame().star_radius;
  const float inner = std::max(rp - kLightInside, 0.0f), outer = rp + light_reach_shown_;
  const float n = static_cast<float>(model_.Frame().columns);
  auto& uvs = kit_.mutable_uvs();
  uvs.clear();
  const Color32 white{255, 255, 255, 255};
  for (int i = 0; i <= 360; ++i) {
    const float b = n * static_cast<float>(i) / 360;
    const float theta = kit_.AngleOfColumn(b);
    kit_.AddVertex(DysonPolar(theta, inner), white);
    uvs.push_back({b, inner});
    kit_.AddVertex(DysonPolar(theta, outer), white);
    uvs.push_back({b, outer});
    if (i >= 1) {
      // Each step adds an inner and an outer vertex, so step 1 joins 0, 1 and 2, 3 with the
      // triangles 0 1 3 and 0 3 2. This counts on the kit having been reset.
      const int ci = 2 * i, co = ci + 1, pi = ci - 2, po = ci - 1;
      kit_.AddTriangle(pi, po, co);
      kit_.AddTriangle(pi, co, ci);
    }
  }
  kit_.Apply(*light_.mesh);
}

void DysonSession::DrawLight(float time) {
  // The reach is baked into the mesh, so a change needs a new band; the other values are simply
  // sent every step. The tolerance is relative, about 0.00004 at a reach of 42.
  if (std::abs(look_.star_light_reach - light_reach_shown_) > 1e-6f * std::max(std::abs(light_reach_shown_), 1e-6f))
    BuildLight();
  const DysonRingFrame& f = model_.Frame();
  light_material_->SetColor("_Color", glow_);
  light_material_->SetFloat("_Intensity", look_.star_light_intensity * StarShine());
  light_material_->SetFloat("_Shimmer", look_.star_shimmer);
  light_material_->SetFloat("_ShadowStrength", look_.shadow_strength);
  light_material_->SetFloat("_Softness", look_.shadow_softness);
  light_material_->SetFloat("_LightTime", time);
  light_material_->SetFloat("_Columns", static_cast<float>(f.columns));
  light_material_->SetFloat("_Surface", f.star_radius);
  light_material_->SetFloat("_RingRadius", f.r0);
  light_material_->SetFloat("_Reach", light_reach_shown_);
}

void DysonSession::BuildBackdrop() {
  kit_.Reset();
  const DysonRingFrame& f = model_.Frame();
  kit_.AddQuad({0, 0, 0}, 5 * (f.r0 + static_cast<float>(f.height)), Color32{255, 255, 255, 255});
  kit_.Apply(*backdrop_.mesh);
  // These colours are set only here, so a new star's glow reaches the haze through BuildWorld.
  backdrop_material_->SetColor("_Background", look_.background);
  backdrop_material_->SetColor("_Haze", glow_);
  backdrop_material_->SetFloat("_HazeRadius", f.star_radius * 1.6f);
}

// Writes a one-row texture that runs once around the ring, each texel holding the share of its
// columns that is built. The width is the first power of two that holds the columns, up to the
// cap: 1000 columns give 1024 texels.
void DysonSession::DrawShadowMap() {
  const std::int32_t n = model_.Frame().columns;
  int w = 1;
  while (w < n && w < kMaxShadowTexels) w *= 2;
  w = std::min(w, kMaxShadowTexels);
  if (!shadow_map_ || shadow_map_->Width() != w) {
    shadow_map_ = Texture2D::Create(w, 1, true);
    shadow_map_->name = "DysonShadowMap";
    // The ring closes on itself, so the last texel must blend into the first.
    shadow_map_->SetWrapModeU(WrapMode::Repeat);
    shadow_map_->SetWrapModeV(WrapMode::Clamp);
    shadow_map_->SetFilterMode(FilterMode::Trilinear);
    shadow_texels_.assign(static_cast<std::size_t>(w), Color32{});
    light_material_->SetTexture("_ShadowMap", shadow_map_);
  }
  // Texels and columns need not line up, so each column counts by its overlap. With 3 columns on 4
  // texels, texel 1 spans 0.75 to 1.5; if only column 1 is built, 0.5 of 0.75 is covered and the
  // texel becomes 170.
  const double per = static_cast<double>(n) / w;
  for (int i = 0; i < w; ++i) {
    const double lo = i * per, hi = (i + 1) * per;
    double covered = 0;
    for (auto c = static_cast<std::int32_t>(std::floor(lo)); c < n && c < hi; ++c) {
      if (!model_.ColumnBuilt(c)) continue;
      covered += std::min<double>(c + 1, hi) - std::max<double>(c, lo);
    }
    const auto g = static_cast<std::uint8_t>(std::nearbyint(std::clamp(covered / per, 0.0, 1.0) * 255));
    shadow_texels_[static_cast<std::size_t>(i)] = {g, g, g, 255};
  }
  shadow_map_->SetPixels32(shadow_texels_);
  shadow_map_->Apply(true, false);
}

void DysonSession::PlaceLabel(const DysonLabelWish& wish) {
  // A new key gets an empty Ref here, which triggers the creation below; a living label is only
  // updated.
  Ref<ui::WorldLabel>& slot = labels_[wish.key];
  if (!slot.get()) {
    GameObject* go = GameObject::Create("Name", world_->transform());
    auto* label = go->AddComponent<ui::WorldLabel>();
    ui::TextSettings& s = label->block().settings;
    s.halign = ui::HAlign::Center;
    s.valign = ui::VAlign::Middle;
    s.wrap = false;
    s.auto_size = true;
    s.min_size = 0.4f * kLabelSize;
    label->SetSortingOrder(kLabelOrder);
    slot = label;
  }
  ui::WorldLabel* label = slot.get();
  const DysonRingLayout& l = model_.Frame().layout;
  label->rectSize = {static_cast<float>(l.gap_columns) * 0.8f + static_cast<float>(l.home_columns), 2};
  Loc::SetPlainText(*label, wish.name.empty() ? Loc::Get("Events.Dyson.UnnamedPlayer") : wish.name);
  label->color = wish.color;
  label->block().settings.max_size = wish.mine ? 1.15f * kLabelSize : kLabelSize;
  label->setFontSize(label->block().settings.max_size);
  const float anchor = l.SeatAnchor(wish.seat);
  // Kept for UpdateLabelVisibility, which compares columns rather than positions.
  label_columns_[wish.key] = anchor;
  const float theta = kit_.AngleOfColumn(anchor);
  const DysonRingFrame& f = model_.Frame();
  label->transform()->setLocalPosition(DysonPolar(theta, f.r0 + static_cast<float>(f.height) + DysonView::kLabelLift));
  // Turns the text's upward direction outwards: at the top, 90 degrees, the label is unrotated.
  label->transform()->setLocalRotationZ(theta * 180 / std::numbers::pi_v<float> - 90);
}

void DysonSession::RebuildRing() {
  ++ring_rebuilds_;
  // Must come first: the drawings, the shadow map and the labels below all read the model it
  // fills.
  model_.Rebuild(*source_, look_);
  model_.DrawRing(kit_, *source_, look_, StarShine());
  kit_.Apply(*ring_.mesh);
  model_.DrawOutlines(kit_, look_);
  kit_.Apply(*outlines_.mesh);
  model_.DrawTurrets(kit_, look_);
  kit_.Apply(*turrets_.mesh);
  DrawShadowMap();
  ++version_;
  std::map<std::string, bool> seen;
  for (const DysonLabelWish& w : model_.Labels()) {
    PlaceLabel(w);
    seen[w.key] = true;
  }
  // Drops the labels of members no longer wished for. Both maps lose the key together, and erase
  // supplies the next valid iterator.
  for (auto it = labels_.begin(); it != labels_.end();) {
    if (seen.contains(it->first)) {
      ++it;
      continue;
    }
    if (ui::WorldLabel* l = it->second.get()) Destroy(l->gameObject());
    label_columns_.erase(it->first);
    it = labels_.erase(it);
  }
}

// The player's own name always shows. Others hide from a zoom of 0.35 outwards, and below that
// when they lie beyond Range, measured the short way round the ring.
void DysonSession::UpdateLabelVisibility() {
  const float z = view_.ZoomT(), range = Range();
  const DysonMemberView own = source_->Own();
  const std::string own_key = own.uid.empty() ? "me" : own.uid;
  for (auto& [key, ref] : labels_) {
    ui::WorldLabel* l = ref.get();
    if (!l) continue;
    bool show = true;
    if (key != own_key) {
      if (z >= 0.35f) {
        show = false;
      } else if (auto it = label_columns_.find(key); it != label_columns_.end()) {
        show = std::abs(view_.WrapDelta(it->second - view_.view_column())) < range;
      }
    }
    if (l->gameObject()->activeSelf() != show) l->gameObject()->SetActive(show);
  }
}

// The ring turns under the camera, which itself moves only up and down.
void DysonSession::PlaceCamera() {
  if (GameObject* w = world_.get()) w->transform()->setLocalRotationZ(view_.WorldDegrees());
  if (Camera* cam = camera_.get()) {
    cam->orthographicSize = view_.zoom();
    cam->transform()->setPosition({0, view_.view_centre(), -10});
  }
}

void DysonSession::StepWith(const DysonInputFrame& input, float dt, float time) {
  if (!inited_) return;
  now_ = time;
  const DysonRingLayout layout = source_->Layout();
  // Done before anything else, since the view and the drawings rely on the frame. A height below 1
  // is compared as 1.
  if (layout.TotalColumns() != model_.Frame().columns || source_->CurrentPlanet() != planet_shown_ ||
      std::max(source_->Height(), 1) != model_.Frame().height || !(layout == model_.Frame().layout))
    BuildWorld();
  if (const std::uint64_t r = source_->Revision(); r != revision_seen_) {
    revision_seen_ = r;
    dirty_ = true;
  }
  view_.SetHomeColumn(HomeColumn());
  view_.FitZoom(false, input.screen_width, input.screen_height);
  view_.Step(input, dt);
  PlaceCamera();
  DrawDisk(dt);
  DrawLight(time);
  // Changes within one interval merge: after a rebuild at 10.00, changes at 10.05 and 10.20 are
  // drawn together by the first step from 10.25 on. During the entry zoom ordinary changes wait,
  // but a new world does not, or its ring would be missing until the zoom ends.
  if (dirty_ && now_ >= next_rebuild_ && (!view_.entry_running() || world_rebuilt_)) {
    dirty_ = false;
    world_rebuilt_ = false;
    next_rebuild_ = now_ + kRebuildInterval;
    RebuildRing();
  }
  model_.DrawBeams(kit_, look_, view_.ZoomT(), view_.view_column(), Range(), time);
  kit_.Apply(*beams_.mesh);
  // Comes after the rebuild, so that a label just made is hidden in the same step if it is out of
  // range.
  UpdateLabelVisibility();
}

void DysonSession::LateUpdate() {
  if (!inited_) return;
  DysonInputFrame in;
  pointers_.Read(in, over_ui, camera_.get());
  // An empty function must not be called, as that throws; it counts as no popup.
  in.popup_open = popup_open && popup_open();
  // Unscaled time keeps the scene moving when the game's time scale changes.
  StepWith(in, Time::unscaledDeltaTime(), Time::unscaledTime());
}

void DysonSession::OnDestroy() {
  // Pairs with the Hold in Init, which a session without a source never reached.
  if (inited_) pointers_.Release();
  inited_ = false;
  for (Holder* h : {&backdrop_, &disk_, &surface_, &light_, &beams_, &turrets_, &ring_, &outlines_}) {
    if (h->mesh) h->mesh->Clear();
    h->mesh.reset();
  }
  material_.reset();
  glow_material_.reset();
  star_material_.reset();
  light_material_.reset();
  backdrop_material_.reset();
  glow_texture_.reset();
  shadow_map_.reset();
}

}  // namespace orv::events
