#pragma once
// The sky of an event scene on the engine: the backdrop (one quad with a repeated grid tile, its
// UVs in grid cells of the world, so the grid stays put in the world while the quad follows the
// camera) and the starfield's streaks (one dynamic mesh of four vertices a streak on the effects
// toolkit's line material, rewritten in place each time the camera is applied).
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "game/events/framework/scene_starfield.h"

namespace orv::events {

struct SceneBackdropLook {
  Color line{0.099f, 0.099f, 0.099f, 1};
  Color background{0.0745f, 0.0745f, 0.0745f, 1};
  float line_distance = 3;   // world units between grid lines
  float line_width = 0.15f;  // world units
};

// The backdrop's repeated tile: 64 x 64 texels with the line's coverage on two edges.
Texture2DPtr SceneGridTile(const SceneBackdropLook& look);

class EventSceneSky {
 public:
  // The backdrop quad "Grid" and the object "Starfield" under `parent`, in their sorting orders.
  void Build(Transform* parent, const SceneBackdropLook& look, int backdrop_order, int star_order);
  // The quad around the camera and the streaks where the starfield has them.
  void Place(const SceneStarfield& stars, Vec2 camera, float half_height, float aspect);
  const MeshPtr& StreakMesh() const { return streaks_; }
  GameObject* Backdrop() const { return backdrop_.get(); }

 private:
  void PlaceBackdrop(Vec2 camera, float half_height, float aspect);
  void PlaceStreaks(const SceneStarfield& stars, Vec2 camera, float half_height, float aspect);

  SceneBackdropLook look_;
  Ref<GameObject> backdrop_;
  MeshPtr backdrop_mesh_, streaks_;
  std::vector<Vec3> streak_pos_;
  std::vector<Color32> streak_col_;
};

}  // namespace orv::events
