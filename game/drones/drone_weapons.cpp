#include "game/drones/drone_weapons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::drones {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
Vec2 WorldOf(const run::PlanetFrame& planet, run::Cell c) { return planet.CellCenterToWorld(c); }
}  // namespace

bool DroneWeapon::Plan(const run::PlanetFrame& planet, Vec2 origin, int range_cells,
                       std::vector<DroneStrikeHit>& hits) const {
  run::Cell target;
  if (!TryAcquire(planet, origin, range_cells, target)) return false;
  PlanFrom(planet, target, origin, hits);
  return true;
}

double DroneWeapon::GetDamagePerHit(double drone_dps, std::size_t hit_count) const {
  const double per = static_cast<double>(FireInterval) * drone_dps / static_cast<double>(std::max<std::size_t>(hit_count, 1));
  // A non-finite DPS (an overflowed ship) still deals the floor instead of poisoning the grid.
  return std::isfinite(per) ? std::max(1.0, per) : 1.0;
}

bool DroneWeapon::TryAcquire(const run::PlanetFrame& planet, Vec2 origin, int range_cells, run::Cell& cell) {
  const run::MiningGrid* grid = planet.Grid();
  if (!grid || range_cells < 0) return false;
  const auto found = grid->FindNearestSolid(planet.WorldToCell(origin), range_cells + 2);
  if (!found) return false;
  if (Vec2::Distance(origin, WorldOf(planet, *found)) > planet.CellSize() * static_cast<float>(range_cells)) return false;
  cell = *found;
  return true;
}

Vec2 DroneWeapon::InwardFrom(const run::PlanetFrame& planet, run::Cell cell, Vec2 shot_origin) {
  const Vec2 centre = CellCenter(cell);
  Vec2 d = planet.WorldToCell(planet.WorldCenter()) - centre;
  if (d.sqrMagnitude() < 1e-6f) d = centre - planet.WorldToCell(shot_origin);
  if (d.sqrMagnitude() > 1e-6f) return d.normalized();
  return {0, -1};
}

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
  const std::size_t start = hits.size();
  hits.push_back({entry, 0, false});
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const auto pierce = static_cast<std::size_t>(std::max(PierceCount, 0));
  if (hits.size() - start >= pierce) return;
  CellRay ray(CellCenter(entry), InwardFrom(planet, entry, origin));
  for (int i = 0, n = 3 * grid->Size(); i < n; ++i) {
    ray.Step();
    if (!grid->IsInBounds(ray.x, ray.y)) return;
    if (!grid->IsSolid(ray.x, ray.y)) continue;
    const std::size_t k = hits.size() - start;
    hits.push_back({{ray.x, ray.y}, CascadeInterval * static_cast<float>(k), false});
    if (hits.size() - start >= pierce) return;
  }
}

void DroneDrillWeapon::DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
                               std::size_t index) const {
  const Vec2 at = WorldOf(planet, hits[index].Cell);
  if (index == 0) {
    fx.Beam(fx.Muzzle(), at, BeamWidth, BeamDuration);
    fx.Flash(fx.Muzzle(), 0.45f);
  } else {
    fx.Beam(WorldOf(planet, hits[index - 1].Cell), at, BeamWidth * 0.8f, std::max(BeamDuration, 2 * CascadeInterval));
  }
  fx.Burst(at, BlastSize, 8);
}

void DroneNovaWeapon::PlanFrom(const run::PlanetFrame& planet, run::Cell anchor, Vec2 origin,
                               std::vector<DroneStrikeHit>& hits) const {
  const run::MiningGrid* grid = planet.Grid();
  const Vec2 v = InwardFrom(planet, anchor, origin);
  const Vec2 c = CellCenter(anchor);
  planned_.clear();
  if (Rows < 1 || !grid) return;
  const float width = static_cast<float>(RowWidth);
  float t = 0;
  for (int r = 0; r < Rows; ++r) {
    if (r > 0) t += RowPause;
    const Vec2 d = r % 2 == 0 ? Vec2{-v.y, v.x} : Vec2{v.y, -v.x};
    CellRay ray(c + v * static_cast<float>(r) - d * (width * 0.5f), d);
    // The walk ends once its entry distance reaches the row's width; a row no wider than the
    // grid's diagonal never loops long.
    while (ray.Entered < width) {
      if (grid->IsSolid(ray.x, ray.y)) {
        const int index = grid->Index(ray.x, ray.y);
        if (planned_.insert(index).second) {
          hits.push_back({{ray.x, ray.y}, t, false});
          t += ShotInterval;
        }
      }
      ray.Step();
    }
  }
}

void DroneNovaWeapon::DrawHit(DroneShotSink& fx, const run::PlanetFrame& planet, const std::vector<DroneStrikeHit>& hits,
                              std::size_t index) const {
  const Vec2 at = WorldOf(planet, hits[index].Cell);
  fx.Beam(fx.Muzzle(), at, BeamWidth, BeamDuration);
  fx.Flash(at, 0.6f);
  fx.Flash(fx.Muzzle(), 0.3f);
}

}  // namespace orv::drones
