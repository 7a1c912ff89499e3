/*
 * Runs the scene's camera one frame at a time: Step reads input, glides towards a target, then
 * places the camera. Columns are positions around the ring, and zoom is half the visible height in
 * world units. Input and Glide change the view column and zoom, from which Place derives the
 * centre and the at-home flag that the next frame's Glide reads. SetRing and then FitZoom must
 * come before BeginEntry, which starts from the fitted limits.
 */
#include "game/events/dyson/scene/dyson_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv::events {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

void DysonView::SetRing(std::int32_t columns, std::int32_t height, float star_radius, float home_column) {
  columns = std::max(columns, 1);
  // Keeps the same place on the ring: column 25 of 100 becomes 50 of 200. The first call has no
  // old count to scale from.
  if (columns_ > 0 && columns_ != columns)
    view_column_ *= static_cast<float>(columns) / static_cast<float>(columns_);
  columns_ = columns;
  height_ = std::max(height, 1);
  star_radius_ = star_radius;
  home_column_ = home_column;
  view_column_ = Wrap(view_column_);
}

// Shortest signed way round the ring: with 100 columns, a step of 90 becomes -10.
float DysonView::WrapDelta(float d) const {
  const float n = static_cast<float>(std::max(columns_, 1));
  d = std::fmod(d, n);
  if (d > n / 2) d -= n;
  if (d < -n / 2) d += n;
  return d;
}

// The result is never negative, which leaves -1 free to mean "no target" in look_at_. It can equal
// n, when a tiny negative column rounds up after n is added.
float DysonView::Wrap(float column) const {
  const float n = static_cast<float>(std::max(columns_, 1));
  if (!std::isfinite(column)) return 0;
  float c = std::fmod(column, n);
  if (c < 0) c += n;
  return std::clamp(c, 0.0f, n);
}

void DysonView::FitZoom(bool force, int screen_width, int screen_height) {
  screen_width = std::max(screen_width, 1);
  screen_height = std::max(screen_height, 1);
  // The column count is not compared here, although max_zoom_ depends on it, so a new count alone
  // needs force.
  if (!force && screen_width == last_w_ && screen_height == last_h_ && height_ == fitted_height_) return;
  last_w_ = screen_width;
  last_h_ = screen_height;
  fitted_height_ = height_;
  aspect_ = std::max(static_cast<float>(screen_width) / static_cast<float>(screen_height), 0.3f);
  const float s = std::clamp(look_->planet_surface_screen_y, 0.1f, 0.9f);
  // Keeping the top at least 0.1 above the surface line keeps the divisor below from reaching
  // zero.
  const float top = std::clamp(look_->top_free_screen_y, s + 0.1f, 1.0f);
  const float previous_default = default_zoom_;
  const float r0 = static_cast<float>(columns_) / (2 * kPi);
  // The closest zoom must show the wanted columns across the width and fit gap, rows and label
  // between the two screen lines. With gap 2, height 10, s 0.3 and top 0.8, the second part is
  // 14.2 / (2 * 0.5) = 14.2.
  min_zoom_ = std::max({6.0f, look_->visible_columns / (2 * aspect_),
                        (look_->suction_gap + static_cast<float>(height_) + kLabelLift + 1) / (2 * (top - s))});
  default_zoom_ = min_zoom_ * std::max(look_->default_zoom_out, 1.0f);
  max_zoom_ = std::max(1.5f * default_zoom_, (r0 + static_cast<float>(height_) + 4) * 1.15f / std::min(aspect_, 1.0f));
  // A view resting at the old default moves to the new one; a zoom the player chose is only
  // clamped.
  if (force || std::abs(zoom_ - previous_default) <= 1e-6f * std::max(std::abs(previous_default), 1e-6f))
    zoom_ = default_zoom_;
  zoom_ = std::clamp(zoom_, min_zoom_, max_zoom_);
}

void DysonView::BeginEntry() {
  entry_elapsed_ = 0;
  entry_zoom_ = std::min(default_zoom_ * std::max(look_->entry_zoom_out, 1.0f), max_zoom_);
  zoom_ = entry_zoom_;
  Place();
}

// Smoothed 0 to 1 from the default zoom to the farthest; anything closer than the default gives 0.
float DysonView::ZoomT() const {
  if (max_zoom_ == default_zoom_) return 0;
  const float t = Clamp01((zoom_ - default_zoom_) / (max_zoom_ - default_zoom_));
  return 3 * t * t - 2 * t * t * t;
}

float DysonView::ViewSpan() const {
  if (ZoomT() > 0.6f) return 2 * kPi;
  return 2 * std::atan2(zoom_ * aspect_, std::max(view_centre_, 0.01f));
}

// One world unit counts as one column. At zoom 15 on a 1000-pixel-high screen, a 100-pixel drag to
// the right moves the view back 3 columns.
void DysonView::Pan(float dx, float world_per_pixel) {
  if (std::abs(dx) < 0.01f) return;
  follow_home_ = false;
  look_at_ = -1;
  view_column_ = Wrap(view_column_ - dx * world_per_pixel);
}

void DysonView::GoHome() {
  look_at_ = -1;
  follow_home_ = true;
}

void DysonView::LookAt(float column) {
  follow_home_ = false;
  look_at_ = Wrap(column);
}

void DysonView::ReadInput(const DysonInputFrame& in) {
  moved_by_hand_ = false;
  const float world_per_pixel = 2 * zoom_ / static_cast<float>(std::max(in.screen_height, 1));
  if (in.popup_open) {
    finger_ = -1;
    mouse_down_ = false;
    // Fingers held during a popup are marked as on the UI, so two of them cannot start a pinch
    // once it closes.
    for (const DysonTouch& t : in.touches) fingers_on_ui_.insert(t.id);
    return;
  }
  if (in.touches.empty()) {
    finger_ = -1;
    pinch_distance_ = 0;
    if (std::abs(in.scroll_y) > 0.01f && !in.mouse_over_ui) {
      follow_home_ = false;
      // The home test below still sees the last frame's place: without this a wheel turn at rest
      // would be taken back at once.
      moved_by_hand_ = true;
      // One wheel step up multiplies the zoom by 0.88, which brings the view closer.
      zoom_ = std::clamp(zoom_ * std::pow(0.88f, in.scroll_y), min_zoom_, max_zoom_);
      look_at_ = -1;
    }
    if (in.mouse_pressed) {
      mouse_down_ = true;
      mouse_on_ui_ = in.mouse_over_ui;
      last_pointer_ = in.mouse;
    }
    if (!in.mouse_held) {
      mouse_down_ = false;
    } else if (mouse_down_ && !mouse_on_ui_) {
      Pan(in.mouse.x - last_pointer_.x, world_per_pixel);
      last_pointer_ = in.mouse;
    }
    return;
  }
  mouse_down_ = false;
  for (const DysonTouch& t : in.touches) {
    if (t.phase != TouchPhase::Began) continue;
    // Ids are not removed when a finger lifts, so a reused id has to be cleared when it begins off
    // the UI.
    if (t.over_ui) fingers_on_ui_.insert(t.id);
    else fingers_on_ui_.erase(t.id);
  }
  if (in.touches.size() >= 2) {
    const DysonTouch &a = in.touches[0], &b = in.touches[1];
    if (fingers_on_ui_.contains(a.id) && fingers_on_ui_.contains(b.id)) return;
    look_at_ = -1;
    const float dx = a.position.x - b.position.x, dy = a.position.y - b.position.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began || pinch_distance_ <= 0) {
      pinch_distance_ = dist;
    } else if (dist > 1) {
      // Spreading the fingers from 200 to 250 pixels takes zoom 20 to 16.
      zoom_ = std::clamp(zoom_ * pinch_distance_ / dist, min_zoom_, max_zoom_);
      pinch_distance_ = dist;
    }
    // Dropping the finger means the one left after a pinch cannot pan until a new touch begins, so
    // the view does not jump.
    finger_ = -1;
    follow_home_ = false;
    return;
  }
  const DysonTouch& t = in.touches[0];
  pinch_distance_ = 0;
  if (t.phase == TouchPhase::Began) {
    finger_ = t.id;
    finger_on_ui_ = t.over_ui;
    last_pointer_ = t.position;
  }
  if (t.id != finger_) return;
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
    finger_ = -1;
    return;
  }
  if (!finger_on_ui_) {
    Pan(t.position.x - last_pointer_.x, world_per_pixel);
    last_pointer_ = t.position;
  }
}

void DysonView::Glide(float dt, bool pointer_down) {
  if (!follow_home_) entry_elapsed_ = -1;
  // The exponential makes the glide independent of frame rate: two short steps cover as much as
  // one step of their total time.
  const float k = 1 - std::exp(-kReturnSpeed * dt);
  const float kz = Clamp01(k);
  if (look_at_ >= 0) {
    const float d = WrapDelta(look_at_ - view_column_);
    view_column_ = Wrap(view_column_ + k * d);
    zoom_ += kz * (default_zoom_ - zoom_);
    if (std::abs(d) < 0.05f) look_at_ = -1;
    return;
  }
  if (!follow_home_) {
    // A view let go at home starts following again, so it keeps up if the home column moves.
    if (is_home_ && !pointer_down && !moved_by_hand_) follow_home_ = true;
    else return;
  }
  view_column_ = Wrap(view_column_ + k * WrapDelta(home_column_ - view_column_));
  if (entry_elapsed_ < 0) {
    zoom_ += kz * (default_zoom_ - zoom_);
    if (std::abs(zoom_ - default_zoom_) < 0.01f) zoom_ = default_zoom_;
  } else {
    // The capped step stops one slow frame from skipping the entry zoom.
    entry_elapsed_ += std::min(dt, kEntryMaxStep);
    const float f = Clamp01(entry_elapsed_ / std::max(look_->entry_zoom_seconds, 0.01f));
    zoom_ = entry_zoom_ + (default_zoom_ - entry_zoom_) * std::sin(f * kPi / 2);
    if (f >= 1) entry_elapsed_ = -1;
  }
}

void DysonView::Place() {
  const float s = std::clamp(look_->planet_surface_screen_y, 0.1f, 0.9f);
  // Puts the star's surface at screen height s: radius 4, zoom 10 and s 0.3 give a centre of 8.
  // Zooming out slides the centre to the star's own at 0.
  view_centre_ = (star_radius_ - zoom_ * (2 * s - 1)) * (1 - Clamp01(ZoomT()));
  if (entry_elapsed_ >= 0) {
    is_home_ = true;
  } else {
    is_home_ = std::abs(zoom_ - default_zoom_) < 0.01f * default_zoom_ &&
               std::abs(WrapDelta(home_column_ - view_column_)) < 0.05f;
  }
}

void DysonView::Step(const DysonInputFrame& input, float dt) {
  ReadInput(input);
  const bool pointer_down = !input.touches.empty() || input.mouse_held;
  Glide(std::max(dt, 0.0f), pointer_down);
  Place();
}

}  // namespace orv::events
