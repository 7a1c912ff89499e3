/*
 * Turns a sprite, a tint, flips and a size into world-space quads and hands them to a draw
 * context. BuildQuads does the geometry from its arguments alone, so it works without a renderer
 * object. EnsureBuilt wraps it in a cache that Submit and WorldBounds both go through, so
 * whichever runs first pays for a rebuild and the other reuses it. LocalBounds applies the same
 * rectangle and flip rules as BuildQuads; the two must change together, or the bounds stop
 * matching what is drawn.
 */
#include "engine/render/sprite_renderer.h"

#include <algorithm>
#include <cstring>

namespace orv {

void SpriteRenderer::SetSprite(SpritePtr sprite) {
  sprite_ = std::move(sprite);
  if (sprite_) size_ = sprite_->WorldSize();
}

namespace {
// The local rectangle of a sprite drawn at `size` around its pivot.
void LocalRect(const Sprite& s, Vec2 size, float& x0, float& y0, float& x1, float& y1) {
  Vec2 p = s.NormalizedPivot();
  x0 = -p.x * size.x;
  y0 = -p.y * size.y;
  x1 = x0 + size.x;
  y1 = y0 + size.y;
}

// Splits [a, b] into three at borders l and r (world units), shrinking both when they overlap.
void Split(float a, float b, float l, float r, float out[4]) {
  float len = b - a;
  // With a = 0, b = 10, l = 8 and r = 12, k is 0.5, so both cuts land at 4 and the centre has no
  // width. Testing l + r > 0 keeps the division off zero.
  if (l + r > len && l + r > 0) {
    float k = len / (l + r);
    l *= k;
    r *= k;
  }
  out[0] = a;
  out[1] = a + l;
  out[2] = b - r;
  out[3] = b;
}
}  // namespace

Bounds SpriteRenderer::LocalBounds() const {
  if (!sprite_) return {};
  float x0, y0, x1, y1;
  Vec2 size = draw_mode_ == SpriteDrawMode::Sliced ? size_ : sprite_->WorldSize();
  LocalRect(*sprite_, size, x0, y0, x1, y1);
  // Flipping mirrors about the pivot.
  if (flipX) {
    float a = -x1;
    x1 = -x0;
    x0 = a;
  }
  if (flipY) {
    float a = -y1;
    y1 = -y0;
    y0 = a;
  }
  return Bounds::FromMinMax({x0, y0, 0}, {x1, y1, 0});
}

void SpriteRenderer::EnsureBuilt() const {
  static const Matrix4x4 kIdentity;
  const Transform* t = transform();
  const Matrix4x4& m = t ? t->localToWorldMatrix() : kIdentity;
  Built& b = built_;
  // Size, colour and matrix are compared bit by bit. A new input to BuildQuads needs a field in
  // Built and a test here, or stale quads are drawn.
  if (b.valid && b.sprite == sprite_.get() && b.mode == draw_mode_ && b.flip_x == flipX && b.flip_y == flipY &&
      std::memcmp(&b.size, &size_, sizeof size_) == 0 && std::memcmp(&b.color, &color, sizeof color) == 0 &&
      std::memcmp(b.matrix.m, m.m, sizeof m.m) == 0)
    return;
  b.matrix = m;
  b.sprite = sprite_.get();
  b.mode = draw_mode_;
  b.flip_x = flipX;
  b.flip_y = flipY;
  b.size = size_;
  b.color = color;
  // Set before the early return below, so a renderer without a sprite also counts as built.
  b.valid = true;
  world_bounds_ = LocalBounds().Transformed(m);
  quads_.clear();
  if (!sprite_) return;
  BatchVertex tmp[4 * kMaxQuads];
  int n = BuildQuads(*sprite_, draw_mode_, size_, flipX, flipY, Color32::FromColor(color), m, tmp);
  quads_.assign(tmp, tmp + 4 * n);
}

Bounds SpriteRenderer::WorldBounds() const {
  EnsureBuilt();
  return world_bounds_;
}

int SpriteRenderer::BuildQuads(const Sprite& sprite, SpriteDrawMode mode, Vec2 size, bool flip_x, bool flip_y,
                               Color32 color, const Matrix4x4& m, BatchVertex* out) {
  Vec2 uv0 = sprite.UvMin(), uv1 = sprite.UvMax();
  float fx = flip_x ? -1.0f : 1.0f, fy = flip_y ? -1.0f : 1.0f;
  auto emit = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, BatchVertex* q) {
    const float xs[4] = {x0, x0, x1, x1}, ys[4] = {y0, y1, y1, y0};
    const float us[4] = {u0, u0, u1, u1}, vs[4] = {v0, v1, v1, v0};
    for (int i = 0; i < 4; ++i) {
      // Flipping negates the corner but keeps its uv, which mirrors the image about the pivot, the
      // local origin.
      Vec3 p = m.MultiplyPoint3x4({xs[i] * fx, ys[i] * fy, 0});
      q[i] = BatchVertex(p, color, {us[i], vs[i]});
    }
  };

  if (mode == SpriteDrawMode::Simple || !sprite.HasBorder()) {
    float x0, y0, x1, y1;
    LocalRect(sprite, mode == SpriteDrawMode::Simple ? sprite.WorldSize() : size, x0, y0, x1, y1);
    emit(x0, y0, x1, y1, uv0.x, uv0.y, uv1.x, uv1.y, out);
    return 1;
  }

  float x0, y0, x1, y1;
  LocalRect(sprite, size, x0, y0, x1, y1);
  const Vec4& b = sprite.Border();  // left, bottom, right, top in pixels
  float ppu = sprite.PixelsPerUnit();
  float xs[4], ys[4];
  Split(x0, x1, b.x / ppu, b.z / ppu, xs);
  Split(y0, y1, b.y / ppu, b.w / ppu, ys);
  float tw = static_cast<float>(sprite.GetTexture()->Width()), th = static_cast<float>(sprite.GetTexture()->Height());
  // The uv cuts keep the full border even when Split shrank it, so border art is squeezed, not
  // cropped.
  const float us[4] = {uv0.x, uv0.x + b.x / tw, uv1.x - b.z / tw, uv1.x};
  const float vs[4] = {uv0.y, uv0.y + b.y / th, uv1.y - b.w / th, uv1.y};
  int n = 0;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      // Cells without area are skipped and the rest packed: a left border alone gives 2 quads, not
      // 9.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      emit(xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j], us[i + 1], vs[j + 1], out + 4 * n);
      ++n;
    }
  return n;
}

void SpriteRenderer::Submit(DrawContext& context) {
  if (!sprite_) return;
  EnsureBuilt();
  if (quads_.empty()) return;
  DrawState state = BaseDrawState();
  state.texture = sprite_->GetTexture().get();
  std::span<BatchVertex> dst = context.Quads(state, static_cast<int>(quads_.size() / 4));
  std::copy(quads_.begin(), quads_.end(), dst.begin());
}

}  // namespace orv
