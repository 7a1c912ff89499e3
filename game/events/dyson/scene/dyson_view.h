#pragma once
// The Dyson scene's camera as plain logic: zoom limits fitted to the screen and the ring's height,
// the entry zoom, following the player's home, gliding to a chosen column, panning around the ring
// (it wraps endlessly), wheel and pinch zoom, and where the camera and the turning world stand.
#include <cstdint>
#include <span>
#include <unordered_set>

#include "engine/base/math_types.h"
#include "engine/input/input.h"
#include "game/events/dyson/scene/dyson_scene_look.h"
#include "game/events/framework/scene_touch.h"

namespace orv::events {

using DysonTouch = SceneTouch;

// One frame of pointer input as the scene reads it.
struct DysonInputFrame {
  bool popup_open = false;
  std::span<const DysonTouch> touches{};
  bool mouse_pressed = false, mouse_held = false, mouse_over_ui = false;
  Vec2 mouse{};
  float scroll_y = 0;
  int screen_width = 1, screen_height = 1;
};

class DysonView {
 public:
  static constexpr float kReturnSpeed = 6, kEntryMaxStep = 1.0f / 30, kLabelLift = 1.2f;

  explicit DysonView(const DysonSceneLook* look) : look_(look) {}

  // A new ring: N columns, H rows, the star's radius and the player's home column. The view keeps
  // its fraction of the ring when N changes.
  void SetRing(std::int32_t columns, std::int32_t height, float star_radius, float home_column);
  void SetHomeColumn(float column) { home_column_ = column; }
  void SetViewColumn(float column) { view_column_ = Wrap(column); }
  // Zoom limits for a screen; unless forced, only when the screen or H changed.
  void FitZoom(bool force, int screen_width, int screen_height);
  void BeginEntry();
  // Input, gliding and placement for one frame of unscaled time.
  void Step(const DysonInputFrame& input, float dt);
  void Pan(float dx_pixels, float world_per_pixel);
  void GoHome();
  void LookAt(float column);

  float ZoomT() const;
  float ViewSpan() const;
  float WrapDelta(float d) const;
  float Wrap(float column) const;

  float view_column() const { return view_column_; }
  float view_centre() const { return view_centre_; }
  float zoom() const { return zoom_; }
  float min_zoom() const { return min_zoom_; }
  float default_zoom() const { return default_zoom_; }
  float max_zoom() const { return max_zoom_; }
  float aspect() const { return aspect_; }
  bool is_home() const { return is_home_; }
  bool entry_running() const { return entry_elapsed_ >= 0; }
  bool following_home() const { return follow_home_; }
  float look_at() const { return look_at_; }
  // Degrees the world turns about z so that the view column stands at 12 o'clock.
  float WorldDegrees() const { return 360 * view_column_ / static_cast<float>(columns_); }
  void set_zoom(float z) { zoom_ = z; }

 private:
  void ReadInput(const DysonInputFrame& input);
  void Glide(float dt, bool pointer_down);
  void Place();

  const DysonSceneLook* look_;
  std::int32_t columns_ = 0, height_ = 1;
  float star_radius_ = 4, home_column_ = 0;
  float view_column_ = 0, look_at_ = -1, view_centre_ = 0;
  float zoom_ = 10, min_zoom_ = 6, default_zoom_ = 10, max_zoom_ = 15, entry_zoom_ = 10;
  float aspect_ = 0.5f;
  int last_w_ = -1, last_h_ = -1, fitted_height_ = -1;
  bool follow_home_ = true, is_home_ = true;
  float entry_elapsed_ = -1;
  int finger_ = -1;
  bool finger_on_ui_ = false;
  std::unordered_set<int> fingers_on_ui_;
  bool mouse_down_ = false, mouse_on_ui_ = false, moved_by_hand_ = false;
  Vec2 last_pointer_;
  float pinch_distance_ = 0;
};

}  // namespace orv::events
