#pragma once
// A walk along a straight line in cell space, one cell at a time (ties step along y), for weapons
// that plan their hits cell by cell.
#include <cmath>
#include <limits>

#include "engine/platform/math.h"

namespace orv::run {

struct CellRay {
  CellRay(Vec2 origin, Vec2 dir)
      : x(static_cast<int>(std::floor(origin.x))), y(static_cast<int>(std::floor(origin.y))) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    step_x = dir.x >= 0 ? 1 : -1;
    step_y = dir.y >= 0 ? 1 : -1;
    delta_x = dir.x != 0 ? 1.0f / std::fabs(dir.x) : kInf;
    delta_y = dir.y != 0 ? 1.0f / std::fabs(dir.y) : kInf;
    const float fx = origin.x - static_cast<float>(x), fy = origin.y - static_cast<float>(y);
    next_x = dir.x != 0 ? (step_x > 0 ? 1.0f - fx : fx) * delta_x : kInf;
    next_y = dir.y != 0 ? (step_y > 0 ? 1.0f - fy : fy) * delta_y : kInf;
  }
  void Step() {
    if (next_x < next_y) {
      x += step_x;
      Entered = next_x;
      next_x += delta_x;
    } else {
      y += step_y;
      Entered = next_y;
      next_y += delta_y;
    }
  }
  int x = 0, y = 0;
  int step_x = 1, step_y = 1;
  float delta_x = 0, delta_y = 0;
  float next_x = 0, next_y = 0;
  float Entered = 0;  // ray distance at which the current cell was entered
};

}  // namespace orv::run
