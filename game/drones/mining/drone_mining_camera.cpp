/*
 * Places the mining camera for a depth and scrolls it vertically between depths. Init has to come
 * first, since positions are derived from the config and the block parent's offset. Each new
 * placement or scroll cancels the running one, and Tick then advances the active scroll and fires
 * its completion callback.
 */
#include "game/drones/mining/drone_mining_camera.h"

#include <algorithm>
#include <cmath>

namespace orv::drones {

void DroneMiningCamera::Init(const DroneMiningConfig& config, std::int32_t start_depth, Vec3 block_parent) {
  // Only the address is kept, so the config must outlive the camera's use of it.
  config_ = &config;
  world_offset_ = block_parent;
  half_height_ = config.CellSize * static_cast<float>(config.VisibleRows) * 0.5f;
  SetCameraPosition(start_depth);
}

void DroneMiningCamera::SetCameraPosition(std::int32_t depth) {
  Kill();
  real_depth_ = depth;
  peek_depth_ = -1;
  position_ = CalculatePosition(depth);
}

// Depth grows toward negative y. With cell size 1, width 7, 9 visible rows and no offset, depth 3
// gives x = 3 and y = -(4 + 3) = -7.
Vec3 DroneMiningCamera::CalculatePosition(std::int32_t depth) const {
  if (!config_) return {};
  const float c = config_->CellSize;
  return {world_offset_.x + c * static_cast<float>(config_->GridWidth - 1) * 0.5f,
          world_offset_.y - c * (static_cast<float>(config_->VisibleRows - 1) * 0.5f + static_cast<float>(depth)), -10.0f};
}

void DroneMiningCamera::AnimateToDepth(std::int32_t new_depth, std::function<void()> on_complete, float speed_override,
                                       float min_duration) {
  // The real depth changes at once, not when the scroll ends; a peek stays set.
  real_depth_ = new_depth;
  AnimateToEffective(std::move(on_complete), speed_override, min_duration);
}

void DroneMiningCamera::AnimateToEffective(std::function<void()> on_complete, float speed_override, float min_duration) {
  // A callback still pending from the earlier scroll is dropped without being called.
  Kill();
  if (!config_) return;
  const Vec3 target = CalculatePosition(EffectiveDepth());
  const float speed = speed_override > 0.0f ? speed_override : config_->CameraScrollSpeed;
  const float d = std::fabs(position_.y - target.y);
  if (d < 0.001f) {
    // Already there, so the callback runs inside this call, without waiting for a Tick.
    if (on_complete) on_complete();
    return;
  }
  // A distance of 3 at speed 6 takes 0.5 s. The minimum may exceed the 1.6 s cap, and the
  // multiplier comes last, so it can shorten the result below either bound.
  float duration = std::clamp(d / std::max(speed, 0.0001f), 0.1f, 1.6f);
  if (duration < min_duration) duration = min_duration;
  duration /= std::max(SpeedMultiplier, 0.01f);
  scrolling_ = true;
  from_y_ = position_.y;
  to_y_ = target.y;
  // Tick moves only y, so x jumps to its target here.
  position_.x = target.x;
  duration_ = duration;
  elapsed_ = 0.0f;
  on_complete_ = std::move(on_complete);
}

void DroneMiningCamera::PeekTo(std::int32_t depth) {
  // A peek only goes deeper than the current view; -1 means none.
  if (depth <= EffectiveDepth()) return;
  peek_depth_ = depth;
  AnimateToEffective(nullptr);
}

void DroneMiningCamera::ClearPeek() {
  if (peek_depth_ < 0) return;
  peek_depth_ = -1;
  AnimateToEffective(nullptr);
}

void DroneMiningCamera::Kill() {
  scrolling_ = false;
  on_complete_ = nullptr;
}

void DroneMiningCamera::Tick(float dt) {
  if (!scrolling_) return;
  elapsed_ += dt;
  const float t = std::min(elapsed_ / std::max(duration_, 0.0001f), 1.0f);
  // Half a cosine wave: 0 at the start, 0.5 halfway and 1 at the end, slow at both ends.
  const float eased = -(std::cos(3.14159265f * t) - 1.0f) * 0.5f;
  position_.y = from_y_ + (to_y_ - from_y_) * eased;
  if (t >= 1.0f) {
    position_.y = to_y_;
    scrolling_ = false;
    // The callback is moved out and the state cleared before it runs, so it can start another
    // scroll without that being wiped afterwards.
    auto done = std::move(on_complete_);
    on_complete_ = nullptr;
    if (done) done();
  }
}

}  // namespace orv::drones
