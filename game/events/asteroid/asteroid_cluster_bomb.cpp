/*
 * Carries one shot at a time from the muzzle to a burst point and then, as four bomblets, back
 * onto the rock. Fire fixes the path and the damage, Animate moves the phases on, and the landing
 * cells are chosen only when the shell bursts. Damage is dealt by Explode at the end of each
 * bomblet's flight, not at the shot. Flight positions are kept in cell units and converted for
 * drawing, and the line ids used throughout come from Build.
 */
#include "game/events/asteroid/asteroid_cluster_bomb.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr float kLaunchSeconds = 0.32f, kBurstSeconds = 0.22f, kDeg2Rad = 0.017453292f;

}  // namespace

void AsteroidClusterBomb::Build() {
  const Color t = Tint();
  // Moves each channel 60% of the way towards 1, 0.3, 0.1 and 1, so a red of 0.5 becomes 0.8.
  blast_color_ = {t.r + (1 - t.r) * 0.6f, t.g + (0.3f - t.g) * 0.6f, t.b + (0.1f - t.b) * 0.6f, t.a + (1 - t.a) * 0.6f};
  shell_ = NewLine("Shell", t, 0.09f, 2);
  burst_ring_ = NewLine("Burst", t, 0.06f, 24, true);
  for (Bomblet& b : bomblets_) {
    b.Line = NewLine("Bomblet", t, 0.11f, 3);
    b.Ring = NewLine("BlastRing", blast_color_, 0.08f, 24, true);
    b.Ring2 = NewLine("PressureRing", blast_color_, 0.04f, 24, true);
  }
}

void AsteroidClusterBomb::Fire() {
  // A shot asked for while the last one is still in the air or exploding is dropped, since there
  // is only one set of flight state.
  if (phase_ != Phase::Idle || Ship().TargetCell() < 0 || !Field()) return;
  target_ = Ship().TargetCell();
  from_ = MuzzleCell();
  const std::int32_t rock = Field()->RockAt(target_ % Field()->Size(), target_ / Field()->Size());
  const Vec2 centre = rock >= 0 ? Field()->RockCenterCell(rock) : CellCenter(target_);
  const Vec2 o = from_ - centre;
  // A muzzle almost on top of the centre gives no usable direction, so straight up is used instead
  // of normalising a near-zero vector.
  outward_ = o.sqrMagnitude() <= 1e-4f ? Vec2{0, 1} : o.normalized();
  burst_ = from_ + Rotate(outward_, EngineRandom::Range(-25.0f, 25.0f) * kDeg2Rad) * 5.5f;
  // The budget is read once at the shot, so all four bomblets carry the same quarter.
  per_bomblet_ = StrikeBudget() * 0.25;
  phase_ = Phase::Launch;
  t_ = 0;
}

void AsteroidClusterBomb::PickLandings() {
  surface_.clear();
  picked_.clear();
  // The target may have been destroyed while the shell was flying; the ship's current target then
  // takes its place, if it has one.
  if (!Field()->IsSolid(target_) && Ship().TargetCell() >= 0) target_ = Ship().TargetCell();
  const std::int32_t tx = target_ % Field()->Size(), ty = target_ / Field()->Size();
  const std::int32_t rock = Field()->RockAt(tx, ty);
  // Scans a 9 x 9 window cut down to a circle of radius 4, and keeps to the target's own rock so
  // that no bomblet lands on a neighbour.
  for (std::int32_t dy = -4; dy <= 4; ++dy)
    for (std::int32_t dx = -4; dx <= 4; ++dx)
      if (dx * dx + dy * dy <= 16 && Field()->IsSurface(tx + dx, ty + dy) && Field()->RockAt(tx + dx, ty + dy) == rock)
        surface_.push_back(tx + dx + (ty + dy) * Field()->Size());
  // A Fisher-Yates shuffle, so the greedy pick below doesn't favour the corner scanned first. It
  // relies on Range leaving out its upper bound, as index n would lie past the end on the first
  // pass.
  for (std::size_t n = surface_.size(); n >= 2; --n)
    std::swap(surface_[n - 1], surface_[static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(n)))]);
  for (std::int32_t c : surface_) {
    if (picked_.size() == 4) break;
    // Compares squared distance, so 4 means two cells.
    const bool apart = std::all_of(picked_.begin(), picked_.end(),
                                   [&](std::int32_t p) { return (CellCenter(p) - CellCenter(c)).sqrMagnitude() >= 4; });
    if (apart) picked_.push_back(c);
  }
  const std::size_t distinct = picked_.size();
  // When fewer than four cells fit, they are reused in turn: A and B become A, B, A, B. With no
  // surface cell at all the list stays empty and no bomblet flies.
  for (std::size_t k = 0; distinct > 0 && picked_.size() < 4; ++k) picked_.push_back(picked_[k % distinct]);
}

void AsteroidClusterBomb::DoBurst() {
  phase_ = Phase::Burst;
  t_ = 0;
  Sparks(World(burst_), {}, blast_color_, 8);
  PickLandings();
  for (std::size_t i = 0; i < bomblets_.size(); ++i) {
    Bomblet& b = bomblets_[i];
    b.Blast = -1;
    b.Alive = i < picked_.size();
    if (!b.Alive) continue;
    b.From = burst_;
    b.To = CellCenter(picked_[i]) + Vec2{EngineRandom::Range(-0.45f, 0.45f), EngineRandom::Range(-0.45f, 0.45f)};
    // The control point is pushed outward and a little sideways, so the bomblet swings away from
    // the rock before it falls back.
    b.Control = b.From + (b.To - b.From) * 0.25f + outward_ * 2.5f +
                Rotate(outward_, 90 * kDeg2Rad) * EngineRandom::Range(-1.5f, 1.5f);
    // A negative time is a delay: the four start at 0, 0.08, 0.16 and 0.24 seconds after the
    // burst.
    b.T = -0.08f * static_cast<float>(i);
    b.Duration = EngineRandom::Range(0.42f, 0.55f);
  }
}

void AsteroidClusterBomb::Explode(Bomblet& b) {
  std::int32_t fx, fy;
  // The half-cell shift picks the first cell of the 2 x 2 block around the landing point. Which of
  // the four are solid is checked only now, because earlier blasts may have cleared some.
  CellOf(b.To - Vec2{0.5f, 0.5f}, fx, fy);
  area_.clear();
  for (auto [x, y] : {std::pair{fx, fy}, std::pair{fx + 1, fy}, std::pair{fx, fy + 1}, std::pair{fx + 1, fy + 1}})
    if (Field()->IsSolid(x, y)) area_.push_back(x + y * Field()->Size());
  if (!area_.empty()) Field()->HitEven(area_, per_bomblet_);
  b.BlastAt = World({static_cast<float>(fx + 1), static_cast<float>(fy + 1)});
  b.Blast = 0;
  Flash(b.BlastAt, blast_color_, 0.9f);
  for (int i = 0; i < 6; ++i) Sparks(b.BlastAt, InsideUnitCircle() * 2.5f, blast_color_, 1);
}

bool AsteroidClusterBomb::DrawRing(std::size_t line, Vec2 at, float p, float radius, float brightness) {
  const bool shown = p >= 0 && p < 1;
  Line(line).visible = shown;
  if (!shown) return false;
  const float s = 1 - p;
  // The ring grows fast and then slows: halfway through it has 0.75 of its radius and half its
  // brightness.
  SetCircle(line, at, (1 - s * s) * radius);
  SetAlpha(line, blast_color_, s * brightness);
  return true;
}

bool AsteroidClusterBomb::AnimateBomblet(Bomblet& b, float dt) {
  // Comes before the Alive test because a bomblet that has exploded is no longer alive but still
  // has rings to draw.
  if (b.Blast >= 0) {
    b.Blast += dt;
    const bool a = DrawRing(b.Ring, b.BlastAt, b.Blast / 0.18f, 1.7f, 1);
    const bool c = DrawRing(b.Ring2, b.BlastAt, b.Blast / 0.42f, 2.295f, 0.55f);
    if (!a && !c) b.Blast = -1;
    return a || c;
  }
  if (!b.Alive) {
    Line(b.Line).visible = false;
    return false;
  }
  b.T += dt;
  if (b.T < 0) {
    Line(b.Line).visible = false;
    // Returning true while waiting keeps the Burst phase open for the bomblets that start late.
    return true;
  }
  // Squaring makes the bomblet speed up: after half the time it has covered only a quarter of the
  // curve parameter.
  const float u = std::clamp(b.T / b.Duration, 0.0f, 1.0f), e = u * u;
  auto curve = [&](float s) { return b.From * ((1 - s) * (1 - s)) + b.Control * (2 * (1 - s) * s) + b.To * (s * s); };
  Line(b.Line).points = {World(curve(std::max(0.0f, e - 0.12f))), World(curve(std::max(0.0f, e - 0.06f))), World(curve(e))};
  Line(b.Line).visible = true;
  if (u >= 1) {
    b.Alive = false;
    Line(b.Line).visible = false;
    Explode(b);
  }
  return true;
}

void AsteroidClusterBomb::Circle(std::size_t line, Vec2 centre_cell, float radius) {
  SetCircle(line, World(centre_cell), radius);
}

void AsteroidClusterBomb::Animate(float dt) {
  if (!Field()) return;
  t_ += dt;
  switch (phase_) {
    case Phase::Idle: Line(shell_).visible = Line(burst_ring_).visible = false; break;
    case Phase::Launch: {
      const float u = std::clamp(t_ / kLaunchSeconds, 0.0f, 1.0f);
      // The tail runs 0.35 behind the head and waits at the muzzle until the head has passed that
      // point.
      Line(shell_).points = {World(from_ + (burst_ - from_) * std::clamp(u - 0.35f, 0.0f, 1.0f)),
                             World(from_ + (burst_ - from_) * u)};
      Line(shell_).visible = true;
      if (u >= 1) {
        Line(shell_).visible = false;
        DoBurst();
      }
      break;
    }
    case Phase::Burst: {
      const float r = std::clamp(t_ / kBurstSeconds, 0.0f, 1.0f);
      const bool ring = r < 1;
      Line(burst_ring_).visible = ring;
      if (ring) {
        Circle(burst_ring_, burst_, r * 1.1f + 0.2f);
        SetAlpha(burst_ring_, Tint(), 1 - r);
      }
      bool any = ring;
      // The call stands on the left of || so that each bomblet is advanced even when another is
      // already known to be busy.
      for (Bomblet& b : bomblets_) any = AnimateBomblet(b, dt) || any;
      if (!any) phase_ = Phase::Idle;
      break;
    }
  }
}

// Stored cells belong to the old field, so the shot is dropped along with the damage its bomblets
// hadn't yet dealt.
void AsteroidClusterBomb::OnFieldChanged() {
  phase_ = Phase::Idle;
  Line(shell_).visible = Line(burst_ring_).visible = false;
  for (Bomblet& b : bomblets_) {
    b.Alive = false;
    b.Blast = -1;
    Line(b.Line).visible = Line(b.Ring).visible = Line(b.Ring2).visible = false;
  }
}

}  // namespace orv::events
