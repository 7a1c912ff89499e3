/*
 * Lands one hit on the ship's target cell; Fire lights a single reused beam line, which Animate
 * fades and then hides.
 */
#include "game/events/asteroid/asteroid_cutter_beam.h"

#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {

void AsteroidCutterBeam::Build() { beam_ = NewLine("Beam", Tint(), 0.06f, 2); }

void AsteroidCutterBeam::Fire() {
  const std::int32_t target = Ship().TargetCell();
  if (target < 0 || !Field() || !Field()->IsSolid(target)) return;
  // A cell index splits into column and row: with a field size of 100, target 205 gives 5 and 2.
  Field()->Hit(target % Field()->Size(), target / Field()->Size(), StrikeBudget());
  AsteroidFxLine& l = Line(beam_);
  l.points = {Muzzle(), Field()->CellToWorld(target)};
  l.visible = true;
  SetAlpha(beam_, Tint(), 1);
  Flash(Muzzle(), Tint(), 0.3f);
  Flash(l.points[1], Tint(), 0.4f);
  shown_ = kBeamSeconds;
}

void AsteroidCutterBeam::Animate(float dt) {
  if (shown_ <= 0) return;
  shown_ -= dt;
  if (shown_ <= 0) {
    Line(beam_).visible = false;
    return;
  }
  // With 0.02 s of the 0.08 s left, the alpha is 0.25.
  SetAlpha(beam_, Tint(), shown_ / kBeamSeconds);
}

}  // namespace orv::events
