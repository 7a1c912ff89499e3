#pragma once
// The arithmetic of a reward fly, apart from its objects: how many icons fly, what each carries,
// where each starts and the curve it follows. FlyingIconAnimator and GemFlyFx (flying_icons.h) run
// it on the interface.
#include <cstdint>
#include <vector>

#include <string>

#include "engine/anim/ease.h"
#include "engine/base/math_types.h"
#include "engine/platform/json_record.h"

namespace orv::widgets {

// The effect's configuration asset; the values are the built-in defaults.
struct RewardFlyFxConfig {
  float IconSize = 11;
  float ClusterRadius = 14;
  int MaxIcons = 12;  // below 1 counts as 1
  float SpawnStagger = 0.035f;
  float SpawnScaleDuration = 0.3f;
  float FloatDrift = 5;
  float ChargeDistance = 13;
  float ChargeDuration = 0.24f;
  float DepartStagger = 0.05f;
  float FlightDurationMin = 0.66f, FlightDurationMax = 0.74f;
  anim::Ease FlightEase = anim::Ease::InQuad;
  float ArcHeight = 0.06f;
  float SinkFraction = 0.22f;
  float DestinationScale = 0.35f;
  float ReadoutPunchStrength = 0.12f;
  float ReadoutPunchDuration = 0.16f;
  int ReadoutPunchVibrato = 4;
  float ReadoutPunchElasticity = 0.5f;
};

// The flight's ease stays in code; the asset carries the sizes and times.
ORV_RECORD(RewardFlyFxConfig, IconSize, ClusterRadius, MaxIcons, SpawnStagger, SpawnScaleDuration, FloatDrift,
           ChargeDistance, ChargeDuration, DepartStagger, FlightDurationMin, FlightDurationMax, ArcHeight, SinkFraction,
           DestinationScale, ReadoutPunchStrength, ReadoutPunchDuration, ReadoutPunchVibrato, ReadoutPunchElasticity)

// The most a time (seconds) or a size (pixels) of the asset may be.
inline constexpr float kMaxFlySeconds = 60;
inline constexpr float kMaxFlyPixels = 10'000;

// The shipped asset (assets/ui/reward_fly.json) over the built-in defaults; a missing or
// unreadable file logs and keeps the defaults, as does each time or size below 0 or past its most.
RewardFlyFxConfig LoadRewardFlyConfig(const std::string& assets_dir);

// How one fly of the animator looks; Default() is the animator's own look.
struct FlyOptions {
  int Count = 6;
  float IconSize = 40;
  float ClusterRadius = 46;
  float SpawnScaleDuration = 0.26f;
  float SpawnStagger = 0.04f;
  float ChargeDistance = 26;
  float ChargeDuration = 0.2f;
  float DepartStagger = 0.055f;
  float FloatDrift = 6;
  float FlightDurationMin = 0.6f, FlightDurationMax = 0.68f;
  anim::Ease FlightEase = anim::Ease::InQuad;
  float ArcHeight = 0.12f;
  float SinkFraction = 0.22f;
  float DestinationScale = 0.35f;
  bool PreserveAspect = false;
  static FlyOptions Default() { return {}; }
};

// Icons for `amount` under the configured most and an optional caller cap (0: none).
int FlyIconCount(std::int64_t amount, int max_icons, int cap = 0);
// `count` parts adding up to `amount`; the first (amount mod count) parts carry one more.
std::vector<std::int64_t> SplitReward(std::int64_t amount, int count);
// A gem fly's options from the configuration (the flight's range never runs backwards).
FlyOptions OptionsFromConfig(const RewardFlyFxConfig& config, int count);
// The start pulled inside the screen by (icon size + cluster radius) x the canvas scale.
Vec2 ClampFlyStart(Vec2 start, Vec2 screen, const RewardFlyFxConfig& config, float canvas_scale);

// Where icon i of n starts relative to the cluster's centre: icons fill a disc evenly along the
// golden angle, the first near the centre. `jitter` scales the radius (drawn in [0.9, 1.1]).
Vec2 ClusterOffset(int index, int count, float radius, float jitter = 1.0f);
// The point at t of the flight from `from` to `to`, bulging sideways by `arc` x the distance.
Vec2 ArcPoint(Vec2 from, Vec2 to, float arc, float t);

// The timeline of one icon (seconds from the fly's start), as the animator plays it.
struct IconTimeline {
  float appear = 0;      // the pop-in starts
  float depart = 0;      // the wind-up starts
  float launch = 0;      // the flight starts
  float land = 0;        // the icon arrives
  float sink_start = 0;  // the shrink starts (equal to land when there is none)
};
IconTimeline TimelineOf(const FlyOptions& o, int index, float flight);

// What a fly has handed out so far: the arrivals release their parts and the end the rest.
class FlyLedger {
 public:
  FlyLedger(std::int64_t amount, int count) : amount_(amount), parts_(SplitReward(amount, count)) {}
  const std::vector<std::int64_t>& parts() const { return parts_; }
  // The part icon i brings (0 for an index outside the fly).
  std::int64_t Arrive(int index);
  // What the arrivals left unreleased, once, at the end.
  std::int64_t Rest();
  std::int64_t released() const { return released_; }

 private:
  std::int64_t amount_;
  std::vector<std::int64_t> parts_;
  std::int64_t released_ = 0;
};

}  // namespace orv::widgets
