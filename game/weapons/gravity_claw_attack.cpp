/*
 * Runs one claw shot at a time as a small timeline kept in fx_. Spawn picks the square to grip and
 * turns the tuning into absolute times on the shot's own clock, and Advance moves that clock and
 * fires each stage once its time has passed: grip, rings, then the slam or crush, then the shards.
 * Hits on cells happen in those stages, while Draw only derives the claw's place, scale and fades
 * from the clock and the flags. The state stays in fx_ for a view to read until the shot is
 * parked.
 */
#include "game/weapons/gravity_claw_attack.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/random.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/weapon_damage_attribution.h"

namespace orv::weapons {

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// Guards against NaN and infinity, which std::clamp and std::max would not reliably remove from a
// time or a distance.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

// ---- Build, reach and rate

void GravityClawAttack::OnBuildChanged() {
  const auto& t = Tuning;
  Half = std::clamp(Evo1() == 2 ? t.TitanHalfSizeCells : t.HalfSizeCells, 1, GravityClawFx::kMaxHalf);
  Slam = Evo1() == 1;
  // Shards and rings hang on different values of the same evolution, so at most one of them is
  // above zero.
  Shards = Evo2() == 1 ? std::clamp(Evo1() == 2 ? t.TitanShardCount : t.ShardCount, 0, GravityClawFx::kMaxShards) : 0;
  Rings = Evo2() == 2 ? std::clamp(t.CollapseRings, 1, GravityClawFx::kMaxHalf) : 0;
}

float GravityClawAttack::Duration() const {
  const auto& t = Tuning;
  // Adds up the same stages Spawn lays out, but from the raw tuning, without Spawn's fallbacks and
  // minimum times.
  return t.LockSeconds + t.LiftSeconds + (Slam ? t.SlamSeconds + GravityClawFx::kHoldSeconds : t.CrushSeconds) +
         (Shards >= 1 ? GravityClawFx::ShardFlightSeconds : 0);
}

Vec2 GravityClawAttack::ReachBox() const {
  const auto& t = Tuning;
  const auto h = static_cast<float>(Half), r = static_cast<float>(Rings);
  // With Half 2 and Rings 1 the box is 4 by 6 cells; shards and the slam can only widen it from
  // there.
  Vec2 box{h + 1 + r, 2 * h + 1 + r};
  if (Shards > 0) {
    box.x = std::max(box.x, t.ShardScatterCells + t.ShardRadiusCells);
    box.y = std::max(box.y, h + 1.5f + t.ShardScatterCells + t.ShardRadiusCells);
  }
  if (Slam) box.y = std::max(box.y, t.SlamRadiusCells + 2.5f);
  return box;
}

float GravityClawAttack::ReachAhead() const { return Slam ? Tuning.SlamRadiusCells + SlamOffsetCells() + 1 : 0; }

// Takes the box's x and the slam's reach ahead; the box's y plays no part here.
float GravityClawAttack::ReachCells() const { return std::max(ReachBox().x, ReachAhead()); }

// Every part of the shot counts the cells it strikes (the slam's and the shards' ragged discs on
// average, the rings' whole borders) at the same fill as the square: fixed shares of a smooth disc
// and of the rings showed less than the shot deals in solid rock.
float GravityClawAttack::ComputeEffectiveTargetsPerSecond() const {
  const auto& t = Tuning;
  const float fill = std::max(t.AreaFillFactor, 0.01f);
  const float side = 2 * static_cast<float>(Half) + 1;
  float cells = side * side;
  if (Slam) cells += ExoticFxKit::RaggedDiscCells(t.SlamRadiusCells);
  cells += ExoticFxKit::RaggedDiscCells(t.ShardRadiusCells) * static_cast<float>(Shards);
  // The rings add the grown square less the gripped one: Half 1 with Rings 2 gives 7 * 7 - 3 * 3 =
  // 40 cells.
  const float ringed = side + 2 * static_cast<float>(Rings);
  cells += ringed * ringed - side * side;
  return std::max(cells * fill, 1.0f) / (Duration() + NominalRestSeconds());
}

// ---- Firing

void GravityClawAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                             CreditEconomy*) {
  // There is a single fx_, so a second shot of the volley, or one fired while the last still runs,
  // would overwrite it.
  if (index > 0 || EffectActive()) return;
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  if (!SupernovaFxKit::TryAim(origin, planet, Half, anchor, inward, dist)) return;
  Spawn(planet, anchor, inward, ship);
  framing_radius_ = Framing(dist, planet);
  AddSpawnPoint(planet.CellCenterToWorld(anchor), {});
}

void GravityClawAttack::Spawn(const PlanetFrame& planet, run::Cell anchor, Vec2 inward, const PlayerShip& ship) {
  const auto& t = Tuning;
  GravityClawFx& f = fx_;
  f.Grid = planet.Grid();
  // The build's choices are copied into the shot, so Grip can cancel the rings, shards or slam for
  // this shot alone.
  f.Half = std::max(Half, 1);
  f.Slam = Slam;
  f.Rings = Rings;
  f.ShardCount = std::min(Shards, GravityClawFx::kMaxShards);
  f.CellSize = planet.CellSize();
  f.Inward = inward.sqrMagnitude() <= 1e-6f ? Vec2{0, 1} : inward.normalized();
  const Vec2 in = f.Inward;
  // The square is gripped beside the aimed cell on the side the ship heads to.
  const Vec2 u = ship.Heading();
  // The sign of this cross product tells which side of the inward axis the ship heads to. With
  // inward (0, 1) and heading (1, 0) it is -1, which picks the side (1, 0).
  const float c = in.x * u.y - in.y * u.x;
  const Vec2 side = c >= 0 ? Vec2{-in.y, in.x} : Vec2{in.y, -in.x};
  const auto h = static_cast<float>(f.Half);
  const Vec2 search = wmath::CellCentre(anchor) - in * h + side * (h + 2.5f);
  // The aimed cell stays the centre when no solid cell lies near the search point.
  f.Center = anchor;
  if (const auto found = f.Grid->FindNearestSolid(search, 4)) {
    f.Center = *found;
    Vec2 p = wmath::CellCentre(*found);
    // Sinks the centre up to Half cells into the rock. An empty cell is passed over without ending
    // the walk, so the centre ends on the deepest solid cell met.
    for (int i = 0; i < f.Half; ++i) {
      p = p + in;
      const run::Cell step = wmath::CellUnder(p);
      if (f.Grid->IsSolid(step.x, step.y)) f.Center = step;
    }
  }
  f.Alive = true;
  f.Parked = false;
  f.Hole = planet.CellCenterToWorld(f.Center);
  f.Up = Vec2{-in.x, -in.y};
  f.Rise = f.CellSize * (Finite(t.LiftCells, 2.5f) + 2 * h);
  // The minimum times keep the stages in order and the spans Draw divides by above zero. With the
  // fallback values the grip comes at 0.22, the lift ends at 0.72 and a crush finishes at 1.02.
  f.GripAt = std::max(Finite(t.LockSeconds, 0.22f), 0.05f);
  f.LiftEndAt = f.GripAt + std::max(Finite(t.LiftSeconds, 0.5f), 0.1f);
  f.ThrowAt = f.LiftEndAt + GravityClawFx::kHoldSeconds;
  f.FinalAt = f.Slam ? f.ThrowAt + std::max(Finite(t.SlamSeconds, 0.24f), 0.08f)
                     : f.LiftEndAt + std::max(Finite(t.CrushSeconds, 0.3f), 0.05f);
  f.Scan = 0;
  f.Blocks = 0;
  f.Gripped = f.Finished = f.ShardsOut = false;
  f.EndedAt = -1;
  f.Age = 0;
  f.NextRing = 0;
  f.Seed = SupernovaFxKit::RandomSeed();
  f.Taken.clear();
  f.TakenColour.clear();
  f.TakenEdges.clear();
  f.EdgeColour = wmath::Toward(ExoticFxKit::Hot, Color::white(), 0.65f);
  f.Trails.clear();
  for (auto& s : f.Shards) s = {};
  f.ShipAt = ship.Position();
  f.ChunkShown = f.TetherShown = false;
  Draw();
}

// ---- The shot, frame by frame

void GravityClawAttack::Advance(float dt, PlayerShip& ship, const PlanetFrame& planet) {
  GravityClawFx& f = fx_;
  if (f.Parked) return;
  // The cells and world positions belong to the grid the shot was fired on, so on another grid the
  // shot is dropped without striking anything further.
  if (!planet.Grid() || planet.Grid() != f.Grid) {
    f = GravityClawFx{};
    return;
  }
  // Written this way round so that a NaN step is turned away along with zero and negative ones.
  if (!(dt > 0)) return;
  f.Age += dt;
  f.Scan += 1.6f * dt;
  f.ShipAt = ship.Position();
  // The order matters when one long step passes several times at once: Grip may still cancel the
  // rings and slam and move FinalAt, which the checks below then read.
  if (!f.Gripped && f.Age >= f.GripAt) Grip(planet, ship);
  if (f.Gripped)
    while (f.NextRing < f.Rings &&
           f.Age >= f.GripAt + GravityClawFx::kRingLeadSeconds + GravityClawFx::kRingSeconds * static_cast<float>(f.NextRing))
      StrikeRing(planet, ++f.NextRing);
  if (!f.Finished && f.Age >= f.FinalAt) Finish(planet);
  if (f.ShardsOut) MoveShards(planet);
  // With no shards the range is empty and this is true, so such a shot waits only for its finish
  // and rings.
  const bool landed = std::all_of(f.Shards.begin(), f.Shards.begin() + f.ShardCount,
                                  [](const GravityClawFx::Shard& s) { return s.Landed; });
  if (f.EndedAt < 0 && f.Finished && f.NextRing >= f.Rings && landed) {
    f.EndedAt = f.Age;
    f.Alive = false;
  }
  if (f.EndedAt >= 0 && f.Age - f.EndedAt >= GravityClawFx::kLingerSeconds) {
    f.Parked = true;
    f.Alive = f.FrameShown = f.ChunkShown = f.TetherShown = false;
    f.Trails.clear();
    return;
  }
  Draw();
}

void GravityClawAttack::Grip(const PlanetFrame& planet, const PlayerShip& ship) {
  GravityClawFx& f = fx_;
  f.Gripped = true;
  {
    const double damage = Damage();
    AttributionScope scope(Kind);
    const Color tint = ExoticFxKit::WithAlpha(wmath::Toward(ExoticFxKit::Lime, ExoticFxKit::Hot, 0.3f), 0.85f);
    const Color plain = wmath::Toward(ExoticFxKit::Dark, ExoticFxKit::Lime, 0.55f);
    // Strikes a square of 2 * Half + 1 cells a side, 9 cells for Half 1. Only cells the hit breaks
    // join the chunk; the others take the damage and stay in the rock.
    for (int dy = -f.Half; dy <= f.Half; ++dy)
      for (int dx = -f.Half; dx <= f.Half; ++dx) {
        const int x = f.Center.x + dx, y = f.Center.y + dy;
        if (!f.Grid->IsSolid(x, y)) continue;
        // The block's colour is read before the hit: a broken cell no longer has one.
        Color fill = plain, flash = f.EdgeColour;
        const bool looked = ExoticFxKit::CellLook && ExoticFxKit::CellLook(f.Grid, x, y, fill, flash);
        if (ExoticFxKit::Hit(planet, x, y, damage, tint, 0.3f)) {
          f.Taken.push_back({x, y});
          // Pushed together with Taken, since the two lists are matched by index, as TakenEdges is
          // below.
          f.TakenColour.push_back(looked ? wmath::Toward(fill, ExoticFxKit::Lime, 0.2f) : plain);
          if (looked) f.EdgeColour = wmath::Toward(flash, Color::white(), 0.65f);
          ++f.Blocks;
        }
      }
  }
  auto taken = [&f](int x, int y) {
    return std::any_of(f.Taken.begin(), f.Taken.end(), [x, y](run::Cell c) { return c.x == x && c.y == y; });
  };
  // Needs the finished list, because a neighbour may break after the cell itself. Bits 1, 2, 4 and
  // 8 mark the sides at x - 1, x + 1, y - 1 and y + 1 left without a taken neighbour: of two cells
  // side by side, the left gets 13 and the right 14.
  for (const run::Cell c : f.Taken)
    f.TakenEdges.push_back(static_cast<std::uint8_t>((taken(c.x - 1, c.y) ? 0 : 1) | (taken(c.x + 1, c.y) ? 0 : 2) |
                                                     (taken(c.x, c.y - 1) ? 0 : 4) | (taken(c.x, c.y + 1) ? 0 : 8)));
  if (f.Blocks == 0) {
    // Nothing came loose: a short crush at the hole, with no throw, rings or shards.
    f.Rise = 0;
    f.LiftEndAt = f.Age + 0.06f;
    f.Rings = 0;
    f.ShardCount = 0;
    f.Slam = false;
    f.FinalAt = f.Age + 0.22f;
  }
  ExoticFxKit::Shake(planet, GravityClawFx::kGripShake);
  // Comes after the empty grip has cleared Slam, and once Rise is final, as the throw's start is
  // worked out from it.
  if (f.Slam) PickSlamTarget(planet, ship);
}

// The throw goes to the far side of the square from the ship; a ship right over the square decides
// by its heading.
void GravityClawAttack::PickSlamTarget(const PlanetFrame& planet, const PlayerShip& ship) {
  GravityClawFx& f = fx_;
  const Vec2 in = f.Inward;
  const Vec2 c = wmath::CellCentre(f.Center);
  const Vec2 s = planet.WorldToCell(ship.Position());
  // The square's sideways distance from the ship in cells. With inward (0, 1), the square at x 5
  // and the ship at x 2 it is -3, which picks the side (1, 0), away from the ship.
  const float off = in.x * (c.y - s.y) - in.y * (c.x - s.x);
  const Vec2 left{-in.y, in.x}, right{in.y, -in.x};
  const Vec2 side = off >= 1 ? left : off <= -1 ? right : (FlightSide(ship.Heading(), in) > 0 ? left : right);
  const Vec2 search =
      c + in * (1.5f - static_cast<float>(f.Half)) + side * (Tuning.SlamRadiusCells + static_cast<float>(Half) + 1.5f);
  const auto found = f.Grid->FindNearestSolid(search, 6);
  f.SlamCell = found ? *found : wmath::CellUnder(search);
  f.SlamTo = planet.CellCenterToWorld(f.SlamCell);
  // The same point Draw reaches at the end of the lift, so the chunk does not jump when the throw
  // begins.
  f.SlamFrom = f.Hole + f.Up * f.Rise;
}

void GravityClawAttack::StrikeRing(const PlanetFrame& planet, int r) {
  GravityClawFx& f = fx_;
  // Rings count from 1, so the first has k 0 and the full lime tint; later ones turn deeper and
  // fainter.
  const float k = static_cast<float>(r - 1) / static_cast<float>(std::max(f.Rings, 1));
  const Color tint =
      ExoticFxKit::WithAlpha(wmath::Toward(ExoticFxKit::Deep, ExoticFxKit::Lime, Clamp01(1 - k)), 0.55f + 0.3f * (1 - k));
  const int e = f.Half + r;
  const double damage = Damage();
  AttributionScope scope(Kind);
  for (int dy = -e; dy <= e; ++dy)
    for (int dx = -e; dx <= e; ++dx) {
      // Keeps only the border of the square: for Half 1 the first ring has e 2 and 16 cells.
      if (std::max(std::abs(dx), std::abs(dy)) != e) continue;
      const int x = f.Center.x + dx, y = f.Center.y + dy;
      if (!f.Grid->IsSolid(x, y)) continue;
      ExoticFxKit::Hit(planet, x, y, damage, tint, 0.3f);
      if (SupernovaFxKit::Hash01(x, y, r + f.Seed) < 0.35f)
        ExoticFxKit::Ember(planet, x, y, {static_cast<float>(-dx), static_cast<float>(-dy)}, ExoticFxKit::Lime, 5);
    }
}

void GravityClawAttack::Finish(const PlanetFrame& planet) {
  GravityClawFx& f = fx_;
  const auto& t = Tuning;
  f.Finished = true;
  Vec2 at;
  if (f.Slam) {
    {
      const double damage = Damage();
      AttributionScope scope(Kind);
      ExoticFxKit::Blast(planet, f.SlamCell, t.SlamRadiusCells, damage, f.Seed, &impacts_);
    }
    ExoticFxKit::Glow(f.SlamTo, ExoticFxKit::WithAlpha(ExoticFxKit::Hot, 0.85f), t.SlamRadiusCells * 2.4f * f.CellSize,
                      0.24f);
    ExoticFxKit::Shake(planet, GravityClawFx::kSlamShake);
    at = f.SlamTo;
  } else {
    // The crush strikes no cells of its own; it only shows a burst where the lifted chunk is.
    at = f.Hole + f.Up * f.Rise;
    impacts_.Burst(at, ExoticFxKit::Lime, 0.5f * static_cast<float>(f.Half) + 1.2f, 10);
    ExoticFxKit::Glow(at, ExoticFxKit::WithAlpha(ExoticFxKit::Hot, 0.8f), f.CellSize * (static_cast<float>(f.Half) + 1.5f),
                      0.2f);
    ExoticFxKit::Shake(planet, GravityClawFx::kCrushShake);
  }
  f.ChunkShown = false;
  if (f.ShardCount <= 0) return;
  f.ShardsOut = true;
  const float phi0 = 2 * wmath::kPi * EngineRandom::Range(0.0f, 1.0f);
  const auto n = static_cast<float>(f.ShardCount);
  const Vec2 base = wmath::CellCentre(f.Center) + f.Inward * 1.5f;
  for (int i = 0; i < f.ShardCount; ++i) {
    const auto fi = static_cast<float>(i);
    // The square root spreads the shards evenly by area, and the lower bound keeps them from
    // bunching near the base. With 4 shards, a scatter of 6 and Half 1, the first goes from 2.12
    // up to 2.5 and the last lies at 5.61.
    const float rho = std::max(static_cast<float>(f.Half) + 1.5f, t.ShardScatterCells * std::sqrt((fi + 0.5f) / n));
    const float phi = phi0 + 2.3999631f * fi;  // the golden angle spreads them evenly
    const Vec2 p = base + Vec2{wmath::Cos(phi), wmath::Sin(phi)} * rho;
    GravityClawFx::Shard& s = f.Shards[static_cast<std::size_t>(i)];
    const auto found = f.Grid->FindNearestSolid(p, 5);
    s.Cell = found ? *found : wmath::CellUnder(p);
    s.From = at;
    s.To = planet.CellCenterToWorld(s.Cell);
    s.Landed = false;
    // Landings are staggered over the last quarter of the flight: of 4 shards the first lands at
    // 0.8125 of it and the last at the full time.
    s.LandAt = f.Age + GravityClawFx::ShardFlightSeconds * (0.75f + 0.25f * (fi + 1) / n);
  }
}

void GravityClawAttack::MoveShards(const PlanetFrame& planet) {
  GravityClawFx& f = fx_;
  f.Trails.clear();
  for (int i = 0; i < f.ShardCount; ++i) {
    GravityClawFx::Shard& s = f.Shards[static_cast<std::size_t>(i)];
    if (s.Landed) continue;
    // Shards that land early start part of the way along, as their flight is counted back from
    // LandAt.
    const float u = Clamp01((f.Age - (s.LandAt - GravityClawFx::ShardFlightSeconds)) / GravityClawFx::ShardFlightSeconds);
    const Vec2 flight = s.To - s.From;
    const Vec2 head = s.From + flight * std::min(u * u, 1.0f);
    const float len = (0.4f + 0.6f * u) * 3.2f * f.CellSize;
    const Vec2 dir = flight.sqrMagnitude() <= 1e-8f ? Vec2{} : flight.normalized();
    f.Trails.push_back({head - dir * len, head, 1.5f});
    ExoticFxKit::Glow(head, ExoticFxKit::WithAlpha(ExoticFxKit::Hot, 0.6f), 1.5f * f.CellSize, 0.09f);
    if (f.Age >= s.LandAt) {
      s.Landed = true;
      // Takes back the trail pushed just above, so a landed shard leaves no streak.
      f.Trails.pop_back();
      const double damage = Damage();
      AttributionScope scope(Kind);
      ExoticFxKit::Blast(planet, s.Cell, Tuning.ShardRadiusCells, damage, f.Seed + 100 + i);
    }
  }
}

void GravityClawAttack::Draw() {
  GravityClawFx& f = fx_;
  float lift = 0;
  if (f.Age >= f.GripAt) {
    const float p = Clamp01((f.Age - f.GripAt) / std::max(1e-4f, f.LiftEndAt - f.GripAt));
    // Eases out: halfway through the lift the claw is already at 0.875 of its height.
    lift = 1 - (1 - p) * (1 - p) * (1 - p);
  }
  Vec2 claw = f.Hole + f.Up * (f.Rise * lift);
  float e = 1, fade = 1;
  if (f.Slam) {
    if (f.Age > f.LiftEndAt) {
      const float q = Clamp01((f.Age - f.LiftEndAt) / GravityClawFx::kHoldSeconds);
      // The chunk shrinks to half its size during the hold before the throw.
      e = 1 - 0.5f * std::min(q * q, 1.0f);
    }
    if (f.Age > f.ThrowAt) {
      const float v = Clamp01((f.Age - f.ThrowAt) / std::max(1e-4f, f.FinalAt - f.ThrowAt));
      claw = f.SlamFrom + (f.SlamTo - f.SlamFrom) * std::min(v * v, 1.0f);
      if (!f.Finished)
        ExoticFxKit::Glow(claw, ExoticFxKit::WithAlpha(ExoticFxKit::Lime, 0.55f),
                          f.CellSize * (1.6f * static_cast<float>(f.Half) + 1.8f), 0.1f);
      fade = 1 - v;
    }
  } else if (f.Age > f.LiftEndAt) {
    const float w = Clamp01((f.Age - f.LiftEndAt) / std::max(1e-4f, f.FinalAt - f.LiftEndAt));
    // Crushes the chunk down to 0.12 of its size by the finish.
    e = 1 - 0.88f * std::min(w * w, 1.0f);
  }
  f.Claw = claw;
  f.ChunkScale = e;
  f.ChunkShown = f.Gripped && !f.Finished && f.Blocks > 0;
  // The remaining frame and tether values are left as they were, since both are now hidden.
  if (f.Finished) {
    f.FrameShown = f.TetherShown = false;
    return;
  }
  const float a = Clamp01(f.Age / std::max(1e-4f, f.GripAt));
  // The frame closes in from half again its size while it locks on.
  const float close = f.Gripped ? e : 1.5f - 0.5f * (1 - (1 - a) * (1 - a));
  f.FrameShown = true;
  f.FrameSide = f.CellSize * (2 * static_cast<float>(f.Half) + 1 + 2 * GravityClawFx::kFramePadCells) * close;
  f.Fill = f.Gripped ? 0.5f : 0.22f * a;
  const float g = f.Gripped ? Clamp01(1 - (f.Age - f.GripAt) / GravityClawFx::kFlashSeconds) : 0;
  f.Flash = g * g;
  // Fades in over the first two thirds of the lock and out again along the throw.
  f.Fade = fade * std::min(1.5f * a, 1.0f);
  f.TetherShown = fade > 0.02f;
  f.TetherWidth = fade * std::min(1.5f * a, 1.0f) * GravityClawFx::kTetherWidth * f.CellSize;
}

}  // namespace orv::weapons
