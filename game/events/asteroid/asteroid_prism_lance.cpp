/*
 * Fires a fan of wandering beams from a hub inside the target rock and burns the cells they cross.
 * Fire fixes the hub, the rock, the fan and the budget for one shot, then Scatter gives each arm
 * its motion. Animate turns the arms, has March collect the cells under each of them, and pays out
 * a slice of the budget per frame. End hands over what is left. Arm directions depend on `t_`,
 * `spin_` and the fan fields, and March on the hub fields, so these must be set before Scatter
 * runs.
 */
#include "game/events/asteroid/asteroid_prism_lance.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr float kLife = 10, kDeg2Rad = 0.017453292f;

// The tint's hue shifted by `shift` (turns), its saturation and value kept.
Color HueShifted(Color c, float shift) {
  // RGB to HSV and back. Pure red shifted by 0.24 gives f = 1.44, sector 1 and k = 0.44, so the
  // result is (0.56, 1, 0). Greys have d = 0 and come back unchanged; the input's alpha is
  // replaced by 1.
  const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b}), d = mx - mn;
  float h = 0;
  if (d > 0) {
    if (mx == c.r)
      h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (mx == c.g)
      h = (c.b - c.r) / d + 2;
    else
      h = (c.r - c.g) / d + 4;
    h /= 6;
  }
  const float s = mx > 0 ? d / mx : 0, v = mx;
  h = std::fmod(h + shift, 1.0f);
  if (h < 0) h += 1;
  const float f = h * 6, k = f - std::floor(f);
  const float p = v * (1 - s), q = v * (1 - s * k), t = v * (1 - s * (1 - k));
  // A tiny negative hue can round up to exactly 1 after the wrap, giving f = 6; the modulo folds
  // that back to sector 0.
  switch (static_cast<int>(std::floor(f)) % 6) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

}  // namespace

void AsteroidPrismLance::Build() {
  prism_ = NewLine("Prism", Color::white(), 0.05f, 4, true);
  feed_ = NewLine("Feed", WithAlpha(Tint(), 0.6f), 0.14f, 2);
  feed_core_ = NewLine("FeedCore", Color::white(), 0.05f, 2);
  // All eight arms get lines and a fixed hue here, spread from -0.24 to +0.24 turns; a shot then
  // uses the first `count_` of them.
  for (std::size_t i = 0; i < arms_.size(); ++i) {
    Arm& a = arms_[i];
    a.Color = HueShifted(Tint(), -0.24f + 0.48f * static_cast<float>(i) / 7);
    a.Glow = NewLine("ArmGlow", WithAlpha(a.Color, 0.3f), 0.15f, 2);
    a.Core = NewLine("Arm", a.Color, 0.05f, 2);
  }
}

Vec2 AsteroidPrismLance::ArmDirection(const Arm& a) const {
  // Degrees: `spin_` grows by 55 a second, so Speed 1 means 55 degrees a second, with a sway of up
  // to 12 degrees on top.
  const float deg = spin_ * a.Speed + a.Offset + 12 * std::sin(t_ * a.WobbleFreq + a.WobblePhase);
  return {std::cos(deg * kDeg2Rad), std::sin(deg * kDeg2Rad)};
}

// Walks the grid cell by cell from the hub, collecting solid cells in order. `dir` must be a unit
// vector, so that tx and ty, the distances to the next vertical and horizontal cell border, are in
// cells. Gaps do not stop the walk. The result is the distance to the middle of the last collected
// piece: from a cell centre along +x through two solid cells, the second spans 0.5 to 1.5 and
// gives 1.
float AsteroidPrismLance::March(Vec2 dir, std::vector<std::int32_t>& line) const {
  line.clear();
  const std::int32_t n = Field()->Size();
  std::int32_t x, y;
  CellOf(hub_, x, y);
  const std::int32_t sx = dir.x > 0 ? 1 : -1, sy = dir.y > 0 ? 1 : -1;
  // An axis the ray does not move along gets a border too far off to be chosen.
  const float inf = 1e30f;
  const float dx = dir.x != 0 ? 1 / std::fabs(dir.x) : inf, dy = dir.y != 0 ? 1 / std::fabs(dir.y) : inf;
  float tx = dir.x > 0 ? (std::floor(hub_.x) + 1 - hub_.x) * dx : dir.x < 0 ? (hub_.x - std::floor(hub_.x)) * dx : inf;
  float ty = dir.y > 0 ? (std::floor(hub_.y) + 1 - hub_.y) * dy : dir.y < 0 ? (hub_.y - std::floor(hub_.y)) * dy : inf;
  float entry = 0, reach = 0;
  while (x >= 0 && y >= 0 && x < n && y < n) {
    const float exit = std::min(tx, ty);
    // With a rock under the hub, cells of other rocks are passed over; without one, any solid cell
    // counts.
    if (Field()->IsSolid(x, y) && (hub_rock_ < 0 || Field()->RockAt(x, y) == hub_rock_)) {
      line.push_back(x + y * n);
      reach = (entry + std::min(exit, max_reach_)) / 2;
    }
    if (exit > max_reach_) break;
    entry = exit;
    if (tx < ty) {
      x += sx;
      tx += dx;
    } else {
      y += sy;
      ty += dy;
    }
  }
  return line.empty() ? 0 : reach;
}

void AsteroidPrismLance::Scatter(Arm& a, bool first) {
  a.Speed = EngineRandom::Range(0.55f, 1.45f) * (EngineRandom::Value() < 0.25f ? -1.0f : 1.0f);
  a.WobbleFreq = EngineRandom::Range(1.5f, 4.0f);
  a.WobblePhase = EngineRandom::Range(0.0f, 6.28f);
  a.PulseFreq = EngineRandom::Range(2.0f, 6.0f);
  // Tries up to eight offsets for one that meets a solid cell and keeps the last if none does.
  // ArmDirection reads the speed and wobble, so they are drawn before this loop.
  for (int attempt = 0; attempt < 8; ++attempt) {
    a.Offset = fan_centre_ + EngineRandom::Range(-fan_ / 2, fan_ / 2);
    if (March(ArmDirection(a), a.Line) > 0 || !a.Line.empty()) break;
  }
  const float j = EngineRandom::Range(0.9f, 2.2f);
  // The first jump is shortened by a random factor, which spreads the arms' later jumps apart.
  a.Jump = first ? j * EngineRandom::Range(0.3f, 1.0f) : j;
  a.Blink = first ? 0 : 0.12f;
}

void AsteroidPrismLance::Fire() {
  const std::int32_t target = Ship().TargetCell();
  if (active_ || target < 0 || !Field()) return;
  const std::int32_t tx = target % Field()->Size(), ty = target / Field()->Size();
  hub_rock_ = Field()->RockAt(tx, ty);
  const Vec2 aim = hub_rock_ >= 0 ? Field()->RockCenterCell(hub_rock_) : CellCenter(target);
  Vec2 dir = aim - MuzzleCell();
  if (dir.sqrMagnitude() <= 1e-4f) dir = CellCenter(target) - MuzzleCell();
  dir = dir.sqrMagnitude() > 0 ? dir.normalized() : Vec2{1, 0};
  hub_ = CellCenter(target);
  Vec2 p = hub_;
  // Steps three cells inward and keeps the deepest one that belongs to the rock. A hole at step
  // two does not prevent step three from becoming the hub.
  for (int i = 0; i < 3; ++i) {
    p += dir;
    std::int32_t x, y;
    CellOf(p, x, y);
    if (Field()->IsSolid(x, y) && (hub_rock_ < 0 || Field()->RockAt(x, y) == hub_rock_)) hub_ = {x + 0.5f, y + 0.5f};
  }
  // Long enough to cross the rock: a hub 3 cells from the centre of a rock of radius 10 gives 3 +
  // 15 + 2 = 20.
  max_reach_ = hub_rock_ >= 0
                   ? (Field()->RockCenterCell(hub_rock_) - hub_).magnitude() + 1.5f * Field()->RockRadius(hub_rock_) + 2
                   : 24;
  // The upper bound is exclusive, so `count_` stays within the eight slots of `arms_`.
  count_ = EngineRandom::Range(5, 9);
  fan_ = EngineRandom::Value() < 0.5f ? 360 : EngineRandom::Range(140.0f, 260.0f);
  t_ = 0;
  spin_ = 0;
  fan_centre_ = std::atan2(dir.y, dir.x) / kDeg2Rad;
  for (Arm& a : arms_) Scatter(a, true);
  budget_ = StrikeBudget();
  active_ = true;
}

void AsteroidPrismLance::End() {
  active_ = false;
  DeliverRemainder(hub_, budget_);
  budget_ = 0;
}

void AsteroidPrismLance::Animate(float dt) {
  clock_ += dt;
  if (!Field()) return;
  // Ends on time, when the rock has no cells left, or when the ship is over 6 cells beyond its
  // reach. End clears `active_`, so the branch below hides the lines in the same frame.
  if (active_ && (t_ >= kLife || (hub_rock_ >= 0 && Field()->RockCellsLeft(hub_rock_) <= 0) ||
                  (MuzzleCell() - hub_).magnitude() > Ship().Reach() + 6))
    End();
  if (!active_) {
    Line(prism_).visible = Line(feed_).visible = Line(feed_core_).visible = false;
    for (Arm& a : arms_) Line(a.Glow).visible = Line(a.Core).visible = false;
    return;
  }
  t_ += dt;
  spin_ += 55 * dt;
  const float grow = std::clamp(4 * t_, 0.0f, 1.0f), fade = std::clamp((kLife - t_) / 0.35f, 0.0f, 1.0f);
  const Vec2 hub_world = World(hub_);
  const float flicker = 0.85f + 0.15f * std::sin(clock_ * 55);
  Line(feed_).points = Line(feed_core_).points = {Muzzle(), hub_world};
  SetAlpha(feed_, Tint(), fade * 0.6f * flicker);
  SetAlpha(feed_core_, Color::white(), fade * flicker);
  Line(feed_).visible = Line(feed_core_).visible = true;
  AsteroidFxLine& prism = Line(prism_);
  for (std::size_t k = 0; k < 4; ++k) {
    const float a = clock_ * 3 + static_cast<float>(k) * 90 * kDeg2Rad;
    const float r = 0.21f * grow * (k % 2 == 0 ? 1.4f : 1.0f);
    prism.points[k] = hub_world + Vec2{std::cos(a), std::sin(a)} * r;
  }
  SetAlpha(prism_, Color::white(), fade);
  prism.visible = true;

  // A first pass moves the arms and counts the lit ones, because the share per arm needs the final
  // count before any damage is dealt.
  int lit = 0;
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(arms_.size()); ++i) {
    Arm& a = arms_[i];
    if (i >= count_) {
      Line(a.Glow).visible = Line(a.Core).visible = false;
      continue;
    }
    a.Jump -= dt;
    if (a.Jump <= 0) Scatter(a, false);
    if (a.Blink > 0) a.Blink -= dt;
    a.Dir = ArmDirection(a);
    a.Reach = March(a.Dir, a.Line);
    if (a.Line.empty())
      a.Jump = std::min(a.Jump, 0.08f);
    else
      ++lit;
  }
  // With 100 left, 5 s to go, dt 0.1 and 4 lit arms, each deals 100 * 0.02 / 4 = 0.5. The max and
  // min keep the last frame from dividing by zero or paying more than the budget. Nothing is dealt
  // during the first 0.25 s, while the arms grow.
  const double per_arm =
      lit == 0 || grow < 1 ? 0 : budget_ * std::min(1.0f, dt / std::max(kLife - t_, dt)) / lit;
  for (std::int32_t i = 0; i < count_; ++i) {
    Arm& a = arms_[i];
    const bool empty = a.Line.empty();
    const float length = (empty ? 0.8f : a.Reach) * grow;
    Line(a.Glow).points = Line(a.Core).points = {hub_world, World(hub_ + a.Dir * length)};
    // Runs 1, 0, 1 as Blink falls from 0.12 to 0, a short dip after a jump.
    const float blink = a.Blink > 0 ? std::fabs(a.Blink / 0.12f * 2 - 1) : 1;
    const float alpha =
        (empty ? 0.35f : 1.0f) * fade * blink * (0.7f + 0.3f * std::sin(t_ * a.PulseFreq * 1.7f + static_cast<float>(i)));
    SetAlpha(a.Core, a.Color, alpha);
    SetAlpha(a.Glow, a.Color, alpha * 0.3f);
    Line(a.Glow).visible = Line(a.Core).visible = true;
    if (per_arm > 0 && !empty) {
      // Debited only when the hit reports a result above zero; otherwise the share stays for later
      // frames or End.
      if (Field()->HitEven(a.Line, per_arm) > 0) budget_ -= per_arm;
      if (EngineRandom::Value() < 6 * dt)
        Sparks(Field()->CellToWorld(a.Line[static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(a.Line.size())))]),
               {}, Tint(), 1);
    }
  }
}

void AsteroidPrismLance::OnFieldChanged() {
  // The budget is dropped, not delivered, since the hub refers to the field that is gone. The next
  // Animate with a field hides the lines.
  active_ = false;
  budget_ = 0;
}

}  // namespace orv::events
