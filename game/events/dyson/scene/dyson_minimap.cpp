/*
 * Generates the minimap's meshes from a scene and keeps them current with little rebuilding. Bind
 * creates three stacked graphics whose populate callbacks read the bound scene when they run.
 * LateUpdate turns the map layer through its transform each frame, and marks meshes dirty only
 * when the scene's version, energy or view span has moved enough. A click is taken into the map
 * layer's turned frame, where ColumnAt reverses the angle to a column for the scene to look at.
 */
#include "game/events/dyson/scene/dyson_minimap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "game/events/dyson/scene/dyson_mesh_kit.h"
#include "game/events/dyson/scene/dyson_session.h"

namespace orv::events {
namespace dyson_minimap {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Vec2 Middle(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
float RadiusOf(const Rect& r) { return std::min(std::abs(r.width), std::abs(r.height)) / 2; }

void Spheres(ui::UiMeshBuilder& b, const DysonSession& scene, Vec2 c, float radius, bool mine, const Color& colour) {
  const float inner = kRingInner * radius;
  // An arc's length is angle times radius, so this angle keeps even a one-column wedge
  // kMinSphereWidth wide at the inner circle: with radius 100, inner is 55 and w about 0.027
  // radians.
  const float w = kMinSphereWidth / std::max(inner, 1.0f);
  const std::int32_t n = std::max(scene.TotalColumns(), 1);
  const auto& cells = scene.Cells();
  for (const DysonRingMember& m : scene.Members()) {
    if (m.mine != mine || m.cell_count <= 0) continue;
    const std::int32_t c0 = cells[static_cast<std::size_t>(m.first_cell)].column;
    std::int32_t top = 0, lo = 0, hi = 0;
    for (std::int32_t i = 0; i < m.cell_count; ++i) {
      const DysonCell cell = cells[static_cast<std::size_t>(m.first_cell + i)];
      top = std::max(top, cell.row + 1);
      // Offsets are taken the short way round, so a wedge across the ring's join stays narrow.
      // With n = 100 and c0 = 98, column 1 gives -97, which becomes 3, and hi ends at 4.
      std::int32_t l = cell.column - c0;
      if (l > n / 2) l -= n;
      if (l < -(n / 2)) l += n;
      lo = std::min(lo, l);
      hi = std::max(hi, l + 1);
    }
    const float g = scene.AngleOfColumn(static_cast<float>(c0 + lo));
    const float h = scene.AngleOfColumn(static_cast<float>(c0 + hi));
    const float mid = (g + h) / 2, hw = std::max(std::abs(g - h), w) / 2;
    const float reach = radius * (kRingOuter - kRingInner) * static_cast<float>(top) /
                        static_cast<float>(std::max(scene.Height(), 1));
    Sector(b, c, inner, inner + reach, mid - hw, mid + hw, colour);
  }
}

}  // namespace

void Sector(ui::UiMeshBuilder& b, Vec2 c, float inner, float outer, float from, float to, const Color& colour) {
  const float span = to - from;
  // A full turn takes kSegments quads and a quarter turn 16; the lower bound keeps the division by
  // count valid for a zero span.
  const int count = std::max(1, static_cast<int>(std::ceil(std::abs(span) / (2 * kPi) * kSegments)));
  const Color32 col = DysonColor8(colour);
  for (int i = 0; i < count; ++i) {
    const float a0 = from + span * std::clamp(static_cast<float>(i) / count, 0.0f, 1.0f);
    const float a1 = from + span * std::clamp(static_cast<float>(i + 1) / count, 0.0f, 1.0f);
    const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    const int v0 = b.AddVertex({c.x + inner * d0.x, c.y + inner * d0.y}, col);
    const int v1 = b.AddVertex({c.x + outer * d0.x, c.y + outer * d0.y}, col);
    const int v2 = b.AddVertex({c.x + outer * d1.x, c.y + outer * d1.y}, col);
    const int v3 = b.AddVertex({c.x + inner * d1.x, c.y + inner * d1.y}, col);
    b.AddTriangle(v0, v1, v2);
    // With inner at 0, v0 and v3 coincide and this triangle has no area, which is how the same
    // code draws full discs.
    b.AddTriangle(v0, v2, v3);
  }
}

void BuildBack(ui::UiMeshBuilder& b, const Rect& rect, const DysonSession* scene) {
  if (!scene) return;
  const Vec2 c = Middle(rect);
  const float r = RadiusOf(rect);
  Sector(b, c, 0, r, 0, 2 * kPi, scene->Background().WithAlpha(0.92f));
  const Color guide = scene->Look().guide_line;
  Sector(b, c, kFrameInner * r, r, 0, 2 * kPi, guide.WithAlpha(std::max(guide.a, 0.3f)));
}

void BuildMap(ui::UiMeshBuilder& b, const Rect& rect, const DysonSession* scene) {
  if (!scene) return;
  const Vec2 c = Middle(rect);
  const float r = RadiusOf(rect);
  const float e = scene->EnergyLeft01();
  // The root makes the star's filled area, not its radius, follow the energy: a quarter left gives
  // half the radius.
  const float rs = kStarRadius * r, rb = rs * std::sqrt(e);
  if (rb > 0) Sector(b, c, 0, rb, 0, 2 * kPi, scene->StarBody());
  if (rs > rb) Sector(b, c, rb, rs, 0, 2 * kPi, scene->StarDrained());
  Sector(b, c, rs - 0.7f, rs + 0.7f, 0, 2 * kPi, scene->StarGlow());
  const Color guide = scene->Look().guide_line;
  Sector(b, c, kRingInner * r - 0.4f, kRingInner * r + 0.4f, 0, 2 * kPi, guide);
  const Color other = scene->Look().other_glow;
  Spheres(b, *scene, c, r, false, other.WithAlpha(other.a * 0.85f));
  Spheres(b, *scene, c, r, true, scene->Look().my_glow);
}

void BuildFront(ui::UiMeshBuilder& b, const Rect& rect, const DysonSession* scene) {
  if (!scene) return;
  const Vec2 c = Middle(rect);
  const float r = RadiusOf(rect);
  const float span = scene->ViewSpan();
  // The slice is centred on the top because LateUpdate turns the map until the viewed angle is
  // there; from half a turn up it is left out.
  if (span < kPi)
    Sector(b, c, 0.47f * r, 0.91f * r, kPi / 2 - span / 2, kPi / 2 + span / 2, Color{1, 1, 1, kSliceAlpha});
  const Color32 white{255, 255, 255, 255};
  const int tip = b.AddVertex({c.x, c.y + 0.9f * r}, white);
  const int left = b.AddVertex({c.x - 0.09f * r, c.y + 0.995f * r}, white);
  const int right = b.AddVertex({c.x + 0.09f * r, c.y + 0.995f * r}, white);
  b.AddTriangle(tip, left, right);
}

std::optional<float> ColumnAt(Vec2 p, std::int32_t columns) {
  if (p.x * p.x + p.y * p.y <= 1) return std::nullopt;
  // Turns the counter-clockwise angle from +x into a clockwise fraction from the top, and floor
  // wraps negative values. With 100 columns, (10, 0) gives 0.25 and column 25, while (-10, 0)
  // gives -0.25, then 0.75 and column 75.
  float f = (kPi / 2 - std::atan2(p.y, p.x)) / (2 * kPi);
  f -= std::floor(f);
  return f * static_cast<float>(std::max(columns, 1));
}

}  // namespace dyson_minimap

void DysonMinimapUI::Bind(DysonSession* scene) {
  scene_ = scene;
  const auto layer = [this](const char* name, void (*build)(ui::UiMeshBuilder&, const Rect&, const DysonSession*),
                            bool counted) {
    GameObject* go = ui::kit::Rect(this, name).Fill().object();
    auto* g = go->AddComponent<ui::UiMeshGraphic>();
    g->populate = [this, build, counted](ui::UiMeshBuilder& b, const Rect& r) {
      if (counted) ++map_builds_;
      build(b, r, scene_.get());
    };
    return Ref<ui::UiMeshGraphic>(g);
  };
  // Layers are made once; a later Bind reuses them, since the callbacks look up scene_ themselves.
  if (!map_.get()) {
    back_ = layer("Back", dyson_minimap::BuildBack, false);
    map_ = layer("Map", dyson_minimap::BuildMap, true);
    front_ = layer("Front", dyson_minimap::BuildFront, false);
  }
  version_ = -1;
  energy_ = span_ = -1;
  for (auto* g : {back_.get(), map_.get(), front_.get()})
    if (g) g->MarkDirty();
}

void DysonMinimapUI::LateUpdate() {
  DysonSession* s = scene_.get();
  ui::UiMeshGraphic* map = map_.get();
  if (!s || !map) return;
  // Brings the viewed angle to the top without touching the mesh: a view angle of 0 turns the
  // layer by 90 degrees.
  map->transform()->setLocalRotationZ(90 - s->ViewAngle() * 180 / std::numbers::pi_v<float>);
  const float e = s->EnergyLeft01();
  // Energy is compared with the value at the last rebuild, not the last frame, so a slow drain
  // still adds up to a step.
  if (s->Version() != version_ || std::abs(e - energy_) >= kEnergyStep) {
    version_ = s->Version();
    energy_ = e;
    map->MarkDirty();
  }
  if (const float span = s->ViewSpan(); std::abs(span - span_) > 0.002f) {
    span_ = span;
    if (ui::UiMeshGraphic* f = front_.get()) f->MarkDirty();
  }
}

void DysonMinimapUI::OnPointerClick(ui::PointerEventData& e) {
  DysonSession* s = scene_.get();
  ui::UiMeshGraphic* map = map_.get();
  if (!s || !map) return;
  Vec2 local;
  ui::RectTransform* rt = map->rectTransform();
  if (!ui::ScreenPointToLocalPointInRectangle(rt, e.position, e.pressEventCamera(), &local)) return;
  const Rect r = rt->rect();
  // The rectangle's origin need not be its middle, which ColumnAt measures from.
  const Vec2 p{local.x - (r.x + r.width / 2), local.y - (r.y + r.height / 2)};
  if (const auto column = dyson_minimap::ColumnAt(p, s->TotalColumns())) s->LookAt(*column);
}

}  // namespace orv::events
