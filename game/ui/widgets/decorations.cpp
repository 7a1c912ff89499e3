/*
 * Provides small decorations and layout fixers whose components read the scene, hand the numbers
 * to free functions and write the result back. The layout fixers run in LateUpdate and skip the
 * write when little or nothing has changed. The ringed planet builds its lines and ship once in
 * Awake, redraws them in ApplySettings and moves the ship each frame; the ring arcs and the ship
 * share one EllipseOrbit, which keeps the ship's path and its drawing order in step with the ring.
 */
#include "game/ui/widgets/decorations.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/line_renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/rect_transform.h"

namespace orv::widgets {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;

// Top edge of a rectangle in `space`'s local coordinates.
float TopIn(const RectTransform* r, const Transform* space) {
  Vec3 c[4];
  r->GetWorldCorners(c);
  // Corners 1 and 2 are the two top ones; taking the higher covers a rectangle that is rotated in
  // this space.
  return std::max(space->InverseTransformPoint(c[1]).y, space->InverseTransformPoint(c[2]).y);
}
}  // namespace

void LoadingSpinner::Set(ui::Image* image, bool spinning, anim::Tween& tween, const std::vector<GameObject*>& hide) {
  // The old turn ends first, so the caller's handle never stands for two tweens on one image. This
  // also happens when the image is null.
  Stop(tween);
  if (!image) return;
  GameObject* go = image->gameObject();
  if (go->activeSelf() != spinning) go->SetActive(spinning);
  for (GameObject* h : hide)
    if (h && h->activeSelf() == spinning) h->SetActive(!spinning);
  if (!spinning) return;
  Transform* t = image->transform();
  // The turn starts from the present angle, so restarting does not make the image jump.
  // Incremental loops each add another -360 degrees.
  tween = anim::Rotate(t, t->localRotationZ() - 360.0f, 1.0f)
              .SetEase(anim::Ease::Linear)
              .SetLoops(-1, anim::LoopType::Incremental)
              .SetUpdate(true);
}

void LoadingSpinner::Stop(anim::Tween& tween) {
  tween.Kill();
  tween = {};
}

void UiUtilities::SetInteractableInstant(ui::Selectable* s, bool on) {
  if (!s || s->interactable() == on) return;
  s->SetInteractable(on, /*instant=*/true);
}

bool FlipBookTimer::Step(float dt, float speed, int count) {
  if (count < 1) return false;
  timer += dt * speed;
  if (!(timer >= 1)) return false;
  // From a timer of 0.9, a growth of 0.5 gives 1.4: one step, with 0.4 kept. A growth of 3 would
  // leave 2.9, which is cut to 1, so the next call steps once more.
  timer = std::min(timer - 1.0f, 1.0f);
  index = index < 0 ? 0 : (index + 1) % count;
  return true;
}

// Columns that fit are counted first, then the space left over is halved. For width 500, cell 100,
// spacing 10 and minimum side 10, 490 / 110 gives 4 columns; they use 430, so each side gets 35.
float CenteredGridSide(float width, float cell, float spacing, float min_side, int fixed_columns) {
  if (width <= 1 || cell <= 0) return -1;
  // One spacing is added because n columns have only n - 1 gaps. The 0.001 keeps an exact fit from
  // losing a column to rounding.
  const int n = fixed_columns > 0
                    ? fixed_columns
                    : static_cast<int>(std::floor((width - 2 * min_side + spacing + 0.001f) / (cell + spacing)));
  const float used = cell * static_cast<float>(std::max(n, 1)) + spacing * static_cast<float>(std::max(n - 1, 0));
  return std::floor(std::max(0.0f, width - used) / 2);
}

float FitHeightAbove(float own_top, float target_top, float padding) {
  return std::max(0.0f, own_top - target_top - padding);
}

// Finds how far the element may reach below its pivot. With the pivot at y 200, the target's top
// at 50, padding 8, and a height of 400 with pivot 0.5, 142 of the 200 units fit, so the scale is
// 0.71. A pivot on the bottom edge gives -1, since scaling then does not move that edge.
float FitScaleAbove(float own_y, float target_top, float padding, float pivot_y, float height) {
  const float below = pivot_y * height;
  if (below <= 0) return -1;
  return std::clamp((own_y - target_top - padding) / below, 0.01f, 1.0f);
}

float ZoomScale(float seconds, float speed_factor) {
  // The exponent wraps at 10, so at factor 1 the zoom grows from 1 for ten seconds and then jumps
  // back to 1. The wrap also keeps the exponential from overflowing.
  return std::exp(std::fmod(speed_factor * seconds, 10.0f));
}

// Theta is the ellipse's parameter, not the angle seen from the centre unless the radii are equal.
// The tilt turns the point about the ellipse's own middle, before Center is added.
Vec2 EllipseOrbit::Point(float theta) const {
  Vec2 p{RadiusX * std::cos(theta), RadiusY * std::sin(theta)};
  if (std::fabs(TiltDegrees) > 1e-5f) {
    const float a = TiltDegrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    p = {p.x * c - p.y * s, p.x * s + p.y * c};
  }
  return {Center.x + p.x, Center.y + p.y};
}

// The derivative of Point by theta, scaled to length 1, so it points the way theta grows. An
// ellipse shrunk to almost nothing has no direction there and gives {1, 0}.
Vec2 EllipseOrbit::Tangent(float theta) const {
  Vec2 t{-RadiusX * std::sin(theta), RadiusY * std::cos(theta)};
  if (std::fabs(TiltDegrees) > 1e-5f) {
    const float a = TiltDegrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    t = {t.x * c - t.y * s, t.x * s + t.y * c};
  }
  const float l2 = t.x * t.x + t.y * t.y;
  if (l2 <= 1e-8f) return {1, 0};
  const float l = std::sqrt(l2);
  return {t.x / l, t.y / l};
}

Vec2 EllipseOrbit::OutwardNormal(float theta) const {
  const Vec2 t = Tangent(theta);
  // The tangent turned a quarter clockwise. At theta 0, with positive radii and no tilt, the
  // tangent is (0, 1) and the normal (1, 0), away from the centre.
  return {t.y, -t.x};
}

bool EllipseOrbit::IsFarSide(float theta) { return std::sin(theta) >= 0; }

// ---- components ------------------------------------------------------------------------------------

void ClockAnimation::OnEnable() {
  if (PlayOnEnable) Play();
}

void ClockAnimation::Play() {
  if (!MinuteHand) return;
  // Ends the running chain first; otherwise two chains of ticks would turn the same hand.
  Stop();
  Tick();
}

void ClockAnimation::Stop() {
  sequence_.Kill();
  sequence_ = {};
}

// Each tick is one sequence whose callback starts the next, until Stop kills it or the hand is
// gone. With the defaults a tick takes 1.2 + 0.4 = 1.6 s and four of them make a full turn.
void ClockAnimation::Tick() {
  Transform* hand = MinuteHand.get();
  if (!hand) return;
  const float a = hand->localRotationZ();
  sequence_ = anim::NewSequence();
  sequence_.AppendInterval(Interval);
  sequence_.Append(anim::Rotate(hand, a + RotationAngle, TickDuration).SetEase(anim::Ease::OutBack, OvershootStrength));
  sequence_.SetTarget(gameObject());
  sequence_.AppendCallback(this, [this] { Tick(); });
}

void RotateObject::Update() {
  const float step = Speed * Time::deltaTime();
  Transform* t = transform();
  if (axis == Axis::Z) {
    t->setLocalRotationZ(t->localRotationZ() + step);
    return;
  }
  // A flat element turning about an axis in its plane shows as its width (or height) folding.
  angle_ = std::fmod(angle_ + step, 360.0f);
  const float k = std::cos(angle_ * kDegToRad);
  // Folding starts from the scale saved in Awake; using the present scale would multiply the
  // factors frame after frame. At 60 degrees the side is half as long, and past 90 it is negative,
  // which mirrors the element.
  Vec3 s = base_scale_;
  if (axis == Axis::X)
    s.y *= k;
  else
    s.x *= k;
  t->setLocalScale(s);
}

void SpriteChanger::Update() {
  if (sprites.empty()) return;
  if (!clock_.Step(Time::deltaTime(), speed, static_cast<int>(sprites.size()))) return;
  SpriteRenderer* r = targetRenderer ? targetRenderer.get() : GetComponent<SpriteRenderer>();
  if (r) r->SetSprite(sprites[static_cast<std::size_t>(clock_.index)]);
}

void ZoomOverTime::Update() {
  elapsed_ += Time::deltaTime();
  if (material) material->SetFloat("_Scale", ZoomScale(elapsed_, speedFactor));
}

void CenterGridColumns::LateUpdate() {
  auto* grid = GetComponent<ui::GridLayoutGroup>();
  auto* rt = GetComponent<RectTransform>();
  if (!grid || !rt) return;
  const int fixed = grid->constraint == ui::GridConstraint::FixedColumnCount ? grid->constraintCount : 0;
  const float side = CenteredGridSide(rt->rect().width, grid->cellSize.x, grid->spacing.x, MinSidePadding, fixed);
  if (side < 0) return;
  // The layout is marked dirty only on a change, so a settled grid is not laid out again each
  // frame.
  if (grid->padding.left != side || grid->padding.right != side) {
    grid->padding.left = side;
    grid->padding.right = side;
    grid->SetDirty();
  }
}

void FitHeightAboveTarget::LateUpdate() {
  auto* rt = GetComponent<RectTransform>();
  RectTransform* target = BottomTarget.get();
  Transform* parent = transform()->parent();
  if (!rt || !target || !parent) return;
  const float wanted = FitHeightAbove(TopIn(rt, parent), TopIn(target, parent), Padding);
  const float old = rt->rect().height;
  if (std::fabs(wanted - old) < 0.5f) return;
  rt->SetSizeWithCurrentAnchors(ui::Axis::Vertical, wanted);
  const Vec2 p = rt->anchoredPosition();
  // Resizing works about the pivot, so the top edge would move. With pivot 0.5, growing by 40
  // lifts the top by 20, and this moves the element down by 20. The top must stay put because the
  // next frame measures the wanted height from it.
  rt->setAnchoredPosition({p.x, p.y - (wanted - old) * (1 - rt->pivot().y)});
}

void FitScaleAboveTarget::LateUpdate() {
  auto* rt = GetComponent<RectTransform>();
  RectTransform* target = BottomTarget.get();
  Transform* parent = transform()->parent();
  if (!rt || !target || !parent) return;
  // The pivot's position and the unscaled height go in, so the present scale does not feed back
  // into the result.
  const float s = FitScaleAbove(transform()->localPosition().y, TopIn(target, parent), Padding, rt->pivot().y,
                                rt->rect().height);
  if (s < 0) return;
  if (std::fabs(s - transform()->localScale().y) >= 0.001f) transform()->setLocalScale({s, s, 1});
}

// ---- ringed planet ---------------------------------------------------------------------------------

namespace {
constexpr float kTwoPi = 6.2831853071795864f;
float Wrap2Pi(float a) {
  // The remainder keeps the sign of its input, so a backward orbit needs the extra turn added.
  a = std::fmod(a, kTwoPi);
  return a < 0 ? a + kTwoPi : a;
}
// Which side of the edge a-b the point lies on; zero on the edge.
float Side(Vec2 p, Vec2 a, Vec2 b) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); }
}  // namespace

std::uint8_t ShipTriangleCoverage(int x, int y, int size) {
  const Vec2 a{0.5f, 0.94f}, b{0.14f, 0.1f}, c{0.86f, 0.1f};
  int inside = 0;
  for (float oy : {0.25f, 0.75f})
    for (float ox : {0.25f, 0.75f}) {
      const Vec2 p{(static_cast<float>(x) + ox) / static_cast<float>(size), (static_cast<float>(y) + oy) / static_cast<float>(size)};
      const float d1 = Side(p, a, b), d2 = Side(p, b, c), d3 = Side(p, c, a);
      // A point with both signs among its three sides is outside. This works for either winding,
      // and a zero counts as neither sign, which puts edges inside.
      const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
      if (!(neg && pos)) ++inside;
    }
  // Two samples inside give 127.5, which becomes 128.
  return static_cast<std::uint8_t>(std::nearbyint(inside / 4.0f * 255.0f));  // the default mode rounds half to even
}

void SaturnPlanetView::Awake() {
  line_material_ = Material::Create(Shader::FindOrDefault("Sprites/Default"));
  auto make_line = [this](const char* name, bool loop) {
    GameObject* go = GameObject::Create(name, transform());
    auto* lr = go->AddComponent<LineRenderer>();
    lr->useWorldSpace = false;
    lr->style.textureMode = LineTextureMode::Stretch;
    lr->style.numCapVertices = 2;
    lr->style.numCornerVertices = 2;
    lr->SetLoop(loop);
    lr->SetSharedMaterial(line_material_);
    return lr;
  };
  planet_ = make_line("PlanetCircle", true);
  back_ = make_line("RingBack", false);
  front_ = make_line("RingFront", false);
  GameObject* ship = GameObject::Create("Ship", transform());
  ship_ = ship->AddComponent<SpriteRenderer>();
  angle_ = Wrap2Pi(StartAngleDeg * kDegToRad);
  // The lines and the ship must exist by now, since ApplySettings skips those that are missing.
  // PlaceShip then sets the first pose without waiting for an Update.
  ApplySettings();
  PlaceShip();
}

void SaturnPlanetView::ApplySettings() {
  PlanetSegments = std::clamp(PlanetSegments, 8, 256);
  RingSegments = std::clamp(RingSegments, 8, 256);
  if (LineRenderer* p = planet_.get()) {
    std::vector<Vec3> pts(static_cast<std::size_t>(PlanetSegments));
    for (int i = 0; i < PlanetSegments; ++i) {
      // The last point stops one step short of the full turn, because the line's loop closes the
      // gap.
      const float a = static_cast<float>(i) * kTwoPi / static_cast<float>(PlanetSegments);
      pts[static_cast<std::size_t>(i)] = {PlanetRadius * std::cos(a), PlanetRadius * std::sin(a), 0};
    }
    p->SetPositions(pts);
    p->SetColors(PlanetColor, PlanetColor);
    p->SetWidth(PlanetWidth, PlanetWidth);
    p->SetSortingOrder(PlanetSortingOrder);
    p->SetSortingLayerName(SortingLayerName);
  }
  int s = RingSegments / 2;
  if (s < 3) s = 2;
  auto arc = [&](LineRenderer* lr, float from, int order) {
    if (!lr) return;
    std::vector<Vec3> pts(static_cast<std::size_t>(s + 1));
    for (int i = 0; i <= s; ++i) {
      const Vec2 q = Ring.Point(from + static_cast<float>(i) * (kTwoPi / 2) / static_cast<float>(s));
      pts[static_cast<std::size_t>(i)] = {q.x, q.y, 0};
    }
    lr->SetPositions(pts);
    lr->SetColors(RingColor, RingColor);
    lr->SetWidth(RingWidth, RingWidth);
    lr->SetSortingOrder(order);
    lr->SetSortingLayerName(SortingLayerName);
  };
  // The back arc covers theta 0 to pi, the same half that IsFarSide reports. With a planet order
  // of 0, the layers are back arc -2, ship on the far side -1, planet 0, front arc 2, ship on the
  // near side 3.
  arc(back_.get(), 0, PlanetSortingOrder - 2);
  arc(front_.get(), kTwoPi / 2, PlanetSortingOrder + 2);
  if (SpriteRenderer* ship = ship_.get()) {
    // The triangle is made once, when no sprite is set, and kept for later calls. Its pixels are
    // white, so ShipColor alone gives the colour.
    if (!ShipSprite && !ship_generated_) {
      constexpr int kSize = 64;
      ship_texture_ = Texture2D::Create(kSize, kSize);
      ship_texture_->SetWrapMode(WrapMode::Clamp);
      ship_texture_->SetFilterMode(FilterMode::Bilinear);
      std::vector<Color32> px(static_cast<std::size_t>(kSize * kSize));
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) px[static_cast<std::size_t>(x + y * kSize)] = {255, 255, 255, ShipTriangleCoverage(x, y, kSize)};
      ship_texture_->SetPixels32(px);
      ship_texture_->Apply(false);
      ship_generated_ = Sprite::Create(ship_texture_, 64.0f);
    }
    ship->SetSprite(ShipSprite ? ShipSprite : ship_generated_);
    ship->color = ShipColor;
    ship->SetSortingLayerName(SortingLayerName);
    ship->transform()->setLocalScale({ShipScale, ShipScale, 1});
  }
}

void SaturnPlanetView::PlaceShip() {
  SpriteRenderer* ship = ship_.get();
  if (!ship) return;
  Vec2 p = Ring.Point(angle_);
  if (std::fabs(ShipRingOffset) > 0.00001f) {
    const Vec2 n = Ring.OutwardNormal(angle_);
    p = {p.x + n.x * ShipRingOffset, p.y + n.y * ShipRingOffset};
  }
  Vec2 t = Ring.Tangent(angle_);
  // At a negative speed theta falls, so the ship must face against the tangent.
  if (OrbitSpeedDegPerSec < 0) t = {-t.x, -t.y};
  // The generated ship points up at zero rotation, hence the 90 degrees taken off. At theta 0 on
  // an untilted ring the tangent points up, and the heading is 0 plus the offset.
  const float heading = std::atan2(t.y, t.x) / kDegToRad - 90.0f + ShipFacingOffsetDeg;
  ship->transform()->SetLocalPositionAndRotation({p.x, p.y, 0}, heading);
  ship->SetSortingOrder(EllipseOrbit::IsFarSide(angle_) ? PlanetSortingOrder - 1 : PlanetSortingOrder + 3);
}

void SaturnPlanetView::Update() {
  angle_ = Wrap2Pi(angle_ + OrbitSpeedDegPerSec * kDegToRad * Time::deltaTime());
  PlaceShip();
}

void SaturnPlanetView::OnDestroy() {
  ship_generated_.reset();
  ship_texture_.reset();
  line_material_.reset();
}

}  // namespace orv::widgets
