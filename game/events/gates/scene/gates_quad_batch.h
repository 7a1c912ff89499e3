#pragma once
// One renderer of coloured quads rebuilt every frame (bullets, rock cells, drones, rings): the
// owner calls Begin, Add for each quad and End, and the frame draws them in one submission with
// the batch's texture and material. Never culled; the lists are kept and only grow.
#include <vector>

#include "engine/render/renderer_component.h"
#include "engine/render/texture.h"

namespace orv::gates {

class GatesQuadBatch final : public RendererComponent {
 public:
  // A child of `parent` named `name` drawing with `material` (null: the sprite material) and
  // `texture` (null: white) at `order`.
  static GatesQuadBatch* Create(Transform* parent, const char* name, MaterialPtr material, TexturePtr texture, int order);

  void Begin() { verts_.clear(); }
  // An upright quad.
  void Add(Vec2 centre, Vec2 half, Color32 colour);
  // A quad whose length runs along the unit vector `up`: half.x across, half.y along.
  void Add(Vec2 centre, Vec2 half, Vec2 up, Color32 colour);
  // A quad turned by `radians` about its centre.
  void AddTurned(Vec2 centre, Vec2 half, float radians, Color32 colour);
  void End() { drawn_ = verts_; }

  int QuadCount() const { return static_cast<int>(drawn_.size() / 4); }
  const std::vector<BatchVertex>& Vertices() const { return drawn_; }
  void SetTexture(TexturePtr texture) { texture_ = std::move(texture); }

  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;
  const Texture* MainTextureHint() const override { return texture_.get(); }

 private:
  std::vector<BatchVertex> verts_, drawn_;
  TexturePtr texture_;
};

}  // namespace orv::gates
