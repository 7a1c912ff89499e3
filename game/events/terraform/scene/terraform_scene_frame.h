#pragma once
// Where the terraform scene's camera looks, as plain numbers: the planet is framed inside a band of
// the screen (the screens sit above and below it), a new planet opens zoomed out and the view
// glides in; the payout floaters are paced per station; a frame plays only a few landing effects.
#include <cstdint>
#include <vector>

#include "engine/base/math_types.h"

namespace orv::events {

// The band of the screen's height the planet is framed in (fractions from the bottom).
struct TerraformScreenBand {
  float bottom = 0, top = 1;
  // Bottom clamped to [0, 1]; top to [bottom + 0.05, 1].
  static TerraformScreenBand From(float view_bottom, float view_top);
  float Height() const { return top - bottom; }
  float Middle() const { return (top + bottom) / 2; }
};

struct TerraformView {
  Vec2 centre;
  float half = 20;  // the camera's orthographic half height
};

struct TerraformFraming {
  static constexpr float kZoomRate = 2.2f;

  // The view that fits a planet square (centre, half side) with `margin` world units to spare on
  // each axis, inside the band, at the camera's aspect (at least 0.1).
  static TerraformView Fit(Vec2 centre, float half_side, float margin, float aspect, const TerraformScreenBand& band);
  // A planet's opening view: the framing zoomed out by the opening zoom (below 1: none).
  static TerraformView Opening(TerraformView framed, float opening_zoom);
  // One step of the glide toward `target` over `dt` unscaled seconds (at most 0.1 counts).
  static TerraformView Glide(TerraformView current, TerraformView target, float dt);
  // The camera's place for a view: the view's centre at the middle of the band.
  static Vec2 CameraAt(const TerraformView& view, const TerraformScreenBand& band);
  // The effects' size factor: the view's half height over the main game's combat half height
  // (its base size over its combat zoom, at least 1), or over 20 without camera settings.
  static float FxScale(float view_half, bool has_settings, float base_ortho_size, float combat_zoom);
};

// The payouts of each station's cycles, summed between floaters: a station floats at most once
// per interval, and only while it has a living cell.
class TerraformPayoutFloats {
 public:
  struct Payout {
    double pop = 0;
    bool lucky = false, instant = false;
  };
  // A cycle's POP and extras; a fast station's extras are never shown.
  void Add(std::int32_t station, double pop, std::int64_t lucky, std::int64_t instant, bool fast);
  // True when the station may float at `now`: the interval has passed since its last floater.
  bool Due(std::int32_t station, double now, double interval) const;
  // The sum and flags since the last floater, cleared; `now` becomes the station's last floater.
  Payout Take(std::int32_t station, double now);
  void Clear();

 private:
  struct Station {
    double last = 0, sum = 0;
    bool lucky = false, instant = false;
  };
  Station& At(std::int32_t station);
  std::vector<Station> stations_ = std::vector<Station>(16);
};

// At most kPerFrame landing effects in one frame, recognised by the engine's frame counter.
class TerraformLandingBudget {
 public:
  static constexpr int kPerFrame = 3;
  bool Take(std::int64_t frame);

 private:
  std::int64_t frame_ = -1;
  int count_ = 0;
};

}  // namespace orv::events
