/*
 * Fires the straight-beam weapons as instant shots: a unit direction in cell space is chosen
 * first, the grid is then walked and damaged along it, and the last cell struck becomes the beam's
 * end and the shot's spawn point. Both Fire methods follow this path and differ in what a miss
 * does. The star spec sets the pierce count that Fire and the rate estimate share. Beams are kept
 * per origin index and only fade in TickVisuals, so they have no part in the damage.
 */
#include "game/weapons/line_attacks.h"

#include <algorithm>
#include <cmath>

#include "game/seams/progression_hooks.h"
#include "game/weapons/attack_math.h"

namespace orv::weapons {

namespace {
float Len(Vec2 v) { return static_cast<float>(std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y))); }

// Grows the list to reach the index, and a negative index falls back to slot 0. Growing can move
// the elements, so the returned reference must not be kept across another call.
BeamShot& BeamAt(std::vector<BeamShot>& beams, int index) {
  const auto i = static_cast<std::size_t>(std::max(0, index));
  if (beams.size() <= i) beams.resize(i + 1);
  return beams[i];
}

void ShowBeam(std::vector<BeamShot>& beams, int index, Vec2 from, Vec2 to, float duration) {
  BeamShot& b = BeamAt(beams, index);
  // The old shot number is read before the slot is overwritten, so two shots along the same line
  // still differ.
  b = BeamShot{from, to, duration, b.Shot + 1};
}

void TickBeams(std::vector<BeamShot>& beams, float dt) {
  for (auto& b : beams)
    if (b.Remaining > 0) b.Remaining = std::max(0.0f, b.Remaining - dt);
}
}  // namespace

std::optional<Vec2> LineDirection(const AttackOrigin& origin, const PlanetFrame& planet, Vec2& start) {
  run::MiningGrid* grid = planet.Grid();
  if (!grid) return std::nullopt;
  start = planet.WorldToCell(origin.Position);
  Vec2 dir;
  if (origin.HasDirection()) {
    dir = origin.Direction;
  } else {
    const auto target = grid->FindNearestSolid(start, -1);
    if (!target) return std::nullopt;
    // The range is tested in world units to the centre of the target cell, while the direction
    // below is in cell space.
    if (Len(planet.CellCenterToWorld(*target) - origin.Position) > origin.Range) return std::nullopt;
    // Cell centres lie half a cell in: from start (2, 3) to cell (4, 3) the offset is (2.5, 0.5).
    dir = {static_cast<float>(target->x) + 0.5f - start.x, static_cast<float>(target->y) + 0.5f - start.y};
    // A muzzle on the target's own centre has no offset to aim along, so the planet's centre gives
    // the direction instead.
    if (dir.x * dir.x + dir.y * dir.y < 0.000001f) dir = planet.WorldCenter() - origin.Position;
  }
  if (dir.x * dir.x + dir.y * dir.y < 0.000001f) return std::nullopt;
  const float l = Len(dir);
  return l > 0.00001f ? Vec2{dir.x / l, dir.y / l} : Vec2{};
}

float BasicLineAttack::ComputeEffectiveTargetsPerSecond() const {
  return RefShotsPerSecond() * static_cast<float>(std::max(1, PierceCount));
}

void BasicLineAttack::ApplyStarSpec() {
  if (LevelSpecs.empty()) return;
  // Stars beyond the table use its last entry: with three levels, 5 stars read index 2. The empty
  // check above keeps the upper bound from going below 0.
  const auto i = static_cast<std::size_t>(std::clamp<std::int32_t>(Stars(), 0, static_cast<std::int32_t>(LevelSpecs.size()) - 1));
  PierceCount = PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::PierceCount,
                                             std::max(1, LevelSpecs[i].PierceCount));
}

void BasicLineAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                           CreditEconomy* credit) {
  Vec2 start;
  const auto dir = LineDirection(origin, planet, start);
  if (!dir) return;
  // The grid is non-null here because LineDirection returns a direction only when there is one.
  // Damage is passed as a call, so it is evaluated again for each cell struck.
  const LineWalk walk = WalkLine(*planet.Grid(), start, *dir, PierceCount, [this] { return Damage(); });
  if (!walk.last_hit) return;
  const Vec2 end = planet.CellCenterToWorld(*walk.last_hit);
  ShowBeam(beams_, index, origin.Position, end, Tuning.Beam.Duration);
  AddSpawnPoint(end, *dir);
}

void BasicLineAttack::TickVisuals(float dt) { TickBeams(beams_, dt); }

float DrillLanceAttack::ComputeEffectiveTargetsPerSecond() const {
  return RefShotsPerSecond() * static_cast<float>(std::max(1, PierceCount));
}

void DrillLanceAttack::ApplyStarSpec() {
  if (LevelSpecs.empty()) return;
  const auto i = static_cast<std::size_t>(std::clamp<std::int32_t>(Stars(), 0, static_cast<std::int32_t>(LevelSpecs.size()) - 1));
  PierceCount = PrestigeWeaponEffects::Count(static_cast<std::int32_t>(Kind), WeaponParamId::PierceCount,
                                             LevelSpecs[i].PierceCount);
  MinIslandSize = LevelSpecs[i].MinIslandSize;
}

void DrillLanceAttack::Fire(const AttackOrigin& origin, int index, PlayerShip& ship, const PlanetFrame& planet,
                            CreditEconomy* credit) {
  Vec2 start;
  const auto dir = LineDirection(origin, planet, start);
  if (!dir) return;
  run::MiningGrid& grid = *planet.Grid();
  const int pierce = std::max(1, PierceCount);
  const LineWalk walk = WalkLine(grid, start, *dir, pierce, [this] { return Damage(); });
  // Only a shot that broke a cell triggers the sweep, and a size of 0 or 1 turns it off.
  if (walk.broken > 0 && MinIslandSize > 1) grid.RemoveSmallIslands(MinIslandSize);
  // A miss still draws a beam, one cell long per pierce: 6 pierces at a cell size of 0.25 reach
  // 1.5 world units.
  const Vec2 end = walk.last_hit ? planet.CellCenterToWorld(*walk.last_hit)
                                  : origin.Position + *dir * (planet.CellSize() * static_cast<float>(pierce));
  ShowBeam(beams_, index, origin.Position, end, Tuning.Beam.Duration);
  AddSpawnPoint(end, *dir);
}

void DrillLanceAttack::TickVisuals(float dt) { TickBeams(beams_, dt); }

}  // namespace orv::weapons
