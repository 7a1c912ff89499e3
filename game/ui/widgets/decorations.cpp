#include "game/ui/widgets/decorations.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"

namespace orv::widgets {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;

// Top edge of a rectangle in `space`'s local coordinates.
float TopIn(const RectTransform* r, const Transform* space) {
  Vec3 c[4];
  r->GetWorldCorners(c);
  return std::max(space->InverseTransformPoint(c[1]).y, space->InverseTransformPoint(c[2]).y);
}
}  // namespace

void LoadingSpinner::Set(ui::Image* image, bool spinning, anim::Tween& tween, const std::vector<GameObject*>& hide) {
  Stop(tween);
  if (!image) return;
  GameObject* go = image->gameObject();
  if (go->activeSelf() != spinning) go->SetActive(spinning);
  for (GameObject* h : hide)
    if (h && h->activeSelf() == spinning) h->SetActive(!spinning);
  if (!spinning) return;
  Transform* t = image->transform();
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
  timer = std::min(timer - 1.0f, 1.0f);
  index = index < 0 ? 0 : (index + 1) % count;
  return true;
}

float CenteredGridSide(float width, float cell, float spacing, float min_side, int fixed_columns) {
  if (width <= 1 || cell <= 0) return -1;
  const int n = fixed_columns > 0
                    ? fixed_columns
                    : static_cast<int>(std::floor((width - 2 * min_side + spacing + 0.001f) / (cell + spacing)));
  const float used = cell * static_cast<float>(std::max(n, 1)) + spacing * static_cast<float>(std::max(n - 1, 0));
  return std::floor(std::max(0.0f, width - used) / 2);
}

float FitHeightAbove(float own_top, float target_top, float padding) {
  return std::max(0.0f, own_top - target_top - padding);
}

float FitScaleAbove(float own_y, float target_top, float padding, float pivot_y, float height) {
  const float below = pivot_y * height;
  if (below <= 0) return -1;
  return std::clamp((own_y - target_top - padding) / below, 0.01f, 1.0f);
}

float ZoomScale(float seconds, float speed_factor) {
  return std::exp(std::fmod(speed_factor * seconds, 10.0f));
}

Vec2 EllipseOrbit::Point(float theta) const {
  Vec2 p{RadiusX * std::cos(theta), RadiusY * std::sin(theta)};
  if (std::fabs(TiltDegrees) > 1e-5f) {
    const float a = TiltDegrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    p = {p.x * c - p.y * s, p.x * s + p.y * c};
  }
  return {Center.x + p.x, Center.y + p.y};
}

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
  return {t.y, -t.x};
}

bool EllipseOrbit::IsFarSide(float theta) { return std::sin(theta) >= 0; }

// ---- components ------------------------------------------------------------------------------------

void ClockAnimation::OnEnable() {
  if (PlayOnEnable) Play();
}

void ClockAnimation::Play() {
  if (!MinuteHand) return;
  Stop();
  Tick();
}

void ClockAnimation::Stop() {
  sequence_.Kill();
  sequence_ = {};
}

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
  rt->setAnchoredPosition({p.x, p.y - (wanted - old) * (1 - rt->pivot().y)});
}

void FitScaleAboveTarget::LateUpdate() {
  auto* rt = GetComponent<RectTransform>();
  RectTransform* target = BottomTarget.get();
  Transform* parent = transform()->parent();
  if (!rt || !target || !parent) return;
  const float s = FitScaleAbove(transform()->localPosition().y, TopIn(target, parent), Padding, rt->pivot().y,
                                rt->rect().height);
  if (s < 0) return;
  if (std::fabs(s - transform()->localScale().y) >= 0.001f) transform()->setLocalScale({s, s, 1});
}

}  // namespace orv::widgets
