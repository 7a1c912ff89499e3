/*
 * Turns one shot into dated lists of solid cells and plays them back against the clock. Fire aims,
 * has Shape fix the geometry and times, and has Gather fill the lists; Advance ages the shot,
 * strikes what has come due and has Draw rebuild the beams. Shape and Gather also run on a scratch
 * shot when the build changes, which gives the rate model its cell count. The running shot in fx_
 * holds its own copies of the build values, so a build change leaves its geometry and timing
 * alone, while damage is read again each frame.
 */
#include "game/weapons/photon_cascade_attack.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// A node distance of at least one cell; an authored value past the framing reach is kept to it so
// a mistuned asset cannot make a shot walk a vast box.
float FiniteStep(float cells) {
  // std::clamp would hand a NaN straight through, so the finite test comes first. Gather divides
  // by this step, so it must never reach zero.
  return std::isfinite(cells) ? std::clamp(cells, 1.0f, weapons::ExoticAttack::MaxReachCells) : 1.0f;
}
// A positive angle turns x toward y: (0, 1) turned by 90 degrees becomes (-1, 0).
Vec2 Rotate(Vec2 v, float radians) {
  const float c = wmath::Cos(radians), s = wmath::Sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
}  // namespace

void PhotonCascadeAttack::OnBuildChanged() {
  const auto& t = Tuning;
  switch (Evo1()) {
    case 1:
      BuildRows = std::max(1, t.FineRows);
      Step = FiniteStep(t.FineStepCells);
      break;
    case 2:
      BuildRows = std::max(1, t.DeepRows);
      Step = FiniteStep(t.StepCells);
      break;
    default:
      BuildRows = std::max(1, t.Rows);
      Step = FiniteStep(t.StepCells);
      break;
  }
  Purge = Evo2() == 1;
  NodeBurst = Evo2() == 2;
  // One shot into unbroken rock, aimed straight in.
  PhotonCascadeFx probe;
  // Shape has to precede Gather, which reads the rows, times and purge flag from the shot, and it
  // in turn needs the four build fields set above.
  Shape(probe, {0.5f, 0.5f}, {0, 1});
  // With no grid to index, the key is made from the coordinates. It stays unique while x and y lie
  // in -4096..4095.
  Gather(probe, std::max(0.3f, Tuning.LineHalfWidthCells), [](int, int) { return true; },
         [](int x, int y) { return (x + 4096) + (y + 4096) * 8192; });
  float cells = static_cast<float>(probe.Cuts.size() + probe.Sweep.size());
  // Node blasts are in neither list, so their expected area is added per node: 3 rows have 4 * 5 /
  // 2 = 10 nodes.
  if (NodeBurst) cells += ExoticFxKit::RaggedDiscCells(probe.NodeBlast) * static_cast<float>(Nodes());
  ShotCells = std::max(1.0f, cells);
}

// With the default tuning, 3 rows take 0.07 * 3 + 0.14 = 0.35 s; the purge makes that 0.57 s, the
// node blasts 0.35 + 0.05 * 4 = 0.55 s.
float PhotonCascadeAttack::Duration() const {
  const auto rows = static_cast<float>(BuildRows);
  return Tuning.StepSeconds * rows + Tuning.HoldSeconds + (Purge ? Tuning.PurgeSeconds : 0) +
         (NodeBurst ? Tuning.NodeStepSeconds * (rows + 1) : 0);
}

// The last node row lies level, so the cosine gives the depth of the whole triangle and the sine
// its half width: 6.6 cells at 32 degrees give about 5.6 and 3.5.
Vec2 PhotonCascadeAttack::ReachBox() const {
  const float s = Tuning.SplitDegrees * wmath::kDegToRad;
  const float b = NodeBurst ? Tuning.NodeBlastCells : 0;
  return {b + wmath::Sin(s) * Extent(), b + wmath::Cos(s) * Extent()};
}

// The shot's cells are counted from its own lattice rather than estimated from the beam lengths:
// the estimate missed the cells that neighbouring beams share and the overlap of node blasts, so
// the damage per second shown was off by a third for some builds.
float PhotonCascadeAttack::ComputeEffectiveTargetsPerSecond() const {
  const float f = std::max(0.01f, Tuning.AreaFillFactor);
  return std::max(1.0f, f * ShotCells) / (Duration() + NominalRestSeconds());
}

void PhotonCascadeAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                               CreditEconomy*) {
  // EffectActive turns false when the beams start to retract, so a new shot may take over fx_
  // before the old one has parked.
  if (index > 0 || EffectActive()) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  if (!SupernovaFxKit::TryAim(origin, planet, 0, anchor, inward, dist)) return;
  PhotonCascadeFx& f = fx_;
  f.Alive = true;
  f.Parked = false;
  f.Grid = planet.Grid();
  f.CellSize = planet.CellSize();
  Shape(f, wmath::CellCentre(anchor), inward);
  f.Age = 0;
  f.EndedAt = -1;
  // fx_ is reused from shot to shot, so cursors left at the end of the old lists would skip
  // strikes in the new ones.
  f.CutCursor = f.SweepCursor = 0;
  f.NodeRowsFired = f.NodeRowsLit = 0;
  f.Kicked = false;
  f.Seed = SupernovaFxKit::RandomSeed();
  const run::MiningGrid& grid = *planet.Grid();
  Gather(f, std::max(0.3f, Tuning.LineHalfWidthCells), [&grid](int x, int y) { return grid.IsSolid(x, y); },
         [&grid](int x, int y) { return grid.Index(x, y); });
  Draw(planet, &ship);
  framing_radius_ = Framing(dist, planet);
  AddSpawnPoint(planet.CellCenterToWorld(anchor), {});
}

void PhotonCascadeAttack::Shape(PhotonCascadeFx& f, Vec2 apex, Vec2 inward) const {
  f.Apex = apex;
  const Vec2 in = SupernovaFxKit::SafeNormal(inward);
  const Vec2 dir = in.sqrMagnitude() < 1e-6f ? Vec2{0, 1} : in;
  // The lower bound keeps Left and Right well apart, which Gather needs to solve for lattice
  // coordinates. A NaN fails the comparison and std::min then returns its first argument, 60.
  const float split = (Tuning.SplitDegrees < 10 ? 10.0f : std::min(60.0f, Tuning.SplitDegrees)) * wmath::kDegToRad;
  f.Left = Rotate(dir, split);
  f.Right = Rotate(dir, -split);
  f.Rows = std::clamp(BuildRows, 1, PhotonCascadeFx::kMaxRows);
  f.Step = Step;
  f.StepSeconds = std::max(0.02f, Tuning.StepSeconds);
  f.Hold = std::max(0.0f, Tuning.HoldSeconds);
  f.Purge = Purge;
  f.PurgeSeconds = std::max(0.05f, Tuning.PurgeSeconds);
  f.NodeBurst = NodeBurst;
  f.NodeStepSeconds = std::max(0.02f, Tuning.NodeStepSeconds);
  f.NodeBlast = std::max(0.8f, Tuning.NodeBlastCells);
  const auto rows = static_cast<float>(f.Rows);
  // Default times with 3 rows: grown at 0.21 s, finisher at 0.35 s, done at 0.57 s with the purge.
  f.GrownAt = f.StepSeconds * rows;
  f.FinisherAt = f.GrownAt + f.Hold;
  f.DoneAt = f.FinisherAt + (f.Purge ? f.PurgeSeconds : 0) + (f.NodeBurst ? f.NodeStepSeconds * (rows + 1) : 0);
}

// Collects what the shot will strike and when, without dealing damage. Times count from the shot's
// start, and both lists end up sorted by them because Advance stops at the first entry not yet
// due.
template <typename Solid, typename Index>
void PhotonCascadeAttack::Gather(PhotonCascadeFx& f, float r, Solid&& solid, Index&& index) {
  f.Cuts.clear();
  f.Sweep.clear();
  f.Claimed.clear();
  f.Cuts.reserve(PhotonCascadeFx::kCutCapacity);
  f.Sweep.reserve(PhotonCascadeFx::kCutCapacity);
  // A beam claims the solid cells whose centres lie within r of it, each cell once for the shot.
  auto beam = [&](Vec2 p, Vec2 q, float start) {
    const Vec2 pq = q - p;
    const float len2 = pq.sqrMagnitude();
    if (len2 < 1e-8f) return;
    const int x0 = wmath::FloorToInt(std::min(p.x, q.x) - r), x1 = wmath::FloorToInt(std::max(p.x, q.x) + r);
    const int y0 = wmath::FloorToInt(std::min(p.y, q.y) - r), y1 = wmath::FloorToInt(std::max(p.y, q.y) + r);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        if (!solid(x, y)) continue;
        const Vec2 c = wmath::CellCentre({x, y});
        // h is how far along the beam the cell's nearest point lies, from 0 to 1, and also sets
        // the strike time: halfway along a beam of the second row gives 0.07 + 0.5 * 0.07 = 0.105
        // s.
        const float h = Clamp01(Vec2::Dot(c - p, pq) / len2);
        if ((c - (p + pq * h)).sqrMagnitude() > r * r) continue;
        // Rows are gathered in order of growth, so a cell shared by beams of two rows keeps the
        // earlier row's claim.
        if (!f.Claimed.insert(index(x, y)).second) continue;
        f.Cuts.push_back({x, y, start + h * f.StepSeconds});
      }
  };
  for (int a = 0; a < f.Rows; ++a) {
    const float start = f.StepSeconds * static_cast<float>(a);
    for (int c = 0; c <= a; ++c) {
      const Vec2 n = f.Node(c, a - c);
      beam(n, f.Node(c + 1, a - c), start);
      beam(n, f.Node(c, a - c + 1), start);
    }
  }
  std::stable_sort(f.Cuts.begin(), f.Cuts.end(), [](const auto& a, const auto& b) { return a.At < b.At; });
  if (!f.Purge) return;
  const float d = Cross(f.Left, f.Right);
  if (std::abs(d) < 1e-4f) return;
  // The far corners lie Step * Rows from the apex whatever the aim, so this square holds the
  // triangle at any angle: 6.6 cells give e = 8.
  const int e = static_cast<int>(std::ceil(f.Step * static_cast<float>(f.Rows))) + 1;
  const run::Cell base = wmath::CellUnder(f.Apex);
  const auto rows = static_cast<float>(f.Rows);
  for (int dy = -e; dy <= e; ++dy)
    for (int dx = -e; dx <= e; ++dx) {
      const int x = base.x + dx, y = base.y + dy;
      if (!solid(x, y)) continue;
      const Vec2 g = (wmath::CellCentre({x, y}) - f.Apex) / f.Step;
      // Solves g = Left * u + Right * v, so whole values of u and v fall on nodes. The triangle is
      // then u >= 0, v >= 0 and u + v <= rows, tested with a little slack for cells on its edge.
      const float u = (g.x * f.Right.y - g.y * f.Right.x) / d;
      const float v = (g.y * f.Left.x - g.x * f.Left.y) / d;
      if (u < -0.12f || v < -0.12f || u + v > rows + 0.12f) continue;
      // Claimed is not consulted, so a block that outlives its beam cut is struck again by the
      // bar. A cell with u + v = 1.5 of 3 rows is due halfway through the purge.
      f.Sweep.push_back({x, y, f.FinisherAt + Clamp01((u + v) / rows) * f.PurgeSeconds});
    }
  std::stable_sort(f.Sweep.begin(), f.Sweep.end(), [](const auto& a, const auto& b) { return a.At < b.At; });
}

void PhotonCascadeAttack::Strike(const PlanetFrame& planet, int x, int y, double damage) {
  PhotonCascadeFx& f = fx_;
  // The lists date from the moment of firing, and the block may have been broken since.
  if (!planet.Grid()->IsSolid(x, y)) return;
  ExoticFxKit::Hit(planet, x, y, damage, ExoticFxKit::WithAlpha(ExoticFxKit::Lime, 0.8f), 0.2f);
  if (SupernovaFxKit::Hash01(x, y, f.Seed) < PhotonCascadeFx::kEmberShare)
    ExoticFxKit::Ember(planet, x, y, f.Apex - wmath::CellCentre({x, y}), ExoticFxKit::Lime, 4);
}

// Row k holds the k + 1 nodes whose indices add up to k. As i stays below 31, k * 31 + i differs
// for each node of the shot.
void PhotonCascadeAttack::FireNodeRow(const PlanetFrame& planet, int k, double damage) {
  for (int i = 0; i <= k; ++i) {
    const run::Cell c = wmath::CellUnder(fx_.Node(i, k - i));
    ExoticFxKit::Blast(planet, c, fx_.NodeBlast, damage, k * 31 + i + fx_.Seed, &impacts_);
  }
}

void PhotonCascadeAttack::Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) {
  PhotonCascadeFx& f = fx_;
  if (f.Parked) return;
  // The gathered cells mean nothing on another grid. A default shot is parked and not alive, so
  // this also frees the weapon to fire again.
  if (!planet.Grid() || planet.Grid() != f.Grid) {
    f = PhotonCascadeFx{};
    return;
  }
  if (!(dt > 0)) return;
  f.Age += dt;
  if (f.EndedAt >= 0) {
    if (f.Age - f.EndedAt >= PhotonCascadeFx::kRetractSeconds) {
      f.Parked = true;
      f.Beams.clear();
    } else {
      Draw(planet, &ship);
    }
    return;
  }
  {
    const double damage = Damage();
    AttributionScope scope(Kind);
    // A long frame catches up on everything it passed, in time order.
    while (f.CutCursor < f.Cuts.size() && f.Age >= f.Cuts[f.CutCursor].At) {
      const auto& c = f.Cuts[f.CutCursor++];
      Strike(planet, c.X, c.Y, damage);
    }
    while (f.SweepCursor < f.Sweep.size() && f.Age >= f.Sweep[f.SweepCursor].At) {
      const auto& c = f.Sweep[f.SweepCursor++];
      Strike(planet, c.X, c.Y, damage);
    }
    if (f.NodeBurst && f.Age >= f.FinisherAt) {
      // Row 0 goes off as the finisher starts: 0.11 s in, at 0.05 s a row, floor(2.2) + 1 = 3 rows
      // are due. The cap counts one more node row than beam rows.
      const int due = std::min(f.Rows + 1, static_cast<int>(std::floor((f.Age - f.FinisherAt) / f.NodeStepSeconds)) + 1);
      while (f.NodeRowsFired < due) FireNodeRow(planet, f.NodeRowsFired++, damage);
    }
  }
  while (f.NodeRowsLit <= f.Rows && f.Age >= f.StepSeconds * static_cast<float>(f.NodeRowsLit)) {
    const int k = f.NodeRowsLit++;
    for (int j = 0; j <= k; ++j)
      ExoticFxKit::Glow(SupernovaFxKit::CellPointToWorld(planet, f.Node(j, k - j)),
                        ExoticFxKit::WithAlpha(ExoticFxKit::Lime, 0.7f), PhotonCascadeFx::kNodeGlowCells * f.CellSize,
                        0.14f);
  }
  if (!f.Kicked && f.Age >= f.GrownAt) {
    f.Kicked = true;
    ExoticFxKit::Shake(planet, PhotonCascadeFx::kKick);
  }
  // Tested after the strikes, so the frame that passes DoneAt still deals what was due. EndedAt
  // takes the real age, which gives the retraction its full time after a long frame.
  if (f.Age >= f.DoneAt) {
    f.Alive = false;
    f.EndedAt = f.Age;
  }
  Draw(planet, &ship);
}

void PhotonCascadeAttack::Draw(const PlanetFrame& planet, const PlayerShip* ship) {
  PhotonCascadeFx& f = fx_;
  f.Beams.clear();
  const float w = f.EndedAt < 0 ? 1.0f : 1 - Clamp01((f.Age - f.EndedAt) / PhotonCascadeFx::kRetractSeconds);
  auto beam = [&](Vec2 from_cell, Vec2 to_cell, float width) {
    if (width < 0.01f) return;
    f.Beams.push_back({SupernovaFxKit::CellPointToWorld(planet, from_cell), SupernovaFxKit::CellPointToWorld(planet, to_cell),
                       width});
  };
  if (ship && w * PhotonCascadeFx::kSourceShare >= 0.01f)
    f.Beams.push_back({ship->MuzzlePosition(), SupernovaFxKit::CellPointToWorld(planet, f.Apex),
                       w * PhotonCascadeFx::kSourceShare});
  for (int a = 0; a < f.Rows; ++a) {
    const float p = (f.Age - f.StepSeconds * static_cast<float>(a)) / f.StepSeconds;
    // Later rows start later still, so none of them has begun either.
    if (p <= 0) break;
    const float q = std::min(p, 1.0f);
    for (int c = 0; c <= a; ++c) {
      const Vec2 n = f.Node(c, a - c);
      beam(n, n + (f.Node(c + 1, a - c) - n) * q, w);
      beam(n, n + (f.Node(c, a - c + 1) - n) * q, w);
    }
  }
  // The bar joins the two edges at the same u + v at which Gather dated the cells, so the strikes
  // follow it.
  if (f.Purge && f.Age >= f.FinisherAt && f.Age < f.FinisherAt + f.PurgeSeconds) {
    const float s = Clamp01((f.Age - f.FinisherAt) / f.PurgeSeconds) * f.Step * static_cast<float>(f.Rows);
    beam(f.Apex + f.Left * s, f.Apex + f.Right * s, 1.3f);
  }
}

}  // namespace orv::weapons
