/*
 * Runs a shot that seats a polygon cage in the rock, strikes cells along its lattice lines, then
 * hits the solid cells inside it as it collapses. Fire fills the shared fx_ and seats the first
 * cage; after that Advance drives everything from elapsed time: pylons, lines, collapse, then the
 * next cage of the chain. A collapse can also start a shock of rings outside the outline, which
 * keeps its own clock and overlaps the next cage. The gathering templates serve both the live grid
 * and a dry run in OnBuildChanged that counts hits for the damage rate.
 */
#include "game/weapons/ion_cage_attack.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
using wmath::kPi;
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
Vec2 Rotate(Vec2 v, float radians) {
  const float c = wmath::Cos(radians), s = wmath::Sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
// Clamping h makes a point beyond either end measure to that end point. The floor on the divisor
// covers a == b, where the result is the distance to a.
float SegmentDistance(Vec2 q, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float h = Clamp01(Vec2::Dot(q - a, ab) / std::max(1e-6f, ab.sqrMagnitude()));
  return (q - (a + ab * h)).magnitude();
}
Vec2 NormalOr(Vec2 v, Vec2 fallback) {
  const float sq = v.sqrMagnitude();
  return sq <= 1e-6f ? fallback : v / std::sqrt(sq);
}
}  // namespace

// ---- Geometry

Vec2 IonCageFx::Corner(int i) const {
  // Corner 0 lies along Apex and the result is relative to Centre. The double modulo wraps
  // negative indices too: with six sides, 7 gives 1 and -1 gives 5.
  const int k = ((i % Sides) + Sides) % Sides;
  return Rotate(Apex, -static_cast<float>(k) * 2 * kPi / static_cast<float>(Sides)) * Radius;
}

void IonCageFx::LineEnds(int k, Vec2& a, Vec2& b) const {
  if (Sides == 3) {
    a = Corner(k);
    b = a * -wmath::Cos(kPi / 3);  // the midpoint of the opposite edge
  } else if (k < 6) {
    a = Corner(k);
    b = Corner(k + 2);
  } else {
    a = Corner(k - 6);
    b = Corner(k - 3);
  }
}

// Signed distance to the line of the edge that faces q, negative inside. The angle from the apex
// is folded into one wedge between two corners, so one edge formula serves them all. For a hexagon
// of radius 4, a point 4 out along the apex gives 0, while 4 out towards the middle of an edge
// gives 4 - 3.46 = 0.54, just outside.
float IonCageFx::OutlineOf(Vec2 q, Vec2 apex, int sides, float radius) {
  const float len = q.magnitude();
  if (len < 1e-4f) return -radius;
  float theta = wmath::Atan2(q.y, q.x) - wmath::Atan2(apex.y, apex.x);
  while (theta < 0) theta += 2 * kPi;
  while (theta >= 2 * kPi) theta -= 2 * kPi;
  const float w = 2 * kPi / static_cast<float>(sides);
  const float phi = std::clamp(theta - w * std::floor(theta / w), 0.0f, w);
  return len * wmath::Cos(phi - w / 2) - radius * wmath::Cos(w / 2);
}

// Lists are filled from the rock as it stands at the call. A cell near several lines enters each
// of their lists as well as Inside, so one cage can hit it several times.
template <typename Solid>
void IonCageAttack::GatherCage(IonCageFx& f, Solid&& solid) {
  f.Inside.clear();
  for (int k = 0; k < f.Lines; ++k) f.LineCells[static_cast<std::size_t>(k)].clear();
  // The extra cell allows for Centre lying anywhere within its base cell. A radius of 3.2 scans 5
  // cells each way.
  const int e = static_cast<int>(std::ceil(f.Radius)) + 1;
  const run::Cell base = wmath::CellUnder(f.Centre);
  for (int dy = -e; dy <= e; ++dy)
    for (int dx = -e; dx <= e; ++dx) {
      const int x = base.x + dx, y = base.y + dy;
      if (!solid(x, y)) continue;
      const Vec2 q = wmath::CellCentre({x, y}) - f.Centre;
      if (f.Outline(q) > IonCageFx::kInsideTolerance) continue;
      f.Inside.push_back({x, y});
      for (int k = 0; k < f.Lines; ++k) {
        Vec2 a, b;
        f.LineEnds(k, a, b);
        if (SegmentDistance(q, a, b) <= IonCageFx::kLineReachCells) f.LineCells[static_cast<std::size_t>(k)].push_back({x, y});
      }
    }
}

template <typename Solid>
void IonCageAttack::GatherShock(IonCageFx& f, Solid&& solid) {
  for (auto& ring : f.Rings) ring.clear();
  const int rings = f.ShockRings;
  const int e = rings + static_cast<int>(std::ceil(f.Radius)) + 1;
  const run::Cell base = wmath::CellUnder(f.ShockCentre);
  for (int dy = -e; dy <= e; ++dy)
    for (int dx = -e; dx <= e; ++dx) {
      const int x = base.x + dx, y = base.y + dy;
      if (!solid(x, y)) continue;
      const float d = IonCageFx::OutlineOf(wmath::CellCentre({x, y}) - f.ShockCentre, f.ShockApex, f.Sides, f.Radius);
      // Cells up to the tolerance belong to the cage, so the shock starts where the collapse stops
      // and the two never share a cell.
      if (d <= IonCageFx::kInsideTolerance || d > static_cast<float>(rings) + IonCageFx::kInsideTolerance) continue;
      // With the tolerance taken off, a distance of 0.3 or 1.0 falls in ring 0 and 1.2 in ring 1.
      // The clamp guards the index against rounding at the ends.
      const int ring = std::clamp(static_cast<int>(std::ceil(d - IonCageFx::kInsideTolerance)) - 1, 0, rings - 1);
      f.Rings[static_cast<std::size_t>(ring)].push_back({x, y});
    }
}

// ---- Build and rate

void IonCageAttack::OnBuildChanged() {
  const auto& t = Tuning;
  Sides = Evo1() == 1 ? 6 : 3;
  // The finite test just below has to come before the clamp: clamp lets NaN through, and the
  // gathering code casts the rounded-up radius to int.
  Radius = Evo1() == 1 ? t.HexRadiusCells : t.RadiusCells;
  // A mistuned asset keeps the cage to the framing reach.
  Radius = std::isfinite(Radius) ? std::clamp(Radius, 0.0f, ExoticAttack::MaxReachCells) : 3.2f;
  Cages = Evo1() == 2 ? std::clamp(t.ChainCount, 2, 9) : 1;
  Lattice = Evo2() == 1;
  Shock = Evo2() == 2 ? std::clamp(t.ShockCells, 1, IonCageFx::kMaxShockRings) : 0;
  // One cage seated in unbroken rock, pointing straight in.
  IonCageFx probe;
  probe.Sides = Sides;
  // The same floor as in Fire, so the cells counted here belong to a cage of the size that is
  // really seated.
  probe.Radius = std::max(2.0f, Radius);
  probe.Lines = LatticeLines();
  probe.ShockRings = Shock;
  probe.Centre = probe.ShockCentre = {0.5f, 0.5f};
  probe.Apex = probe.ShockApex = {0, 1};
  const auto always = [](int, int) { return true; };
  GatherCage(probe, always);
  std::size_t cells = probe.Inside.size();
  // This counts hits, not distinct cells: 30 cells inside plus three lines of 8 make 54. Shock
  // rings are added per cage too, since each collapse starts a shock.
  for (int k = 0; k < probe.Lines; ++k) cells += probe.LineCells[static_cast<std::size_t>(k)].size();
  if (Shock > 0) {
    GatherShock(probe, always);
    for (const auto& ring : probe.Rings) cells += ring.size();
  }
  ShotCells = std::max(1.0f, static_cast<float>(Cages) * static_cast<float>(cells));
}

// Mirrors the timeline that Seat and Advance play out, so a change to the phases there belongs
// here as well. Chained cages replace forming and charging with the single ChainSeconds.
float IonCageAttack::CageSeconds(std::int32_t index) const {
  const float phases = index == 0 ? Tuning.FormSeconds + Tuning.ChargeSeconds : Tuning.ChainSeconds;
  return phases + static_cast<float>(LatticeLines()) * Tuning.LatticeLineSeconds + IonCageFx::CollapseSeconds;
}

// The shock counts once because earlier shocks run while the next cage is building; the last one
// alone can hold up the end of the shot.
float IonCageAttack::Duration() const {
  float d = 0;
  for (std::int32_t i = 0; i < Cages; ++i) d += CageSeconds(i);
  return d + (Shock >= 1 ? IonCageFx::ShockSeconds : 0);
}

std::int32_t IonCageAttack::BuryCells() const {
  return static_cast<std::int32_t>(std::nearbyint(Radius * (Sides == 6 ? 1.0f : 0.55f)));
}

// Chained cages alternate sides, so the farthest is Cages / 2 steps out in whole numbers: 1 step
// for three cages, 2 for four.
float IonCageAttack::ReachCells() const {
  return Radius + static_cast<float>(Shock) +
         (Cages >= 2 ? Radius * static_cast<float>(Cages / 2) * IonCageFx::ChainStep : 0);
}

Vec2 IonCageAttack::ReachBox() const {
  return {ReachCells(), Radius * (Sides == 6 ? 2.0f : 1.55f) + static_cast<float>(Shock)};
}

// The shot's cells are counted from its own cage rather than from the polygon's area: the area
// missed the cells the lattice lines share and the shock's rings, so the damage per second shown
// was off by up to half for some builds.
float IonCageAttack::ComputeEffectiveTargetsPerSecond() const {
  return std::max(1.0f, std::max(0.01f, Tuning.AreaFillFactor) * ShotCells) / (Duration() + NominalRestSeconds());
}

// ---- Firing

void IonCageAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                         CreditEconomy*) {
  if (index > 0 || EffectActive()) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  // A failed aim leaves before fx_ is touched, so the previous effect's state stays as it was.
  if (!SupernovaFxKit::TryAim(origin, planet, BuryCells(), anchor, inward, dist)) return;
  const int side = FlightSide(ship.Heading(), inward);
  IonCageFx& f = fx_;
  f.Alive = true;
  f.Parked = false;
  f.Grid = planet.Grid();
  f.CellSize = planet.CellSize();
  f.PlanetCentre = planet.WorldToCell(planet.WorldCenter());
  f.WorldOrigin = SupernovaFxKit::CellPointToWorld(planet, {0, 0});
  // Perpendicular to the inward direction. The sign from FlightSide decides which side the second
  // cage takes, as the chain's first offset is positive.
  f.Tangent = NormalOr(Vec2{-inward.y, inward.x} * static_cast<float>(side), {1, 0});
  f.Sides = Sides == 6 ? 6 : 3;
  f.Radius = std::max(2.0f, Radius);
  f.Cages = std::max(1, Cages);
  f.Lines = LatticeLines();
  f.ShockRings = std::clamp(Shock, 0, IonCageFx::kMaxShockRings);
  f.Spacing = std::max(0.02f, Tuning.LatticeLineSeconds);
  f.CageIndex = 0;
  f.ChainDone = false;
  f.Age = 0;
  f.EndedAt = -1;
  f.ShockLive = f.ShockShown = false;
  f.Flow = EngineRandom::Range(0.0f, 1.0f);
  f.Seed = SupernovaFxKit::RandomSeed();
  f.FirstCentre = wmath::CellCentre(anchor);
  // Seat reads CageIndex for its timing and the sides, radius and line count for its cell lists,
  // so it has to follow those assignments.
  Seat(planet, f.FirstCentre, NormalOr(inward, {0, 1}));
  framing_radius_ = Framing(dist, planet);
  AddSpawnPoint(planet.CellCenterToWorld(anchor), {});
}

// Restarts the per-cage clock and counters and takes a fresh snapshot of solid cells. Shock fields
// are left alone because the previous cage's shock may still be running.
void IonCageAttack::Seat(const PlanetFrame& planet, Vec2 centre, Vec2 apex) {
  IonCageFx& f = fx_;
  f.Centre = centre;
  f.Apex = apex;
  f.T = 0;
  f.Pylons = f.NextLine = 0;
  f.Collapsed = false;
  if (f.CageIndex == 0) {
    f.Form = std::max(0.1f, Tuning.FormSeconds);
    f.Charge = std::max(0.1f, Tuning.ChargeSeconds);
  } else {
    const float c = std::max(0.1f, Tuning.ChainSeconds);
    // The split adds up to the whole chain time: 1 second becomes 0.45 forming and 0.55 charging.
    f.Form = 0.45f * c;
    f.Charge = 0.55f * c;
  }
  const run::MiningGrid& grid = *planet.Grid();
  GatherCage(f, [&grid](int x, int y) { return grid.IsSolid(x, y); });
  f.CageShown = true;
  DrawCage();
}

void IonCageAttack::FireLine(const PlanetFrame& planet, int k) {
  const double damage = Damage();
  AttributionScope scope(Kind);
  for (const run::Cell c : fx_.LineCells[static_cast<std::size_t>(k)])
    ExoticFxKit::Hit(planet, c.x, c.y, damage, ExoticFxKit::WithAlpha(ExoticFxKit::Hot, 0.9f), 0.2f);
}

void IonCageAttack::Collapse(const PlanetFrame& planet) {
  IonCageFx& f = fx_;
  f.Collapsed = true;
  const run::MiningGrid& grid = *planet.Grid();
  {
    const double damage = Damage();
    AttributionScope scope(Kind);
    const Color tint = ExoticFxKit::WithAlpha(wmath::Toward(ExoticFxKit::Lime, ExoticFxKit::Hot, 0.5f), 0.95f);
    const Color chip = wmath::Toward(ExoticFxKit::Lime, ExoticFxKit::Hot, 0.4f);
    const Vec2 centre_world = SupernovaFxKit::CellPointToWorld(planet, f.Centre);
    for (const run::Cell c : f.Inside) {
      // Inside was gathered when the cage was seated, and the lattice lines or other hits may have
      // broken cells since.
      if (!grid.IsSolid(c.x, c.y)) continue;
      ExoticFxKit::Hit(planet, c.x, c.y, damage, tint, 0.26f);
      if (SupernovaFxKit::Hash01(c.x, c.y, f.Seed + f.CageIndex) < IonCageFx::kEmberShare) {
        const Vec2 at = planet.CellCenterToWorld(c.x, c.y);
        SupernovaCellFx::ThrowChip(at, (centre_world - at) / 0.169f, chip, f.CellSize * EngineRandom::Range(0.22f, 0.36f),
                                   0.1625f);
      }
    }
  }
  ExoticFxKit::Glow(SupernovaFxKit::CellPointToWorld(planet, f.Centre), ExoticFxKit::WithAlpha(ExoticFxKit::Hot, 0.6f),
                    f.Radius * 1.5f * f.CellSize, 0.2f);
  ExoticFxKit::Shake(planet, IonCageFx::kCollapseShake);
  if (f.ShockRings > 0) StartShock(grid);
}

void IonCageAttack::NextCage(const PlanetFrame& planet) {
  IonCageFx& f = fx_;
  const int n = ++f.CageIndex;
  if (n < f.Cages) {
    // Offsets zigzag outwards from the first cage: n = 1, 2, 3, 4 gives +1, -1, +2, -2.
    const int o = n % 2 == 1 ? (n + 1) / 2 : -n / 2;
    const Vec2 search = f.FirstCentre + f.Tangent * (static_cast<float>(o) * f.Radius * IonCageFx::ChainStep);
    // If no solid cell is found near the spot, the chain ends here, even with cages left to place.
    if (const auto cell = planet.Grid()->FindNearestSolid(search, 6)) {
      const Vec2 centre = wmath::CellCentre(*cell);
      const Vec2 to_centre = f.PlanetCentre - centre;
      // Each cage points at the planet's centre from its own position. One seated practically on
      // that centre has no such direction and keeps the previous apex.
      const Vec2 apex = to_centre.sqrMagnitude() <= 0.01f ? f.Apex : to_centre.normalized();
      Seat(planet, centre, apex);
      return;
    }
  }
  f.ChainDone = true;
  f.CageShown = false;
}

void IonCageAttack::StartShock(const run::MiningGrid& grid) {
  IonCageFx& f = fx_;
  f.ShockLive = f.ShockShown = true;
  // Centre and apex are copied because NextCage moves the cage's own while these rings are still
  // spreading.
  f.ShockCentre = f.Centre;
  f.ShockApex = f.Apex;
  f.ShockT = 0;
  f.ShockNext = 0;
  GatherShock(f, [&grid](int x, int y) { return grid.IsSolid(x, y); });
  f.ShockScale = 1;
  f.ShockFade = 1;
}

void IonCageAttack::AdvanceShock(float dt, const PlanetFrame& planet) {
  IonCageFx& f = fx_;
  f.ShockT += dt;
  const float u = Clamp01(f.ShockT / IonCageFx::ShockSeconds);
  const int rings = f.ShockRings;
  // Ring k strikes at the middle of its share of the time: with four rings at 0.125, 0.375, 0.625
  // and 0.875. All are therefore due before u reaches 1, and the loop catches up on several after
  // a long tick.
  while (f.ShockNext < rings && u >= (static_cast<float>(f.ShockNext) + 0.5f) / static_cast<float>(rings)) {
    const int k = f.ShockNext++;
    const float g = 1 - static_cast<float>(k) / static_cast<float>(std::max(1, rings));
    const Color tint = ExoticFxKit::WithAlpha(wmath::Toward(ExoticFxKit::Deep, ExoticFxKit::Lime, g), 0.5f + 0.35f * g);
    const double damage = Damage();
    AttributionScope scope(Kind);
    for (const run::Cell c : f.Rings[static_cast<std::size_t>(k)]) {
      if (!planet.Grid()->IsSolid(c.x, c.y)) continue;
      ExoticFxKit::Hit(planet, c.x, c.y, damage, tint, 0.26f);
      if (SupernovaFxKit::Hash01(c.x, c.y, k + f.Seed + 50) < 0.2f)
        ExoticFxKit::Ember(planet, c.x, c.y, wmath::CellCentre(c) - f.ShockCentre, ExoticFxKit::Lime, 4.5f);
    }
  }
  // The outline ends half a cell beyond the last ring: radius 4 with two rings grows to 6.5 / 4 =
  // 1.625 times its size, quickly at first and then slowing.
  const float grow = (f.Radius + static_cast<float>(rings) + 0.5f) / f.Radius - 1;
  f.ShockScale = 1 + (1 - (1 - u) * (1 - u)) * grow;
  f.ShockFade = 1 - u * u;
  if (u >= 1) f.ShockLive = f.ShockShown = false;
}

void IonCageAttack::Advance(float dt, PlayerShip&, const PlanetFrame& planet) {
  IonCageFx& f = fx_;
  if (f.Parked) return;
  // The stored cell lists describe the grid the shot was fired on, so a missing or different grid
  // drops the whole effect.
  if (!planet.Grid() || planet.Grid() != f.Grid) {
    f = IonCageFx{};
    return;
  }
  // Written this way round, the test turns away NaN as well as zero and negative steps.
  if (!(dt > 0)) return;
  f.Flow += 0.9f * dt;
  f.Age += dt;
  // Runs ahead of the early returns below, so the last shock can finish after the chain is done. A
  // shock started later in this tick first moves on the next one.
  if (f.ShockLive) AdvanceShock(dt, planet);
  if (f.EndedAt >= 0) {
    if (f.Age - f.EndedAt >= IonCageFx::kLingerSeconds) {
      f.Parked = true;
      f.CageShown = f.ShockShown = false;
    }
    return;
  }
  if (f.ChainDone) {
    // Alive drops once the last shock is over, but Parked stays false so that this method keeps
    // running through the linger time.
    if (!f.ShockLive) {
      f.Alive = false;
      f.EndedAt = f.Age;
    }
    return;
  }
  f.T += dt;
  const float sides = static_cast<float>(f.Sides);
  // Pylons are spread evenly over the first kPylonShare of the forming time. The first is due at
  // once, and the fourth of six halfway through that share.
  while (f.Pylons < f.Sides && f.T >= IonCageFx::kPylonShare * f.Form * static_cast<float>(f.Pylons) / sides) {
    const Vec2 corner = f.Centre + f.Corner(f.Pylons++);
    const Vec2 world = SupernovaFxKit::CellPointToWorld(planet, corner);
    impacts_.Flash(world, ExoticFxKit::Lime, 1.6f);
    ExoticFxKit::Glow(world, ExoticFxKit::WithAlpha(ExoticFxKit::Hot, 0.7f), 2.2f * f.CellSize, 0.16f);
    const run::Cell c = wmath::CellUnder(corner);
    if (planet.Grid()->IsSolid(c.x, c.y))
      SupernovaCellFx::Light(planet, c.x, c.y, ExoticFxKit::WithAlpha(ExoticFxKit::Lime, 0.9f), 0.3f);
  }
  const float charged = f.Form + f.Charge;
  while (f.NextLine < f.Lines && f.T >= charged + f.Spacing * static_cast<float>(f.NextLine)) FireLine(planet, f.NextLine++);
  const float collapse_at = charged + static_cast<float>(f.Lines) * f.Spacing;
  if (!f.Collapsed && f.T >= collapse_at) Collapse(planet);
  // The return skips DrawCage because Seat has already drawn the new cage, or the cage is now
  // hidden. Time beyond this point is not carried over, as Seat restarts T at 0.
  if (f.Collapsed && f.T >= collapse_at + IonCageFx::CollapseSeconds) {
    impacts_.Burst(SupernovaFxKit::CellPointToWorld(planet, f.Centre), ExoticFxKit::Lime, f.Radius * 0.18f + 1, 8);
    NextCage(planet);
    return;
  }
  DrawCage();
}

// Derives the drawing values from T and Collapsed alone, with nothing accumulated between ticks.
// The floors on the divisors keep very short phases from dividing by zero.
void IonCageAttack::DrawCage() {
  IonCageFx& f = fx_;
  const float lattice = f.Spacing * static_cast<float>(f.Lines);
  f.PylonA = Clamp01(f.T / std::max(0.01f, IonCageFx::kPylonShare * f.Form));
  f.DrawA = Clamp01((f.T - 0.192f * f.Form) / std::max(0.01f, f.Form - 0.192f * f.Form));
  const float charge = Clamp01((f.T - f.Form) / std::max(0.01f, f.Charge));
  f.ChargeA = charge * charge;
  f.LatticeA = lattice > 0 ? Clamp01((f.T - f.Form - f.Charge) / lattice) : 0;
  const float k = Clamp01((f.T - f.Form - f.Charge - lattice) / IonCageFx::CollapseSeconds);
  f.FlashA = f.Collapsed ? 1 - k : 0;
  // The shrink speeds up as it goes: scale is 0.765 halfway through the collapse and 0.06 at its
  // end.
  f.CageScale = f.Collapsed ? 1 - 0.94f * std::min(1.0f, k * k) : 1;
}

}  // namespace orv::weapons
