/*
 * Launches homing bits that bounce off rock and damage each cell they strike. Fire fills a free
 * slot of `bits_`; Animate then steers each live bit once per frame, moves it in short steps and
 * calls Bounce when a step ends in a solid cell. Bounce and Steer only clear Alive, and Animate
 * does the closing work: it starts the fade and delivers the unspent hits.
 */
#include "game/events/asteroid/asteroid_ricochet_drill.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr float kSpeed = 22, kMaxSubStep = 0.4f, kWidth = 0.14f;

}  // namespace

void AsteroidRicochetDrill::Build() {
  // The head (the first point) full width, tapering to 0.15 of it at the tail.
  for (Bit& b : bits_) {
    b.Trail = NewLine("Bit", Tint(), kWidth, 10);
    Line(b.Trail).end_width = 0.15f * kWidth;
  }
}

void AsteroidRicochetDrill::Fire() {
  if (!Field()) return;
  // A bit still fading out is not free: its trail would jump to the muzzle.
  auto free = std::find_if(bits_.begin(), bits_.end(), [](const Bit& b) { return !b.Alive && b.Fade <= 0; });
  if (free == bits_.end()) return;
  Bit& b = *free;
  b.Cell = MuzzleCell();
  const Vec2 d = Ship().TargetCellCenter() - b.Cell;
  b.Dir = d.sqrMagnitude() < 0.0001f ? Vec2{0, 1} : d.normalized();
  b.Alive = true;
  b.Life = 2;
  b.Coast = 0;
  b.HitsLeft = 8;
  b.HitDamage = StrikeBudget() * 0.125;
  b.Fade = 0;
  // The whole trail starts at the muzzle, so nothing is drawn from the slot's last flight.
  b.History.fill(World(b.Cell));
}

void AsteroidRicochetDrill::Steer(Bit& b, float dt) {
  const auto n = Field()->Grid().FindNearestSolid(b.Cell, 12);
  // With nothing solid within 12 cells the bit ends, and Animate delivers its remaining hits this
  // frame.
  if (!n) {
    b.Alive = false;
    return;
  }
  const Vec2 to = Vec2{n->x + 0.5f, n->y + 0.5f} - b.Cell;
  const float e = to.magnitude();
  if (e < 0.001f) return;
  // Beyond 2.5 cells it turns three times as fast as close by.
  b.Dir = TurnToward(b.Dir, to, (e > 2.5f ? 1350.0f : 450.0f) * dt);
}

void AsteroidRicochetDrill::Bounce(Bit& b, Vec2 previous) {
  std::int32_t x, y, px, py;
  CellOf(b.Cell, x, y);
  CellOf(previous, px, py);
  Field()->Hit(x, y, b.HitDamage);
  Sparks(Field()->CellToWorld(x, y), {}, Tint(), 3);
  // The axis on which the cell changed is the one reflected: a step from (4.9, 3.2) to (5.2, 3.2)
  // flips x only. If the bit was already in this cell, it turns right round.
  const bool cx = x != px, cy = y != py;
  if (cx) b.Dir.x = -b.Dir.x;
  if (cy) b.Dir.y = -b.Dir.y;
  if (!cx && !cy) b.Dir = -b.Dir;
  b.Dir = Rotate(b.Dir, EngineRandom::Range(-28.0f, 28.0f) * 0.017453292f).normalized();
  // Goes back to the point before the step, then flies unsteered for 0.06 s, about 1.3 cells, or
  // homing would turn it straight back.
  b.Cell = previous;
  b.Coast = 0.06f;
  if (--b.HitsLeft <= 0) b.Alive = false;
}

void AsteroidRicochetDrill::Animate(float dt) {
  if (!Field()) return;
  // Steps of at most 0.4 cells keep a bit from jumping over a cell: dt 0.033 covers 0.726 and
  // takes two steps. The minimum of 1 avoids a division by zero when dt is 0.
  const int n = std::max(1, static_cast<int>(std::ceil(dt * kSpeed / kMaxSubStep)));
  const float g = dt * kSpeed / static_cast<float>(n);
  const AsteroidRectF view = Field()->ViewCells;
  for (Bit& b : bits_) {
    const bool was_alive = b.Alive;
    if (b.Alive) {
      b.Life -= dt;
      b.Coast -= dt;
      if (b.Coast <= 0) Steer(b, dt);
      for (int i = 0; i < n && b.Alive; ++i) {
        const Vec2 previous = b.Cell;
        b.Cell += b.Dir * g;
        // An empty view has no walls. Otherwise the bit is put back on the edge and its direction
        // forced inward, whatever it was.
        if (view.width > 0 && view.height > 0) {
          if (b.Cell.x < view.x) b.Cell.x = view.x, b.Dir.x = std::fabs(b.Dir.x);
          if (b.Cell.x > view.x + view.width) b.Cell.x = view.x + view.width, b.Dir.x = -std::fabs(b.Dir.x);
          if (b.Cell.y < view.y) b.Cell.y = view.y, b.Dir.y = std::fabs(b.Dir.y);
          if (b.Cell.y > view.y + view.height) b.Cell.y = view.y + view.height, b.Dir.y = -std::fabs(b.Dir.y);
        }
        std::int32_t x, y;
        CellOf(b.Cell, x, y);
        if (Field()->IsSolid(x, y)) Bounce(b, previous);
      }
      if (b.Life <= 0) b.Alive = false;
      if (!b.Alive) {
        b.Fade = 0.25f;
        // A bit ending with three hits left delivers three eighths of its budget. After the eighth
        // bounce nothing remains.
        if (b.HitsLeft > 0) DeliverRemainder(b.Cell, b.HitDamage * b.HitsLeft);
        b.HitsLeft = 0;
      }
    }
    const bool fading = !b.Alive && b.Fade > 0;
    if (was_alive || b.Alive || fading) {
      // Shifts the trail by one point per frame. While fading, the head repeats its last position,
      // so the tail closes up on it. `was_alive` lets the frame in which the bit ends still record
      // where it stopped.
      std::rotate(b.History.rbegin(), b.History.rbegin() + 1, b.History.rend());
      b.History[0] = (was_alive || b.Alive) ? World(b.Cell) : b.History[1];
      if (!was_alive && fading) b.Fade -= dt;
    }
    AsteroidFxLine& l = Line(b.Trail);
    l.visible = b.Alive || b.Fade > 0;
    if (l.visible) {
      l.points.assign(b.History.begin(), b.History.end());
      const Color t = Tint();
      l.end = WithAlpha(t, 0);
      l.start = WithAlpha({t.r + (1 - t.r) * 0.5f, t.g + (1 - t.g) * 0.5f, t.b + (1 - t.b) * 0.5f, 1},
                          b.Alive ? 1.0f : std::clamp(4 * b.Fade, 0.0f, 1.0f));
    }
  }
}

// Unspent hits are dropped, not delivered to the new field, and a zero Fade frees each slot for
// Fire at once.
void AsteroidRicochetDrill::OnFieldChanged() {
  for (Bit& b : bits_) {
    b.Alive = false;
    b.Fade = 0;
    b.HitsLeft = 0;
    Line(b.Trail).visible = false;
  }
}

}  // namespace orv::events
