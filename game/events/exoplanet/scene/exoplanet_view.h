#pragma once
// The exoplanet scene's camera as plain logic: the screen band between the event's panels, the
// zoom scale from the own system to the whole galaxy, the galaxy fit at the anchor slot's turn,
// the pan limit, flights on the smooth zoom-and-pan path (zoom out, travel, zoom in as one
// motion), following the own system, the glide of a released drag, and the touches, pinches,
// mouse and wheel that drive them. It changes only the zoom, the focus (the galaxy point at the
// band's middle) and whether the view follows home; the scene places the camera from them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <functional>
#include <optional>
#include <span>
#include <unordered_set>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/input/input.h"
#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/framework/scene_touch.h"

namespace orv::events {

using ExoplanetTouch = SceneTouch;

// One frame of pointer input as the scene reads it.
struct ExoplanetInputFrame {
  bool popup_open = false;
  bool focus_changed = false;  // the app lost or regained focus this frame
  std::span<const ExoplanetTouch> touches{};
  bool mouse_pressed = false, mouse_held = false, mouse_over_ui = false;
  Vec2 mouse{};
  float scroll_y = 0;
  int screen_width = 720, screen_height = 1280;
};

class ExoplanetView {
 public:
  static constexpr float kGlideSpeed = 5, kMomentumDecay = 4, kMaxStep = 0.1f, kEntryMaxStep = 1.0f / 30,
                         kTapMaxPixels = 18, kTapMaxSeconds = 0.35f, kPanMargin = 0.15f, kReferenceHeight = 720;
  static constexpr double kFlyRho = 1.42;

  // What the view needs of the scene around it.
  struct World {
    std::function<Vec2()> home;                  // the own system's centre
    std::function<float()> home_zoom;            // the own system with its next orbit
    std::function<double()> anchor;              // the slot that sets the view's turn
    std::function<void(Vec2 galaxy_point)> tap;  // a tap that was not a drag
  };

  ExoplanetView(const ExoplanetEventConfig* config, std::int32_t bucket_size);
  void SetWorld(World world) { world_ = std::move(world); }
  void SetBucketSize(std::int32_t n);
  // The screen in pixels (a camera aspect under 0.3 counts as 0.3).
  void SetScreen(int width, int height);
  // What the screen's own panels cover from the bottom (a share of its height): the band starts
  // no lower, so a taller bottom panel (a short landscape screen) does not hide the view.
  void SetBandFloor(float share) { band_floor_ = std::clamp(std::isfinite(share) ? share : 0.0f, 0.0f, 0.9f); }
  // Where the screen's own panels begin from the top (a share of its height, from the bottom):
  // the band ends no higher, so what rises from the view never passes under the wallets.
  void SetBandCeiling(float share) { band_ceiling_ = std::clamp(std::isfinite(share) ? share : 1.0f, 0.1f, 1.0f); }

  // --- the view model ---
  float BandBottom() const;
  float BandTop() const;
  float BandMiddle() const { return (BandBottom() + BandTop()) / 2; }
  float BandHeight() const { return BandTop() - BandBottom(); }
  float Aspect() const { return aspect_; }
  float PixelWorld() const { return 2 * zoom_ / static_cast<float>(std::max(height_, 1)); }
  float UiScale() const { return static_cast<float>(std::max(height_, 1)) / kReferenceHeight; }
  float UiWorld() const { return PixelWorld() * UiScale(); }
  Vec2 ViewSize() const { return {2 * zoom_ * aspect_, 2 * zoom_ * BandHeight()}; }
  float GalaxyRadius() const;
  // The zoom that shows a system of that many rings.
  float ZoomFor(std::int32_t rings) const;
  float MinZoom() const;
  float MaxZoom() const { return 2.2f * FitZoom(); }
  float ZoomUAt(float z) const;
  float ZoomU() const { return ZoomUAt(zoom_); }
  // The arm's angle at a slot in degrees (turning its tangent to -x), and the world's turn.
  double ArmAngle(double slot) const;
  double WorldRadians() const;
  // Galaxy point to view axes (relative to the focus) and back.
  Vec2 ToScreenAxes(Vec2 d) const;
  Vec2 ToGalaxyAxes(Vec2 d) const;
  // Galaxy point under a pixel.
  Vec2 GalaxyAtPixel(Vec2 pixel) const;
  // Whether a galaxy point lies on the whole screen widened by `reach`.
  bool InView(Vec2 point, float reach) const;

  // The fit of the whole galaxy at the anchor's turn (cached per turn and aspect).
  float FitZoom() const;
  Vec2 FitCentre() const;
  Vec2 FitHalf() const;
  Vec2 ClampFocus(Vec2 focus, float zoom) const;

  // --- motion ---
  void FlyTo(Vec2 target, float zoom, bool home, bool galaxy, float seconds);
  void GoHome();
  void ShowGalaxy() { FlyTo(FitCentre(), FitZoom(), false, true, 0); }
  void Zoom(float factor, Vec2 pivot_pixel);
  void StartAt(Vec2 focus, float zoom);
  // Input, then motion, for one frame of unscaled time `dt` at time `now`.
  void Step(const ExoplanetInputFrame& input, float dt, float now);
  void Glide(float dt);
  // Sets the focus so that a galaxy point shows at a screen offset from the band middle.
  void Lock(Vec2 point, Vec2 screen_offset);

  float zoom() const { return zoom_; }
  Vec2 focus() const { return focus_; }
  Vec2 velocity() const { return velocity_; }
  bool following_home() const { return following_; }
  bool flying() const { return flying_; }
  bool flying_home() const { return flying_ && fly_home_; }
  float flight_duration() const { return duration_; }
  float flight_elapsed() const { return elapsed_; }
  bool dragging() const { return dragging_; }
  // The destination of the running flight, evaluated now.
  Vec2 FlightFocus() const;
  float FlightZoom() const;
  void set_zoom(float z) { zoom_ = z; }
  void set_focus(Vec2 f) { focus_ = f; }
  void set_velocity(Vec2 v) { velocity_ = v; }

 private:
  struct Fit {
    double angle = std::numeric_limits<double>::quiet_NaN();
    float aspect = 0, band = 0;
    float zoom = 100;
    Vec2 centre, half{100, 100};
  };
  void Refit() const;
  void ReadInput(const ExoplanetInputFrame& in, float dt, float now);
  void Press(Vec2 p, bool on_ui, int finger, float now);
  void Release(Vec2 p, bool ended, float now);
  void Drag(Vec2 p, float dt);
  void DropInput();
  void ClampZoom() { zoom_ = std::clamp(zoom_, MinZoom(), MaxZoom()); }

  const ExoplanetEventConfig* config_;
  World world_;
  std::int32_t bucket_size_ = 100;
  std::vector<Vec2> outline_;
  int width_ = 720, height_ = 1280;
  float aspect_ = 720.0f / 1280;
  float band_floor_ = 0, band_ceiling_ = 1;
  mutable Fit fit_;

  float zoom_ = 10;
  Vec2 focus_, velocity_;
  bool following_ = true;
  bool flying_ = false, fly_home_ = false, fly_galaxy_ = false;
  float fly_zoom_ = 10;
  Vec2 fly_focus_;
  float elapsed_ = 0, duration_ = 1;
  Vec2 from_, to_;
  double u_ = 0, w0_ = 1, r0_ = 0, path_ = 0;
  float sigma_ = 1;

  int finger_ = -1;
  bool finger_on_ui_ = false;
  std::unordered_set<int> fingers_on_ui_;
  bool mouse_down_ = false, mouse_on_ui_ = false;
  Vec2 last_pointer_, press_at_;
  float press_time_ = 0;
  bool press_on_ui_ = false, moved_ = false, dragging_ = false, pressed_ = false;
  float pinch_ = 0;
  int focus_frames_ = 10;
};

}  // namespace orv::events
