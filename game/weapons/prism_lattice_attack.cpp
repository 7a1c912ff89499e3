/*
 * Lays a timed schedule of rows and columns over a square of cells and strikes the blocks along
 * each line as its time comes. Fire aims and writes the whole schedule; Advance then walks it with
 * NextLine, passes each line to Cut and, once the lines are done, lets SweepTo follow the diagonal
 * front. Positions are kept in lattice units that grow away from the ship through the signs Sx and
 * Sy, which Fire, SweepTo and Draw must apply alike. SweepFront serves both the damage and the
 * drawing, so the two stay in step.
 */
#include "game/weapons/prism_lattice_attack.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
}  // namespace

// The front is a value of u + v, from corner to corner of the square: with Half 4 it runs from -9
// to 9 and stands at 0 halfway through. The resting value lies below the near corner, so Draw
// clips nothing before the sweep.
float PrismLatticeFx::SweepFront() const {
  const float e = static_cast<float>(Half) + 0.5f;
  if (!Sweep || Age <= GridEnd) return -2 * e - 1;
  return e * 4 * Clamp01((Age - GridEnd) / SweepSeconds) - 2 * e;
}

// A sweep has wiped every line by the time it ends, so nothing lingers. Otherwise both the
// outline's fade and the life of the last line must run out.
float PrismLatticeFx::LastVisibleAt() const {
  return Sweep ? EndedAt : std::max(EndedAt + kOutroSeconds, GridEnd + LineLife);
}

void PrismLatticeAttack::OnBuildChanged() {
  const auto& t = Tuning;
  Half = std::clamp(Evo1() == 2 ? t.WideHalfSizeCells : t.HalfSizeCells, 1, PrismLatticeFx::kMaxHalf);
  // A spacing of at least 2 leaves a gap for the second weave, which starts one cell in, and keeps
  // the line counts from dividing by zero.
  Spacing = std::max(2, Evo1() == 1 ? t.FineSpacingCells : t.SpacingCells);
  Sweep = Evo2() == 1;
  SecondWeave = Evo2() == 2;
}

// By default 3 rows and 3 columns take 0.07 * 6 = 0.42 s; the second weave adds 0.12 + 0.42 s, the
// sweep 0.5 s.
float PrismLatticeAttack::Duration() const {
  float d = Tuning.LineSeconds * 2 * static_cast<float>(LinesEachWay());
  if (SecondWeave) d += Tuning.WeavePauseSeconds + Tuning.LineSeconds * 2 * static_cast<float>(WeaveLinesEachWay());
  if (Sweep) d += Tuning.SweepSeconds;
  return d;
}

// The second weave clears the struck set, so it strikes its own crossings again: its cells are
// counted whole, where the published model took the first pass's crossings off them.
float PrismLatticeAttack::ComputeEffectiveTargetsPerSecond() const {
  const auto n = static_cast<float>(LinesEachWay()), m = static_cast<float>(WeaveLinesEachWay());
  const auto side = static_cast<float>(2 * Half + 1);
  // The n * n crossings belong to a row and a column but are struck once: 3 lines each way on a
  // side of 9 give 54 - 9 = 45 cells.
  float cells = 2 * n * side - n * n;
  if (SecondWeave) cells += 2 * m * side - m * m;
  if (Sweep) cells += side * side;
  return std::max(1.0f, cells * std::max(0.01f, Tuning.AreaFillFactor)) / (Duration() + NominalRestSeconds());
}

void PrismLatticeAttack::Fire(const AttackOrigin& origin, int index, PlayerShip&, const PlanetFrame& planet,
                              CreditEconomy*) {
  if (index > 0 || EffectActive()) return;
  run::Cell centre;
  Vec2 inward;
  float dist = 0;
  if (!SupernovaFxKit::TryAim(origin, planet, Half, centre, inward, dist)) return;
  PrismLatticeFx& f = fx_;
  f.Alive = true;
  f.Parked = false;
  f.Grid = planet.Grid();
  f.CellSize = planet.CellSize();
  f.WorldOrigin = SupernovaFxKit::CellPointToWorld(planet, {0, 0});
  f.Centre = centre;
  f.Half = std::clamp(Half, 1, PrismLatticeFx::kMaxHalf);
  // An inward x between -0.3 and 0 still counts as positive, so slight changes around a vertical
  // aim do not flip the column order.
  f.Sx = inward.x < -0.3f ? -1 : 1;
  f.Sy = inward.y < 0 ? -1 : 1;
  f.LineLife = std::max(0.1f, Tuning.LineLifeSeconds);
  f.Sweep = Sweep;
  f.SweepSeconds = std::max(0.1f, Tuning.SweepSeconds);
  f.NextLine = 0;
  f.SweepReached = -2 * f.Half;
  f.Kicked = false;
  f.Age = 0;
  f.EndedAt = -1;
  f.Seed = SupernovaFxKit::RandomSeed();
  f.Struck.clear();
  f.Schedule.clear();
  const int p = std::max(2, Spacing);
  const float l = std::max(0.02f, Tuning.LineSeconds);
  float t = 0;
  // Rows and columns alternate, one every l seconds, from the near side on. With Half 4 and
  // spacing 3, s takes 0, 3 and 6, then 1, 4 and 7 in the second weave. If Sy is -1, the first row
  // gets offset +4, the side the shot comes from.
  auto pass = [&](int from) {
    for (int s = from; s <= 2 * f.Half; s += p) {
      f.Schedule.push_back({false, f.Sy * (s - f.Half), t});
      f.Schedule.push_back({true, f.Sx * (s - f.Half), t + l});
      t += 2 * l;
    }
  };
  pass(0);
  // Marks the first line of the second weave. Without one it equals the schedule's size, an index
  // NextLine never has when a line is cut.
  f.FirstPass = f.Schedule.size();
  if (SecondWeave) {
    t += std::max(0.0f, Tuning.WeavePauseSeconds);
    pass(1);
  }
  f.GridEnd = t;
  f.DoneAt = t + (f.Sweep ? f.SweepSeconds : 0);
  Draw();
  framing_radius_ = Framing(dist, planet);
  AddSpawnPoint(planet.CellCenterToWorld(centre), {});
}

void PrismLatticeAttack::Strike(const PlanetFrame& planet, int x, int y, double damage) {
  PrismLatticeFx& f = fx_;
  const run::MiningGrid& grid = *planet.Grid();
  // Struck keeps a block at a crossing from taking damage from both its row and its column within
  // one pass.
  if (!grid.IsSolid(x, y) || !f.Struck.insert(grid.Index(x, y)).second) return;
  ExoticFxKit::Hit(planet, x, y, damage, ExoticFxKit::WithAlpha(ExoticFxKit::Lime, 0.8f), 0.2f);
  if (SupernovaFxKit::Hash01(x, y, f.Seed) < PrismLatticeFx::kEmberShare) {
    const Vec2 out{static_cast<float>(x - f.Centre.x), static_cast<float>(y - f.Centre.y)};
    ExoticFxKit::Ember(planet, x, y, out.sqrMagnitude() > 0 ? out : Vec2{0, 1}, ExoticFxKit::Lime, 4);
  }
}

void PrismLatticeAttack::Cut(const PlanetFrame& planet, const PrismLatticeFx::Line& line, double damage) {
  const PrismLatticeFx& f = fx_;
  for (int i = -f.Half; i <= f.Half; ++i) {
    if (line.Down)
      Strike(planet, f.Centre.x + line.Offset, f.Centre.y + i, damage);
    else
      Strike(planet, f.Centre.x + i, f.Centre.y + line.Offset, damage);
  }
}

// Strikes the diagonals the front has passed since the last call. SweepReached is the next one
// due, so no diagonal is struck twice, however the frames fall. Blocks the lines have already hit
// are struck again, since Struck is cleared first.
void PrismLatticeAttack::SweepTo(const PlanetFrame& planet, double damage) {
  PrismLatticeFx& f = fx_;
  f.Struck.clear();
  const float front = f.SweepFront();
  const int last = std::min(2 * f.Half, static_cast<int>(std::floor(front)));
  for (int i = f.SweepReached; i <= last; ++i) {
    for (int j = -f.Half; j <= f.Half; ++j) {
      // j is the step across and i - j the step down in lattice units; a diagonal near a corner
      // has only a few cells inside the square.
      if (i - j < -f.Half || i - j > f.Half) continue;
      const int x = f.Centre.x + j * f.Sx, y = f.Centre.y + f.Sy * (i - j);
      const run::MiningGrid& grid = *planet.Grid();
      if (!grid.IsSolid(x, y) || !f.Struck.insert(grid.Index(x, y)).second) continue;
      ExoticFxKit::Hit(planet, x, y, damage, ExoticFxKit::WithAlpha(ExoticFxKit::Lime, 0.8f), 0.1f);
    }
    f.SweepReached = i + 1;
  }
}

void PrismLatticeAttack::Advance(float dt, PlayerShip&, const PlanetFrame& planet) {
  PrismLatticeFx& f = fx_;
  if (f.Parked) return;
  if (!planet.Grid() || planet.Grid() != f.Grid) {
    f = PrismLatticeFx{};
    return;
  }
  if (!(dt > 0)) return;
  f.Age += dt;
  if (f.EndedAt >= 0) {
    if (f.Age >= f.LastVisibleAt()) {
      f.Parked = true;
      f.Beams.clear();
      return;
    }
    Draw();
    return;
  }
  {
    const double damage = Damage();
    AttributionScope scope(Kind);
    while (f.NextLine < f.Schedule.size() && f.Age >= f.Schedule[f.NextLine].At) {
      // Must happen before the weave's first line is cut, or its crossings with the first pass
      // would be skipped.
      if (f.NextLine == f.FirstPass) f.Struck.clear();  // the second weave is a pass of its own
      Cut(planet, f.Schedule[f.NextLine++], damage);
    }
    if (f.Sweep && f.Age > f.GridEnd) SweepTo(planet, damage);
  }
  if (!f.Kicked && f.Age >= f.GridEnd) {
    f.Kicked = true;
    ExoticFxKit::Shake(planet, PrismLatticeFx::kKick);
  }
  // The front stops at 2 * Half + 1, past the last diagonal, so the frame that reaches DoneAt has
  // already struck whatever remained.
  if (f.Age >= f.DoneAt) {
    if (f.Sweep) ExoticFxKit::Shake(planet, PrismLatticeFx::kSweepKick);
    f.Alive = false;
    f.EndedAt = f.Age;
  }
  Draw();
}

void PrismLatticeAttack::Draw() {
  PrismLatticeFx& f = fx_;
  f.Beams.clear();
  const float e = static_cast<float>(f.Half) + 0.5f;
  const float front = f.SweepFront();
  auto point = [&](float u, float v) {
    const Vec2 cell{static_cast<float>(f.Centre.x) + 0.5f + u * static_cast<float>(f.Sx),
                    static_cast<float>(f.Centre.y) + 0.5f + v * static_cast<float>(f.Sy)};
    return f.WorldOrigin + cell * f.CellSize;
  };
  // Only the part ahead of the front is drawn, so the sweep wipes lines and outline from the near
  // corner.
  auto row = [&](float v, float width) {
    const float u0 = std::max(-e, front - v);
    if (width >= 0.01f && e > u0) f.Beams.push_back({point(u0, v), point(e, v), width});
  };
  auto column = [&](float u, float width) {
    const float v0 = std::max(-e, front - u);
    if (width >= 0.01f && e > v0) f.Beams.push_back({point(u, v0), point(u, e), width});
  };
  const float outline = !f.Sweep && f.EndedAt >= 0
                            ? PrismLatticeFx::kOutlineWidth * (1 - Clamp01((f.Age - f.EndedAt) / PrismLatticeFx::kOutroSeconds))
                            : PrismLatticeFx::kOutlineWidth;
  row(-e, outline);
  row(e, outline);
  column(-e, outline);
  column(e, outline);
  for (std::size_t i = 0; i < f.NextLine && i < f.Schedule.size(); ++i) {
    const auto& line = f.Schedule[i];
    float width = 1 - (f.Age - line.At) / f.LineLife;
    // With a sweep to come, lines stop thinning at this width and wait for the front to remove
    // them.
    if (f.Sweep) width = std::max(width, PrismLatticeFx::kWaitingWidth);
    if (line.Down)
      column(static_cast<float>(line.Offset * f.Sx), width);
    else
      row(static_cast<float>(line.Offset * f.Sy), width);
  }
  if (f.Sweep && f.Alive && f.Age > f.GridEnd) {
    // The bar is the part of u + v = front inside the square: with e = 4.5 and front 3, u runs
    // from -1.5 to 4.5.
    const float u0 = std::max(-e, front - e), u1 = std::min(e, front + e);
    if (u1 > u0) f.Beams.push_back({point(u0, front - u0), point(u1, front - u1), PrismLatticeFx::kSweepWidth});
  }
}

}  // namespace orv::weapons
