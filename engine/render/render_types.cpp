/*
 * Box arithmetic on centre and half size, going through the min and max corners to grow or test a
 * box, plus the table from blend mode to blend factors.
 */
#include "engine/render/render_types.h"

#include <algorithm>
#include <cmath>

namespace orv {

Vec3 Bounds::Size() const { return extents * 2.0f; }

// A default box is a point at the origin, so growing it keeps the origin inside. With x from 0 to
// 2, p.x = 5 gives centre 2.5 and extent 2.5.
void Bounds::Encapsulate(const Vec3& p) {
  Vec3 mn = Min(), mx = Max();
  mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
  mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
  *this = FromMinMax(mn, mx);
}

void Bounds::Encapsulate(const Bounds& b) {
  // Two opposite corners suffice, as each axis widens separately.
  Encapsulate(b.Min());
  Encapsulate(b.Max());
}

bool Bounds::Contains(const Vec3& p) const {
  Vec3 mn = Min(), mx = Max();
  // Points on a face count as inside.
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
}


Bounds Bounds::Transformed(const Matrix4x4& m) const {
  // Arvo's method: the transformed centre plus the absolute linear part applied to the extents.
  Vec3 c = m.MultiplyPoint3x4(center);
  // Signed terms could cancel and shrink the box: extents (1, 1, 0) turned 45 degrees about z need
  // about 1.41 in x and y.
  Vec3 e{std::fabs(m(0, 0)) * extents.x + std::fabs(m(0, 1)) * extents.y + std::fabs(m(0, 2)) * extents.z,
         std::fabs(m(1, 0)) * extents.x + std::fabs(m(1, 1)) * extents.y + std::fabs(m(1, 2)) * extents.z,
         std::fabs(m(2, 0)) * extents.x + std::fabs(m(2, 1)) * extents.y + std::fabs(m(2, 2)) * extents.z};
  return {c, e};
}

BlendState BlendState::For(BlendMode mode) {
  switch (mode) {
    case BlendMode::Opaque: return {false, BlendFactor::One, BlendFactor::Zero};
    case BlendMode::Alpha: return {true, BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha};
    case BlendMode::Additive: return {true, BlendFactor::SrcAlpha, BlendFactor::One};
    case BlendMode::Premultiplied: return {true, BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
    case BlendMode::Multiply: return {true, BlendFactor::DstColor, BlendFactor::Zero};
    case BlendMode::Custom: return {true, BlendFactor::One, BlendFactor::Zero};
  }
  // A value outside the enum gets the member defaults, the same state as Alpha.
  return {};
}

}  // namespace orv
