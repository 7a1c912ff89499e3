#pragma once
// The asteroid event's scene while the player is inside it, headless: the current field and the
// fleet, the view framed in a band of the screen (an overview when a field is built, a fly-in from
// the left for each next field, then a smooth follow of the working fleet), the shake of
// detonations, the completion sequence of a cleared field (a pause, the field-completed popup when
// there is one, the next field) and the snapshots of the damaged field. The views apply `Camera`
// to the engine's camera and draw the field, fleet and starfield.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/math_types.h"
#include "engine/core/signal.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_fleet.h"
#include "game/events/asteroid/asteroid_records.h"
#include "game/events/framework/scene_starfield.h"

namespace orv::events {

class AsteroidEvent;

// The main game's camera settings the view reads; absent: a half-height of 20.
struct AsteroidCameraSettings {
  bool present = false;
  float base_ortho_size = 20, combat_zoom = 1, rest_zoom = 1;
};

class AsteroidSession {
 public:
  static constexpr float kSnapshotSeconds = 30, kZoomInRate = 3, kFollowRate = 2.2f, kZoomRate = 1.6f,
                         kFlySeconds = 1.4f, kFlyOverviewHold = 1, kFleetSpot = 10, kFollowLean = 0.25f,
                         kClearedPauseSeconds = 0.9f;

  struct Camera {
    Vec2 position;  // the camera's centre
    float half_height = 20;
  };
  // The field-completed popup: shown with the completion, calls `closed` when dismissed; false when
  // there is no such popup (the gems then fly and the next field follows at once).
  using CompletedPopup = std::function<bool(const AsteroidFieldCompletion&, std::function<void()> closed)>;

  AsteroidSession(AsteroidEvent& event, run::PlayerShip ship_tuning, AsteroidCameraSettings camera, float aspect,
                  float screen_height_px);
  ~AsteroidSession();

  AsteroidField* Field() const { return field_.get(); }
  AsteroidFleet& Fleet() { return *fleet_; }
  SceneStarfield& Starfield() { return starfield_; }
  const Camera& CurrentCamera() const { return camera_; }
  bool IsCompleting() const { return completing_; }
  float WorldPerPixel() const { return 2 * camera_.half_height / std::max(1.0f, screen_height_px_); }

  // The part of the screen the HUD leaves open for the field, as screen fractions: a landscape HUD
  // keeps a column on one side and a shorter panel, so the view is framed in what is left. Unset,
  // the field spans the screen's width and the configured band.
  // A changed area frames the overview again (at once while it shows), and the follow keeps
  // every ship inside the area.
  void SetViewArea(float left, float right, float bottom, float top);
  // The screen's width over its height, followed as the camera's changes (a resized window, or the
  // main run's narrower view still set on the camera when the session was made): framed again.
  void SetAspect(float aspect);
  float Aspect() const { return aspect_; }
  void ClearViewArea();
  float AreaLeft() const { return area_set_ ? area_left_ : 0.0f; }
  float AreaRight() const { return area_set_ ? area_right_ : 1.0f; }
  float AreaWidth() const { return AreaRight() - AreaLeft(); }

  float BandBottom() const;
  float BandTop() const;
  float Band() const { return BandTop() - BandBottom(); }
  float BandMiddle() const { return (BandTop() + BandBottom()) / 2; }
  float MainHalf(bool fighting) const;
  float FieldProgress01() const;
  bool AnyShipFiring() const { return fleet_->AnyShipFiring(); }

  void BuildField(bool fly_in);
  void Snapshot();
  void ShowOverview();
  // One frame: dt the unscaled frame time (motion takes at most 0.1 s of it, the 30 s snapshot all
  // of it), paused the game's pause state.
  void Update(float dt, bool paused);

  CompletedPopup completed_popup;
  // Gems held on the HUD while the completion shows, and their flight when there is no popup.
  std::function<void(std::int64_t gems)> hold_gems, fly_gems;
  Signal<Vec2, const BigDouble&> GoldPaid;
  Signal<AsteroidField&> FieldBuilt;
  // Once per cleared field, the state already on the next field.
  Signal<const AsteroidFieldCompletion&> FieldCompleted;

 private:
  void FrameRect(AsteroidRectF rect, Vec2& centre, float& half) const;
  void FrameOverview();
  // The half height that shows every ship inside the open area around `centre`, at least `half`.
  float FitShips(Vec2 centre, float half) const;
  // The half height that keeps a disc at `at` of `radius` inside the open area around `centre`.
  float FitDisc(Vec2 centre, Vec2 at, float radius, float half) const;
  void ApplyCamera(Vec2 offset);
  void OnCleared();

  AsteroidEvent& event_;
  AsteroidCameraSettings camera_settings_;
  float aspect_, screen_height_px_;
  std::unique_ptr<AsteroidField> field_;
  std::unique_ptr<AsteroidFleet> fleet_;
  SceneStarfield starfield_;
  Camera camera_;
  bool area_set_ = false;
  float area_left_ = 0, area_right_ = 1, area_bottom_ = 0, area_top_ = 1;
  Vec2 view_centre_, overview_centre_;
  float view_half_ = 20, zoom_half_ = 20, overview_half_ = 20;
  float overview_left_ = 0, fly_left_ = 0, slide_ = 0, shake_ = 0, snapshot_in_ = kSnapshotSeconds;
  bool completing_ = false, popup_open_ = false, build_next_ = false;
  float pause_left_ = 0;
  std::int64_t completion_gems_ = 0;
  AsteroidFieldCompletion completion_;
  float dt_ = 0;
  std::vector<Connection> hooks_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace orv::events
