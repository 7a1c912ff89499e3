/*
 * Launches slow holes that carry a strike's damage budget and spend it bite by bite on the solid
 * cells around them. Fire only fills a free slot; Animate then ages, steers, moves, feeds and
 * draws each living hole every frame. Budget left when the time runs out goes to DeliverRemainder,
 * whereas a field change closes the holes and discards it.
 */
#include "game/events/asteroid/asteroid_singularity.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/events/asteroid/asteroid_field.h"
#include "game/events/asteroid/asteroid_ship.h"

namespace orv::events {
namespace {

constexpr float kLife = 4, kBite = 0.1f, kSpeed = 4.5f, kEatRadius = 2.4f;

}  // namespace

void AsteroidSingularity::Build() {
  for (Hole& h : holes_) {
    h.Ring = NewLine("Accretion", Tint(), 0.08f, 25);
    h.Halo = NewLine("Halo", WithAlpha(Tint(), 0.35f), 0.5f, 2);
    // Drawn after the halo, so the black disc sits on it: a closed circle as wide as its radius.
    h.Core = NewLine("Core", Color{0, 0, 0, 1}, 0.01f, 24, true);
  }
}

void AsteroidSingularity::Fire() {
  if (!Field()) return;
  auto free = std::find_if(holes_.begin(), holes_.end(), [](const Hole& h) { return !h.Alive; });
  if (free == holes_.end()) return;
  const Vec2 d = Ship().TargetCellCenter() - MuzzleCell();
  // A target within 0.01 cells of the muzzle gives no usable direction, so the hole goes straight
  // up instead of normalising a near-zero vector.
  const Vec2 u = d.sqrMagnitude() <= 0.0001f ? Vec2{0, 1} : d.normalized();
  Hole& h = *free;
  h.Alive = true;
  h.Cell = MuzzleCell() + u * 1.5f;
  h.Dir = u;
  h.Life = kLife;
  h.Tick = 0;
  h.Budget = StrikeBudget();
}

void AsteroidSingularity::Eat(Hole& h) {
  // Bites still to come, this one included, so the budget is spread evenly: with 0.25 s left, 0.25
  // / 0.1 floors to 2, n is 3 and a third goes now. In the last 0.1 s n is 1 and the bite takes
  // everything.
  const double n = std::max(1.0, std::floor(static_cast<double>(h.Life) / kBite) + 1);
  const double slice = h.Budget / n;
  std::int32_t fx, fy;
  CellOf(h.Cell, fx, fy);
  // Two passes over the same window: the weights' sum, then the bites.
  auto each = [&](auto&& f) {
    for (std::int32_t dy = -3; dy <= 3; ++dy)
      for (std::int32_t dx = -3; dx <= 3; ++dx) {
        const std::int32_t x = fx + dx, y = fy + dy;
        if (!Field()->IsSolid(x, y)) continue;
        const float r = (Vec2{x + 0.5f, y + 0.5f} - h.Cell).magnitude();
        if (r <= kEatRadius) f(x, y, 1 - 0.6 * r / kEatRadius);
      }
  };
  double total = 0;
  each([&](std::int32_t, std::int32_t, double w) { total += w; });
  // With nothing in reach the slice stays in the budget, which makes later bites, or the final
  // delivery, larger.
  if (total <= 0) return;
  // Weights run from 1 at the centre to 0.4 at the rim. Dividing by their sum shares out one
  // slice, so two cells weighted 1 and 0.4 get 5/7 and 2/7 of it.
  each([&](std::int32_t x, std::int32_t y, double w) { Field()->Hit(x, y, slice * w / total); });
  h.Budget -= slice;
  for (int i = 0; i < 3; ++i) {
    const float phi = EngineRandom::Range(0.0f, 6.2831853f);
    const Vec2 o = Vec2{std::cos(phi), std::sin(phi)} * 2.8f;
    Sparks(World(h.Cell) + o, o * -2.4f + Vec2{-o.y, o.x} * 1.2f, Tint(), 1);
  }
}

void AsteroidSingularity::Draw(Hole& h) {
  const Vec2 p = World(h.Cell);
  // Grows to full size in the first 0.25 s and shrinks over the last 0.3 s.
  h.Scale = std::clamp((kLife - h.Life) * 4, 0.0f, 1.0f) * std::clamp(h.Life / 0.3f, 0.0f, 1.0f);
  AsteroidFxLine& ring = Line(h.Ring);
  for (std::size_t i = 0; i < ring.points.size(); ++i) {
    const float a = 4 * clock_ + 6.2831853f * static_cast<float>(i) / 24;
    ring.points[i] = p + Vec2{std::cos(a) * 1.25f * h.Scale, std::sin(a) * 0.55f * h.Scale};
  }
  Line(h.Halo).points = {p - Vec2{0.05f, 0}, p + Vec2{0.05f, 0}};
  // One world unit across at full size, grown and shrunk with the hole.
  const float across = 1.3f * h.Scale + 0.01f;
  SetCircle(h.Core, p, across / 4);
  Line(h.Core).width = across / 2;
  ring.visible = Line(h.Halo).visible = Line(h.Core).visible = true;
}

void AsteroidSingularity::Animate(float dt) {
  clock_ += dt;
  if (!Field()) return;
  const AsteroidRectF view = Field()->ViewCells;
  for (Hole& h : holes_) {
    if (!h.Alive) {
      Line(h.Ring).visible = Line(h.Halo).visible = Line(h.Core).visible = false;
      continue;
    }
    h.Life -= dt;
    if (h.Life <= 0) {
      DeliverRemainder(h.Cell, h.Budget);
      h.Budget = 0;
      h.Alive = false;
      Line(h.Ring).visible = Line(h.Halo).visible = Line(h.Core).visible = false;
      continue;
    }
    if (const auto n = Field()->Grid().FindNearestSolid(h.Cell, 14))
      h.Dir = TurnToward(h.Dir, Vec2{n->x + 0.5f, n->y + 0.5f} - h.Cell, 70 * dt);
    h.Cell += h.Dir * kSpeed * dt;
    if (view.width > 0 && view.height > 0) {
      if (h.Cell.x < view.x || h.Cell.x > view.x + view.width) {
        h.Dir.x = -h.Dir.x;
        // Putting the hole back on the edge keeps an overshoot from flipping the direction again
        // on the next frame.
        h.Cell.x = std::clamp(h.Cell.x, view.x, view.x + view.width);
      }
      if (h.Cell.y < view.y || h.Cell.y > view.y + view.height) {
        h.Dir.y = -h.Dir.y;
        h.Cell.y = std::clamp(h.Cell.y, view.y, view.y + view.height);
      }
    }
    h.Tick -= dt;
    // A long frame takes several bites, so the rate does not depend on the frame rate.
    while (h.Tick <= 0) {
      h.Tick += kBite;
      Eat(h);
    }
    Draw(h);
  }
}

void AsteroidSingularity::OnFieldChanged() {
  for (Hole& h : holes_) {
    h.Alive = false;
    h.Budget = 0;
    Line(h.Ring).visible = Line(h.Halo).visible = Line(h.Core).visible = false;
  }
}

}  // namespace orv::events
