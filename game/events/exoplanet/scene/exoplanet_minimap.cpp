/*
 * Draws the galaxy map as flat coloured quads in three layers, and turns taps on it back into
 * galaxy positions. Bind creates the layers once, and each layer's populate callback runs its
 * builder against the scene bound at that moment. LateUpdate compares the scene with what was last
 * drawn and marks only the stale layers dirty. The map layer turns through its transform, so its
 * mesh is in unturned galaxy axes, while the view rectangle's layer stays upright and has to apply
 * the turn itself.
 */
#include "game/events/exoplanet/scene/exoplanet_minimap.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/ui/kit/kit.h"
#include "engine/ui/rect_transform.h"
#include "game/events/exoplanet/scene/exoplanet_galaxy.h"
#include "game/events/exoplanet/scene/exoplanet_session.h"

namespace orv::events {
namespace exoplanet_minimap {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Vec2 Middle(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }
// Half the shorter side, so the map stays square and fits inside a rectangle of another shape.
float HalfOf(const Rect& r) { return std::min(std::abs(r.width), std::abs(r.height)) / 2; }
Color Of(const ExoplanetColor& c) { return {c[0], c[1], c[2], c[3]}; }
// Channels outside 0..1 are clamped before rounding, so they cannot wrap in a byte; 0.5 becomes
// 128.
Color32 C8(const Color& c) {
  const auto b = [](float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
// The corners must follow the outline in order, because both triangles share the diagonal from p0
// to p2.
void Quad4(ui::UiMeshBuilder& b, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, Color32 c) {
  const int v0 = b.AddVertex(p0, c), v1 = b.AddVertex(p1, c), v2 = b.AddVertex(p2, c), v3 = b.AddVertex(p3, c);
  b.AddTriangle(v0, v1, v2);
  b.AddTriangle(v0, v2, v3);
}

}  // namespace

void Quad(ui::UiMeshBuilder& b, Vec2 lo, Vec2 hi, const Color& colour) {
  Quad4(b, lo, {lo.x, hi.y}, hi, {hi.x, lo.y}, C8(colour));
}

// The top and bottom strips take the full width and the side strips only the height between them.
// No corner is covered twice, which would show as a darker patch in a translucent colour.
void Frame(ui::UiMeshBuilder& b, Vec2 c, float inner, float outer, const Color& colour) {
  Quad(b, {c.x - outer, c.y + inner}, {c.x + outer, c.y + outer}, colour);
  Quad(b, {c.x - outer, c.y - outer}, {c.x + outer, c.y - inner}, colour);
  Quad(b, {c.x - outer, c.y - inner}, {c.x - inner, c.y + inner}, colour);
  Quad(b, {c.x + inner, c.y - inner}, {c.x + outer, c.y + inner}, colour);
}

void Segment(ui::UiMeshBuilder& b, Vec2 a, Vec2 c, float width, const Color& colour) {
  const Vec2 d = c - a;
  const float len2 = d.x * d.x + d.y * d.y;
  // Points closer than 0.001 give no direction, and the division below would blow up.
  if (len2 < 1e-6f) return;
  // The normal scaled to half the width: from (0, 0) to (10, 0) at width 2 it is (0, 1).
  const Vec2 n = Vec2{-d.y, d.x} * (width / 2 / std::sqrt(len2));
  Quad4(b, a - n, a + n, c + n, c - n, C8(colour));
}

void Box(ui::UiMeshBuilder& b, Vec2 c, Vec2 half, float width, const Color& colour) {
  const float e = width / 2;
  // The horizontal edges run half a line width past the corners, which closes the notches the
  // vertical edges would leave.
  Segment(b, {c.x - half.x - e, c.y - half.y}, {c.x + half.x + e, c.y - half.y}, width, colour);
  Segment(b, {c.x - half.x - e, c.y + half.y}, {c.x + half.x + e, c.y + half.y}, width, colour);
  Segment(b, {c.x - half.x, c.y - half.y}, {c.x - half.x, c.y + half.y}, width, colour);
  Segment(b, {c.x + half.x, c.y - half.y}, {c.x + half.x, c.y + half.y}, width, colour);
}

// A ring piece between two angles in radians; an inner radius of 0 makes it a filled disc. The
// step count follows the share of a full turn, with at least 6: a full circle takes 48 quads, a
// quarter 12.
void Sector(ui::UiMeshBuilder& b, Vec2 c, float inner, float outer, float from, float to, const Color& colour) {
  const float span = to - from;
  const int n = std::max(6, static_cast<int>(std::ceil(std::abs(span) / (2 * kPi) * kSegments)));
  const Color32 col = C8(colour);
  for (int i = 0; i < n; ++i) {
    const float a0 = from + span * std::clamp(static_cast<float>(i) / n, 0.0f, 1.0f);
    const float a1 = from + span * std::clamp(static_cast<float>(i + 1) / n, 0.0f, 1.0f);
    const Vec2 d0{std::cos(a0), std::sin(a0)}, d1{std::cos(a1), std::sin(a1)};
    Quad4(b, c + d0 * inner, c + d0 * outer, c + d1 * outer, c + d1 * inner, col);
  }
}

Place PlaceFor(float width, float height, float room_below) {
  // The room must hold the map and an edge on both sides, 200 + 2 * 16 = 232 pixels; a wide view
  // with less falls back to the top right.
  if (width > height && room_below >= kSize + 2 * kEdge) return {{1, 0}, {-kEdge, kEdge}};
  return {{1, 1}, {-kEdge, -kEdge}};
}

// The galaxy's radius lands at 0.86 of the half size, inside the frame: half 100 and radius 430
// give 0.2. The lower bound of 1 keeps the division valid for an empty galaxy.
float Scale(const ExoplanetSession& scene, float half) { return half * kMapRadius / std::max(scene.GalaxyRadius(), 1.0f); }

void BuildBack(ui::UiMeshBuilder& b, const Rect& rect, const ExoplanetSession* scene) {
  if (!scene || !scene->Ready()) return;
  const Vec2 c = Middle(rect);
  const float r = HalfOf(rect);
  Quad(b, c - Vec2{r, r}, c + Vec2{r, r}, scene->Background().WithAlpha(0.92f));
  Frame(b, c, kFrameInner * r, r, Of(scene->Model().config()->MyLabelColor).WithAlpha(0.55f));
}

void BuildMap(ui::UiMeshBuilder& b, const Rect& rect, const ExoplanetSession* scene) {
  if (!scene || !scene->Ready()) return;
  const ExoplanetSceneModel& m = scene->Model();
  const ExoplanetEventConfig& cfg = m.config();
  const auto& d = cfg.data();
  const Vec2 c = Middle(rect);
  const float k = Scale(*scene, HalfOf(rect));
  // The arm through every half slot of the bucket (two slots at least).
  const std::int32_t n = std::max(2, m.bucket_size());
  const Color arm{(d.ArmColor[0] + d.ArmOuterColor[0]) / 2, (d.ArmColor[1] + d.ArmOuterColor[1]) / 2,
                  (d.ArmColor[2] + d.ArmOuterColor[2]) / 2, 0.35f};
  Vec2 prev = c + ExoplanetGalaxy::SlotPoint(cfg, 0) * k;
  // Half-slot steps keep the curve smooth and end on the last seat: 100 slots run i to 198, which
  // is slot 99.
  for (std::int32_t i = 1; i <= 2 * n - 2; ++i) {
    const Vec2 p = c + ExoplanetGalaxy::SlotPoint(cfg, 0.5 * i) * k;
    Segment(b, prev, p, kArmWidth, arm);
    prev = p;
  }
  const auto g = static_cast<float>(ExoplanetGalaxy::Inner(cfg));
  // The minimum sizes keep the hole and its disk visible when the galaxy is so large that they
  // would shrink to nothing.
  const float h = std::max(k * g * d.BlackHoleRadius, 1.4f), disk = std::max(k * g * d.AccretionDiskRadius, 3.0f);
  Sector(b, c, h, disk, 0, 2 * kPi, Of(d.DiskWarmColor).WithAlpha(0.28f));
  Sector(b, c, h, h + std::max(0.35f * h, 0.6f), 0, 2 * kPi, Of(d.DiskHotColor).WithAlpha(0.9f));
  // Drawn after the disk and its hot rim, so the black centre lies on top.
  Sector(b, c, 0, h, 0, 2 * kPi, Color{0, 0, 0, 1});
  for (const ExoplanetSystem& s : m.Systems())
    if (s.placed >= 0 && !s.mine) Sector(b, c + s.centre * k, 0, kDotRadius, 0, 2 * kPi, s.star.WithAlpha(0.9f));
  const Color mine = Of(d.MyLabelColor).WithAlpha(1);
  // A second pass, so that the player's dot and ring lie over the neighbours' dots.
  for (const ExoplanetSystem& s : m.Systems()) {
    if (s.placed < 0 || !s.mine) continue;
    const Vec2 at = c + s.centre * k;
    Sector(b, at, 0, kMyDotRadius, 0, 2 * kPi, mine);
    Sector(b, at, kMyRingRadius - kMyRingWidth / 2, kMyRingRadius + kMyRingWidth / 2, 0, 2 * kPi, mine);
  }
}

void BuildFront(ui::UiMeshBuilder& b, const Rect& rect, const ExoplanetSession* scene) {
  if (!scene || !scene->Ready()) return;
  const Vec2 c = Middle(rect);
  const float r = HalfOf(rect), k = Scale(*scene, r), inner = kFrameInner * r;
  const Vec2 size = scene->ViewSize();
  float w = k * size.x / 2, v = k * size.y / 2;
  // A view that spans the framed area both ways would only outline the whole map, so nothing is
  // drawn.
  if (w >= inner && v >= inner) return;
  const float t = scene->Turn() * kPi / 180;
  const Vec2 f = scene->ViewFocus();
  // Turns the focus as the map layer's transform turns the dots: at 90 degrees a focus of (10, 0)
  // shows at (0, 10) times k.
  const Vec2 at = c + Vec2{f.x * std::cos(t) - f.y * std::sin(t), f.x * std::sin(t) + f.y * std::cos(t)} * k;
  // Applied after the full-view test; a close zoom still leaves a visible rectangle, 3.2 units
  // across before clipping.
  w = std::max(w, 1.6f);
  v = std::max(v, 1.6f);
  const Vec2 lo{std::max(at.x - w, c.x - inner), std::max(at.y - v, c.y - inner)};
  const Vec2 hi{std::min(at.x + w, c.x + inner), std::min(at.y + v, c.y + inner)};
  // The view lies wholly outside the frame, where clipping has crossed the bounds over.
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  Box(b, (lo + hi) * 0.5f, (hi - lo) * 0.5f, kViewLineWidth, Color{1, 1, 1, 0.75f});
}

}  // namespace exoplanet_minimap

void ExoplanetMinimapUI::Bind(ExoplanetSession* scene) {
  scene_ = scene;
  const auto layer = [this](const char* name, void (*build)(ui::UiMeshBuilder&, const Rect&, const ExoplanetSession*),
                            int* count) {
    GameObject* go = ui::kit::Rect(this, name).Fill().object();
    auto* g = go->AddComponent<ui::UiMeshGraphic>();
    // Reads scene_ when the mesh is built, so binding another scene needs no new layers.
    g->populate = [this, build, count](ui::UiMeshBuilder& b, const Rect& r) {
      if (count) ++*count;
      build(b, r, scene_.get());
    };
    return Ref<ui::UiMeshGraphic>(g);
  };
  if (!map_.get()) {
    back_ = layer("Back", exoplanet_minimap::BuildBack, nullptr);
    map_ = layer("Map", exoplanet_minimap::BuildMap, &map_builds_);
    front_ = layer("Front", exoplanet_minimap::BuildFront, &front_builds_);
  }
  OnEnable();
}

void ExoplanetMinimapUI::OnEnable() {
  // Forgets the drawn version so that LateUpdate marks the map again; the back has no check there
  // and is marked here.
  version_ = -1;
  if (ui::UiMeshGraphic* g = back_.get()) g->MarkDirty();
}

void ExoplanetMinimapUI::LateUpdate() {
  ExoplanetSession* s = scene_.get();
  ui::UiMeshGraphic* map = map_.get();
  if (!s || !map || !s->Ready()) return;
  // Turning costs no map rebuild, since only the transform changes.
  map->transform()->setLocalRotationZ(s->Turn());
  if (s->Version() != version_) {
    version_ = s->Version();
    map->MarkDirty();
  }
  const Vec2 f = s->ViewFocus(), z = s->ViewSize();
  // Squared distance, so 0.25 means half a galaxy unit. The comparison is with the values last
  // drawn, not the last frame's, so a slow drift still adds up to a redraw.
  const auto moved = [](Vec2 a, Vec2 b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) > 0.25f; };
  if (moved(f, focus_) || std::abs(z.x - size_.x) > 0.5f || std::abs(z.y - size_.y) > 0.5f ||
      std::abs(s->Turn() - turn_) > 0.01f) {
    focus_ = f;
    size_ = z;
    turn_ = s->Turn();
    if (ui::UiMeshGraphic* g = front_.get()) g->MarkDirty();
  }
}

// The point is in the map layer's own turned axes, so dividing by the scale is enough: at 0.2, a
// tap at (20, 0) looks at (100, 0).
void ExoplanetMinimapUI::TapAt(Vec2 p) {
  ExoplanetSession* s = scene_.get();
  ui::UiMeshGraphic* map = map_.get();
  if (!s || !map || !s->Ready()) return;
  const Rect r = map->rectTransform()->rect();
  const float k = exoplanet_minimap::Scale(*s, std::min(std::abs(r.width), std::abs(r.height)) / 2);
  if (k <= 0) return;
  s->LookAt(p * (1 / k));
}

void ExoplanetMinimapUI::OnPointerClick(ui::PointerEventData& e) {
  ui::UiMeshGraphic* map = map_.get();
  if (!scene_.get() || !map) return;
  Vec2 local;
  ui::RectTransform* rt = map->rectTransform();
  if (!ui::ScreenPointToLocalPointInRectangle(rt, e.position, e.pressEventCamera(), &local)) return;
  const Rect r = rt->rect();
  // Local points count from the pivot; taking off the rectangle's middle makes the result
  // independent of it.
  TapAt({local.x - (r.x + r.width / 2), local.y - (r.y + r.height / 2)});
}

}  // namespace orv::events
