/*
 * Turns a reward amount and its configuration into the numbers a fly runs on. FlyIconCount picks
 * how many icons share the amount, SplitReward divides it, and ClusterOffset, ArcPoint and
 * TimelineOf derive an icon's places and times from their arguments alone. FlyLedger is the one
 * piece with state: arrivals add to its released total, and Rest closes the gap to the full
 * amount.
 */
#include "game/ui/widgets/reward_fly.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace orv::widgets {

RewardFlyFxConfig LoadRewardFlyConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/ui/reward_fly.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("RewardFly", "No reward fly configuration at " + path + "; using the defaults.");
    return {};
  }
  auto cfg = FromJsonText<RewardFlyFxConfig>(*text);
  if (!cfg) {
    log::Warn("RewardFly", "The reward fly configuration at " + path + " cannot be read; using the defaults.");
    return {};
  }
  // The file is outside input: a time or size the icons' timeline cannot run on (below 0, not a
  // number, past any look) keeps its built-in value, as the animator steps through them in order.
  const RewardFlyFxConfig defaults;
  using C = RewardFlyFxConfig;
  // The test asks for "inside the range" and negates it, because a NaN fails both comparisons;
  // asking for "outside" would let it through.
  const auto keep = [&](std::initializer_list<float C::*> fields, float most) {
    for (float C::*f : fields)
      if (!((*cfg).*f >= 0 && (*cfg).*f <= most)) {
        log::Warn("RewardFly", "A reward fly time or size out of range in " + path + "; its default applies.");
        (*cfg).*f = defaults.*f;
      }
  };
  keep({&C::SpawnStagger, &C::SpawnScaleDuration, &C::ChargeDuration, &C::DepartStagger, &C::FlightDurationMin,
        &C::FlightDurationMax, &C::ReadoutPunchDuration},
       kMaxFlySeconds);
  keep({&C::IconSize, &C::ClusterRadius, &C::FloatDrift, &C::ChargeDistance}, kMaxFlyPixels);
  return *cfg;
}

int FlyIconCount(std::int64_t amount, int max_icons, int cap) {
  if (amount <= 0) return 0;
  int most = std::max(1, max_icons);
  if (cap > 0 && cap < most) most = cap;
  // The minimum is taken in 64 bits before the cast, so a huge amount cannot wrap. With 12 icons
  // and a cap of 8, 1000 gives 8 and 5 gives 5.
  return static_cast<int>(std::min<std::int64_t>(amount, most));
}

std::vector<std::int64_t> SplitReward(std::int64_t amount, int count) {
  if (count < 1 || amount <= 0) return {};
  std::vector<std::int64_t> parts(static_cast<std::size_t>(count), amount / count);
  // 1000 over 12 is 83 each with 4 over: four parts of 84 and eight of 83.
  const std::int64_t extra = amount % count;
  for (std::int64_t i = 0; i < extra; ++i) ++parts[static_cast<std::size_t>(i)];
  return parts;
}

FlyOptions OptionsFromConfig(const RewardFlyFxConfig& c, int count) {
  FlyOptions o;
  o.Count = count;
  o.IconSize = c.IconSize;
  o.ClusterRadius = c.ClusterRadius;
  o.SpawnScaleDuration = c.SpawnScaleDuration;
  o.SpawnStagger = c.SpawnStagger;
  o.ChargeDistance = c.ChargeDistance;
  o.ChargeDuration = c.ChargeDuration;
  o.DepartStagger = c.DepartStagger;
  o.FloatDrift = c.FloatDrift;
  o.FlightDurationMin = c.FlightDurationMin;
  o.FlightDurationMax = std::max(c.FlightDurationMin, c.FlightDurationMax);
  o.FlightEase = c.FlightEase;
  o.ArcHeight = c.ArcHeight;
  o.SinkFraction = c.SinkFraction;
  o.DestinationScale = c.DestinationScale;
  o.PreserveAspect = false;
  return o;
}

Vec2 ClampFlyStart(Vec2 start, Vec2 screen, const RewardFlyFxConfig& c, float canvas_scale) {
  const float margin = (c.IconSize + c.ClusterRadius) * canvas_scale;
  // A screen narrower than two margins keeps the start in its middle rather than inverting.
  auto clamp = [margin](float v, float extent) {
    // std::clamp needs its low bound no higher than its high one, hence the test. With a margin of
    // 50, an extent of 80 gives hi = 30 and the start becomes 40.
    const float hi = extent - margin;
    return hi < margin ? extent * 0.5f : std::clamp(v, margin, hi);
  };
  return {clamp(start.x, screen.x), clamp(start.y, screen.y)};
}

Vec2 ClusterOffset(int index, int count, float radius, float jitter) {
  if (count < 2 || radius <= 0) return {0, 0};
  // The square root spreads icons by area; without it they would crowd the centre. For 4 icons,
  // radius 14 and jitter 1, the first lies about 4.9 out and the last 13.1.
  const float rho = std::sqrt((static_cast<float>(index) + 0.5f) / static_cast<float>(count)) * radius * jitter;
  const float theta = static_cast<float>(index) * 2.39996f;
  return {rho * std::cos(theta), rho * std::sin(theta)};
}

Vec2 ArcPoint(Vec2 from, Vec2 to, float arc, float t) {
  const Vec2 mid{(from.x + to.x) * 0.5f, (from.y + to.y) * 0.5f};
  // The curve reaches only half of the control point's offset: from (0, 0) to (100, 0) with arc
  // 0.06, control is (50, 6) and t = 0.5 gives (50, 3).
  const Vec2 control{mid.x + arc * -(to.y - from.y), mid.y + arc * (to.x - from.x)};
  const float u = 1 - t;
  return {u * u * from.x + 2 * u * t * control.x + t * t * to.x,
          u * u * from.y + 2 * u * t * control.y + t * t * to.y};
}

IconTimeline TimelineOf(const FlyOptions& o, int index, float flight) {
  IconTimeline tl;
  const float wait = o.DepartStagger * static_cast<float>(index);
  tl.appear = o.SpawnStagger * static_cast<float>(index);
  // Both staggers count towards the departure. With the FlyOptions defaults, index 2 appears at
  // 0.08 and departs at 0.08 + 0.26 + 0.11 = 0.45.
  tl.depart = tl.appear + o.SpawnScaleDuration + wait;
  tl.launch = tl.depart + o.ChargeDuration;
  tl.land = tl.launch + flight;
  const float sink = flight * std::clamp(o.SinkFraction, 0.0f, 1.0f);
  tl.sink_start = sink > 0.01f ? tl.land - sink : tl.land;
  return tl;
}

std::int64_t FlyLedger::Arrive(int index) {
  if (index < 0 || index >= static_cast<int>(parts_.size())) return 0;
  const std::int64_t part = parts_[static_cast<std::size_t>(index)];
  released_ += part;
  return part;
}

std::int64_t FlyLedger::Rest() {
  const std::int64_t rest = amount_ - released_;
  if (rest <= 0) return 0;
  // Marking everything as released makes a second call return 0, so the remainder is paid out
  // once.
  released_ = amount_;
  return rest;
}

}  // namespace orv::widgets
