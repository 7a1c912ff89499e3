#pragma once
// The mining world's camera as plain logic: it frames VisibleRows rows at a depth, scrolls to a
// deeper one with a sine in-out move (0.1 to 1.6 s before the speed multiplier) and can peek deeper
// for a while. A scroll replaces a running one, whose completion is then never called.
#include <cstdint>
#include <functional>

#include "engine/base/math_types.h"
#include "game/drones/drone_mining_config.h"

namespace orv::drones {

class DroneMiningCamera {
 public:
  float SpeedMultiplier = 1.0f;

  void Init(const DroneMiningConfig& config, std::int32_t start_depth, Vec3 block_parent);
  void SetCameraPosition(std::int32_t depth);
  Vec3 CalculatePosition(std::int32_t depth) const;
  void AnimateToDepth(std::int32_t new_depth, std::function<void()> on_complete, float speed_override = 0.0f,
                      float min_duration = 0.0f);
  void AnimateToEffective(std::function<void()> on_complete, float speed_override = 0.0f, float min_duration = 0.0f);
  void PeekTo(std::int32_t depth);
  void ClearPeek();
  void Kill();
  void Tick(float dt);

  std::int32_t GetCurrentDepth() const { return real_depth_; }
  std::int32_t EffectiveDepth() const { return peek_depth_ > real_depth_ ? peek_depth_ : real_depth_; }
  Vec3 Position() const { return position_; }
  float OrthographicHalfHeight() const { return half_height_; }
  bool IsScrolling() const { return scrolling_; }

 private:
  const DroneMiningConfig* config_ = nullptr;
  std::int32_t real_depth_ = 0;
  std::int32_t peek_depth_ = -1;
  Vec3 world_offset_{};
  Vec3 position_{};
  float half_height_ = 4.5f;
  bool scrolling_ = false;
  float from_y_ = 0.0f, to_y_ = 0.0f, duration_ = 0.0f, elapsed_ = 0.0f;
  std::function<void()> on_complete_;
};

}  // namespace orv::drones
