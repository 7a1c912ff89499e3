/*
 * Turns a planet's square and a band of the screen into a camera height and position, and paces
 * payout floaters and landing effects. Fit gives the target view, Opening widens it for the start,
 * Glide moves the current view toward the target, and CameraAt places the camera for the same
 * band. These functions keep no state. Payout sums build up per station until Take empties them;
 * Take does not check the interval, so Due has to be asked first.
 */
#include "game/events/terraform/scene/terraform_scene_frame.h"

#include <algorithm>
#include <cmath>

namespace orv::events {

TerraformScreenBand TerraformScreenBand::From(float view_bottom, float view_top) {
  TerraformScreenBand b;
  b.bottom = std::clamp(std::isfinite(view_bottom) ? view_bottom : 0.0f, 0.0f, 1.0f);
  const float least = b.bottom + 0.05f;
  const float top = std::isfinite(view_top) ? view_top : 1.0f;
  // The lower limit wins over 1: a bottom of 1 gives a top of 1.05, so the band keeps its height
  // of 0.05.
  b.top = top < least ? least : std::min(top, 1.0f);
  return b;
}

TerraformView TerraformFraming::Fit(Vec2 centre, float half_side, float margin, float aspect,
                                    const TerraformScreenBand& band) {
  const float side = 2 * std::max(half_side, 0.0f) + margin;
  const float a = std::max(aspect, 0.1f);
  // The tighter axis decides. A side of 24 in a band of height 0.5 needs a full height of 48, and
  // at aspect 0.6 a height of 40, so half becomes 24.
  return {centre, std::max(side / std::max(band.Height(), 0.05f), side / a) * 0.5f};
}

TerraformView TerraformFraming::Opening(TerraformView framed, float opening_zoom) {
  framed.half *= std::max(1.0f, std::isfinite(opening_zoom) ? opening_zoom : 1.0f);
  return framed;
}

TerraformView TerraformFraming::Glide(TerraformView current, TerraformView target, float dt) {
  const float step = std::isfinite(dt) ? std::clamp(dt, 0.0f, 0.1f) : 0.0f;
  // The exponential makes the glide independent of the frame rate: two short steps cover what one
  // step of their sum does. A step of 0.1 covers about a fifth of the way.
  const float a = std::clamp(1 - std::exp(-kZoomRate * step), 0.0f, 1.0f);
  current.centre = current.centre + (target.centre - current.centre) * a;
  current.half += (target.half - current.half) * a;
  return current;
}

Vec2 TerraformFraming::CameraAt(const TerraformView& v, const TerraformScreenBand& band) {
  // For a band from 0.2 to 1 the middle is 0.6, so with half 20 the camera sits 4 units below the
  // centre and the planet appears above mid-screen.
  return {v.centre.x, v.centre.y - v.half * (band.Middle() - 0.5f) * 2};
}

float TerraformFraming::FxScale(float view_half, bool has_settings, float base_ortho_size, float combat_zoom) {
  const float combat = has_settings ? std::max(1.0f, base_ortho_size / std::max(0.01f, combat_zoom)) : 20.0f;
  return view_half / combat;
}

TerraformPayoutFloats::Station& TerraformPayoutFloats::At(std::int32_t station) {
  const auto i = static_cast<std::size_t>(std::max(station, 0));
  if (i >= stations_.size()) stations_.resize(i + 1);
  return stations_[i];
}

void TerraformPayoutFloats::Add(std::int32_t station, double pop, std::int64_t lucky, std::int64_t instant, bool fast) {
  Station& s = At(station);
  if (std::isfinite(pop)) s.sum += pop;
  if (fast) return;
  if (lucky > 0) s.lucky = true;
  if (instant > 0) s.instant = true;
}

bool TerraformPayoutFloats::Due(std::int32_t station, double now, double interval) const {
  const auto i = static_cast<std::size_t>(std::max(station, 0));
  const double last = i < stations_.size() ? stations_[i].last : 0;
  // Written as a negation so that a NaN time or interval counts as due.
  return !(now - last < interval);
}

TerraformPayoutFloats::Payout TerraformPayoutFloats::Take(std::int32_t station, double now) {
  Station& s = At(station);
  const Payout p{s.sum, s.lucky, s.instant};
  s.last = now;
  s.sum = 0;
  s.lucky = s.instant = false;
  return p;
}

void TerraformPayoutFloats::Clear() {
  // The last floater time is kept, so the pacing carries over a Clear.
  for (Station& s : stations_) {
    s.sum = 0;
    s.lucky = s.instant = false;
  }
}

bool TerraformLandingBudget::Take(std::int64_t frame) {
  if (frame != frame_) {
    frame_ = frame;
    count_ = 0;
  }
  return count_++ < kPerFrame;
}

}  // namespace orv::events
