/*
 * Collects quads as four vertices each and copies the finished list into the draw context. The Add
 * calls fill verts_ and End copies it to drawn_, which is what Submit reads, so quads added after
 * End stay undrawn until the next End.
 */
#include "game/events/gates/scene/gates_quad_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::gates {

GatesQuadBatch* GatesQuadBatch::Create(Transform* parent, const char* name, MaterialPtr material, TexturePtr texture,
                                       int order) {
  GameObject* go = GameObject::Create(name, parent);
  auto* b = go->AddComponent<GatesQuadBatch>();
  if (material) b->SetSharedMaterial(std::move(material));
  b->texture_ = texture ? std::move(texture) : Texture2D::White();
  b->SetSortingOrder(order);
  return b;
}

void GatesQuadBatch::Add(Vec2 c, Vec2 h, Color32 k) {
  verts_.emplace_back(Vec3(c.x - h.x, c.y - h.y, 0), k, Vec2{0, 0});
  verts_.emplace_back(Vec3(c.x - h.x, c.y + h.y, 0), k, Vec2{0, 1});
  verts_.emplace_back(Vec3(c.x + h.x, c.y + h.y, 0), k, Vec2{1, 1});
  verts_.emplace_back(Vec3(c.x + h.x, c.y - h.y, 0), k, Vec2{1, 0});
}

void GatesQuadBatch::Add(Vec2 c, Vec2 h, Vec2 u, Color32 k) {
  // r is `up` turned a quarter clockwise: up (0, 1) gives right (1, 0), and the corners then match
  // the upright version's.
  const Vec2 r{u.y, -u.x};
  const Vec2 rx{r.x * h.x, r.y * h.x}, uy{u.x * h.y, u.y * h.y};
  verts_.emplace_back(Vec3(c.x - rx.x - uy.x, c.y - rx.y - uy.y, 0), k, Vec2{0, 0});
  verts_.emplace_back(Vec3(c.x - rx.x + uy.x, c.y - rx.y + uy.y, 0), k, Vec2{0, 1});
  verts_.emplace_back(Vec3(c.x + rx.x + uy.x, c.y + rx.y + uy.y, 0), k, Vec2{1, 1});
  verts_.emplace_back(Vec3(c.x + rx.x - uy.x, c.y + rx.y - uy.y, 0), k, Vec2{1, 0});
}

void GatesQuadBatch::AddTurned(Vec2 c, Vec2 h, float radians, Color32 k) {
  // An angle of 0 gives up (0, 1), and positive angles turn counter-clockwise.
  Add(c, h, Vec2{-std::sin(radians), std::cos(radians)}, k);
}

Bounds GatesQuadBatch::WorldBounds() const { return {Vec3(0, 0, 0), Vec3(5000, 5000, 5)}; }

void GatesQuadBatch::Submit(DrawContext& context) {
  if (drawn_.empty()) return;
  DrawState state = BaseDrawState();
  state.texture = texture_.get();
  const int quads = QuadCount();
  std::span<BatchVertex> out = context.Quads(state, quads);
  // Each Add appends exactly four vertices, so quads * 4 covers the whole list.
  std::memcpy(out.data(), drawn_.data(), sizeof(BatchVertex) * static_cast<std::size_t>(quads) * 4);
}

}  // namespace orv::gates
