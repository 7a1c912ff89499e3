#pragma once
// Draws a sprite at its transform: tinted, optionally flipped, and either at the sprite's own
// size (Simple) or nine-sliced to a given size (Sliced: the border stays unscaled, the centre and
// edges stretch; a size smaller than the borders shrinks the borders proportionally).
#include <vector>

#include "engine/render/renderer_component.h"
#include "engine/render/sprite.h"

namespace orv {

enum class SpriteDrawMode { Simple, Sliced };

class SpriteRenderer : public RendererComponent {
 public:
  const SpritePtr& GetSprite() const { return sprite_; }
  void SetSprite(SpritePtr sprite);

  Color color = Color::white();
  bool flipX = false;
  bool flipY = false;

  SpriteDrawMode DrawMode() const { return draw_mode_; }
  void SetDrawMode(SpriteDrawMode mode) { draw_mode_ = mode; }
  // World size at scale 1 used by Sliced; Simple ignores it. Setting a sprite resets it to the
  // sprite's own size.
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size) { size_ = size; }

  // The local box (before the transform).
  Bounds LocalBounds() const;
  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;
  const Texture* MainTextureHint() const override { return sprite_ ? sprite_->GetTexture().get() : nullptr; }

  // Writes the quads of this sprite (1, or up to 9 when sliced) in world space; returns how
  // many. Exposed for renderers that draw sprites of their own (tilemaps, UI).
  static int BuildQuads(const Sprite& sprite, SpriteDrawMode mode, Vec2 size, bool flip_x, bool flip_y,
                        Color32 color, const Matrix4x4& local_to_world, BatchVertex* out);
  static constexpr int kMaxQuads = 9;

 private:
  // The world-space quads and bounds are kept from frame to frame and rebuilt only when the
  // transform's matrix, the sprite or a field of the look differs from what they were built from.
  void EnsureBuilt() const;

  SpritePtr sprite_;
  SpriteDrawMode draw_mode_ = SpriteDrawMode::Simple;
  Vec2 size_{1, 1};

  struct Built {
    Matrix4x4 matrix;
    const Sprite* sprite = nullptr;
    Color color;
    Vec2 size;
    SpriteDrawMode mode = SpriteDrawMode::Simple;
    bool flip_x = false, flip_y = false;
    bool valid = false;
  };
  mutable Built built_;
  mutable Bounds world_bounds_;
  mutable std::vector<BatchVertex> quads_;  // 4 per quad
};

}  // namespace orv
