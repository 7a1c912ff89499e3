/*
 * Keeps a queue of timed points behind a moving object and draws them as a line. LateUpdate passes
 * the object's position to Follow, which expires old points, moves the head and may drop a new
 * point; Submit then draws what HeadFirst and OpenStyle return. Points sit oldest first in the
 * queue and are reversed for drawing.
 */
#include "engine/render/trail_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/time.h"

namespace orv {

// Points are added in time order, so checking stops at the first one young enough. With time = 5,
// a point stamped 2 goes once now passes 7.
void TrailPath::Expire(float now) {
  while (!points_.empty() && now - points_.front().stamp > time) points_.pop_front();
}

void TrailPath::Follow(const Vec3& world_position, float now) {
  now_ = now;
  // Runs before the emitting check, so a trail that stopped emitting still fades out.
  Expire(now);
  head_ = world_position;
  has_head_ = true;
  if (!emitting) return;
  // Distance is measured from the last dropped point, not the last frame: at 0.1, steps of 0.04
  // drop a point on the third. At 0 each call drops one, even at rest.
  if (points_.empty() ||
      Vec3::Distance(points_.back().position, world_position) >= std::max(0.f, minVertexDistance))
    points_.push_back({world_position, now});
}

void TrailPath::Clear() { points_.clear(); }

void TrailRenderer::LateUpdate() {
  if (const Transform* t = transform()) Follow(t->position(), Time::time());
}

Bounds TrailRenderer::WorldBounds() const {
  const Transform* t = transform();
  Bounds b{t ? t->position() : Vec3{}, {}};
  for (int i = 0; i < PositionCount(); ++i) b.Encapsulate(GetPosition(i));
  float widest = 0.f;
  for (const Keyframe& k : style.widthCurve.Keys()) widest = std::max(widest, k.value);
  // Half the widest key on each side: multiplier 2 and widest key 0.5 pad by 0.5.
  const float pad = 0.5f * std::fabs(style.widthMultiplier) * widest;
  b.extents += Vec3(pad, pad, 0.f);
  return b;
}

void TrailRenderer::Submit(DrawContext& context) {
  // The head moves every frame: the ribbon goes straight into the frame, nothing is kept.
  SubmitLine(context, BaseDrawState(), HeadFirst(), OpenStyle());
}

Vec3 TrailPath::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) return {};
  return points_[static_cast<std::size_t>(index)].position;
}

int TrailPath::GetPositions(std::span<Vec3> out) const {
  const std::size_t n = std::min(out.size(), points_.size());
  for (std::size_t i = 0; i < n; ++i) out[i] = points_[i].position;
  return static_cast<int>(n);
}

// The stamp is kept, so a moved point expires when it would have anyway.
bool TrailPath::SetPosition(int index, const Vec3& p) {
  if (index < 0 || index >= PositionCount()) return false;
  points_[static_cast<std::size_t>(index)].position = p;
  return true;
}

void TrailPath::SetPositions(std::span<const Vec3> points) {
  points_.clear();
  AddPositions(points);
}

// Points added between two Follow calls share one stamp and so expire together.
void TrailPath::AddPosition(const Vec3& p) { points_.push_back({p, now_}); }

void TrailPath::AddPositions(std::span<const Vec3> points) {
  for (const Vec3& p : points) AddPosition(p);
}

// The span points into scratch_ and is valid only until the next call.
std::span<const Vec3> TrailPath::HeadFirst() const {
  scratch_.clear();
  // Head first: the live position while emitting, then the dropped points newest to oldest.
  if (emitting && has_head_) scratch_.push_back(head_);
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) scratch_.push_back(it->position);
  return scratch_;
}

const LineStyle& TrailPath::OpenStyle() const {
  if (!style.loop) return style;
  // Only a looping style is copied, into storage kept from one frame to the next.
  open_style_ = style;
  open_style_.loop = false;
  return open_style_;
}

void TrailPath::Build(LineGeometry& out) const { BuildLineGeometry(HeadFirst(), OpenStyle(), out); }

}  // namespace orv
