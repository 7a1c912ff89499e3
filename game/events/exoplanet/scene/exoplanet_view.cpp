/*
 * Moves the camera over the galaxy: it turns touches, mouse and wheel into a focus point and a
 * zoom, and carries both along flights, home following and momentum. The focus is kept in galaxy
 * coordinates and the zoom is half the view's height in world units. The world is turned by the
 * anchor's arm angle, so screen offsets pass through ToGalaxyAxes and back through ToScreenAxes.
 * Step runs a frame in a fixed order: screen size, input, motion, zoom limits. Flying, following
 * and dragging exclude momentum, and a drag or zoom by hand ends the first two.
 */
#include "game/events/exoplanet/scene/exoplanet_view.h"

#include <cmath>
#include <numbers>

#include "game/events/exoplanet/scene/exoplanet_galaxy.h"

namespace orv::events {
namespace {

constexpr double kPi = std::numbers::pi;

// Works on the absolute value and restores the sign, since for large negative x the plain formula
// subtracts nearly equal numbers and ends at log(0).
double Asinh(double x) { return (x < 0 ? -1.0 : 1.0) * std::log(std::abs(x) + std::sqrt(x * x + 1)); }

// Squared length; callers take the root or compare with a squared limit.
float Len2(Vec2 v) { return v.x * v.x + v.y * v.y; }

}  // namespace

ExoplanetView::ExoplanetView(const ExoplanetEventConfig* config, std::int32_t bucket_size) : config_(config) {
  SetBucketSize(bucket_size);
}

void ExoplanetView::SetBucketSize(std::int32_t n) {
  bucket_size_ = std::max(n, 1);
  // The fit's outline: the arm's slots every half seat, then the accretion disk's circle.
  outline_.clear();
  // A bucket of 5 gives slots 0 to 4 and so 9 points; the 1e-9 keeps the last one despite
  // rounding.
  for (double s = 0; s <= bucket_size_ - 1 + 1e-9; s += 0.5) outline_.push_back(ExoplanetGalaxy::SlotPoint(*config_, s));
  const double disk = (*config_)->AccretionDiskRadius * ExoplanetGalaxy::Inner(*config_);
  for (int i = 0; i < 12; ++i) {
    const double a = i * kPi / 6;
    outline_.push_back({static_cast<float>(disk * std::cos(a)), static_cast<float>(disk * std::sin(a))});
  }
  // Drops the cached fit, which was measured on the old outline.
  fit_ = {};
}

void ExoplanetView::SetScreen(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  aspect_ = std::max(static_cast<float>(width_) / static_cast<float>(height_), 0.3f);
}

float ExoplanetView::BandBottom() const {
  return std::clamp(std::max((*config_)->ViewBottomScreenY, band_floor_), 0.0f, 0.9f);
}
// The bottom is capped at 0.9 so that the band can keep a height of 0.1 without the lower clamp
// limit passing 1.
float ExoplanetView::BandTop() const {
  return std::clamp(std::min((*config_)->ViewTopScreenY, band_ceiling_), BandBottom() + 0.1f, 1.0f);
}

float ExoplanetView::GalaxyRadius() const {
  return static_cast<float>(ExoplanetGalaxy::Outer(*config_, bucket_size_)) + config_->SystemRadius() + 20;
}

// Takes the largest of several demands, so the tightest one decides. For r = 10, a system height
// of 0.4, a band of 0.8 and an aspect of 0.5 they are 25, 13.6 and 22.7, giving 25.
float ExoplanetView::ZoomFor(std::int32_t rings) const {
  const auto& d = config_->data();
  const float r = d.FirstOrbitRadius + d.OrbitSpacing * static_cast<float>(std::max(rings, 1) - 1) + 1.1f;
  return std::max({6.0f, r / std::clamp(d.SystemScreenHeight, 0.1f, 0.6f), r / (0.92f * BandHeight()), r / (0.88f * aspect_)});
}

float ExoplanetView::MinZoom() const {
  const float home = world_.home_zoom ? world_.home_zoom() : ZoomFor(1);
  return std::max(home / std::max((*config_)->CloseZoomIn, 1.0f), 4.0f);
}

// Position of a zoom on a logarithmic scale, 0 where a system fills its configured height and 1 at
// the whole galaxy. Between 25 and 2500, a zoom of 250 gives 0.5. The result is not clamped.
float ExoplanetView::ZoomUAt(float z) const {
  const float l0 = std::log(std::max(config_->SystemRadius(), 1e-3f) / std::clamp((*config_)->SystemScreenHeight, 0.1f, 0.6f));
  return (std::log(std::max(z, 0.01f)) - l0) / std::max(std::log(FitZoom()) - l0, 0.01f);
}

double ExoplanetView::ArmAngle(double slot) const {
  const double th = ExoplanetGalaxy::Angle(*config_, ExoplanetGalaxy::Radius(*config_, slot));
  return -(th + kPi / 2 - ExoplanetGalaxy::Pitch(*config_) + kPi) * 180 / kPi;
}

double ExoplanetView::WorldRadians() const { return ArmAngle(world_.anchor ? world_.anchor() : 0) * kPi / 180; }

Vec2 ExoplanetView::ToScreenAxes(Vec2 d) const {
  const double w = WorldRadians();
  const auto c = static_cast<float>(std::cos(w)), s = static_cast<float>(std::sin(w));
  return {c * d.x - s * d.y, s * d.x + c * d.y};
}

Vec2 ExoplanetView::ToGalaxyAxes(Vec2 d) const {
  const double w = WorldRadians();
  const auto c = static_cast<float>(std::cos(w)), s = static_cast<float>(std::sin(w));
  return {c * d.x + s * d.y, -s * d.x + c * d.y};
}

Vec2 ExoplanetView::GalaxyAtPixel(Vec2 p) const {
  const float pw = PixelWorld();
  // The focus sits at the band's middle, horizontally centred.
  const Vec2 screen{(p.x - static_cast<float>(width_) / 2) * pw, (p.y - BandMiddle() * static_cast<float>(height_)) * pw};
  return focus_ + ToGalaxyAxes(screen);
}

// The band's middle, not the screen's, is the origin: with the middle at 0.6 and a zoom of 10, y
// runs from -12 to 8.
bool ExoplanetView::InView(Vec2 point, float reach) const {
  const Vec2 d = ToScreenAxes(point - focus_);
  return std::abs(d.x) < zoom_ * aspect_ + reach && d.y > -2 * BandMiddle() * zoom_ - reach &&
         d.y < 2 * (1 - BandMiddle()) * zoom_ + reach;
}

// Recomputes the cached fit when turn, aspect or band has changed noticeably. The comparison is
// with the values of the last real fit, so slow drift still adds up to a refit.
void ExoplanetView::Refit() const {
  const double angle = WorldRadians();
  const double deg = angle * 180 / kPi;
  if (!std::isnan(fit_.angle)) {
    double diff = std::fmod(std::abs(deg - fit_.angle), 360.0);
    // Takes the short way round: 359.98 against 0.01 degrees differs by 0.03, not 359.97.
    diff = std::min(diff, 360 - diff);
    if (diff < 0.05 && std::abs(aspect_ - fit_.aspect) < 1e-4f && std::abs(BandHeight() - fit_.band) < 1e-4f) return;
  }
  fit_.angle = deg;
  fit_.aspect = aspect_;
  fit_.band = BandHeight();
  Vec2 lo{-1, -1}, hi{1, 1};
  if (!outline_.empty()) {
    lo = hi = ToScreenAxes(outline_.front());
    for (const Vec2& p : outline_) {
      const Vec2 q = ToScreenAxes(p);
      lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
      hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
  }
  const float pad = config_->SystemRadius() + 20;
  fit_.half = {(hi.x - lo.x) / 2 + pad, (hi.y - lo.y) / 2 + pad};
  fit_.centre = ToGalaxyAxes((lo + hi) * 0.5f);
  fit_.zoom = 1.04f * std::max(fit_.half.y / BandHeight(), fit_.half.x / aspect_);
}

float ExoplanetView::FitZoom() const {
  Refit();
  return fit_.zoom;
}
Vec2 ExoplanetView::FitCentre() const {
  Refit();
  return fit_.centre;
}
Vec2 ExoplanetView::FitHalf() const {
  Refit();
  return fit_.half;
}

// Limits the pan in screen axes around the fit's centre. With a half view width of 50 and a galaxy
// half width of 300, the focus may move 250 plus the margin; once the galaxy fits, just the margin
// remains.
Vec2 ExoplanetView::ClampFocus(Vec2 focus, float zoom) const {
  Refit();
  Vec2 d = ToScreenAxes(focus - fit_.centre);
  const float lx = aspect_ * zoom * kPanMargin + std::max(fit_.half.x - aspect_ * zoom, 0.0f);
  const float ly = BandHeight() * zoom * kPanMargin + std::max(fit_.half.y - BandHeight() * zoom, 0.0f);
  d = {std::clamp(d.x, -lx, lx), std::clamp(d.y, -ly, ly)};
  return fit_.centre + ToGalaxyAxes(d);
}

// Evaluated afresh on each call, so a flight home aims at where home is now.
Vec2 ExoplanetView::FlightFocus() const {
  if (fly_home_) return world_.home ? world_.home() : Vec2{};
  if (fly_galaxy_) return FitCentre();
  return fly_focus_;
}

float ExoplanetView::FlightZoom() const {
  if (fly_home_) return std::clamp(world_.home_zoom ? world_.home_zoom() : ZoomFor(1), MinZoom(), MaxZoom());
  if (fly_galaxy_) return FitZoom();
  return fly_zoom_;
}

// Sets up a combined pan and zoom curve that widens the view on long trips. The home and galaxy
// flags must be set before FlightFocus and FlightZoom are asked, as they choose the target; for
// those two the passed point and zoom are not used.
void ExoplanetView::FlyTo(Vec2 target, float zoom, bool home, bool galaxy, float seconds) {
  following_ = false;
  velocity_ = {};
  flying_ = true;
  fly_home_ = home;
  fly_galaxy_ = galaxy;
  fly_focus_ = target;
  fly_zoom_ = std::clamp(zoom, MinZoom(), MaxZoom());
  elapsed_ = 0;
  from_ = focus_;
  to_ = FlightFocus();
  sigma_ = 2 * std::min(aspect_, BandHeight());
  w0_ = static_cast<double>(zoom_) * sigma_;
  const double w1 = static_cast<double>(FlightZoom()) * sigma_;
  u_ = std::sqrt(static_cast<double>(Len2(to_ - from_)));
  const double rho = kFlyRho, rho2 = rho * rho;
  // A pure zoom has no distance to divide by, so the path is just the logarithm of the width
  // ratio.
  if (u_ < 0.001) {
    r0_ = 0;
    path_ = std::log(w1 / w0_) / rho;
  } else {
    const double b0 = (w1 * w1 - w0_ * w0_ + rho2 * rho2 * u_ * u_) / (2 * w0_ * rho2 * u_);
    const double b1 = (w1 * w1 - w0_ * w0_ - rho2 * rho2 * u_ * u_) / (2 * w1 * rho2 * u_);
    r0_ = -Asinh(b0);
    path_ = (-Asinh(b1) - r0_) / rho;
  }
  duration_ = seconds > 0 ? seconds : std::clamp(0.66f * static_cast<float>(std::abs(path_)), 0.9f, 3.0f);
}

// During a flight home following_ is still false, so a second call starts the flight anew from the
// current position.
void ExoplanetView::GoHome() {
  if (following_) return;
  FlyTo({}, 0, true, false, 0);
}

void ExoplanetView::StartAt(Vec2 focus, float zoom) {
  focus_ = focus;
  zoom_ = zoom;
  velocity_ = {};
}

// Keeps the galaxy point under the pivot in place: it lies pivot * zoom from the focus, so going
// from 20 to 10 with a pivot of 0.5 shifts the focus by 5. Using the clamped zoom avoids a shift
// once the limit is reached.
void ExoplanetView::Zoom(float factor, Vec2 pivot) {
  const float z = std::clamp(zoom_ * factor, MinZoom(), MaxZoom());
  const float h = static_cast<float>(height_);
  const float px = (pivot.x - static_cast<float>(width_) / 2) * 2 / h;
  const float py = (pivot.y - h / 2) * 2 / h - (2 * BandMiddle() - 1);
  focus_ = ClampFocus(focus_ + ToGalaxyAxes(Vec2{px, py} * (zoom_ - z)), z);
  zoom_ = z;
  velocity_ = {};
  following_ = false;
  flying_ = false;
}

void ExoplanetView::Lock(Vec2 point, Vec2 screen_offset) {
  focus_ = point - ToGalaxyAxes(screen_offset);
  velocity_ = {};
}

void ExoplanetView::Glide(float dt) {
  dt = std::min(dt, kMaxStep);
  if (flying_) {
    elapsed_ += std::min(dt, kEntryMaxStep);
    const float t = std::clamp(elapsed_ / std::max(duration_, 1e-3f), 0.0f, 1.0f);
    // Eases in and out with zero speed at both ends; t = 0.5 gives 0.5.
    const double c = static_cast<double>(t) * t * t * (t * (6.0 * t - 15) + 10);
    const double s = path_ * c, rho = kFlyRho;
    double w;
    if (u_ < 0.001) {
      w = w0_ * std::exp(rho * s);
      focus_ = from_;
    } else {
      w = w0_ * std::cosh(r0_) / std::cosh(rho * s + r0_);
      const double k = w0_ / (u_ * rho * rho) * (std::cosh(r0_) * std::tanh(rho * s + r0_) - std::sinh(r0_));
      focus_ = from_ + (to_ - from_) * static_cast<float>(k);
    }
    const Vec2 dest = FlightFocus();
    // The curve was laid to the old target. Adding the target's movement in proportion to progress
    // bends it without a jump and lands exactly on the new one.
    focus_ += (dest - to_) * static_cast<float>(c);
    zoom_ = static_cast<float>(w / sigma_);
    if (t >= 1) {
      flying_ = false;
      zoom_ = FlightZoom();
      focus_ = dest;
      if (fly_home_) following_ = true;
    }
    return;
  }
  if (following_) {
    // The exponential makes the glide independent of frame rate: two half steps leave the same
    // remainder as one whole step.
    const float k = std::clamp(1 - std::exp(-kGlideSpeed * dt), 0.0f, 1.0f);
    if (world_.home) focus_ += (world_.home() - focus_) * k;
    const float home = world_.home_zoom ? world_.home_zoom() : ZoomFor(1);
    zoom_ = std::exp(std::log(zoom_) + k * (std::log(home) - std::log(zoom_)));
    return;
  }
  if (dragging_) return;
  if (Len2(velocity_) > 0.01f) {
    const Vec2 p = focus_ + velocity_ * dt;
    const Vec2 q = ClampFocus(p, zoom_);
    focus_ = q;
    // A focus stopped by the pan limit loses its momentum.
    velocity_ = (Len2(q - p) > 1e-6f ? Vec2{} : velocity_) * std::exp(-kMomentumDecay * dt);
  }
}

void ExoplanetView::DropInput() {
  mouse_down_ = false;
  pressed_ = false;
  finger_ = -1;
  pinch_ = 0;
  // Marks the gesture as moved so that a later release cannot count as a tap.
  moved_ = true;
  dragging_ = false;
}

void ExoplanetView::Press(Vec2 p, bool on_ui, int finger, float now) {
  finger_ = finger;
  pressed_ = true;
  last_pointer_ = press_at_ = p;
  press_on_ui_ = on_ui;
  press_time_ = now;
  moved_ = false;
  dragging_ = false;
  if (!on_ui) velocity_ = {};
}

void ExoplanetView::Release(Vec2 p, bool ended, float now) {
  // Has to read dragging_ before it is cleared: a drag hands its speed over to momentum, a plain
  // press does not.
  if (!dragging_) velocity_ = {};
  dragging_ = false;
  pressed_ = false;
  if (!ended || press_on_ui_) return;
  const float limit = kTapMaxPixels * UiScale();
  if (moved_ || std::sqrt(Len2(p - press_at_)) > limit || now - press_time_ > kTapMaxSeconds) return;
  if (world_.tap) world_.tap(GalaxyAtPixel(p));
}

void ExoplanetView::Drag(Vec2 p, float dt) {
  const Vec2 prev = last_pointer_;
  // Updated inside the dead zone too, so the view does not jump by the whole threshold when the
  // drag begins.
  last_pointer_ = p;
  if (!moved_) {
    if (std::sqrt(Len2(p - press_at_)) <= kTapMaxPixels * UiScale()) return;
    moved_ = true;
  }
  dragging_ = true;
  const Vec2 old = focus_;
  focus_ = ClampFocus(focus_ - ToGalaxyAxes((p - prev) * PixelWorld()), zoom_);
  // Blends 40% of the newest speed in. It is measured on the clamped focus, so pushing against the
  // limit builds up no momentum.
  velocity_ += ((focus_ - old) * (1 / std::max(dt, 1.0f / 120)) - velocity_) * 0.4f;
  following_ = false;
  flying_ = false;
}

void ExoplanetView::ReadInput(const ExoplanetInputFrame& in, float dt, float now) {
  if (in.focus_changed) {
    focus_frames_ = 0;
    DropInput();
    velocity_ = {};
  }
  // Ignores three frames, counting the one that reports the focus change, while the pointer
  // position settles.
  if (focus_frames_ < 3) {
    ++focus_frames_;
    mouse_down_ = false;
    pressed_ = false;
    dragging_ = false;
    finger_ = -1;
    pinch_ = 0;
    last_pointer_ = in.mouse;
    return;
  }
  if (in.popup_open) {
    mouse_down_ = false;
    pressed_ = false;
    finger_ = -1;
    dragging_ = false;
    // A finger held down while the popup closes stays marked as on the UI until it begins a new
    // touch elsewhere.
    for (const ExoplanetTouch& t : in.touches) fingers_on_ui_.insert(t.id);
    return;
  }
  if (in.touches.empty()) {
    finger_ = -1;
    pinch_ = 0;
    if (std::abs(in.scroll_y) > 0.01f && !in.mouse_over_ui) Zoom(std::pow(0.88f, in.scroll_y), in.mouse);
    if (in.mouse_pressed) {
      Press(in.mouse, in.mouse_over_ui, -1, now);
      mouse_down_ = true;
      mouse_on_ui_ = in.mouse_over_ui;
    }
    if (!in.mouse_held) {
      if (mouse_down_) {
        mouse_down_ = false;
        if (!mouse_on_ui_) Release(in.mouse, true, now);
        else pressed_ = false;
      }
      return;
    }
    if (mouse_down_ && !mouse_on_ui_) Drag(in.mouse, dt);
    return;
  }
  mouse_down_ = false;
  for (const ExoplanetTouch& t : in.touches) {
    if (t.phase == TouchPhase::Began) {
      if (t.over_ui) fingers_on_ui_.insert(t.id);
      else fingers_on_ui_.erase(t.id);
    }
  }
  if (in.touches.size() >= 2) {
    const ExoplanetTouch &a = in.touches[0], &b = in.touches[1];
    if (fingers_on_ui_.contains(a.id) && fingers_on_ui_.contains(b.id)) return;
    const float d = std::sqrt(Len2(a.position - b.position));
    // A new finger or a fresh pinch just sets the reference distance. After that, 200 to 250
    // pixels gives a factor of 0.8, which zooms in.
    if (a.phase == TouchPhase::Began || b.phase == TouchPhase::Began || pinch_ <= 0) {
      pinch_ = d;
    } else if (d > 1) {
      Zoom(pinch_ / d, (a.position + b.position) * 0.5f);
      pinch_ = d;
    }
    // The finger left over after a pinch no longer matches finger_, so it neither pans nor taps
    // until it is lifted and put down again.
    finger_ = -1;
    moved_ = true;
    dragging_ = false;
    return;
  }
  pinch_ = 0;
  const ExoplanetTouch& t = in.touches[0];
  if (t.phase == TouchPhase::Began) Press(t.position, fingers_on_ui_.contains(t.id), t.id, now);
  if (t.id != finger_) return;
  if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
    Release(t.position, t.phase == TouchPhase::Ended, now);
    finger_ = -1;
    return;
  }
  if (!press_on_ui_) Drag(t.position, dt);
}

void ExoplanetView::Step(const ExoplanetInputFrame& in, float dt, float now) {
  // Comes first because input converts pixels with this size.
  SetScreen(in.screen_width, in.screen_height);
  ReadInput(in, dt, now);
  Glide(dt);
  ClampZoom();
}

}  // namespace orv::events
