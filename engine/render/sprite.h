#pragma once
// A sprite: a rectangle of a texture with a pivot, a pixels-per-unit scale and an optional
// nine-slice border. Shared, immutable once made.
#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace orv {

class Sprite {
 public:
  // rect is in texture pixels from the bottom-left; pivot is normalised within rect ((0.5, 0.5)
  // is the centre); border is left, bottom, right, top in pixels. A missing texture means the
  // shared white texture; rect is clipped to the texture, pixels_per_unit raised to a tiny
  // positive value.
  static std::shared_ptr<Sprite> Create(TexturePtr texture, const Rect& rect, Vec2 pivot = {0.5f, 0.5f},
                                        float pixels_per_unit = 100.0f, Vec4 border = {});
  // The whole texture, pivot at its centre.
  static std::shared_ptr<Sprite> Create(TexturePtr texture, float pixels_per_unit = 100.0f);

  std::string name;

  const TexturePtr& GetTexture() const { return texture_; }
  const Rect& GetRect() const { return rect_; }      // texture pixels
  Vec2 Pivot() const;                                 // pixels from the rect's bottom-left
  Vec2 NormalizedPivot() const { return pivot_; }
  float PixelsPerUnit() const { return ppu_; }
  const Vec4& Border() const { return border_; }     // left, bottom, right, top pixels
  bool HasBorder() const;

  // Size in world units at scale 1, and the local box around the pivot.
  Vec2 WorldSize() const;
  Bounds LocalBounds() const;
  // Texture coordinates of the rect.
  Vec2 UvMin() const { return uv_min_; }
  Vec2 UvMax() const { return uv_max_; }

 private:
  Sprite() = default;
  TexturePtr texture_;
  Rect rect_{};
  Vec2 pivot_{0.5f, 0.5f};
  float ppu_ = 100.0f;
  Vec4 border_{};
  Vec2 uv_min_{0, 0};
  Vec2 uv_max_{1, 1};
};

using SpritePtr = std::shared_ptr<Sprite>;

}  // namespace orv
