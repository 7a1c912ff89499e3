/*
 * Runs five area weapons against the mining grid, together with the aiming, ragged disc, blast and
 * particle helpers they share. The black hole, nebula and quasar each own one effect and refuse to
 * fire while it is active; starfall and the void seekers keep pools of volleys and seekers that
 * can overlap. In all five, Fire aims with TryAim and fills the effect's state, and later calls to
 * Advance run it, deal the damage and set the values to be drawn. Each effect remembers the grid
 * it was fired at and is dropped when the planet shows another one, so that check has to precede
 * any use of the stored pointer.
 */
#include "game/weapons/supernova_attacks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/platform/random.h"
#include "game/seams/block_kind.h"
#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {

using wmath::kPi;
// About 137.5 degrees. Turning by this from point to point while the radius grows with a square
// root fills a disc evenly, without the points lining up.
constexpr float kGoldenAngle = 2.3999631f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
Vec2 RandomInDisc() { return EngineRandom::InsideUnitCircle(); }
Vec2 Rotate(Vec2 v, float radians) {
  const float c = wmath::Cos(radians), s = wmath::Sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
Color Lerp(Color a, Color b, float t) { return wmath::Toward(a, b, t); }
std::int32_t Count(const Attack& a, WeaponParamId param, std::int32_t base) {
  return PrestigeWeaponEffects::Count(static_cast<std::int32_t>(a.Kind), param, base);
}
float DiscCells(std::int32_t r, float fill) {
  const float rr = static_cast<float>(std::max(1, r));
  return std::max(0.01f, fill) * kPi * rr * rr;
}
// Runs f(x, y, dx, dy) for every solid cell of a ragged disc around `centre`.
template <typename F>
void ForRagged(const run::MiningGrid& grid, run::Cell centre, int r, int seed, F&& f) {
  // The rim can reach 1.15 times r, so the box goes one cell past r: a limit of 4.6 against 5 for
  // r = 4.
  for (int dy = -(r + 1); dy <= r + 1; ++dy)
    for (int dx = -(r + 1); dx <= r + 1; ++dx) {
      const int x = centre.x + dx, y = centre.y + dy;
      if (!SupernovaFxKit::InRagged(static_cast<float>(dx), static_cast<float>(dy), static_cast<float>(r), x, y, seed))
        continue;
      if (grid.IsSolid(x, y)) f(x, y, dx, dy);
    }
}

}  // namespace

// ---- Kit

float SupernovaFxKit::Hash01(int x, int y, int seed) {
  // Unsigned arithmetic wraps, which makes negative coordinates valid input. The same cell and
  // seed always give the same number, so a rim or a choice of cells can be recomputed instead of
  // stored.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u +
                    static_cast<std::uint32_t>(seed) * 1274126177u;
  h = h ^ (h >> 13);
  h = h * 1274126177u;
  // Both operands fit in 24 bits, so the result is a multiple of 2^-24 in [0, 1) and a float holds
  // it exactly.
  return static_cast<float>((h & 0xFFFFFFu) ^ (h >> 16)) * (1.0f / 16777216.0f);
}

bool SupernovaFxKit::InRagged(float dx, float dy, float radius_cells, int x, int y, int seed) {
  // Each cell gets its own limit between 0.85 and 1.15 times the radius. At radius 4, cells within
  // 3.4 are always in and cells beyond 4.6 never are.
  const float rr = radius_cells * (0.85f + 0.3f * Hash01(x, y, seed));
  return dx * dx + dy * dy <= rr * rr;
}

Vec2 SupernovaFxKit::SafeNormal(Vec2 v) {
  const float sq = v.sqrMagnitude();
  if (sq <= 1e-6f) return {0, 1};
  const float len = std::sqrt(sq);
  return len <= 1e-5f ? Vec2{} : v / len;
}

Vec2 SupernovaFxKit::CellPointToWorld(const PlanetFrame& planet, Vec2 p) {
  const float c = planet.CellSize();
  // Cell space starts at the low corner of the square around the planet, hence centre minus
  // radius. The point WorldRadius / CellSize on both axes lands on the planet's centre.
  return {planet.WorldCenter().x + p.x * c - planet.WorldRadius(), planet.WorldCenter().y + p.y * c - planet.WorldRadius()};
}

int SupernovaFxKit::RandomSeed() { return EngineRandom::Range(0, 100000); }

bool SupernovaFxKit::TryAim(const AttackOrigin& origin, const PlanetFrame& planet, int bury_cells, run::Cell& anchor,
                            Vec2& inward, float& ship_to_anchor) {
  anchor = {};
  inward = {0, 1};
  ship_to_anchor = 0;
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return false;
  const Vec2 from = planet.WorldToCell(origin.Position);
  const auto nearest = grid->FindNearestSolid(from, -1);
  if (!nearest) return false;
  // Range is measured to the nearest solid cell, before any burying; the final anchor may lie
  // further away.
  if (Vec2::Distance(origin.Position, planet.CellCenterToWorld(*nearest)) > origin.Range) return false;
  Vec2 in = wmath::CellCentre(*nearest) - from;
  // With the ship right on the cell's centre there is no direction to take, so the planet's centre
  // is used, and a fixed (0, 1) if that coincides as well.
  if (in.sqrMagnitude() < 1e-6f) in = planet.WorldToCell(planet.WorldCenter()) - from;
  if (in.sqrMagnitude() <= 1e-6f) {
    in = {0, 1};
  } else {
    const float len = in.magnitude();
    in = len <= 1e-5f ? Vec2{} : in / len;
  }
  inward = in;
  anchor = *nearest;
  Vec2 p = wmath::CellCentre(*nearest);
  // Walks inward one cell length at a time and keeps the last solid cell met. A hollow does not
  // end the walk: with three steps and a gap at the second, the anchor is the third. On a
  // diagonal, two steps may stay in one cell.
  for (int i = 0; i < bury_cells; ++i) {
    p += in;
    const run::Cell c = wmath::CellUnder(p);
    if (grid->IsSolid(c.x, c.y)) anchor = c;
  }
  ship_to_anchor = Vec2::Distance(origin.Position, planet.CellCenterToWorld(anchor));
  return true;
}

void SupernovaFxKit::Blast(const PlanetFrame& planet, run::Cell centre, int r, double damage, Color colour, int seed) {
  run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const float cell = planet.CellSize();
  ForRagged(*grid, centre, r, seed, [&](int x, int y, int dx, int dy) {
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // Only the light depends on distance: f is 1 in the centre and 0.25 at d = 3 with r = 3. The
    // damage stamped below is the same for each cell of the disc.
    const float f = 1 - d / static_cast<float>(r + 1);
    const float g = Clamp01(0.6f * f);
    SupernovaCellFx::Light(planet, x, y, wmath::WithAlpha(Lerp(colour, Hot, g), 0.55f + 0.45f * f), 0.3f);
    if (Hash01(x, y, seed + 7) < 0.4f) {
      Vec2 dir = dx * dx + dy * dy <= 0.01f ? wmath::FromAngleDeg(EngineRandom::Range(0.0f, 360.0f))
                                            : Vec2{static_cast<float>(dx), static_cast<float>(dy)}.normalized();
      const Vec2 v = (dir + RandomInDisc() * 0.5f) * (cell * EngineRandom::Range(3.0f, 7.0f));
      SupernovaCellFx::ThrowChip(planet.CellCenterToWorld(x, y), v, Lerp(colour, Hot, 0.3f),
                                 cell * EngineRandom::Range(0.22f, 0.4f), EngineRandom::Range(0.28f, 0.5f));
    }
    grid->StampPoint(x, y, damage);
  });
}

void SupernovaCellFx::Light(const PlanetFrame& planet, int x, int y, Color tint, float seconds) {
  if (lights_.size() >= kCapacity) return;
  lights_.push_back({planet.CellCenterToWorld(x, y), planet.CellSize(), tint, seconds});
}

void SupernovaCellFx::ThrowChip(Vec2 at, Vec2 velocity, Color tint, float size, float seconds) {
  if (chips_.size() >= kCapacity) return;
  chips_.push_back({at, velocity, tint, size, seconds});
}

// ---- Bases

void CycledSupernovaAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  // Advancing first lets an effect that ends in this frame be seen as over by the test below. It
  // also runs when the weapon cannot fire, so a live effect still finishes.
  Advance(dt, ship, planet);
  const float rate = LiveFireRate(&ship);
  if (!(rate > 0) || !planet.Grid()) return;
  // The cooldown stands still while the effect lasts. was_active_ then restarts it, so with a rate
  // of 0.5 the next shot comes about 2 s after the effect ended, whatever was left before.
  if (EffectActive()) {
    was_active_ = true;
    return;
  }
  const float period = 1 / rate;
  if (was_active_) {
    was_active_ = false;
    SetCooldown(period, period);
  }
  SetCooldown(CooldownRemaining() - dt, CooldownPeriod());
  if (CooldownRemaining() > 0) return;
  // An overshoot is dropped: the rest after an effect is always a whole period.
  SetCooldown(period, period);
  // Fire adds new spawn points, so the old ones go first. The cooldown is already set by now: a
  // shot that finds no target waits a full period before the next try.
  ClearSpawnPoints();
  Fire(AttackOrigin::FromShip(ship), 0, ship, planet, credit);
  if (EffectActive()) {
    ship.NotifyAttackActivity();
    PlayFireSfx();
  }
}

void VolleySupernovaAttack::Tick(float dt, PlayerShip& ship, const PlanetFrame& planet, CreditEconomy* credit) {
  // Shots in flight move before the base class can fire, so a new volley gets its first step in
  // the next tick.
  Advance(dt, planet);
  Attack::Tick(dt, ship, planet, credit);
}

// ---- Black hole

float BlackHoleAttack::ComputeEffectiveTargetsPerSecond() const {
  // Cells bitten in one whole cycle divided by its length, rest included. A disc of 21.2 cells
  // with 5 pulses at 0.4 s and 3 s of rest gives 21.2 * 5 / 5, again 21.2 per second.
  const float n = static_cast<float>(std::max(1, PulseCount));
  return DiscCells(RadiusCells, Tuning.AreaFillFactor) * n /
         (std::max(0.05f, Tuning.PulseInterval) * n + NominalRestSeconds());
}

void BlackHoleAttack::ApplyStarSpec() {
  const auto* spec = Spec();
  if (!spec) return;
  // Both values start from the spec and not from the current fields, so repeated calls do not pile
  // up bonuses.
  RadiusCells = Count(*this, WeaponParamId::Radius, spec->RadiusCells);
  PulseCount = Count(*this, WeaponParamId::PulseCount, spec->PulseCount);
}

void BlackHoleAttack::Fire(const AttackOrigin& origin, int index, PlayerShip&, const PlanetFrame& planet, CreditEconomy*) {
  if (index > 0 || EffectActive()) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  // Burying by the radius as well aims to place the whole disc, not just its centre, inside the
  // rock where the rock is deep enough.
  if (!SupernovaFxKit::TryAim(origin, planet, RadiusCells + Tuning.BuryDepthCells, anchor, inward, dist)) return;
  BlackHoleFx f;
  f.Alive = true;
  f.Parked = false;
  f.Grid = planet.Grid();
  f.Centre = anchor;
  f.CentreWorld = planet.CellCenterToWorld(anchor);
  f.R = std::max(1, RadiusCells);
  f.CellSize = planet.CellSize();
  f.Extent = f.CellSize * (static_cast<float>(f.R) + 1.5f);
  f.Seed = SupernovaFxKit::RandomSeed();
  f.Pulses = f.PulsesLeft = std::max(1, PulseCount);
  f.Interval = std::max(0.05f, Tuning.PulseInterval);
  f.NextPulse = f.Interval;
  f.Spin = EngineRandom::Range(0.0f, 2 * kPi);
  f.Flow = EngineRandom::Range(0.0f, 10.0f);
  fx_ = f;
  Draw();
  framing_radius_ = dist + planet.CellSize() * static_cast<float>(RadiusCells);
  AddSpawnPoint(fx_.CentreWorld, {});
}

void BlackHoleAttack::Advance(float dt, PlayerShip&, const PlanetFrame& planet) {
  BlackHoleFx& f = fx_;
  if (f.Parked) return;
  run::MiningGrid* grid = planet.Grid();
  if (!grid || grid != f.Grid) {  // the planet is gone: the effect ends without a trace
    f = BlackHoleFx{};
    return;
  }
  if (!(dt > 0)) return;
  f.Age += dt;
  f.Spin += 0.55f * dt;
  f.Flow += 0.3f * dt;
  if (f.EndedAt >= 0) {
    // After the last pulse the hole shrinks for kCloseSeconds, bursts once, then keeps its state
    // until the embers are gone. Checking the longest time first lets a very long frame park the
    // effect directly.
    const float since = f.Age - f.EndedAt;
    if (since >= BlackHoleFx::kCloseSeconds + BlackHoleFx::kEmberSeconds) {
      f.Parked = true;
      f.DiscRadius = 0;
    } else if (since >= BlackHoleFx::kCloseSeconds) {
      if (!f.BurstDone) {
        f.BurstDone = true;
        f.DiscRadius = 0;
        impacts_.Burst(f.CentreWorld, Tuning.CoreColor, 1.6f, 10);
        WeaponFeedback::Shake(0.1f);
      }
    } else {
      Draw();
    }
    return;
  }
  for (;;) {
    // The end is tested before the clock, so the hole starts to close in the same frame as its
    // last bite. The loop catches up on missed pulses: at 0.4 s intervals, a first step that
    // reaches age 1.0 bites twice, for 0.4 and 0.8.
    if (f.PulsesLeft < 1) {
      f.Alive = false;
      f.EndedAt = f.Age;
      Draw();
      return;
    }
    if (f.Age < f.NextPulse) break;
    f.PulsesLeft -= 1;
    f.NextPulse += f.Interval;
    Bite(planet, *grid);
  }
  Stream(planet, dt);
  if (f.NextGlow <= f.Age) {
    f.NextGlow = f.Age + BlackHoleFx::kGlowEvery;
    Glow(planet);
  }
  Draw();
}

void BlackHoleAttack::Bite(const PlanetFrame& planet, run::MiningGrid& grid) {
  BlackHoleFx& f = fx_;
  const double damage = Damage();
  AttributionScope scope(Kind);
  // Dividing by 60 percent of the disc's area keeps the number of embers near kEmbersPerBite for
  // larger radii instead of letting it grow with R squared.
  const float p = BlackHoleFx::kEmbersPerBite / std::max(1.0f, 0.6f * kPi * static_cast<float>(f.R * f.R));
  ForRagged(grid, f.Centre, f.R, f.Seed, [&](int x, int y, int dx, int dy) {
    if (SupernovaFxKit::Hash01(x, y, f.Seed + f.PulsesLeft + 1) < p) Swallow(planet, x, y);
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    // Damage falls off with distance: 1.8 times in the centre, 1.2 halfway, and 0.6 from R
    // outwards.
    const float share = std::max(0.3f, 1.8f - 1.2f * std::min(1.0f, d / static_cast<float>(f.R)));
    grid.StampPoint(x, y, damage * static_cast<double>(share));
  });
  f.FlareAt = f.Age;
}

void BlackHoleAttack::Stream(const PlanetFrame& planet, float dt) {
  BlackHoleFx& f = fx_;
  // Fractions of an ember are carried over, so a low rate is not lost to rounding at short frames.
  // A budget of 6.3 makes 4 draws now and leaves 2.3; the cap spreads a burst across frames.
  f.StreamBudget += Clamp01(f.Age / BlackHoleFx::kOpenSeconds) * BlackHoleFx::kStreamPerSecond * dt;
  const int n = static_cast<int>(std::floor(f.StreamBudget));
  const int k = std::min(n, 4);
  f.StreamBudget -= static_cast<float>(k);
  for (int i = 0; i < k; ++i) {
    const Vec2 o = RandomInDisc() * static_cast<float>(f.R);
    const int x = f.Centre.x + static_cast<int>(std::nearbyint(o.x));
    const int y = f.Centre.y + static_cast<int>(std::nearbyint(o.y));
    if (f.Grid->IsSolid(x, y)) Swallow(planet, x, y);
  }
}

void BlackHoleAttack::Swallow(const PlanetFrame& planet, int x, int y) {
  const BlackHoleFx& f = fx_;
  const Vec2 start = planet.CellCenterToWorld(x, y) + RandomInDisc() * (0.3f * f.CellSize);
  const float speed = BlackHoleFx::kSuckCellsPerSec * f.CellSize;
  // The time to reach the edge of the core at full inward speed. Cells already at or within it
  // give a tiny or negative life and throw nothing.
  const float life = (Vec2::Distance(start, f.CentreWorld) - BlackHoleFx::kCoreCells * f.CellSize) / speed;
  if (life < 0.08f) return;
  // The view has no orbital pull: the ember is thrown straight at the core with a swirl.
  const Vec2 in = (f.CentreWorld - start).normalized();
  const Vec2 v = (in + Vec2{-in.y, in.x} * 0.6f) * speed;
  SupernovaCellFx::ThrowChip(start, v, Lerp(Tuning.SwirlColor, SupernovaFxKit::Hot, EngineRandom::Range(0.2f, 0.55f)),
                             f.CellSize * EngineRandom::Range(0.26f, 0.42f), life);
}

void BlackHoleAttack::Glow(const PlanetFrame& planet) {
  const BlackHoleFx& f = fx_;
  const float open = Clamp01(f.Age / BlackHoleFx::kOpenSeconds);
  ForRagged(*f.Grid, f.Centre, f.R, f.Seed, [&](int x, int y, int dx, int dy) {
    const float d = std::sqrt(static_cast<float>(dx * dx + dy * dy));
    const float a = open * (0.05f + 0.15f * (1 - Clamp01(d / static_cast<float>(f.R))));
    SupernovaCellFx::Light(planet, x, y, wmath::WithAlpha(Tuning.SwirlColor, a), BlackHoleFx::kGlowSeconds);
  });
}

void BlackHoleAttack::Draw() {
  BlackHoleFx& f = fx_;
  // Opening is a cubic ease-out: half the time gives 0.875 of the size. Closing starts slowly and
  // speeds up, with 0.75 left at half time. The two are multiplied, so closing starts from
  // whatever size was reached.
  const float o = 1 - Clamp01(f.Age / BlackHoleFx::kOpenSeconds);
  const float open = 1 - o * o * o;
  const float close = f.EndedAt >= 0 ? Clamp01((f.Age - f.EndedAt) / BlackHoleFx::kCloseSeconds) : 0;
  const float a = open * (1 - close * close);
  f.DiscRadius = a <= 0.001f ? 0 : a * f.Extent;
  f.Feed = 1 - static_cast<float>(f.PulsesLeft) / static_cast<float>(std::max(1, f.Pulses));
  const float flare = Clamp01(1 - (f.Age - f.FlareAt) / BlackHoleFx::kFlareSeconds);
  f.Flare = flare * flare;
}

// ---- Nebula

float NebulaAttack::Duration() const {
  // Time to drift across the reach: 12 cells at 4 per second take 3 s. The lower bound on the
  // speed keeps the divisor above zero.
  return static_cast<float>(std::max(1, ReachCells)) / std::max(0.5f, Tuning.DriftCellsPerSec);
}

std::int32_t NebulaAttack::TicksPerCloud() const {
  // Rounded down, with at least one tick: 3 s at 0.4 s per tick give 7. Advance ends the cloud on
  // its last tick, here at 2.8 s.
  return std::max(1, static_cast<std::int32_t>(std::floor(Duration() / std::max(0.05f, Tuning.TickInterval))));
}

float NebulaAttack::ComputeEffectiveTargetsPerSecond() const {
  return DiscCells(RadiusCells, Tuning.AreaFillFactor) * static_cast<float>(TicksPerCloud()) /
         (Duration() + NominalRestSeconds());
}

void NebulaAttack::ApplyStarSpec() {
  const auto* spec = Spec();
  if (!spec) return;
  RadiusCells = Count(*this, WeaponParamId::Radius, spec->RadiusCells);
  ReachCells = Count(*this, WeaponParamId::NebulaReach, spec->ReachCells);
}

void NebulaAttack::Fire(const AttackOrigin& origin, int index, PlayerShip&, const PlanetFrame& planet, CreditEconomy*) {
  if (index > 0 || EffectActive()) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  if (!SupernovaFxKit::TryAim(origin, planet, 0, anchor, inward, dist)) return;
  NebulaFx f;
  f.Alive = true;
  f.Parked = false;
  f.Grid = planet.Grid();
  f.Position = wmath::CellCentre(anchor);
  f.Direction = SupernovaFxKit::SafeNormal(inward);
  f.Heading = f.Direction;  // the planet is not rotated: cell and world directions agree
  f.Speed = std::max(0.5f, Tuning.DriftCellsPerSec);
  f.R = std::max(1, RadiusCells);
  f.TicksLeft = TicksPerCloud();
  f.TickInterval = std::max(0.05f, Tuning.TickInterval);
  f.NextTick = f.TickInterval;
  f.Flow = EngineRandom::Range(0.0f, 20.0f);
  f.Seed = SupernovaFxKit::RandomSeed();
  fx_ = f;
  Draw(planet);
  framing_radius_ = dist + planet.CellSize() * static_cast<float>(RadiusCells + ReachCells);
  AddSpawnPoint(planet.CellCenterToWorld(anchor), {});
}

// The ragged test uses a fixed seed, so the rim belongs to the grid cells, not to the cloud.
template <typename F>
void NebulaAttack::ForDisc(const run::MiningGrid& grid, F&& f) const {
  const NebulaFx& n = fx_;
  // The position is fractional, so offsets are measured from it to each cell's centre and the disc
  // slides smoothly rather than jumping from cell to cell.
  const run::Cell base = wmath::CellUnder(n.Position);
  for (int dy = -(n.R + 1); dy <= n.R + 1; ++dy)
    for (int dx = -(n.R + 1); dx <= n.R + 1; ++dx) {
      const int x = base.x + dx, y = base.y + dy;
      const Vec2 o{static_cast<float>(x) + 0.5f - n.Position.x, static_cast<float>(y) + 0.5f - n.Position.y};
      if (!SupernovaFxKit::InRagged(o.x, o.y, static_cast<float>(n.R), x, y, 5) || !grid.IsSolid(x, y)) continue;
      f(x, y, o);
    }
}

void NebulaAttack::Advance(float dt, PlayerShip&, const PlanetFrame& planet) {
  NebulaFx& f = fx_;
  if (f.Parked) return;
  if (!planet.Grid() || planet.Grid() != f.Grid) {
    f = NebulaFx{};
    return;
  }
  if (!(dt > 0)) return;
  f.Age += dt;
  f.Flow += 1.7f * dt;
  if (f.EndedAt >= 0) {
    // The finished cloud keeps drifting while it fades for 0.3 s, then stays invisible until it is
    // parked at 0.8 s. No ticks happen in this phase.
    const float since = f.Age - f.EndedAt;
    if (since >= 0.8f) {
      f.Parked = true;
      f.Fade = 0;
    } else if (since < 0.3f) {
      f.Position += f.Direction * (f.Speed * dt);
      Draw(planet);
    } else {
      f.Fade = 0;
    }
    return;
  }
  // Movement comes before the ticks, so several ticks due in a long frame all grind at the new
  // position.
  f.Position += f.Direction * (f.Speed * dt);
  while (f.TicksLeft > 0 && f.Age >= f.NextTick) {
    f.TicksLeft -= 1;
    f.NextTick += f.TickInterval;
    Grind(planet);
  }
  if (f.Age >= f.NextGlow) {
    f.NextGlow = f.Age + 0.06f;
    Glow(planet);
  }
  if (f.TicksLeft < 1) {
    f.Alive = false;
    f.EndedAt = f.Age;
  }
  Draw(planet);
}

void NebulaAttack::Grind(const PlanetFrame& planet) {
  NebulaFx& f = fx_;
  run::MiningGrid& grid = *planet.Grid();
  const double damage = Damage();
  AttributionScope scope(Kind);
  const int t = f.TickIndex++;
  const Color chip = Lerp(Tuning.WaveColor, SupernovaFxKit::Hot, 0.4f);
  const float cell = planet.CellSize();
  ForDisc(grid, [&](int x, int y, Vec2 o) {
    // Only cells ahead of the cloud's centre throw chips, and -Heading sends them back past it;
    // the damage below reaches the whole disc evenly.
    if (Vec2::Dot(o, f.Direction) > 0 && SupernovaFxKit::Hash01(x, y, f.Seed + t) < 0.14f) {
      const Vec2 v = (RandomInDisc() * 0.7f - f.Heading) * (cell * EngineRandom::Range(3.0f, 6.0f));
      SupernovaCellFx::ThrowChip(planet.CellCenterToWorld(x, y), v, chip, cell * EngineRandom::Range(0.2f, 0.34f),
                                 EngineRandom::Range(0.3f, 0.5f));
    }
    grid.StampPoint(x, y, damage);
  });
}

void NebulaAttack::Glow(const PlanetFrame& planet) {
  const float gather = Clamp01(fx_.Age / 0.25f);
  const float r = static_cast<float>(fx_.R);
  ForDisc(*planet.Grid(), [&](int x, int y, Vec2 o) {
    const float a = gather * (0.06f + 0.11f * (1 - Clamp01(o.magnitude() / r)));
    SupernovaCellFx::Light(planet, x, y, wmath::WithAlpha(Tuning.WaveColor, a), 0.3f);
  });
}

void NebulaAttack::Draw(const PlanetFrame& planet) {
  NebulaFx& f = fx_;
  const float g = 1 - Clamp01(f.Age / 0.25f);
  const float gather = 1 - g * g;
  f.Fade = f.EndedAt < 0 ? gather : 1 - Clamp01((f.Age - f.EndedAt) / 0.3f);
  const float cell = planet.CellSize();
  const float r = static_cast<float>(f.R);
  const float h = cell * r * 1.25f;
  f.DrawCentre = SupernovaFxKit::CellPointToWorld(planet, f.Position) + f.Heading * (cell * r * 0.9f - 0.62f * h);
  f.HalfLength = h;
  f.HalfWidth = 0.5f * (0.4f + 0.6f * gather) * cell * r * 2.7f;
}

// ---- Quasar

float QuasarAttack::ComputeEffectiveTargetsPerSecond() const {
  // Damage is a fixed budget shared by the cells hit, so one cycle is worth one target however
  // many cells the rays cross.
  return 1 / (std::max(0.1f, Tuning.Duration) + NominalRestSeconds());
}

void QuasarAttack::ApplyStarSpec() {
  const auto* spec = Spec();
  if (!spec) return;
  RayCount = Count(*this, WeaponParamId::RayCount, spec->RayCount);
  SpinDegPerSec = Count(*this, WeaponParamId::SpinSpeed, spec->SpinDegPerSec);
}

float QuasarAttack::March(const run::MiningGrid& grid, Vec2 hub, Vec2 dir, std::vector<run::Cell>& line) {
  // Walks the ray cell by cell to the edge of the grid and goes through solid cells instead of
  // stopping. Every solid cell on the way lands in line, and the return value is the distance, in
  // cells, to the middle of the last one, or 0 if there is none.
  line.clear();
  const int n = grid.Size();
  int x = wmath::FloorToInt(hub.x), y = wmath::FloorToInt(hub.y);
  if (x < 0 || y < 0 || x >= n || y >= n) return 0;
  const float inf = std::numeric_limits<float>::infinity();
  const int sx = dir.x > 0 ? 1 : -1, sy = dir.y > 0 ? 1 : -1;
  const float step_x = std::abs(dir.x) > 1e-6f ? 1 / std::abs(dir.x) : inf;
  const float step_y = std::abs(dir.y) > 1e-6f ? 1 / std::abs(dir.y) : inf;
  // Ray length to the first grid line: hub.x = 2.5 and dir.x = 0.5 give a step of 2 and a first
  // crossing at 1. Infinity is handled apart, because zero times infinity would be NaN.
  float next_x = step_x == inf ? inf : (dir.x > 0 ? (static_cast<float>(x) + 1 - hub.x) : (hub.x - static_cast<float>(x))) * step_x;
  float next_y = step_y == inf ? inf : (dir.y > 0 ? (static_cast<float>(y) + 1 - hub.y) : (hub.y - static_cast<float>(y))) * step_y;
  float entry = 0, reach = 0;
  while (x >= 0 && y >= 0 && x < n && y < n) {
    const float exit = std::min(next_x, next_y);
    if (grid.IsSolid(x, y)) {
      line.push_back({x, y});
      reach = 0.5f * (entry + exit);
    }
    // A direction of zero crosses no grid line, so the walk ends in the hub's own cell.
    if (exit == inf) break;
    entry = exit;
    if (next_x < next_y) {
      x += sx;
      next_x += step_x;
    } else {
      y += sy;
      next_y += step_y;
    }
  }
  return reach;
}

Vec2 QuasarAttack::RayDirection(const QuasarRay& ray) const {
  // Each ray turns at its own multiple of the shared spin, starts from its own offset and sways by
  // up to 12 degrees.
  const float deg = fx_.Spin * ray.Speed + ray.Offset + 12 * wmath::Sin(fx_.T * ray.WobbleFreq + ray.WobblePhase);
  return wmath::FromAngleDeg(deg);
}

void QuasarAttack::Scatter(QuasarRay& ray, bool first, const run::MiningGrid& grid) {
  ray.Speed = EngineRandom::Range(0.55f, 1.45f);
  if (EngineRandom::Value() < 0.25f) ray.Speed = -ray.Speed;
  ray.WobbleFreq = EngineRandom::Range(1.5f, 4.0f);
  ray.WobblePhase = EngineRandom::Range(0.0f, 6.28f);
  ray.PulseFreq = EngineRandom::Range(2.0f, 6.0f);
  // Tries up to eight directions until one crosses a solid cell, and keeps the last if none does.
  // The speed and wobble must be drawn beforehand, because RayDirection uses them.
  for (int i = 0; i < 8; ++i) {
    ray.Offset = fx_.FanCentre + EngineRandom::Range(-fx_.Fan / 2, fx_.Fan / 2);
    ray.Dir = RayDirection(ray);
    ray.Reach = March(grid, fx_.Hub, ray.Dir, ray.Line);
    if (!ray.Line.empty()) break;
  }
  const float jump = EngineRandom::Range(0.9f, 2.2f);
  ray.Jump = first ? jump * EngineRandom::Range(0.3f, 1.0f) : jump;
  ray.Blink = first ? 0.0f : 0.12f;
}

void QuasarAttack::Fire(const AttackOrigin& origin, int index, PlayerShip&, const PlanetFrame& planet, CreditEconomy*) {
  if (index > 0 || EffectActive()) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  if (!SupernovaFxKit::TryAim(origin, planet, Tuning.EmbedDepthCells, anchor, inward, dist)) return;
  QuasarFx& f = fx_;
  // Resetting in place clears the previous beam. Scatter reads Hub, Fan and FanCentre from fx_, so
  // these must be set before the loop that calls it.
  f = QuasarFx{};
  f.Alive = true;
  f.Parked = false;
  f.Grid = planet.Grid();
  f.Hub = wmath::CellCentre(anchor);
  f.CoreWorld = planet.CellCenterToWorld(anchor);
  f.Count = std::clamp(RayCount, 1, QuasarFx::kMaxRays);
  f.SpinRate = static_cast<float>(SpinDegPerSec);
  f.Duration = std::max(Tuning.Duration, 0.5f);
  f.CellSize = planet.CellSize();
  f.Leash = 8 * planet.CellSize() + dist;
  f.Budget = static_cast<float>(Damage());
  // The deadline for spending the budget is the start of the fade in the last 0.35 s: with a
  // duration of 3 s, that is 2.65 s.
  f.BurnEnd = std::max(f.Duration - 0.35f, 0.25f);
  f.Fan = EngineRandom::Value() < 0.5f ? 360.0f : EngineRandom::Range(140.0f, 260.0f);
  f.FanCentre = wmath::Atan2(inward.y, inward.x) * wmath::kRadToDeg;
  for (int i = 0; i < QuasarFx::kMaxRays; ++i) {
    QuasarRay& ray = f.Rays[static_cast<std::size_t>(i)];
    const float u = f.Count >= 2 ? static_cast<float>(i) / static_cast<float>(f.Count - 1) : 0.5f;
    ray.Tint = u < 0.5f ? Lerp(Tuning.RayColorA, Tuning.RayColorMid, Clamp01(2 * u))
                        : Lerp(Tuning.RayColorMid, Tuning.RayColorB, Clamp01(2 * u - 1));
    if (i < f.Count) Scatter(ray, true, *f.Grid);
  }
  AddSpawnPoint(f.CoreWorld, {});
}

void QuasarAttack::GoOut() {
  if (fx_.GoingOut) return;
  fx_.GoingOut = true;
  fx_.Alive = false;
  // Brings the end closer so that the 0.35 s fade starts now. The minimum means a beam already
  // nearer to its end is not prolonged.
  fx_.Duration = std::min(fx_.Duration, fx_.T + 0.35f);
}

void QuasarAttack::Burn(run::MiningGrid& grid, const PlanetFrame& planet, float amount, float seconds) {
  QuasarFx& f = fx_;
  std::size_t total = 0;
  for (int i = 0; i < f.Count; ++i) total += f.Rays[static_cast<std::size_t>(i)].Line.size();
  // Without any cell to hit, the budget stays untouched, so the damage is kept for a later batch.
  if (total == 0) return;
  f.Budget -= amount;
  // An even share per line entry: 60 over lines of 10 and 20 cells is 2 each. A cell crossed by
  // two rays is listed twice and takes two shares.
  const double each = static_cast<double>(amount) / static_cast<double>(total);
  {
    AttributionScope scope(Kind);
    for (int i = 0; i < f.Count; ++i)
      for (const run::Cell c : f.Rays[static_cast<std::size_t>(i)].Line) grid.StampPoint(c.x, c.y, each);
  }
  for (int i = 0; i < f.Count; ++i) {
    const auto& line = f.Rays[static_cast<std::size_t>(i)].Line;
    if (line.empty()) continue;
    const float expected = static_cast<float>(line.size()) * 0.3f * seconds;
    int n = static_cast<int>(std::floor(expected));
    if (EngineRandom::Value() < expected - static_cast<float>(n)) ++n;
    for (int k = 0; k < std::min(n, 6); ++k) {
      const run::Cell c = line[static_cast<std::size_t>(EngineRandom::Range(0, static_cast<int>(line.size())))];
      impacts_.Flash(planet.CellCenterToWorld(c) + RandomInDisc() * (0.3f * planet.CellSize()),
                     Tuning.RayColorMid, 0.5f);
    }
  }
}

void QuasarAttack::Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) {
  QuasarFx& f = fx_;
  if (f.Parked) return;
  run::MiningGrid* grid = planet.Grid();
  if (!grid || grid != f.Grid) {
    f = QuasarFx{};
    return;
  }
  if (!(dt > 0)) return;
  if (f.EndedAt >= 0) {
    f.EndedAt += dt;
    if (f.EndedAt >= 0.35f) f.Parked = true;
    return;
  }
  f.T += dt;
  if (f.T >= f.Duration) {
    // Spends what is left in one stroke on the lines of the last frame, so an early end does not
    // lose damage as long as a line has cells.
    if (f.Budget > 0) Burn(*grid, planet, f.Budget, 0);
    f.Alive = false;
    f.EndedAt = 0;
    f.FeedShown = false;
    f.PrismAlpha = 0;
    for (auto& ray : f.Rays) ray.Brightness = 0;
    return;
  }
  f.Spin += dt * f.SpinRate;
  const float grow = Clamp01(f.T / 0.25f);
  const float fade = Clamp01((f.Duration - f.T) / 0.35f);
  const Vec2 muzzle = ship.MuzzlePosition();
  // The leash allows 8 cells on top of the distance at firing; beyond it the feed breaks and the
  // beam starts to go out.
  f.FeedShown = Vec2::Distance(muzzle, f.CoreWorld) <= f.Leash;
  if (f.FeedShown) {
    f.FeedFrom = muzzle;
    f.FeedAlpha = fade * (0.85f + 0.15f * wmath::Sin(55 * f.T));
  } else {
    GoOut();
  }
  f.PrismScale = grow;
  f.PrismAlpha = fade;
  bool hitting = false;
  for (int i = 0; i < f.Count; ++i) {
    QuasarRay& ray = f.Rays[static_cast<std::size_t>(i)];
    ray.Jump -= dt;
    if (ray.Jump <= 0) Scatter(ray, false, *grid);
    if (ray.Blink > 0) ray.Blink -= dt;
    ray.Dir = RayDirection(ray);
    // Marched anew each frame, since the ray has turned and cells may have gone; Burn below
    // depends on these lines.
    ray.Reach = March(*grid, f.Hub, ray.Dir, ray.Line);
    if (ray.Line.empty())
      ray.Jump = std::min(ray.Jump, 0.08f);
    else
      hitting = true;
    const float reach = ray.Line.empty() ? 0.8f : ray.Reach;
    ray.End = SupernovaFxKit::CellPointToWorld(planet, f.Hub + ray.Dir * (grow * reach));
    const float blink = ray.Blink > 0 ? std::abs(2 * ray.Blink / 0.12f - 1) : 1.0f;
    ray.Brightness = (ray.Line.empty() ? 0.35f : 1.0f) * fade * blink *
                     (0.7f + 0.3f * wmath::Sin(1.7f * f.T * ray.PulseFreq + static_cast<float>(i)));
  }
  if (!hitting) {
    f.LostFor += dt;
    if (f.LostFor >= 0.3f) GoOut();
  } else {
    f.LostFor = 0;
  }
  if (grow >= 1 && f.Budget > 0) {
    f.SinceBurn += dt;
    float frac = 1;
    if (!f.GoingOut) {
      if (f.SinceBurn < 0.05f) return;
      // The share of the budget equals the share of the time left, counted from the last burn.
      // With BurnEnd 2.65, T 1.0 and SinceBurn 0.05 this is 0.05 / 1.7, about 3 percent. Past
      // BurnEnd the ratio is 1 and the rest goes at once, as it does when the beam is going out.
      frac = f.SinceBurn / std::max(f.SinceBurn, f.BurnEnd - (f.T - f.SinceBurn));
    }
    Burn(*grid, planet, f.Budget * Clamp01(frac), f.SinceBurn);
    f.SinceBurn = 0;
  }
}

// ---- Starfall

float StarfallAttack::ComputeEffectiveTargetsPerSecond() const {
  return RefShotsPerSecond() * static_cast<float>(std::max(1, CometCount)) * DiscCells(RadiusCells, Tuning.AreaFillFactor);
}

void StarfallAttack::ApplyStarSpec() {
  const auto* spec = Spec();
  if (!spec) return;
  CometCount = Count(*this, WeaponParamId::CometCount, spec->CometCount);
  RadiusCells = Count(*this, WeaponParamId::Radius, spec->RadiusCells);
}

bool StarfallAttack::HasLiveAction() const {
  return std::any_of(volleys_.begin(), volleys_.end(), [](const StarfallVolley& v) { return v.Alive; });
}

void StarfallAttack::Fire(const AttackOrigin& origin, int index, PlayerShip&, const PlanetFrame& planet, CreditEconomy*) {
  if (index > 0) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  if (!SupernovaFxKit::TryAim(origin, planet, 0, anchor, inward, dist)) return;
  const run::MiningGrid& grid = *planet.Grid();
  const int n = std::clamp(CometCount, 1, kMaxComets);
  const float phase = EngineRandom::Value();
  auto slot = std::find_if(volleys_.begin(), volleys_.end(), [](const StarfallVolley& v) { return !v.Alive; });
  if (slot == volleys_.end()) slot = volleys_.insert(volleys_.end(), StarfallVolley{});
  StarfallVolley& v = *slot;
  v.Alive = true;
  v.Grid = &grid;
  v.Age = 0;
  v.Landed = 0;
  v.Seed = SupernovaFxKit::RandomSeed();
  v.CellSize = planet.CellSize();
  v.Comets.clear();
  const Vec2 heading = SupernovaFxKit::SafeNormal(inward);
  const float slant = (EngineRandom::Value() < 0.5f ? 24.0f : -24.0f) * wmath::kDegToRad;
  // One slanted offset for the whole volley keeps its comets on parallel paths, each starting 12
  // cells from its target on the outer side.
  const Vec2 offset = Rotate(heading, slant) * (planet.CellSize() * 12);
  const float step = n >= 2 ? std::max(0.0f, Tuning.VolleySeconds) / static_cast<float>(n - 1) : 0.0f;
  const float fall = std::max(0.08f, Tuning.FallSeconds);
  v.EndAt = 0;
  for (int i = 0; i < n; ++i) {
    const float angle = phase * 2 * kPi + static_cast<float>(i) * kGoldenAngle;
    // The square root gives rings of equal area about equal numbers of comets. The pattern is also
    // shifted inward by 0.4 of its radius, towards the rock.
    const float radius = std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(n)) * Tuning.ScatterCells;
    const Vec2 point = wmath::CellCentre(anchor) + inward * (0.4f * Tuning.ScatterCells) +
                       Vec2{wmath::Cos(angle), wmath::Sin(angle)} * radius;
    const auto found = grid.FindNearestSolid(point, 4);
    Comet c;
    c.Target = found ? *found : wmath::CellUnder(point);
    c.To = planet.CellCenterToWorld(c.Target);
    c.From = c.To - offset;
    c.LeaveAt = step * static_cast<float>(i);
    c.LandAt = c.LeaveAt + fall;
    v.EndAt = std::max(v.EndAt, c.LandAt + 0.45f);
    v.Comets.push_back(c);
  }
  framing_radius_ = dist + planet.CellSize() * (1.4f * Tuning.ScatterCells + static_cast<float>(RadiusCells));
  AddSpawnPoint(planet.CellCenterToWorld(anchor), {});
}

void StarfallAttack::Land(StarfallVolley& v, Comet& c, const PlanetFrame& planet) {
  c.Landed = true;
  {
    AttributionScope scope(Kind);
    // Landed changes the seed from comet to comet, so the blasts differ in outline. It must be
    // raised only after the shake test below, which looks for the first landing.
    SupernovaFxKit::Blast(planet, c.Target, std::max(1, RadiusCells), Damage(), Tuning.BurstColor, v.Seed + v.Landed);
  }
  impacts_.Burst(c.To, Tuning.BurstColor, 1.5f, 8);
  if (v.Landed == 0) WeaponFeedback::Shake(0.09f);
  v.Landed += 1;
}

void StarfallAttack::Advance(float dt, const PlanetFrame& planet) {
  for (StarfallVolley& v : volleys_) {
    if (!v.Alive) continue;
    if (!planet.Grid() || planet.Grid() != v.Grid) {
      v.Alive = false;
      continue;
    }
    if (!(dt > 0)) continue;
    v.Age += dt;
    if (v.Age >= v.EndAt) {
      v.Alive = false;
      continue;
    }
    for (Comet& c : v.Comets) {
      const Vec2 path = c.To - c.From;
      const Vec2 dir = path.normalized();
      if (!c.Landed && v.Age >= c.LandAt) Land(v, c, planet);
      if (c.Landed) {
        const float a = (v.Age - c.LandAt) / 0.08f;
        c.Shown = a < 1;
        c.Head = c.To;
        c.Length = (1 - std::max(0.0f, a)) * v.CellSize * 6.5f;
      } else if (v.Age < c.LeaveAt) {
        c.Shown = false;
      } else {
        const float p = Clamp01((v.Age - c.LeaveAt) / (c.LandAt - c.LeaveAt));
        // Squaring p makes the fall speed up: at half time the comet has covered a quarter of its
        // path.
        c.Head = c.From + path * std::min(1.0f, p * p);
        c.Length = v.CellSize * 6.5f * (0.3f + 0.7f * p);
        c.Shown = true;
        // The distance covered in this frame, from the derivative of p * p. Throwing one chip per
        // 0.5 units ties the tail's density to distance and not to the number of frames.
        c.GlitterCarry += 2 * p * dt / (c.LandAt - c.LeaveAt) * path.magnitude();
        while (c.GlitterCarry >= 0.5f) {
          c.GlitterCarry -= 0.5f;
          SupernovaCellFx::ThrowChip(c.Head - dir * EngineRandom::Range(0.0f, 0.4f * c.Length),
                                     RandomInDisc() * (v.CellSize * 0.9f), Tuning.TailColor,
                                     v.CellSize * EngineRandom::Range(0.14f, 0.24f), EngineRandom::Range(0.25f, 0.45f));
        }
      }
    }
  }
}

// ---- Void seekers

float VoidSeekersAttack::ComputeEffectiveTargetsPerSecond() const {
  return RefShotsPerSecond() * static_cast<float>(std::max(1, SeekerCount)) * DiscCells(RadiusCells, Tuning.AreaFillFactor);
}

void VoidSeekersAttack::ApplyStarSpec() {
  const auto* spec = Spec();
  if (!spec) return;
  SeekerCount = Count(*this, WeaponParamId::SeekerCount, spec->SeekerCount);
  RadiusCells = Count(*this, WeaponParamId::Radius, spec->RadiusCells);
}

bool VoidSeekersAttack::HasLiveAction() const {
  return std::any_of(seekers_.begin(), seekers_.end(), [](const VoidSeekerFx& s) { return s.Alive; });
}

std::vector<run::Cell> VoidSeekersAttack::PickTargets(const run::MiningGrid& grid, run::Cell anchor, Vec2 inward,
                                                      int count) const {
  std::vector<run::Cell> out;
  std::vector<int> dist;
  const int range = std::max(2, Tuning.SeekRangeCells);
  if (Tuning.HuntSpecialBlocks) {
    for (int dy = -range; dy <= range; ++dy)
      for (int dx = -range; dx <= range; ++dx) {
        const int d = dx * dx + dy * dy;
        if (d > range * range) continue;
        const int x = anchor.x + dx, y = anchor.y + dy;
        if (!grid.IsSolid(x, y)) continue;
        const BlockKind k = grid.GetKind(x, y);
        if (k != BlockKind::Explosive && k != BlockKind::Energy && k != BlockKind::Gold) continue;
        // out and dist are kept in step, sorted by squared distance. upper_bound puts ties behind
        // earlier finds, and a cell that would rank past count is skipped.
        const auto at = static_cast<std::size_t>(std::upper_bound(dist.begin(), dist.end(), d) - dist.begin());
        if (at >= static_cast<std::size_t>(count)) continue;
        dist.insert(dist.begin() + static_cast<std::ptrdiff_t>(at), d);
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), run::Cell{x, y});
        if (out.size() > static_cast<std::size_t>(count)) {
          out.pop_back();
          dist.pop_back();
        }
      }
  }
  const auto too_close = [&](run::Cell c) {
    return std::any_of(out.begin(), out.end(), [&](run::Cell t) {
      const int dx = t.x - c.x, dy = t.y - c.y;
      // Squared distances up to 3 cover the cell itself and its eight neighbours; two cells apart
      // gives 4 and is allowed.
      return dx * dx + dy * dy <= 3;
    });
  };
  if (static_cast<int>(out.size()) < count) {
    const float phase = EngineRandom::Value();
    // Fills the open places from a spiral around a point shifted inward. Three tries per requested
    // target bound the loop when points are too close together or find no rock.
    for (int i = 0; i < 3 * count && static_cast<int>(out.size()) < count; ++i) {
      const float angle = phase * 2 * kPi + static_cast<float>(i) * kGoldenAngle;
      const float d = static_cast<float>(range) * 0.75f *
                      std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(3 * count));
      const Vec2 point = wmath::CellCentre(anchor) + inward * (0.35f * static_cast<float>(range)) +
                         Vec2{wmath::Cos(angle), wmath::Sin(angle)} * d;
      const auto c = grid.FindNearestSolid(point, 4);
      if (c && !too_close(*c)) out.push_back(*c);
    }
  }
  while (static_cast<int>(out.size()) < count) out.push_back(anchor);
  // Holds exactly count entries, as the remaining places were filled with the anchor; several
  // seekers may share that target.
  return out;
}

void VoidSeekersAttack::Fire(const AttackOrigin& origin, int index, PlayerShip&, const PlanetFrame& planet,
                             CreditEconomy*) {
  if (index > 0) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  if (!SupernovaFxKit::TryAim(origin, planet, 0, anchor, inward, dist)) return;
  const int n = std::clamp(SeekerCount, 1, kMaxSeekers);
  const auto targets = PickTargets(*planet.Grid(), anchor, inward, n);
  const Vec2 heading = SupernovaFxKit::SafeNormal(inward);
  const float speed = planet.CellSize() * std::max(4.0f, Tuning.SpeedCellsPerSec);
  const auto m = static_cast<int>(targets.size());
  for (int i = 0; i < m; ++i) {
    // Five seekers start at -105, -52.5, 0, 52.5 and 105 degrees before the random shift of up to
    // 12. A single one gets 0, which avoids dividing by zero.
    float theta = m < 2 ? 0.0f : -105.0f + 210.0f * static_cast<float>(i) / static_cast<float>(m - 1);
    theta += EngineRandom::Range(-12.0f, 12.0f);
    auto slot = std::find_if(seekers_.begin(), seekers_.end(), [](const VoidSeekerFx& s) { return s.Parked; });
    if (slot == seekers_.end()) slot = seekers_.insert(seekers_.end(), VoidSeekerFx{});
    VoidSeekerFx& s = *slot;
    s = VoidSeekerFx{};
    s.Alive = true;
    s.Parked = false;
    s.Grid = planet.Grid();
    s.Position = origin.Position;
    // The minus turns the fan away from the rock, so the seekers swing round in an arc before
    // diving in.
    s.Direction = SupernovaFxKit::SafeNormal(-Rotate(heading, theta * wmath::kDegToRad));
    s.Speed = speed;
    s.Target = targets[static_cast<std::size_t>(i)];
    s.TargetPoint = planet.CellCenterToWorld(s.Target);
    s.CellSize = planet.CellSize();
    s.Seed = SupernovaFxKit::RandomSeed();
    s.Trail.push_back(s.Position);
  }
  framing_radius_ = dist + planet.CellSize() * static_cast<float>(RadiusCells + Tuning.SeekRangeCells);
  AddSpawnPoint(planet.CellCenterToWorld(anchor), {});
}

void VoidSeekersAttack::Burst(VoidSeekerFx& s, const PlanetFrame& planet) {
  s.Alive = false;
  s.BurstAt = s.Age;
  {
    AttributionScope scope(Kind);
    // Blasts the cell under the seeker, not its target, since a seeker that runs out of time
    // bursts wherever it is.
    SupernovaFxKit::Blast(planet, wmath::CellUnder(planet.WorldToCell(s.Position)), std::max(1, RadiusCells), Damage(),
                          Tuning.HeadColor, s.Seed);
  }
  impacts_.Burst(s.Position, Tuning.HeadColor, 1.3f, 7);
}

void VoidSeekersAttack::Advance(float dt, const PlanetFrame& planet) {
  constexpr std::size_t kTrailPoints = 8;
  for (VoidSeekerFx& s : seekers_) {
    if (s.Parked) continue;
    if (!planet.Grid() || planet.Grid() != s.Grid) {
      s = VoidSeekerFx{};
      continue;
    }
    if (!(dt > 0)) continue;
    s.Age += dt;
    if (s.BurstAt >= 0) {
      if (s.Age - s.BurstAt >= 0.36f) s.Parked = true;
      if (!s.Trail.empty()) s.Trail.erase(s.Trail.begin());
      continue;
    }
    Vec2 to = s.TargetPoint - s.Position;
    float dist = to.magnitude();
    // Checked only near the target and done once. If the search finds no rock, the seeker flies on
    // towards the old point.
    if (!s.Retargeted && dist < 2.5f * s.CellSize && !s.Grid->IsSolid(s.Target.x, s.Target.y)) {
      s.Retargeted = true;
      if (const auto c = s.Grid->FindNearestSolid(wmath::CellCentre(s.Target), 6)) {
        s.Target = *c;
        s.TargetPoint = planet.CellCenterToWorld(*c);
        to = s.TargetPoint - s.Position;
        dist = to.magnitude();
      }
    }
    const float speed_now = s.Speed * (0.4f + 0.6f * Clamp01(s.Age / 0.35f));
    const float step = speed_now * dt;
    // Arrival is tested against this frame's step, so a fast seeker cannot jump over its target.
    if (dist <= step + 0.05f) {
      s.Position = s.TargetPoint;
      Burst(s, planet);
      continue;
    }
    if (s.Age >= 3) {
      Burst(s, planet);
      continue;
    }
    float angle = 0;
    if (to.sqrMagnitude() > 0 && s.Direction.sqrMagnitude() > 0) {
      const float cross = s.Direction.x * to.y - s.Direction.y * to.x;
      angle = wmath::Atan2(cross, Vec2::Dot(s.Direction, to)) * wmath::kRadToDeg;
    }
    const float base_rate = 190 + 960 * Clamp01(s.Age / 0.6f);
    // An arc through the target has radius dist / (2 * sin(angle)), so staying on it takes 2 *
    // sin(angle) * speed / dist radians per second; 30 percent more keeps the seeker from
    // circling. At speed 10, distance 2 and 90 degrees this is about 745 degrees per second,
    // against a base of 190 at launch.
    const float needed = std::abs(wmath::Sin(angle * wmath::kDegToRad)) * 2 * speed_now / std::max(dist, 0.0001f) *
                         wmath::kRadToDeg * 1.3f;
    const float rate = std::max(base_rate, needed);
    const float turn = std::clamp(angle, -rate * dt, rate * dt);
    s.Direction = Rotate(s.Direction, turn * wmath::kDegToRad).normalized();
    s.Position += s.Direction * step;
    s.Trail.push_back(s.Position);
    if (s.Trail.size() > kTrailPoints) s.Trail.erase(s.Trail.begin());
    s.GlitterCarry += step;
    while (s.GlitterCarry >= 0.6f) {
      s.GlitterCarry -= 0.6f;
      SupernovaCellFx::ThrowChip(s.Position, RandomInDisc() * (s.CellSize * 0.8f), Tuning.TrailColor,
                                 s.CellSize * EngineRandom::Range(0.13f, 0.22f), EngineRandom::Range(0.22f, 0.4f));
    }
  }
}

}  // namespace orv::weapons
