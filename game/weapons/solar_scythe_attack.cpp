/*
 * Turns each shot into one or more curved blades, records at the moment of firing which solid
 * cells each blade can touch, and cuts them as its angle passes. Fire aims and lays out the
 * blades, Spawn fills a pooled slot, and Gather sorts the cells by angle once. From then on
 * Advance steps each blade through waiting, sweeping, burning and fading. Slots are parked instead
 * of erased, which keeps their buffers for later shots.
 */
#include "game/weapons/solar_scythe_attack.h"

#include <algorithm>
#include <cmath>

#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
Vec2 Rotate(Vec2 v, float radians) {
  const float c = wmath::Cos(radians), s = wmath::Sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
float BladeRadius(float r) { return std::max(2.0f, r); }
float BladeHalfThickness(float h) { return std::max(0.5f, h); }
// Rings is a fixed array of kMaxBurnRings lists, so the ring count must lie within 0 to 6 before
// it reaches a loop or an index.
int BurnRingsOf(std::int32_t burn) { return std::clamp(burn, 0, SolarScytheFx::kMaxBurnRings); }
}  // namespace

Vec2 SolarScytheFx::WorldAt(float angle, float radius) const {
  // Multiplying by Direction undoes the mirroring done in Gather, which works because Direction is
  // exactly 1 or -1. On a blade with Direction -1, a cut-space angle of 0.5 is rotated by -0.5
  // from Centre.
  return WorldPivot + Rotate(Centre, angle * Direction) * (radius * CellSize);
}

void SolarScytheAttack::OnBuildChanged() {
  const auto& t = Tuning;
  const bool great = Evo1() == 2;
  Radius = great ? t.GreatRadiusCells : t.RadiusCells;
  HalfThickness = great ? t.GreatHalfThicknessCells : t.HalfThicknessCells;
  Twin = Evo1() == 1;
  Burn = Evo2() == 1 ? std::max(1, t.BurnCells) : 0;
  Echoes = Evo2() == 2 ? std::max(1, t.EchoCount) : 0;
}

float SolarScytheAttack::HalfSpanRadians() const {
  const float deg = Tuning.HalfSpanDegrees < 20 ? 20 : std::min(150.0f, Tuning.HalfSpanDegrees);
  return deg * wmath::kDegToRad;
}

// The annular sector a blade gathers (band and burn rings), its span capped where the circle leaves
// the rock below a ship hovering a cell and a half over flat ground. The sector is counted whole
// rather than as its mean arc times its depth, so the burn rings' outer, longer arcs are not short.
float SolarScytheAttack::CellsPerCrescent(float r) const {
  const float radius = BladeRadius(r), h = BladeHalfThickness(HalfThickness);
  // The arc meets flat ground 1.5 cells below the pivot at acos(1.5 / radius). That is about 72.5
  // degrees for radius 5, so the default half span of 72 just fits, while radius 2 is cut to about
  // 41.
  const float cover = std::acos(Clamp01(1.5f / std::max(radius, 2.0f)));
  const float span = std::min(HalfSpanRadians(), cover);
  const float inner = std::max(0.0f, radius - h), outer = radius + h + static_cast<float>(BurnRingsOf(Burn));
  // A half angle times the difference of squares is the area of the full sector. With radius 5,
  // half thickness 0.55 and no burn this is 1.257 * (30.80 - 19.80), about 13.8 cells.
  return span * (outer * outer - inner * inner);
}

float SolarScytheAttack::ComputeEffectiveTargetsPerSecond() const {
  float cells = CellsPerCrescent(Radius);
  if (Twin) cells += CellsPerCrescent(Radius + Tuning.TwinGapCells);
  return RefShotsPerSecond() *
         std::max(1.0f, cells * static_cast<float>(Echoes + 1) * std::max(0.01f, Tuning.AreaFillFactor));
}

bool SolarScytheAttack::HasLiveAction() const {
  return std::any_of(blades_.begin(), blades_.end(), [](const SolarScytheFx& f) { return f.Alive; });
}

void SolarScytheAttack::Fire(const AttackOrigin& origin, int index, PlayerShip&, const PlanetFrame& planet,
                             CreditEconomy*) {
  if (index > 0) return;
  run::Cell target;
  Vec2 inward;
  float dist = 0;
  // Leaving before flip_ is toggled means a shot without a target does not use up a turn of the
  // alternating sweep.
  if (!SupernovaFxKit::TryAim(origin, planet, 0, target, inward, dist)) return;
  const Vec2 pivot = planet.WorldToCell(origin.Position);
  const bool flipped = flip_;
  flip_ = !flip_;
  const auto& t = Tuning;
  for (int i = 0; i <= Echoes; ++i) {
    // Integer division pairs the echoes: at 26 degrees the blades turn by 0, 26, -26, 52, -52 for
    // i = 0 to 4.
    const float fan = t.EchoFanDegrees * static_cast<float>((i + 1) / 2) * wmath::kDegToRad;
    const float turn = i == 0 ? 0 : i % 2 == 1 ? fan : -fan;
    const Vec2 centre = Rotate(inward, turn);
    const float even = i % 2 == 0 ? 1.0f : -1.0f;
    const float direction = flipped ? -even : even;
    const float delay = t.EchoDelaySeconds * static_cast<float>(i);
    Spawn(planet, pivot, centre, Radius, direction, delay, i == 0);
    if (Twin) Spawn(planet, pivot, centre, Radius + t.TwinGapCells, -direction, delay + 0.35f * t.SweepSeconds, false);
  }
  framing_radius_ = planet.CellSize() * std::min(ReachCells(), 18.0f);
  AddSpawnPoint(planet.CellCenterToWorld(target), {});
}

void SolarScytheAttack::Spawn(const PlanetFrame& planet, Vec2 pivot, Vec2 centre, float radius, float direction,
                              float delay, bool kick) {
  auto slot = std::find_if(blades_.begin(), blades_.end(), [](const SolarScytheFx& f) { return f.Parked; });
  if (slot == blades_.end()) {
    slot = blades_.insert(blades_.end(), SolarScytheFx{});
    slot->Band.reserve(SolarScytheFx::kBandCapacity);
    for (auto& ring : slot->Rings) ring.reserve(SolarScytheFx::kRingCapacity);
  }
  SolarScytheFx& f = *slot;
  // The slot may hold an old blade and is not reset as a whole, to keep the capacity of Band and
  // Rings. A new field in SolarScytheFx must therefore be set here too.
  f.Alive = true;
  f.Parked = false;
  f.Grid = planet.Grid();
  f.CellSize = planet.CellSize();
  f.Pivot = pivot;
  f.WorldPivot = SupernovaFxKit::CellPointToWorld(planet, pivot);
  f.Centre = SupernovaFxKit::SafeNormal(centre);
  if (f.Centre.sqrMagnitude() < 0.5f) f.Centre = {0, 1};
  f.Radius = BladeRadius(radius);
  f.HalfThickness = BladeHalfThickness(HalfThickness);
  f.Delay = std::max(0.0f, delay);
  f.HalfSpan = HalfSpanRadians();
  f.Direction = direction < 0 ? -1.0f : 1.0f;
  f.SweepSeconds = std::max(0.05f, Tuning.SweepSeconds);
  f.BurnRings = BurnRingsOf(Burn);
  f.BurnRingSeconds = std::max(0.02f, Tuning.BurnRingSeconds);
  f.Age = 0;
  f.EndedAt = -1;
  f.SweepEnd = -1;
  f.Cursor = 0;
  f.NextRing = 0;
  f.Kick = kick;
  f.Kicked = false;
  f.Seed = SupernovaFxKit::RandomSeed();
  f.Shown = false;
  f.Tip = -(f.HalfSpan + SolarScytheFx::kLeadRadians);
  f.Fade = 0;
  f.Burn = 0;
  Gather(f, *planet.Grid());
}

void SolarScytheAttack::Gather(SolarScytheFx& f, const run::MiningGrid& grid) {
  f.Band.clear();
  for (auto& ring : f.Rings) ring.clear();
  const float a = f.OuterEdge(), b = a + static_cast<float>(f.BurnRings), inner = f.Radius - f.HalfThickness;
  // The extra cell makes up for flooring the pivot: with an outer edge of 5.55 and two rings, b is
  // 7.55 and the box reaches 9 cells each way.
  const int e = static_cast<int>(std::ceil(b)) + 1;
  const int px = static_cast<int>(std::floor(f.Pivot.x)), py = static_cast<int>(std::floor(f.Pivot.y));
  for (int y = py - e; y <= py + e; ++y)
    for (int x = px - e; x <= px + e; ++x) {
      if (!grid.IsSolid(x, y)) continue;
      const Vec2 q = wmath::CellCentre({x, y}) - f.Pivot;
      const float l = q.magnitude();
      if (l < inner || l > b) continue;
      const float theta = wmath::Atan2(f.Centre.x * q.y - f.Centre.y * q.x, f.Centre.x * q.x + f.Centre.y * q.y);
      if (std::abs(theta) > f.HalfSpan) continue;
      const SolarScytheFx::Cut cut{x, y, theta * f.Direction};
      if (l <= a) {
        f.Band.push_back(cut);
      } else {
        // Distances past the band map to whole rings: 0.3 gives ring 0, 1.2 gives ring 1. The
        // clamp keeps rounding at the edges inside the array.
        const int ring = std::clamp(static_cast<int>(std::ceil(l - a)) - 1, 0, SolarScytheFx::kMaxBurnRings - 1);
        f.Rings[static_cast<std::size_t>(ring)].push_back(cut);
      }
    }
  // Cleave stops at the first cut beyond the tip and never looks back, which needs ascending
  // angles. Rings burn whole, so they stay unsorted.
  std::sort(f.Band.begin(), f.Band.end(), [](const auto& p, const auto& q) { return p.Angle < q.Angle; });
}

void SolarScytheAttack::Advance(float dt, PlayerShip&, const PlanetFrame& planet) {
  for (SolarScytheFx& f : blades_) {
    if (f.Parked) continue;
    // Another grid means the stored cell coordinates no longer belong to this planet, so the blade
    // is dropped at once.
    if (!planet.Grid() || planet.Grid() != f.Grid) {
      f.Alive = false;
      f.Parked = true;
      f.Shown = false;
      continue;
    }
    if (dt > 0) Step(f, dt, planet);
  }
}

void SolarScytheAttack::Step(SolarScytheFx& f, float dt, const PlanetFrame& planet) {
  f.Age += dt;
  if (f.Age < f.Delay) return;
  const float lead = f.HalfSpan + SolarScytheFx::kLeadRadians;
  if (f.SweepEnd < 0) {
    const float u = Clamp01((f.Age - f.Delay) / f.SweepSeconds);
    // Smoothstep eases the sweep at both ends: a quarter of the time covers about 16 percent of
    // the path.
    const float s = u * u * (3 - 2 * u);
    const float tip = -lead + s * 2 * lead;
    // The lead carries the tip past the last cut, and Cleave takes everything up to the tip, so a
    // long frame skips no cell.
    Cleave(f, tip, planet);
    if (f.Kick && !f.Kicked && tip >= 0) {
      f.Kicked = true;
      ExoticFxKit::Shake(planet, SolarScytheFx::kKick);
    }
    f.Tip = tip;
    if (u >= 1) f.SweepEnd = f.Age;
  }
  if (f.SweepEnd >= 0 && f.EndedAt < 0) {
    // Looping lets a long frame light several rings. By default they are due 0.05 s and 0.12 s
    // after the sweep.
    while (f.NextRing < f.BurnRings &&
           f.Age - f.SweepEnd >= f.BurnRingSeconds * static_cast<float>(f.NextRing) + SolarScytheFx::kBurnLeadSeconds)
      Ignite(f, f.NextRing++, planet);
    if (f.NextRing >= f.BurnRings) {
      f.Alive = false;
      f.EndedAt = f.Age;
    }
  }
  if (f.SweepEnd >= 0) {
    f.Tip = lead + 0.6f * (f.Age - f.SweepEnd);
    if (f.EndedAt >= 0) f.Tip += 7.5f * (f.Age - f.EndedAt);
  }
  f.Fade = f.EndedAt < 0 ? 1 : 1 - (f.Age - f.EndedAt) / SolarScytheFx::kGlowSeconds;
  if (f.Fade <= 0) {
    f.Parked = true;
    f.Shown = false;
    return;
  }
  f.Burn = f.BurnRings > 0 && f.SweepEnd >= 0
               ? Clamp01((f.Age - f.SweepEnd - SolarScytheFx::kBurnLeadSeconds) /
                         (f.BurnRingSeconds * static_cast<float>(f.BurnRings) + 0.12f))
               : 0;
  f.Shown = true;
}

void SolarScytheAttack::Cleave(SolarScytheFx& f, float tip, const PlanetFrame& planet) {
  if (f.Cursor >= f.Band.size() || f.Band[f.Cursor].Angle > tip) return;
  const double damage = Damage();
  const Color tint = ExoticFxKit::WithAlpha(wmath::Toward(ExoticFxKit::Lime, ExoticFxKit::Hot, 0.45f), 0.9f);
  const Color ember = wmath::Toward(ExoticFxKit::Lime, ExoticFxKit::Hot, 0.35f);
  AttributionScope scope(Kind);
  const run::MiningGrid& grid = *planet.Grid();
  for (; f.Cursor < f.Band.size() && f.Band[f.Cursor].Angle <= tip; ++f.Cursor) {
    const auto& c = f.Band[f.Cursor];
    // The cell may have been destroyed since it was gathered, for instance by another blade.
    if (!grid.IsSolid(c.X, c.Y)) continue;
    ExoticFxKit::Hit(planet, c.X, c.Y, damage, tint, 0.26f);
    if (SupernovaFxKit::Hash01(c.X, c.Y, f.Seed) < SolarScytheFx::kEmberShare) {
      const Vec2 q = wmath::CellCentre({c.X, c.Y}) - f.Pivot;
      const Vec2 along = f.Direction > 0 ? Vec2{-q.y, q.x} : Vec2{q.y, -q.x};
      ExoticFxKit::Ember(planet, c.X, c.Y, along, ember, 7);
    }
  }
}

void SolarScytheAttack::Ignite(SolarScytheFx& f, std::int32_t ring, const PlanetFrame& planet) {
  const auto& cells = f.Rings[static_cast<std::size_t>(ring)];
  if (cells.empty()) return;
  // Fades the rings outward: with two rings k is 1 and then 0.5, so the tint's alpha goes from 0.9
  // to 0.725.
  const float k = 1 - static_cast<float>(ring) / static_cast<float>(std::max(1, f.BurnRings));
  const Color tint = ExoticFxKit::WithAlpha(wmath::Toward(ExoticFxKit::Deep, ExoticFxKit::Hot, Clamp01(0.25f + 0.5f * k)),
                                            0.55f + 0.35f * k);
  const double damage = Damage();
  AttributionScope scope(Kind);
  const run::MiningGrid& grid = *planet.Grid();
  for (const auto& c : cells) {
    if (!grid.IsSolid(c.X, c.Y)) continue;
    ExoticFxKit::Hit(planet, c.X, c.Y, damage, tint, 0.3f);
    if (SupernovaFxKit::Hash01(c.X, c.Y, ring + f.Seed + 31) < 0.22f)
      ExoticFxKit::Ember(planet, c.X, c.Y, wmath::CellCentre({c.X, c.Y}) - f.Pivot, ExoticFxKit::Lime, 3.5f);
  }
}

}  // namespace orv::weapons
