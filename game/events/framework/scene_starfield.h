#pragma once
// The streaks behind an event scene: 70 streaks in view-relative units with a depth each, run
// right to left (slowly while playing, about 3.8 times faster for 0.7 s after a hop to a new
// field or planet) and, with parallax, drifting against the camera's motion by depth. Headless:
// it fills the quads a mesh draws (EventSceneSky).
#include <array>
#include <vector>

#include "engine/base/math_types.h"

namespace orv::events {

class SceneStarfield {
 public:
  static constexpr int kCount = 70;
  static constexpr float kPlaySpeed = 0.13157895f, kFlySpeed = 0.49707603f, kEase = 2.5f, kBoostSeconds = 0.7f,
                         kThickness = 0.0032f;

  struct Streak {
    Vec2 pos;  // [0, 1) x [0, 1) of the view
    float depth = 1;
  };
  struct Quad {
    std::array<Vec2, 4> corners;
    Color color;
  };

  // Random streaks from the engine's shared generator; without parallax the streaks keep their
  // place in the view however the camera moves.
  explicit SceneStarfield(bool parallax = true);
  void Boost() { boost_ = kBoostSeconds; }
  float Speed() const { return speed_; }
  float BoostLeft() const { return boost_; }
  const std::vector<Streak>& Streaks() const { return streaks_; }
  const std::vector<Quad>& Quads() const { return quads_; }
  // Each time the camera is applied: its centre, half-height and aspect.
  void Update(float dt, Vec2 camera, float half_height, float aspect);

 private:
  std::vector<Streak> streaks_;
  std::vector<Quad> quads_;
  float speed_ = kPlaySpeed, boost_ = 0;
  Vec2 last_;
  bool has_last_ = false;
  bool parallax_ = true;
};

}  // namespace orv::events
