/*
 * Moves each streak through view-relative space by its own drift and the camera's shift, then
 * writes the world-space quad at the same index.
 */
#include "game/events/framework/scene_starfield.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"

namespace orv::events {
namespace {

float Wrap01(float v) {
  v -= std::floor(v);
  // Taking the floor off a tiny negative such as -1e-9 rounds to exactly 1 in float, which lies
  // outside [0, 1).
  return v >= 1 ? 0 : v;
}

}  // namespace

SceneStarfield::SceneStarfield(bool parallax) : parallax_(parallax) {
  streaks_.resize(kCount);
  for (Streak& s : streaks_) {
    s.pos = {EngineRandom::Range(0.0f, 0.9999f), EngineRandom::Range(0.0f, 0.9999f)};
    s.depth = 0.2f + 0.8f * EngineRandom::Value();
  }
  quads_.resize(kCount);
}

void SceneStarfield::Update(float dt, Vec2 camera, float half_height, float aspect) {
  if (boost_ > 0) boost_ -= dt;
  const float target = boost_ > 0 ? kFlySpeed : kPlaySpeed;
  // The cap makes a frame of 0.4 s or longer land on the target instead of overshooting it.
  speed_ += std::min(1.0f, kEase * dt) * (target - speed_);
  const float h = 2 * half_height, w = h * aspect;
  Vec2 shift;
  // The first call, or a camera jump of two views or more, leaves the shift at zero, so the field
  // doesn't lurch.
  if (parallax_ && has_last_ && std::fabs(camera.x - last_.x) < 2 * w && std::fabs(camera.y - last_.y) < 2 * h && w > 0 && h > 0)
    shift = {(camera.x - last_.x) / w, (camera.y - last_.y) / h};
  last_ = camera;
  has_last_ = true;
  for (std::size_t i = 0; i < streaks_.size(); ++i) {
    Streak& s = streaks_[i];
    s.pos.x -= s.depth * (shift.x + dt * speed_);
    s.pos.y = Wrap01(s.pos.y - s.depth * shift.y);
    if (s.pos.x < 0 || s.pos.x >= 1) {
      s.pos.x = Wrap01(s.pos.x);
      s.pos.y = EngineRandom::Range(0.0f, 0.9999f);
    }
    const float left = camera.x - w / 2 + w * s.pos.x;
    // At depth 1 the length is about 2.19/342 of the view's width at play speed and 6.6/342 at fly
    // speed.
    const float right = left + w * (6 * s.depth * speed_ / kFlySpeed + 0.6f) / 342;
    const float y = camera.y - h / 2 + h * s.pos.y, t = w * kThickness / 2;
    quads_[i].corners = {Vec2{left, y - t}, Vec2{right, y - t}, Vec2{right, y + t}, Vec2{left, y + t}};
    quads_[i].color = {0.78f, 0.82f, 0.9f, 0.25f * s.depth + 0.1f};
  }
}

}  // namespace orv::events
