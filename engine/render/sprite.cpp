/*
 * Builds sprites by clipping a pixel rectangle to its texture and deriving UVs from the result;
 * size, pivot and bounds are then computed on demand from those stored values.
 */
#include "engine/render/sprite.h"

#include <algorithm>

namespace orv {

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, const Rect& rect, Vec2 pivot, float pixels_per_unit,
                                       Vec4 border) {
  // The constructor is private, so std::make_shared could not call it.
  std::shared_ptr<Sprite> s(new Sprite());
  s->texture_ = texture ? std::move(texture) : Texture2D::White();
  float tw = static_cast<float>(s->texture_->Width()), th = static_cast<float>(s->texture_->Height());
  float x0 = std::clamp(rect.xMin(), 0.0f, tw), y0 = std::clamp(rect.yMin(), 0.0f, th);
  float x1 = std::clamp(rect.xMax(), 0.0f, tw), y1 = std::clamp(rect.yMax(), 0.0f, th);
  // The normalised pivot applies to this clipped rect: on a 100-pixel-wide texture, x 80 to 120
  // becomes 80 to 100, UV 0.8 to 1.
  s->rect_ = Rect::MinMaxRect(x0, y0, x1, y1);
  s->pivot_ = pivot;
  // Keeps the division in WorldSize away from zero.
  s->ppu_ = std::max(pixels_per_unit, 1e-4f);
  s->border_ = {std::max(0.0f, border.x), std::max(0.0f, border.y), std::max(0.0f, border.z),
                std::max(0.0f, border.w)};
  s->uv_min_ = {x0 / tw, y0 / th};
  s->uv_max_ = {x1 / tw, y1 / th};
  return s;
}

std::shared_ptr<Sprite> Sprite::Create(TexturePtr texture, float pixels_per_unit) {
  TexturePtr t = texture ? std::move(texture) : Texture2D::White();
  // Sizes are read before t is moved away below.
  Rect r(0, 0, static_cast<float>(t->Width()), static_cast<float>(t->Height()));
  return Create(std::move(t), r, {0.5f, 0.5f}, pixels_per_unit, {});
}

Vec2 Sprite::Pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }

bool Sprite::HasBorder() const { return border_.x > 0 || border_.y > 0 || border_.z > 0 || border_.w > 0; }

Vec2 Sprite::WorldSize() const { return {rect_.width / ppu_, rect_.height / ppu_}; }

Bounds Sprite::LocalBounds() const {
  Vec2 size = WorldSize();
  // Puts the pivot at the local origin: a 2 x 1 sprite with a centred pivot starts at (-1, -0.5).
  Vec3 mn{-pivot_.x * size.x, -pivot_.y * size.y, 0};
  return Bounds::FromMinMax(mn, mn + Vec3{size.x, size.y, 0});
}

}  // namespace orv
