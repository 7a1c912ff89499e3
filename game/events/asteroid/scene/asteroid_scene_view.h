#pragma once
// The asteroid event's scene on the engine: it owns the headless AsteroidSession while the player
// is inside, applies the session's camera to the engine camera (flat, solid background), and draws
// the backdrop (a quad with the repeated grid tile, following the camera), the starfield's streaks
// (one dynamic mesh on the effects toolkit's line material), the field (AsteroidFieldView, rebuilt
// for every field) and the fleet with its weapons (AsteroidFleetView). Everything is stepped in the
// late phase: the session (fleet, weapons, camera), then the pictures.
#include <cstdint>
#include <memory>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "game/events/asteroid/scene/asteroid_session.h"
#include "game/events/asteroid/scene/asteroid_field_view.h"
#include "game/events/asteroid/scene/asteroid_fleet_view.h"
#include "game/events/asteroid/scene/asteroid_look.h"
#include "game/events/framework/views/event_scene_sky.h"
#include "game/run/fx/block_break_fx.h"
#include "game/mining/planet_generator.h"
#include "game/run/views/camera_follow.h"

namespace orv::events {

class AsteroidEvent;

class AsteroidSceneView final : public Component {
 public:
  static constexpr int kBackdropOrder = -18, kStarfieldOrder = -10;

  // The main game's camera values as the session reads them (its zoom and its background).
  static AsteroidCameraSettings CameraFrom(const run::CameraConfig& c) {
    return {.present = true, .base_ortho_size = c.BaseOrthoSize, .combat_zoom = c.CombatZoom, .rest_zoom = c.RestZoom};
  }
  static SceneBackdropLook BackdropFrom(const run::CameraConfig& c) {
    SceneBackdropLook look;
    look.background = c.Background;
    return look;
  }

  struct Settings {
    run::PlayerShip ship;  // the main game's ship template
    // The main game's camera values (its built-in ones until the run's configuration is read).
    AsteroidCameraSettings camera = CameraFrom(run::CameraConfig{});
    run::PlanetConfig planet;         // special kinds' colours and the explosion's ring delay
    run::RunFxConfig fx = run::ShippedRunFxConfig();
    SceneBackdropLook backdrop = BackdropFrom(run::CameraConfig{});
  };

  // Builds the session for `event` (which must have a current run) on `camera`.
  void Init(AsteroidEvent& event, Camera* camera, Settings settings);
  // What every new session shows when a field is completed (the mode's screens install it).
  static inline Hook<bool(const AsteroidFieldCompletion&, std::function<void()> closed)> CompletedPopup{
      "AsteroidSceneView::CompletedPopup"};

  AsteroidSession* Session() const { return session_.get(); }
  AsteroidFieldView* FieldView() const { return field_view_.get(); }
  AsteroidFleetView* FleetView() const { return fleet_view_.get(); }
  const MeshPtr& StreakMesh() const { return sky_.StreakMesh(); }
  Camera* ViewCamera() const { return camera_.get(); }

  // One frame with an explicit step (benchmarks and tests drive it; LateUpdate uses the unscaled
  // frame time and the game's pause).
  void Step(float dt, bool paused);
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void OnFieldBuilt(AsteroidField& field);
  void ApplyCamera();

  AsteroidEvent* event_ = nullptr;
  Settings settings_;
  Ref<Camera> camera_;
  std::unique_ptr<AsteroidSession> session_;
  Ref<AsteroidFieldView> field_view_;
  Ref<AsteroidFleetView> fleet_view_;
  EventSceneSky sky_;
  Connection built_, completed_;
};

}  // namespace orv::events
