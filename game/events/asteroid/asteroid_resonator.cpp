/*
 * Sends a pulse to a cell and, when it lands, damages a patch of rock surface around it. Fire
 * records the flight and Animate moves it; on arrival Strike picks the cells through Collect, lays
 * the ripple line through them with BuildPath and deals the budget. `phase_` decides what Animate
 * draws, and `t_` restarts with each phase. `cells_` keeps the last strike's cells until the next
 * Collect.
 */
#include "game/events/asteroid/asteroid_resonator.h"

#include <algorithm>
#include <cmath>

#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr float kPulseSpeed = 16, kRingSeconds = 0.35f, kRippleSeconds = 0.7f, kPi = 3.1415927f;

}  // namespace

void AsteroidResonator::Build() {
  ripple_ = NewLine("Ripple", Tint(), 0.11f, 12);
  ring_ = NewLine("ImpactRing", Tint(), 0.07f, 28, true);
  for (auto& a : arcs_) a = NewLine("Pulse", Tint(), 0.08f, 11);
}

void AsteroidResonator::HideAll() {
  Line(ring_).visible = Line(ripple_).visible = false;
  for (auto a : arcs_) Line(a).visible = false;
}

void AsteroidResonator::Fire() {
  // Only a pulse in flight blocks a new shot; a ripple still playing is cut short and its lines
  // hidden below.
  if (phase_ == Phase::Pulse) return;
  const std::int32_t target = Ship().TargetCell();
  if (target < 0 || !Field()) return;
  aim_ = target;
  from_ = MuzzleCell();
  to_ = CellCenter(target);
  // The minimum keeps Animate from dividing by zero when the target lies at the muzzle.
  travel_ = std::max((to_ - from_).magnitude(), 0.5f);
  Line(ring_).visible = Line(ripple_).visible = false;
  phase_ = Phase::Pulse;
  t_ = 0;
}

// Scans a 13 by 13 window and keeps the twelve nearest cells, sorted by squared distance, with
// `dist_` and `cells_` in step. The window is not clipped to the field, so IsSurface must answer
// false outside it.
void AsteroidResonator::Collect(std::int32_t x0, std::int32_t y0) {
  cells_.clear();
  dist_.clear();
  const std::int32_t rock = Field()->RockAt(x0, y0);
  for (std::int32_t dy = -6; dy <= 6; ++dy)
    for (std::int32_t dx = -6; dx <= 6; ++dx) {
      const std::int32_t x = x0 + dx, y = y0 + dy;
      if (!Field()->IsSurface(x, y) || Field()->RockAt(x, y) != rock) continue;
      const std::int32_t d2 = dx * dx + dy * dy;
      if (cells_.size() == 12 && d2 >= dist_.back()) continue;
      // Equal distances keep scan order: 4 put into 1, 4, 9 lands after the first 4.
      const auto at = std::upper_bound(dist_.begin(), dist_.end(), d2) - dist_.begin();
      dist_.insert(dist_.begin() + at, d2);
      cells_.insert(cells_.begin() + at, x + y * Field()->Size());
      if (cells_.size() > 12) {
        cells_.pop_back();
        dist_.pop_back();
      }
    }
}

// Orders the cells by their angle around the rock's centre, so the ripple runs along the surface
// instead of zigzagging by distance. Angles are taken relative to the struck cell, which puts the
// seam on the far side of the rock: with beta 3.0, a cell at -3.0 becomes -6.0 and wraps to about
// 0.28, a close neighbour.
void AsteroidResonator::BuildPath(std::int32_t strike) {
  const std::int32_t rock = Field()->RockAt(strike % Field()->Size(), strike / Field()->Size());
  const Vec2 c = rock >= 0 ? Field()->RockCenterCell(rock) : CellCenter(strike);
  const Vec2 s = CellCenter(strike) - c;
  const float beta = std::atan2(s.y, s.x);
  auto angle = [&](std::int32_t k) {
    const Vec2 v = CellCenter(k) - c;
    float a = std::atan2(v.y, v.x) - beta;
    if (a > kPi) a -= 2 * kPi;
    if (a < -kPi) a += 2 * kPi;
    return a;
  };
  std::vector<std::int32_t> order = cells_;
  std::sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) { return angle(a) < angle(b); });
  path_.clear();
  normals_.clear();
  for (std::int32_t k : order) {
    path_.push_back(Field()->CellToWorld(k));
    const Vec2 n = CellCenter(k) - c;
    // A cell at the centre has no outward direction and gets straight up.
    normals_.push_back(n.sqrMagnitude() <= 0.0001f ? Vec2{0, 1} : n.normalized());
  }
}

void AsteroidResonator::Strike() {
  for (auto a : arcs_) Line(a).visible = false;
  // The aimed cell may have been broken during the flight; the ship's current target then takes
  // its place. With neither, the shot ends without damage.
  std::int32_t strike = Field()->IsSolid(aim_) ? aim_ : Ship().TargetCell();
  if (strike < 0) {
    phase_ = Phase::Idle;
    return;
  }
  Collect(strike % Field()->Size(), strike / Field()->Size());
  if (cells_.empty()) {
    phase_ = Phase::Idle;
    return;
  }
  // Built before the hit, so the rock lookup sees the field as it was when the cells were
  // collected.
  BuildPath(strike);
  Field()->HitEven(cells_, StrikeBudget());
  ring_at_ = Field()->CellToWorld(strike);
  Sparks(ring_at_, {}, Tint(), 10);
  phase_ = Phase::Ripple;
  t_ = 0;
}

void AsteroidResonator::Animate(float dt) {
  if (phase_ == Phase::Idle || !Field()) {
    HideAll();
    return;
  }
  t_ += dt;
  if (phase_ == Phase::Pulse) {
    const Vec2 u = (to_ - from_) / travel_;
    const float theta = std::atan2(u.y, u.x);
    for (std::size_t i = 0; i < arcs_.size(); ++i) {
      // The arcs trail each other by 0.6 cells: at 0.1 s they are at 1.6, 1.0 and 0.4.
      const float c = kPulseSpeed * t_ - 0.6f * static_cast<float>(i);
      AsteroidFxLine& l = Line(arcs_[i]);
      l.visible = c > 0 && c < travel_;
      if (!l.visible) continue;
      const float p = std::clamp(c / travel_, 0.0f, 1.0f);
      const float r = 0.4f + 2.6f * p;
      // The centre is set back by the radius, so the arc's front stays at c while it widens. With
      // travel 8 and c = 4, r is 1.7 and the centre lies 2.3 along.
      const Vec2 centre = from_ + u * (c - r);
      for (std::size_t k = 0; k < l.points.size(); ++k) {
        const float a = theta + (static_cast<float>(k) / 10 * 1.6f - 0.8f);
        l.points[k] = World(centre + Vec2{std::cos(a), std::sin(a)} * r);
      }
      l.width = 0.08f * (1 + 1.2f * p);
      SetAlpha(arcs_[i], Tint(), 1 - 0.22f * static_cast<float>(i));
    }
    if (kPulseSpeed * t_ >= travel_) Strike();
    return;
  }
  const float a = t_ / kRingSeconds;
  Line(ring_).visible = a < 1;
  if (a < 1) {
    // Fast at first, then slowing: at half time the radius is 0.75 * 2.6 = 1.95.
    SetCircle(ring_, ring_at_, (1 - (1 - a) * (1 - a)) * 2.6f);
    SetAlpha(ring_, Tint(), 1 - a);
  }
  const float c = t_ / kRippleSeconds;
  AsteroidFxLine& rl = Line(ripple_);
  rl.visible = c < 1 && path_.size() >= 2;
  if (rl.visible) {
    rl.points.resize(path_.size());
    for (std::size_t i = 0; i < path_.size(); ++i) {
      // The wave swings around 0.4 outward, its amplitude falling from 0.6 to 0.24.
      const float e = 0.4f + (1 - 0.6f * c) * 0.6f * std::sin(1.6f * static_cast<float>(i) - 34 * t_);
      rl.points[i] = path_[i] + normals_[i] * e;
    }
    SetAlpha(ripple_, Tint(), 1 - c * c);
  }
  // A path of one cell draws no ripple, so that strike ends with the ring.
  if (!rl.visible && !Line(ring_).visible) phase_ = Phase::Idle;
}

void AsteroidResonator::OnFieldChanged() {
  phase_ = Phase::Idle;
  HideAll();
}

}  // namespace orv::events
