#pragma once
// Value types shared by everything that draws: boxes and the enums of textures and blending.
#include <cmath>
#include <cstdint>

#include "engine/base/math_types.h"

namespace orv {

// Colours (Color, Color32), vectors (Vec2..Vec4) and Matrix4x4 come from the core math types.

// An axis-aligned box given by centre and half size, in world units.
struct Bounds {
  Vec3 center{};
  Vec3 extents{};

  // The culling pass asks these of every renderer every frame: kept inline.
  static Bounds FromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
  Vec3 Min() const { return center - extents; }
  Vec3 Max() const { return center + extents; }
  Vec3 Size() const;
  void Encapsulate(const Vec3& p);
  void Encapsulate(const Bounds& b);
  bool Contains(const Vec3& p) const;
  // Overlap of the x/y footprints: what an orthographic camera looking down z culls with.
  bool Intersects2D(const Bounds& b) const {
    return std::fabs(center.x - b.center.x) <= extents.x + b.extents.x &&
           std::fabs(center.y - b.center.y) <= extents.y + b.extents.y;
  }
  // The box around this box after transforming its eight corners.
  Bounds Transformed(const Matrix4x4& m) const;
};

enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Clamp, Repeat };

// Blend factors numbered as material float properties "_SrcBlend" / "_DstBlend" carry them.
enum class BlendFactor {
  Zero = 0,
  One = 1,
  DstColor = 2,
  SrcColor = 3,
  OneMinusDstColor = 4,
  SrcAlpha = 5,
  OneMinusSrcColor = 6,
  DstAlpha = 7,
  OneMinusDstAlpha = 8,
  SrcAlphaSaturate = 9,
  OneMinusSrcAlpha = 10,
};

// The common blend set-ups; Custom takes its factors from the material (see Material).
enum class BlendMode { Opaque, Alpha, Additive, Premultiplied, Multiply, Custom };

struct BlendState {
  bool enabled = true;
  BlendFactor src = BlendFactor::SrcAlpha;
  BlendFactor dst = BlendFactor::OneMinusSrcAlpha;
  static BlendState For(BlendMode mode);
  bool operator==(const BlendState&) const = default;
};

// Render queues: below kTransparentQueue draws before sorting layers apply; at and above it the
// sorting layer, order and depth decide, as in any 2D scene.
inline constexpr int kBackgroundQueue = 1000;
inline constexpr int kGeometryQueue = 2000;
inline constexpr int kAlphaTestQueue = 2450;
inline constexpr int kTransparentQueue = 3000;
inline constexpr int kOverlayQueue = 4000;
inline constexpr int kOpaqueQueueMax = 2500;

}  // namespace orv
