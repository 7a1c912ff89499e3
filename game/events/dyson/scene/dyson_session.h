#pragma once
// The Dyson scene: the bucket's ring seen from above around the star it drains, the player's seat at
// the top of the screen. Every drawing is a mesh built here at run time (the shape kit), on four
// materials; the ring is rebuilt on a change at most four times a second, the beams every frame.
// The scene reads the ring through DysonRingSource and owns nothing of the event.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/ui/label.h"
#include "game/events/dyson/scene/dyson_mesh_kit.h"
#include "game/events/dyson/scene/dyson_ring_model.h"
#include "game/events/dyson/scene/dyson_view.h"
#include "game/events/framework/scene_pointers.h"

namespace orv::events {

class DysonSession final : public Component {
 public:
  static constexpr float kRebuildInterval = 0.25f, kEdgeGlideSeconds = 1.2f, kLightInside = 3, kLabelSize = 13;
  static constexpr int kMaxShadowTexels = 4096;

  // Whether a popup covers the scene (no panning then); none: never.
  std::function<bool()> popup_open;
  // Whether a pointer (a finger id, or -1 the mouse) is over a UI element; none: the UI event
  // system's answer.
  std::function<bool(int pointer)> over_ui;

  // Once, right after creation: the camera is made orthographic and cleared to the background.
  void Init(const DysonRingSource* source, DysonSceneLook look, Camera* camera);
  // One frame: read the engine's input, then StepWith.
  void LateUpdate() override;
  // One frame with the input given (benchmarks and tests drive it so).
  void StepWith(const DysonInputFrame& input, float dt, float time);
  void OnDestroy() override;

  void GoHome() { view_.GoHome(); }
  void LookAt(float column) { view_.LookAt(column); }
  void MarkDirty() { dirty_ = true; }

  // Read by the minimap and the HUD.
  std::int32_t TotalColumns() const { return model_.Frame().columns; }
  std::int32_t Height() const { return model_.Frame().height; }
  const std::vector<DysonRingMember>& Members() const { return model_.Members(); }
  const std::vector<DysonCell>& Cells() const { return model_.Cells(); }
  Color Background() const { return look_.background; }
  Color StarBody() const { return body_; }
  Color StarGlow() const { return glow_; }
  Color StarDrained() const { return drained_; }
  float StarShine() const;
  float EnergyLeft01() const;
  float ViewAngle() const { return kit_.AngleOfColumn(view_.view_column()); }
  float AngleOfColumn(float c) const { return kit_.AngleOfColumn(c); }
  float ViewSpan() const { return view_.ViewSpan(); }
  float ZoomT() const { return view_.ZoomT(); }
  bool IsHome() const { return view_.is_home(); }
  int Version() const { return version_; }
  const DysonView& View() const { return view_; }
  const DysonRingModel& Model() const { return model_; }
  const DysonSceneLook& Look() const { return look_; }
  int RingRebuilds() const { return ring_rebuilds_; }
  // The labels alive, by key.
  const std::map<std::string, Ref<ui::WorldLabel>>& Labels() const { return labels_; }
  const std::shared_ptr<Texture2D>& ShadowMap() const { return shadow_map_; }

 private:
  struct Holder {
    Ref<GameObject> object;
    MeshPtr mesh;
  };
  Holder MakeHolder(const char* name, Transform* parent, int order, const MaterialPtr& material);
  void BuildWorld();
  void SetStarColours();
  void BuildDisk();
  void DrawDisk(float dt);
  void DrawSurface();
  void BuildLight();
  void DrawLight(float time);
  void BuildBackdrop();
  void RebuildRing();
  void DrawShadowMap();
  void PlaceLabel(const DysonLabelWish& wish);
  void UpdateLabelVisibility();
  void PlaceCamera();
  float HomeColumn() const;
  float Range() const;

  const DysonRingSource* source_ = nullptr;
  DysonSceneLook look_;
  Ref<Camera> camera_;
  DysonMeshKit kit_;
  DysonRingModel model_;
  DysonView view_{&look_};
  MaterialPtr material_, glow_material_, star_material_, light_material_, backdrop_material_;
  std::shared_ptr<Texture2D> glow_texture_, shadow_map_;
  std::vector<Color32> shadow_texels_;
  Ref<GameObject> world_;
  Holder backdrop_, disk_, surface_, light_, beams_, turrets_, ring_, outlines_;
  std::int32_t planet_shown_ = 0;
  std::uint64_t revision_seen_ = 0;
  bool dirty_ = true, world_rebuilt_ = false;
  float next_rebuild_ = 0, now_ = 0;
  Color body_, glow_, drained_;
  float edge_shown_ = -1, edge_speed_ = 0, light_reach_shown_ = -1;
  int version_ = 0, ring_rebuilds_ = 0;
  bool inited_ = false;
  std::map<std::string, Ref<ui::WorldLabel>> labels_;
  std::map<std::string, float> label_columns_;
  ScenePointers pointers_;
};

}  // namespace orv::events
