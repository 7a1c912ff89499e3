#pragma once
// The galaxy minimap: a square map over the scene of the whole bucket's galaxy, the arm, the black
// hole with its disk, one dot per placed system, a ring around the player's own, and the rectangle
// the camera shows. The map turns with the view while the rectangle stays upright; a tap flies the
// view to the placed system nearest the tapped point. Three UI graphics whose meshes are built
// here, each only when what it shows changed.
#include "engine/core/game_object.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace orv::events {

class ExoplanetSession;

namespace exoplanet_minimap {

inline constexpr float kMapRadius = 0.86f, kFrameInner = 0.93f, kDotRadius = 1.05f, kMyDotRadius = 2.1f,
                       kMyRingRadius = 3.6f, kMyRingWidth = 0.7f, kArmWidth = 1.6f, kViewLineWidth = 0.75f;
inline constexpr int kSegments = 48;

void Quad(ui::UiMeshBuilder& b, Vec2 lo, Vec2 hi, const Color& colour);
void Frame(ui::UiMeshBuilder& b, Vec2 centre, float inner, float outer, const Color& colour);
void Segment(ui::UiMeshBuilder& b, Vec2 a, Vec2 c, float width, const Color& colour);
void Box(ui::UiMeshBuilder& b, Vec2 centre, Vec2 half, float width, const Color& colour);
void Sector(ui::UiMeshBuilder& b, Vec2 centre, float inner, float outer, float from, float to, const Color& colour);
// The map's place in the safe area: its anchor corner and its offset from it. Top right while the
// view shows the own system alone between the sides (portrait); a wide view shows the neighbours'
// systems beside it across the band's whole width, so there the map stands under the band, at the
// bottom right, when the room under the band (`room_below`, pixels) holds it.
struct Place {
  Vec2 anchor, pos;
};
inline constexpr float kSize = 200, kEdge = 16;
Place PlaceFor(float width, float height, float room_below);
// Map units per galaxy unit for a layer of that half size.
float Scale(const ExoplanetSession& scene, float half_size);
// The three layers for a rectangle; each draws nothing without a scene.
void BuildBack(ui::UiMeshBuilder& b, const Rect& rect, const ExoplanetSession* scene);
void BuildMap(ui::UiMeshBuilder& b, const Rect& rect, const ExoplanetSession* scene);
void BuildFront(ui::UiMeshBuilder& b, const Rect& rect, const ExoplanetSession* scene);

}  // namespace exoplanet_minimap

class ExoplanetMinimapUI final : public Component, public ui::PointerClickHandler {
 public:
  // Builds the three layers filling this object's rectangle, over the scene (none: empty).
  void Bind(ExoplanetSession* scene);
  void LateUpdate() override;
  void OnEnable() override;
  void OnPointerClick(ui::PointerEventData& e) override;
  // The tap at a point of the map layer's rectangle, relative to its middle.
  void TapAt(Vec2 local_from_middle);

  int MapBuilds() const { return map_builds_; }
  int FrontBuilds() const { return front_builds_; }
  ui::UiMeshGraphic* Map() const { return map_.get(); }
  ui::UiMeshGraphic* Front() const { return front_.get(); }

 private:
  Ref<ExoplanetSession> scene_;
  Ref<ui::UiMeshGraphic> back_, map_, front_;
  int version_ = -1;
  Vec2 focus_, size_;
  float turn_ = 0;
  int map_builds_ = 0, front_builds_ = 0;
};

}  // namespace orv::events
