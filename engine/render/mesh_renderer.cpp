/*
 * Places a mesh in the world: its bounds and its drawing both use the transform's matrix, and an
 * empty mesh submits nothing.
 */
#include "engine/render/mesh_renderer.h"

namespace orv {

Bounds MeshRenderer::WorldBounds() const {
  if (!mesh_) return {};
  const Transform* t = transform();
  return t ? mesh_->GetBounds().Transformed(t->localToWorldMatrix()) : mesh_->GetBounds();
}

void MeshRenderer::Submit(DrawContext& context) {
  if (!mesh_ || mesh_->Indices().empty()) return;
  context.DrawMesh(BaseDrawState(), *mesh_, transform()->localToWorldMatrix());
}

}  // namespace orv
