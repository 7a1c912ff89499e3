/*
 * Fires a hook at a rock cell, holds it under growing strain, then tears out a wedge of cells and
 * reels the line back in. Fire only starts the cycle from Idle; Animate carries it through flying,
 * holding and retracting, and damage lands once, when the hold ends.
 */
#include "game/events/asteroid/asteroid_grapple_ripper.h"

#include <algorithm>
#include <cmath>

#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {

void AsteroidGrappleRipper::Build() {
  tether_ = NewLine("Tether", WithAlpha(Tint(), 0.85f), 0.05f, 3);
  head_ = NewLine("Head", Color::white(), 0.22f, 2);
}

void AsteroidGrappleRipper::Fire() {
  if (phase_ != Phase::Idle || !Field()) return;
  const std::int32_t anchor = RaycastToward(MuzzleCell(), Ship().TargetCellCenter(), Ship().Reach() + 4);
  // A miss leaves the phase at Idle, so the next Fire can try again.
  if (anchor < 0) return;
  anchor_ = anchor;
  anchor_world_ = Field()->CellToWorld(anchor);
  // Fixed at launch: the wedge and the hook keep this direction even if the ship moves during the
  // cycle.
  dir_ = (CellCenter(anchor) - MuzzleCell()).normalized();
  phase_ = Phase::Flying;
  t_ = 0;
}

void AsteroidGrappleRipper::DrawTether(Vec2 hook, float tremble) {
  const Vec2 m = Muzzle();
  const Vec2 perp{-dir_.y, dir_.x};
  // The middle point swings sideways on a fast sine, so a tremble of 0 draws a straight line.
  Line(tether_).points = {m, (m + hook) / 2 + perp * (std::sin(clock_ * 70) * tremble), hook};
  Line(head_).points = {hook - dir_ * 0.25f, hook + dir_ * 0.15f};
  Line(tether_).visible = Line(head_).visible = true;
}

void AsteroidGrappleRipper::Rip() {
  wedge_.clear();
  if (!Field()) return;
  const Vec2 c = CellCenter(anchor_);
  const Vec2 perp{-dir_.y, dir_.x};
  auto visit = [&](int i, int j) {
    std::int32_t x, y;
    CellOf(c + dir_ * static_cast<float>(i) + perp * static_cast<float>(j), x, y);
    if (!Field()->IsSolid(x, y)) return;
    const std::int32_t k = x + y * Field()->Size();
    // Samples on a rotated grid can land in the same cell, and a duplicate would be struck twice.
    if (std::find(wedge_.begin(), wedge_.end(), k) == wedge_.end()) wedge_.push_back(k);
  };
  // The anchor plus three rows of three behind it, at most 10 cells. Cells no longer solid by now
  // are left out.
  visit(0, 0);
  for (int i = 1; i <= 3; ++i)
    for (int j = -1; j <= 1; ++j) visit(i, j);
  if (wedge_.empty()) return;
  const Vec2 away = (Muzzle() - anchor_world_).normalized();
  for (std::int32_t k : wedge_) Sparks(Field()->CellToWorld(k), away * 9, Tint(), 2);
  // One strike budget is handed over for the entire wedge, not one per cell.
  Field()->HitEven(wedge_, StrikeBudget());
}

void AsteroidGrappleRipper::Animate(float dt) {
  clock_ += dt;
  if (phase_ == Phase::Idle) {
    Line(tether_).visible = Line(head_).visible = false;
    return;
  }
  t_ += dt;
  switch (phase_) {
    case Phase::Flying: {
      const float u = std::clamp(t_ / kFlySeconds, 0.0f, 1.0f);
      DrawTether(Muzzle() + (anchor_world_ - Muzzle()) * u, 0);
      if (t_ >= kFlySeconds) phase_ = Phase::Holding, t_ = 0;
      break;
    }
    case Phase::Holding:
      // The hook stays at the stored anchor while the muzzle is read afresh each frame. Tremble
      // grows from 0.05 to 0.2 over the hold.
      DrawTether(anchor_world_, 0.05f + 0.15f * std::clamp(t_ / kHoldSeconds, 0.0f, 1.0f));
      if (t_ >= kHoldSeconds) {
        Rip();
        phase_ = Phase::Retracting;
        t_ = 0;
      }
      break;
    case Phase::Retracting: {
      const float u = std::clamp(t_ / kRetractSeconds, 0.0f, 1.0f);
      DrawTether(anchor_world_ + (Muzzle() - anchor_world_) * u, 0);
      if (t_ >= kRetractSeconds) phase_ = Phase::Idle;
      break;
    }
    case Phase::Idle: break;
  }
}

}  // namespace orv::events
