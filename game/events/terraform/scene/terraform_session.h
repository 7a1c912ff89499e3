#pragma once
// The terraform event's scene while the player is inside: the main camera turned into the event's
// flat view over the grid backdrop and the starfield of streaks, the field of the current planet
// (its barren blocks, its cells painted alive as the stations level) framed inside the screen's
// band, the economy's effects on the planet (payout floaters paced per station, flashes and
// bursts where cells come alive, at most three a frame), and the completion sequence: a done
// planet waits a moment and for any open popup, is booked with the event (its Terra Gems held back
// from the readout), shows the planet-completed popup or flies the gems, and the next planet opens
// zoomed out with a hop of the starfield. The player acts through the screens; the scene takes no
// taps. While the sequence runs the event's frame step is held.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/render/camera.h"
#include "game/events/framework/scene_starfield.h"
#include "game/events/framework/views/event_scene_sky.h"
#include "game/events/terraform/scene/terraform_field_view.h"
#include "game/events/terraform/scene/terraform_scene_frame.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {

class TerraformScreenUI;

// The main game's camera values the scene reads (absent: the built-in sizes and night backdrop).
struct TerraformCameraSettings {
  bool present = false;
  float base_ortho_size = 6, combat_zoom = 0.9f;
  Color background{0.02f, 0.02f, 0.06f, 1};
};

class TerraformSession final : public Component {
 public:
  static constexpr int kBackdropOrder = -18, kStarfieldOrder = -10;
  static constexpr int kLandingSparks = 3;

  // The effects it plays; absent: the game's hit particles (ImpactFx).
  struct Fx {
    std::function<void(Vec3 at, Color colour, float size)> flash;
    std::function<void(Vec3 at, Color colour, float size, int sparks)> burst;
  };
  Fx fx;
  // A popup is showing (the completion waits for it to close); absent: never.
  std::function<bool()> popup_showing;
  // The planet-completed popup (see TerraformScreenHooks::PlanetCompleted); absent: the hook's.
  std::function<bool(const TerraformEvent::PlanetDone&, std::function<void()> closed)> completed_popup;
  // Where the gems fly from without a popup (screen pixels); absent: the screen's centre.
  std::function<Vec2()> gem_start;

  // Sets the scene up on `camera` for `event`, whose run is the current one; `screen` (optional)
  // is bound and gets every field.
  void Init(TerraformEvent& event, Camera* camera, TerraformCameraSettings settings, TerraformScreenUI* screen);

  terraform::TerraformField* Field() const;
  terraform::TerraformFieldView* FieldView() const { return field_view_.get(); }
  TerraformScreenUI* Screen() const { return screen_.get(); }
  const TerraformEventConfig& Config() const { return event_->config(); }
  bool IsCompleting() const { return completing_; }
  const TerraformScreenBand& Band() const { return band_; }
  // The band starts no lower than `share` of the screen's height (the station page's top): the
  // planet glides to stay clear of what the screens lay over its lower part.
  void SetBandFloor(float share);
  // The band ends no higher than `share` (1: the configured top): the planet stays under the HUD
  // strip's lowest line on a screen where the strip runs over it.
  void SetBandCeiling(float share);
  TerraformView View() const { return view_; }
  // The view the current field is framed in.
  TerraformView Framing() const;
  float FxScale() const;
  const SceneStarfield& Starfield() const { return starfield_; }
  const EventSceneSky& Sky() const { return sky_; }

  // One frame with explicit clocks (Update and LateUpdate use the engine's): `dt` game seconds,
  // `now` unscaled seconds, `frame` the frame counter; the late step glides the view.
  void Step(float dt, double now, std::int64_t frame);
  void LateStep(float unscaled_dt);
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;

  // A field was built (its planet number); the completion booked (its record).
  Signal<std::int32_t> FieldBuilt;
  Signal<const TerraformEvent::PlanetDone&> Booked;

 private:
  enum class Phase { None, Delay, WaitPopups, WaitCompletedPopup };

  void BuildField(bool hop);
  void ApplyCamera();
  void StartCompletionIfDone();
  void StepCompletion(float dt);
  void Book();
  void OnLanded(std::int32_t station, Vec2 at);
  void OnCycled(std::int32_t station, double pop, std::int64_t lucky, std::int64_t instant);
  void OnDoubled(std::int32_t station);
  bool OnCurrentPlanet() const;
  Color HitColor(std::int32_t station) const;
  void Flash(Vec3 at, Color colour, float size);
  void Burst(Vec3 at, Color colour, float size, int sparks);

  TerraformEvent* event_ = nullptr;
  Ref<Camera> camera_;
  TerraformCameraSettings settings_;
  Ref<TerraformScreenUI> screen_;
  Ref<terraform::TerraformFieldView> field_view_;
  SceneStarfield starfield_{false};
  EventSceneSky sky_;
  TerraformScreenBand band_;
  float band_floor_ = 0;
  float band_ceiling_ = 1;
  void RebuildBand();
  TerraformView view_;
  TerraformPayoutFloats payouts_;
  TerraformLandingBudget landings_;
  std::vector<int> levels_;
  bool completing_ = false;
  Phase phase_ = Phase::None;
  float wait_ = 0;
  std::shared_ptr<bool> popup_closed_;
  std::int64_t frame_ = 0;
  double now_ = 0;
  Connection landed_, cycled_, doubled_;
};

}  // namespace orv::events
