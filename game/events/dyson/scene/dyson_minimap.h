#pragma once
// The round minimap of the Dyson scene: the star as drained, the ring's inner guide circle, one
// wedge per member (the player's in its own glow) and, on top, the slice of the ring the camera
// shows and a pointer at the top. The map layer turns with the camera; a tap glides the view to
// the tapped column. Three UI graphics whose meshes are generated here.
#include <cstdint>

#include "engine/core/game_object.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace orv::events {

class DysonSession;

namespace dyson_minimap {

inline constexpr float kStarRadius = 0.42f, kRingInner = 0.55f, kRingOuter = 0.86f, kFrameInner = 0.95f,
                       kMinSphereWidth = 1.5f, kSliceAlpha = 0.14f;
inline constexpr int kSegments = 64;

// An annulus piece between two angles (radians, counter-clockwise from +x), as quads.
void Sector(ui::UiMeshBuilder& b, Vec2 centre, float inner, float outer, float from, float to, const Color& colour);
// The three layers for a rectangle; each draws nothing without a scene.
void BuildBack(ui::UiMeshBuilder& b, const Rect& rect, const DysonSession* scene);
void BuildMap(ui::UiMeshBuilder& b, const Rect& rect, const DysonSession* scene);
void BuildFront(ui::UiMeshBuilder& b, const Rect& rect, const DysonSession* scene);
// The column under a point of the map layer (relative to its middle, in its turned frame); none
// within one unit of the middle.
std::optional<float> ColumnAt(Vec2 local_from_middle, std::int32_t columns);

}  // namespace dyson_minimap

class DysonMinimapUI final : public Component, public ui::PointerClickHandler {
 public:
  static constexpr float kEnergyStep = 0.002f;

  // Builds the three layers filling this object's rectangle, over the scene (none: empty).
  void Bind(DysonSession* scene);
  void LateUpdate() override;
  void OnPointerClick(ui::PointerEventData& e) override;

  ui::UiMeshGraphic* Map() const { return map_.get(); }
  int MapBuilds() const { return map_builds_; }

 private:
  Ref<DysonSession> scene_;
  Ref<ui::UiMeshGraphic> back_, map_, front_;
  int version_ = -1;
  float energy_ = -1, span_ = -1;
  int map_builds_ = 0;
};

}  // namespace orv::events
