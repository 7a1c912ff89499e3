/*
 * Turns a drone's position into one timed strike and draws that strike hit by hit. Plan finds the
 * nearest solid cell in reach and passes it to the weapon's own PlanFrom, which appends the hits.
 * DrawHit later takes the same list with an index, so the list has to keep its order between
 * planning and drawing. Damage is worked out separately from the number of hits planned.
 */
#include "game/drones/drone_weapons.h"

#include <algorithm>
#include <cmath>

namespace orv::drones {

namespace {
Vec2 WorldOf(const run::PlanetFrame& planet, run::Cell c) { return planet.CellCenterToWorld(c); }
}  // namespace

bool DroneWeapon::Plan(const run::PlanetFrame& planet, Vec2 origin, int range_cells,
                       std::vector<DroneStrikeHit>& hits) const {
  run::Cell target;
  if (!TryAcquire(planet, origin, range_cells, target)) return false;
  PlanFrom(planet, target, origin, hits);
  return true;
}

// With a 1.2 s interval, 100 DPS and 8 hits, each hit deals 1.2 * 100 / 8 = 15. At 2 DPS the share
// would be 0.3 and is raised to 1. A count of zero is treated as one, which avoids a division by
// zero.
double DroneWeapon::GetDamagePerHit(double drone_dps, std::size_t hit_count) const {
  const double per = static_cast<double>(FireInterval) * drone_dps / static_cast<double>(std::max<std::size_t>(hit_count, 1));
  // A non-finite DPS (an overflowed ship) still deals the floor instead of poisoning the grid.
  return std::isfinite(per) ? std::max(1.0, per) : 1.0;
}

// Writes `cell` only on success; a missing grid or a negative range fails before any search.
bool DroneWeapon::TryAcquire(const run::PlanetFrame& planet, Vec2 origin, int range_cells, run::Cell& cell) {
  const run::MiningGrid* grid = planet.Grid();
  if (!grid || range_cells < 0) return false;
  // The search starts from whole cells, so it reaches two cells further than the range; the world
  // distance below then sets the real limit.
  const auto found = grid->FindNearestSolid(planet.WorldToCell(origin), range_cells + 2);
  if (!found) return false;
  // Measured to the cell's centre: range 5 with cells of 0.5 reaches 2.5 world units.
  if (Vec2::Distance(origin, WorldOf(planet, *found)) > planet.CellSize() * static_cast<float>(range_cells)) return false;
  cell = *found;
  return true;
}

Vec2 DroneWeapon::InwardFrom(const run::PlanetFrame& planet, run::Cell cell, Vec2 shot_origin) {
  return run::InwardFrom(planet, cell, planet.WorldToCell(shot_origin));
}

// A single immediate hit, so it carries the whole interval's damage.
void DroneBeamWeapon::PlanFrom(const run::PlanetFrame&, run::Cell entry, Vec2, std::vector<DroneStrikeHit>& hits) const {
  hits.push_back({entry, 0, false});
}

void DroneBeamWeapon::DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
                              std::size_t index) const {
  const Vec2 at = WorldOf(planet, hits[index].Cell);
  fx.Bolt(at, BeamWidth, BeamDuration);
  fx.Flash(at, 1.0f);
  fx.Dust(at);
  fx.Flash(fx.Muzzle(), 0.45f);
}

void DroneDrillWeapon::PlanFrom(const run::PlanetFrame& planet, run::Cell entry, Vec2 origin,
                                std::vector<DroneStrikeHit>& hits) const {
  run::PlanPierce(planet, entry, planet.WorldToCell(origin), PierceCount, CascadeInterval, hits);
}

void DroneDrillWeapon::DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
                               std::size_t index) const {
  const Vec2 at = WorldOf(planet, hits[index].Cell);
  if (index == 0) {
    fx.Beam(fx.Muzzle(), at, BeamWidth, BeamDuration);
    fx.Flash(fx.Muzzle(), 0.45f);
  } else {
    // Later segments start at the previous hit's cell, so the drill seems to travel through the
    // rock. Each lasts at least two cascade steps, so it is still visible when the next one
    // appears: a 0.2 s cascade gives 0.4 s.
    fx.Beam(WorldOf(planet, hits[index - 1].Cell), at, BeamWidth * 0.8f, std::max(BeamDuration, 2 * CascadeInterval));
  }
  fx.Burst(at, BlastSize, 8);
}

void DroneNovaWeapon::PlanFrom(const run::PlanetFrame& planet, run::Cell anchor, Vec2 origin,
                               std::vector<DroneStrikeHit>& hits) const {
  // The scratch set is static and shared by all nova weapons, so one planning call must finish
  // before another starts.
  run::PlanRowSweep(planet, anchor, planet.WorldToCell(origin), Rows, RowWidth, ShotInterval, RowPause, planned_, hits);
}

void DroneNovaWeapon::DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
                              std::size_t index) const {
  const Vec2 at = WorldOf(planet, hits[index].Cell);
  fx.Beam(fx.Muzzle(), at, BeamWidth, BeamDuration);
  fx.Flash(at, 0.6f);
  fx.Flash(fx.Muzzle(), 0.3f);
}

}  // namespace orv::drones
