/*
 * Computes the numbers behind the skill auras and draws nothing. SkillAuraClock::Step turns the
 * active state into edges, flash, pulse time and intensity, while the free functions derive ring,
 * orbit and trail values purely from their arguments. Scan waves, hull bolts and spark budgets
 * keep their own state and advance by dt. The bolts measure positions as distances along
 * AuraOutline, so Set has to give the outline its points before they can be placed on it.
 */
#include "game/skills/skill_aura_model.h"

#include <algorithm>
#include <cmath>

#include "game/skills/skill.h"
#include "game/skills/skill_kinds.h"

namespace orv::skills {
namespace {

constexpr float kTwoPi = 6.28318531f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

SkillAuraClock::Edge SkillAuraClock::Step(bool active, float fraction, float dt, float look_intensity) {
  if (!active) {
    just_activated_ = false;
    const bool fell = was_active_;
    was_active_ = false;
    // Only the intensity is cleared; pulse time, flash and fraction keep their last values.
    intensity_ = 0;
    return fell ? Edge::Off : Edge::None;
  }
  just_activated_ = !was_active_;
  if (just_activated_) flash_ = 1;
  was_active_ = true;
  // The flash decays in the frame that starts it, so a 0.1 s first frame already shows 0.7.
  flash_ = std::max(0.0f, flash_ - 3 * dt);
  pulse_t_ += dt;
  fraction_ = Clamp01(fraction);
  intensity_ = Clamp01((1 + 1.4f * flash_) * (0.7f + 0.3f * std::sin(4 * pulse_t_)) * Fade(fraction_) * look_intensity);
  return just_activated_ ? Edge::On : Edge::None;
}

// Full strength down to 15 % remaining, then linear: 0.075 gives 0.5.
float SkillAuraClock::Fade(float fraction) { return Clamp01(fraction / 0.15f); }

// A look radius of 1.2 in lane 5 counts as lane 3 and gives 1.5.
float SkillAuraClock::Radius(float look_radius, int lane) {
  return std::max(look_radius, 0.1f) + static_cast<float>(std::clamp(lane, 0, kAuraMaxLanes)) * kAuraLaneStep;
}

AuraRing AuraRing::At(float radius, float hull_radius, float pulse_t, float fraction, float look_intensity,
                      float flash) {
  // One sine drives all three values, so they swell together: radius by 5 % either way, strength
  // between 0.55 and 0.95 before fade, look and flash, glow width from 1.1 to 1.4.
  const float w = std::sin(2.2f * pulse_t);
  AuraRing r;
  r.radius = (1 + 0.05f * w) * std::max(radius, 1.05f * hull_radius);
  r.strength = Clamp01((0.75f + 0.2f * w) * SkillAuraClock::Fade(fraction) * look_intensity * (1 + 1.2f * flash));
  r.glow_width = 1.1f + 0.3f * (0.5f + 0.5f * w);
  return r;
}

float AuraSheathWhiteness(float pulse_t) { return Clamp01((0.5f + 0.5f * std::sin(8 * pulse_t)) * 0.35f); }

// Counts the powers of ten reached: 9 gives 0, 10 gives 1 and 1500 gives 3. The cap also bounds
// the loop for huge balances.
int AuraBankChunks(const BigDouble& credits, int cap) {
  int n = 0;
  BigDouble power = 10;
  while (n < cap && credits >= power) {
    ++n;
    power *= 10;
  }
  return n;
}

int AuraMoteCount(const ShipSkill& skill, const BigDouble& credits) {
  int n = 5;
  if (const auto* s = dynamic_cast<const StackingDamageSkill*>(&skill)) {
    // Three dashes are the base, so 25 blocks at a threshold of 10 give 5. A threshold below 1 is
    // caught before it can divide by zero.
    n = s->BlockThreshold < 1 ? 3 : 3 + std::max(0, s->BlocksMinedThisActivation) / s->BlockThreshold;
  } else if (dynamic_cast<const CapitalYieldSkill*>(&skill)) {
    // Nine chunks on the base of three reach exactly kAuraOrbitMax.
    n = 3 + AuraBankChunks(credits, 9);
  } else if (dynamic_cast<const ISystemicOverride*>(&skill)) {
    n = 6;
  }
  return std::clamp(n, 1, kAuraOrbitMax);
}

float AuraSpinDegPerSec(const ShipSkill& skill, const BigDouble& credits) {
  // Ranges from 50 to 140 degrees a second; 1500 credits spin at 80.
  if (dynamic_cast<const CapitalYieldSkill*>(&skill)) return 50 + 10.0f * static_cast<float>(AuraBankChunks(credits, 9));
  if (dynamic_cast<const ISystemicOverride*>(&skill)) return 100;
  return 45;
}

// The dash is 0.06 long and lies along the tangent: i 1 of n 4 at radius 1 runs from (0.03, 1) to
// (-0.03, 1).
std::array<Vec2, 2> AuraMote(int i, int n, float radius) {
  const float th = kTwoPi * static_cast<float>(i) / static_cast<float>(std::max(n, 1));
  const Vec2 c{radius * std::cos(th), radius * std::sin(th)};
  const Vec2 t{-std::sin(th), std::cos(th)};
  return {Vec2{c.x - 0.03f * t.x, c.y - 0.03f * t.y}, Vec2{c.x + 0.03f * t.x, c.y + 0.03f * t.y}};
}

float AuraScanWaves::Pulse::Radius() const {
  const float t = age / kAuraScanLife;
  // Eases out: at half its life a pulse already has 75 % of the full radius, 1.95.
  return t * (2 - t) * kAuraScanMaxRadius;
}

float AuraScanWaves::Pulse::Alpha() const { return Clamp01(1 - age / kAuraScanLife); }

void AuraScanWaves::Reset() {
  timer_ = 0;
  pulses_ = {};
}

void AuraScanWaves::Step(float dt) {
  timer_ += dt;
  if (timer_ >= 1) {
    // Subtracting instead of zeroing keeps the remainder, so the rhythm does not drift with the
    // frame length. At most one wave starts per call.
    timer_ -= 1;
    for (Pulse& p : pulses_)
      if (!p.alive) {
        p = {0, true};
        break;
      }
  }
  for (Pulse& p : pulses_) {
    if (!p.alive) continue;
    p.age += dt;
    // Resetting the pulse frees its slot for a later wave.
    if (p.age / kAuraScanLife >= 1) p = {};
  }
}

int AuraScanWaves::Alive() const {
  return static_cast<int>(std::count_if(pulses_.begin(), pulses_.end(), [](const Pulse& p) { return p.alive; }));
}

Vec2 AuraEaseTrailBack(Vec2 current, Vec2 target, float dt) {
  // The share of the gap closed follows the elapsed time: 0.1 s closes about half.
  const float k = Clamp01(1 - std::exp(-7 * dt));
  Vec2 b{current.x + (target.x - current.x) * k, current.y + (target.y - current.y) * k};
  // Nearly opposite headings can cancel out on the way; the blend then has no usable direction, so
  // it jumps to the target.
  if (b.x * b.x + b.y * b.y < 1e-4f) b = target;
  const float len = std::sqrt(b.x * b.x + b.y * b.y);
  return len <= 1e-5f ? Vec2{0, 0} : Vec2{b.x / len, b.y / len};
}

// The sideways axis is back turned by 90 degrees. With back (0, -1), extents (1, 2) and lane 2,
// the point lies 0.5 to the right of the ship and 1.8 below it.
Vec3 AuraTrailPoint(const Vec3& ship, Vec2 back, Vec2 hull_extents, int lane) {
  const float x = kAuraTrailLaneX[static_cast<std::size_t>(std::clamp(lane, 0, kAuraTrails - 1))];
  const float ex = hull_extents.x, ey = hull_extents.y;
  return {ship.x + 0.9f * ey * back.x - x * ex * back.y, ship.y + 0.9f * ey * back.y + x * ex * back.x, ship.z};
}

void AuraOutline::Set(std::span<const Vec2> points, Vec2 c, Vec2 e) {
  points_.clear();
  if (points.size() >= 3) {
    points_.assign(points.begin(), points.end());
  } else {
    points_ = {{c.x - e.x, c.y - e.y}, {c.x + e.x, c.y - e.y}, {c.x + e.x, c.y + e.y}, {c.x - e.x, c.y + e.y}};
  }
  const std::size_t n = points_.size();
  // cum_[i] is the distance at which edge i starts; the extra last entry includes the edge that
  // closes the polygon.
  cum_.assign(n + 1, 0);
  centroid_ = {0, 0};
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a = points_[i], b = points_[(i + 1) % n];
    cum_[i + 1] = cum_[i] + std::hypot(b.x - a.x, b.y - a.y);
    // This is the mean of the corners, not of the area, and serves to tell outward from inward in
    // At.
    centroid_.x += a.x / static_cast<float>(n);
    centroid_.y += a.y / static_cast<float>(n);
  }
  // The floor keeps At from dividing by zero when all points coincide.
  perimeter_ = std::max(cum_[n], 1e-4f);
}

AuraOutline::Sample AuraOutline::At(float d) const {
  if (points_.empty()) return {};
  const std::size_t n = points_.size();
  // Floor also wraps negative distances, which bolts crawling backwards produce: -1 on a perimeter
  // of 8 becomes 7.
  d = std::clamp(d - perimeter_ * std::floor(d / perimeter_), 0.0f, perimeter_);
  // The closing edge is the default when no earlier edge reaches d.
  std::size_t s = n - 1;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (cum_[i + 1] >= d) {
      s = i;
      break;
    }
  const Vec2 a = points_[s], b = points_[(s + 1) % n];
  const float u = Clamp01((d - cum_[s]) / std::max(cum_[s + 1] - cum_[s], 1e-5f));
  Sample out;
  out.position = {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
  const Vec2 e{b.x - a.x, b.y - a.y};
  const float len = std::max(std::hypot(e.x, e.y), 1e-5f);
  out.outward = {-e.y / len, e.x / len};
  const float dot = out.outward.x * (out.position.x - centroid_.x) + out.outward.y * (out.position.y - centroid_.y);
  // The perpendicular's side depends on the winding of the points; flipping it by the centroid
  // makes either winding work.
  if (dot < 0) out.outward = {-out.outward.x, -out.outward.y};
  return out;
}

void AuraHullBolts::SeedBolt(int j, float perimeter) {
  Bolt& b = bolts_[static_cast<std::size_t>(j)];
  b.head = EngineRandom::Value() * perimeter;
  // Speed is a signed share of the perimeter, so a full round takes about 3.3 to 8.3 s in either
  // direction, whatever the hull's size.
  b.speed = perimeter * EngineRandom::Range(0.12f, 0.3f) * (EngineRandom::Value() < 0.5f ? 1.0f : -1.0f);
  b.length = perimeter * EngineRandom::Range(0.1f, 0.18f);
  b.live = true;
  for (float& j2 : b.jitter) j2 = EngineRandom::Range(0.006f, 0.04f);
}

void AuraHullBolts::Seed(float perimeter) {
  for (int j = 0; j < kAuraHullBolts; ++j) SeedBolt(j, perimeter);
}

bool AuraHullBolts::Step(float dt, float flicker_interval, float perimeter) {
  flicker_t_ -= dt;
  const bool tick = flicker_t_ <= 0;
  if (tick) {
    // The timer restarts at the full interval, so a long frame causes one tick rather than
    // several.
    flicker_t_ = flicker_interval;
    flicker_mul_ = EngineRandom::Range(0.72f, 1.15f);
  }
  for (int j = 0; j < kAuraHullBolts; ++j) {
    Bolt& b = bolts_[static_cast<std::size_t>(j)];
    // The head moves every frame and is not wrapped here; AuraOutline::At wraps it when the point
    // is read.
    b.head += b.speed * dt;
    if (!tick) continue;
    b.live = EngineRandom::Value() < 0.85f;
    for (float& v : b.jitter) v = EngineRandom::Range(0.006f, 0.04f);
    // Reseeding sets live again, so a bolt ends a tick dark with a chance of 0.15 x 0.85, about 13
    // %.
    if (EngineRandom::Value() < 0.15f) SeedBolt(j, perimeter);
  }
  return tick;
}

Vec2 AuraHullBolts::Point(const AuraOutline& outline, int j, int k) const {
  const Bolt& b = bolts_[static_cast<std::size_t>(j)];
  // The seven points divide the bolt into six equal steps, so k 3 is its middle. j must be a valid
  // bolt index, as it is not clamped.
  const auto s = outline.At(b.head + static_cast<float>(k) / (kAuraHullBoltPts - 1) * b.length);
  const float jit = b.jitter[static_cast<std::size_t>(std::clamp(k, 0, kAuraHullBoltPts - 1))];
  return {s.position.x + s.outward.x * jit, s.position.y + s.outward.y * jit};
}

bool AuraSparkBudget::Fill(float dt, float rate, float intensity, float cap) {
  value = std::min(value + rate * dt * intensity, cap);
  return value >= 1;
}

}  // namespace orv::skills
