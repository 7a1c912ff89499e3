#pragma once
// The run camera: follows the ship with smoothing, leads it while the travel boost is up, widens
// while its weapons are busy (as far as their reach needs), shakes by a decaying trauma and holds
// its zoom through the finale of a planet. Zoom is a factor: the orthographic half height is
// BaseOrthoSize / zoom.
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "game/run/views/ship_view.h"

namespace orv::run {

// The camera's configuration asset; the defaults are the built-in values.
struct CameraConfig {
  float BaseOrthoSize = 6;
  float RestZoom = 1.5f;
  float CombatZoom = 0.9f;
  float CombatHold = 1.25f;
  float ZoomOutTime = 0.6f;
  float ZoomInTime = 2.5f;
  Color Background{0.02f, 0.02f, 0.06f, 1};
  float YOffset = 1.5f;
  float FollowSmoothTime = 0.12f;
  float FramingMargin = 0.75f;
  float MinZoom = 0.5f;
  float TravelZoom = 0.7f;
  float TravelLookahead = 1.5f;
  float FinaleZoom = 2.1f;
  float FinaleZoomTime = 2.5f;
};

class CameraFollow final : public Component {
 public:
  static inline CameraFollow* Active = nullptr;

  float YOffset = 1.5f;
  float BaseOrthoSize = 6;
  float RestZoom = 1.5f;
  float CombatZoom = 0.9f;
  float CombatHold = 1.25f;
  float ZoomOutTime = 0.6f;
  float ZoomInTime = 2.5f;
  float ShakeMaxOffset = 0.25f;
  float ShakeDecay = 0.5f;
  float TravelZoom = 0.7f;
  float TravelLookahead = 1.5f;
  float FollowSmoothTime = 0.12f;
  float FramingMargin = 0.75f;
  float MinZoom = 0.5f;
  float FinaleZoom = 2.1f;
  float FinaleZoomTime = 2.5f;

  // Copies the tuning a run build takes from the configuration.
  void Configure(const CameraConfig& cfg);
  // Without a ship (or once it is gone) the camera only follows the target.
  void Init(Camera* camera, Ref<Transform> target, float y_offset, float rest_zoom, float base_ortho_size,
            Ref<ShipView> ship);

  static void Shake(float amount);
  void AddTrauma(float amount);
  void BeginFinale();
  void ShiftBy(Vec3 offset);
  bool CombatEngaged() const;

  float Zoom() const { return zoom_; }
  float Trauma() const { return trauma_; }
  bool InFinale() const { return finale_; }
  bool Holding() const { return hold_; }

  // The late-frame step with an explicit time step (LateUpdate passes the frame's).
  void Step(float dt);
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void ApplyZoom();

  Ref<Camera> cam_;
  Ref<Transform> target_;
  const PlayerShip* Ship() const {
    const ShipView* v = ship_.get();
    return v ? &v->Logic() : nullptr;
  }
  Ref<ShipView> ship_;
  float zoom_ = 1.5f, zoom_vel_ = 0;
  float trauma_ = 0;
  Vec2 follow_pos_{}, pos_vel_{};
  Vec2 lookahead_{}, lookahead_vel_{};
  float y_offset_current_ = 1.5f, y_offset_vel_ = 0;
  bool finale_ = false, hold_ = false, slow_relax_ = false, has_init_ = false;
};

}  // namespace orv::run
