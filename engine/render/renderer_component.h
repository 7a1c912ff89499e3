#pragma once
// Base of every component that draws: sprites, meshes, tilemaps, lines, trails, particles.
//
// Each frame the Renderer gathers the enabled renderers on active objects whose object layer is
// in a camera's culling mask and whose bounds meet the camera's view, sorts them and calls
// Submit() on each, in draw order:
//   1. material render queue: queues up to kOpaqueQueueMax draw first, by queue;
//   2. sorting groups: renderers under a SortingGroup sort as one unit by the group's layer and
//      order (nested groups nest), and keep together;
//   3. sorting layer value, then sorting order;
//   4. render queue, then distance (larger world z first), then material and texture (so equal
//      neighbours batch), then creation order.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/render/draw.h"
#include "engine/render/layers.h"
#include "engine/render/material.h"

namespace orv {

class SortingGroup;

class RendererComponent : public Component {
 public:
  RendererComponent();
  ~RendererComponent() override;

  // The material drawn with (null: the default sprite material).
  const MaterialPtr& SharedMaterial() const { return material_; }
  void SetSharedMaterial(MaterialPtr material) {
    material_ = std::move(material);
    own_material_ = false;
  }
  // A material of this renderer alone: the first call copies the shared material, and the copy
  // becomes the shared material of this renderer.
  const MaterialPtr& GetMaterial();
  // What draws: the shared material or the default sprite material.
  const Material& EffectiveMaterial() const;

  int SortingLayerId() const { return sorting_layer_id_; }
  void SetSortingLayerId(int id);
  std::string SortingLayerName() const;
  // Unknown names fall back to "Default" with a warning.
  void SetSortingLayerName(std::string_view name);
  int SortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }

  // Per-renderer overrides (copied). An empty block removes them.
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  void GetPropertyBlock(MaterialPropertyBlock& out) const;
  bool HasPropertyBlock() const { return !block_.IsEmpty(); }
  const MaterialPropertyBlock* PropertyBlockOrNull() const { return block_.IsEmpty() ? nullptr : &block_; }

  // World-space bounds, used for culling and for the depth sort.
  virtual Bounds WorldBounds() const = 0;
  // Hands this renderer's geometry to the frame.
  virtual void Submit(DrawContext& context) = 0;
  // The texture most of its geometry uses, when known before Submit: lets the sort put equal
  // neighbours together so they batch.
  virtual const Texture* MainTextureHint() const { return nullptr; }
  // Whether a camera drew it in the last rendered frame.
  bool IsVisible() const { return visible_frame_ == LastRenderedFrame() && visible_frame_ != 0; }

  // The DrawState most renderers submit with: material, no texture override, property block.
  DrawState BaseDrawState() const;

  // Renderer internal: every renderer that exists (null gaps), in creation order.
  static const std::vector<RendererComponent*>& All();
  // Beside All(), slot for slot: 0 while the renderer is known to be disabled or inactive (its
  // OnDisable ran after an OnEnable of this class), else 1. A camera pass reads these bytes and
  // skips those renderers without touching them; the others are still checked in full. A class
  // that overrides OnEnable or OnDisable calls this class's (one that does not is never skipped).
  static const std::vector<std::uint8_t>& MayDraw();
  // A pass found it switched off: one never enabled yet (made under an inactive object, or made
  // and switched off at once, as pooled effects are) is skipped from now on too, once another
  // renderer of its class has shown that the class's OnEnable reaches this class's.
  void NoteSwitchedOff();
  std::uint64_t CreationOrder() const { return order_; }
  void MarkVisible(std::uint64_t frame) { visible_frame_ = frame; }
  // Where the renderer stood in the last sorted order of a camera (the camera's instance id):
  // lets the next pass check the old order instead of sorting again.
  // Two cameras are remembered (say the world camera and one drawing into a texture).
  std::uint32_t DrawOrderSlot(std::uint64_t camera) const {
    return order_camera_[0] == camera ? order_slot_[0] : order_camera_[1] == camera ? order_slot_[1] : ~0u;
  }
  void SetDrawOrderSlot(std::uint64_t camera, std::uint32_t slot) {
    int i = order_camera_[0] == camera ? 0 : order_camera_[1] == camera ? 1 : (order_next_ ^= 1);
    order_camera_[i] = camera;
    order_slot_[i] = slot;
  }
  static std::uint64_t LastRenderedFrame();

  void OnEnable() override;
  void OnDisable() override;

 private:
  MaterialPtr material_;
  bool own_material_ = false;
  MaterialPropertyBlock block_;
  int sorting_layer_id_ = SortingLayers::kDefaultId;
  int sorting_order_ = 0;
  std::uint64_t order_ = 0;
  std::size_t slot_ = 0;
  std::uint64_t visible_frame_ = 0;
  std::uint64_t order_camera_[2] = {0, 0};
  std::uint32_t order_slot_[2] = {~0u, ~0u};
  int order_next_ = 0;
  bool enable_seen_ = false;  // this class's OnEnable ran: its OnDisable may mark it skipped
};

// Makes the renderers of an object and its descendants sort as one unit.
class SortingGroup : public Component {
 public:
  SortingGroup();
  ~SortingGroup() override;
  // How many exist: the sort skips the ancestor walk while there are none.
  static int LiveCount();

  int SortingLayerId() const { return sorting_layer_id_; }
  void SetSortingLayerId(int id) { sorting_layer_id_ = SortingLayers::IsValid(id) ? id : SortingLayers::kDefaultId; }
  std::string SortingLayerName() const { return SortingLayers::IdToName(sorting_layer_id_); }
  void SetSortingLayerName(std::string_view name);
  int SortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }

 private:
  int sorting_layer_id_ = SortingLayers::kDefaultId;
  int sorting_order_ = 0;
};

}  // namespace orv
