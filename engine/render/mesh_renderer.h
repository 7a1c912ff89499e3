#pragma once
// Draws a run-time mesh at its transform with its material.
#include "engine/render/mesh.h"
#include "engine/render/renderer_component.h"

namespace orv {

class MeshRenderer : public RendererComponent {
 public:
  const MeshPtr& GetMesh() const { return mesh_; }
  void SetMesh(MeshPtr mesh) { mesh_ = std::move(mesh); }

  // The mesh's bounds (explicit or computed) through the transform.
  Bounds WorldBounds() const override;
  void Submit(DrawContext& context) override;

 private:
  MeshPtr mesh_;
};

}  // namespace orv
