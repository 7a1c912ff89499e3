#pragma once
// Signed distances to the simple shapes the generated sprites and icons are drawn from,
// negative inside, in whatever units the caller's points are given.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/math_types.h"

namespace orv::sdf {

inline float Circle(Vec2 p, Vec2 c, float r) { return (p - c).magnitude() - r; }

// A box of half-size `half` centred on `c`, its corners rounded by `radius`.
inline float Box(Vec2 p, Vec2 c, Vec2 half, float radius) {
  const Vec2 q{std::fabs(p.x - c.x) - half.x + radius, std::fabs(p.y - c.y) - half.y + radius};
  const Vec2 outside{std::max(q.x, 0.f), std::max(q.y, 0.f)};
  return outside.magnitude() + std::min(std::max(q.x, q.y), 0.f) - radius;
}

// A segment from `a` to `b` drawn `half_thickness` wide either side.
inline float Segment(Vec2 p, Vec2 a, Vec2 b, float half_thickness = 0) {
  const Vec2 pa = p - a, ba = b - a;
  const float h = std::clamp(Vec2::Dot(pa, ba) / std::max(1e-12f, Vec2::Dot(ba, ba)), 0.f, 1.f);
  return (pa - ba * h).magnitude() - half_thickness;
}

// Any simple polygon: distance to the nearest edge, negative inside (even-odd crossing test).
inline float Polygon(Vec2 p, const std::vector<Vec2>& v) {
  float d = Vec2::Dot(p - v[0], p - v[0]);
  bool inside = false;
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    const Vec2 e = v[j] - v[i], w = p - v[i];
    const Vec2 b = w - e * std::clamp(Vec2::Dot(w, e) / std::max(1e-12f, Vec2::Dot(e, e)), 0.f, 1.f);
    d = std::min(d, Vec2::Dot(b, b));
    if ((v[i].y > p.y) != (v[j].y > p.y) && p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
      inside = !inside;
  }
  return (inside ? -1.f : 1.f) * std::sqrt(d);
}

}  // namespace orv::sdf
