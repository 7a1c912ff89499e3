#pragma once
// The black hole's disc and the nebula's wave: each one quad drawn by its own shader, which turns
// the values the effect sets each frame (colours, core size, feed, flare, spin, flow, fade) into
// the swirling disc around a dark core and the drifting cloud. A line set could only outline
// them; the shaders fill them at the cost of one draw each.
#include "engine/core/game_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace orv::weapons {

struct SupernovaDiscShaders {
  static constexpr const char* kBlackHole = "Orvantis/SupernovaBlackHole";
  static constexpr const char* kNebula = "Orvantis/SupernovaNebula";
  // Shared, made on first use (again after a registry reset).
  static MaterialPtr BlackHoleMaterial();
  static MaterialPtr NebulaMaterial();
  // (-0.5, -0.5) to (0.5, 0.5), uv 0..1.
  static std::shared_ptr<Mesh> UnitQuad();
};

// One shader quad under a parent: placed, sized and fed each frame, hidden when not drawn.
class FxQuad {
 public:
  FxQuad() = default;
  FxQuad(const FxQuad&) = delete;
  FxQuad& operator=(const FxQuad&) = delete;
  FxQuad(FxQuad&& o) noexcept;
  FxQuad& operator=(FxQuad&& o) noexcept;
  ~FxQuad() { Destroy(); }

  // The quad's renderer, made on the first call; its material is `material`.
  MeshRenderer* At(Transform* parent, const char* name, const MaterialPtr& material, int sorting_order);
  // Centre, full size along the quad's axes, and its rotation (the quad's up axis turned by `degrees`).
  void Place(Vec2 centre, Vec2 size, float degrees);
  // The shader values, kept from frame to frame: a frame overwrites them in place and Feed hands
  // them to the renderer, so no block is built or allocated per frame.
  MaterialPropertyBlock& Values() { return values_; }
  void Feed();
  void Hide();
  bool Shown() const;
  void Destroy();

 private:
  Ref<GameObject> go_;
  Ref<MeshRenderer> renderer_;
  MaterialPropertyBlock values_;
};

}  // namespace orv::weapons
