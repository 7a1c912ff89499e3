#pragma once
// The strike patterns the drones and the satellites share, planned cell by cell along a CellRay:
// the inward direction of a strike, a drill that pierces inward through solid cells, and a nova
// that sweeps rows across the planet. A plan appends hits of the caller's own type (a struct with
// a cell, a delay in seconds and a lead flag) to the caller's list.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <unordered_set>
#include <vector>

#include "engine/platform/math.h"
#include "game/mining/cell_ray.h"
#include "game/mining/planet_frame.h"

namespace orv::run {

inline Vec2 CellCentre(Cell c) { return {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f}; }

// The unit direction from a cell's centre toward the planet centre (cell space); at the centre,
// away from the shot's origin cell; (0, -1) when even that is undefined.
inline Vec2 InwardFrom(const PlanetFrame& planet, Cell cell, Vec2 origin_cell) {
  const Vec2 centre = CellCentre(cell);
  Vec2 d = planet.WorldToCell(planet.WorldCenter()) - centre;
  if (d.sqrMagnitude() < 1e-6f) d = centre - origin_cell;
  if (d.sqrMagnitude() > 1e-6f) return d.normalized();
  return {0, -1};
}

// The entry cell, then the next solid cells inward until `pierce` hits (at least the entry), each
// `cascade` seconds after the one before.
template <class Hit>
void PlanPierce(const PlanetFrame& planet, Cell entry, Vec2 origin_cell, int pierce, float cascade,
                std::vector<Hit>& hits) {
  const MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const std::size_t first = hits.size();
  hits.push_back({entry, 0, false});
  const auto most = static_cast<std::size_t>(std::max(1, pierce));
  CellRay ray(CellCentre(entry), InwardFrom(planet, entry, origin_cell));
  for (int i = 0, n = 3 * grid->Size(); i < n && hits.size() - first < most; ++i) {
    ray.Step();
    if (!grid->IsInBounds(ray.x, ray.y)) return;
    if (grid->IsSolid(ray.x, ray.y))
      hits.push_back({{ray.x, ray.y}, cascade * static_cast<float>(hits.size() - first), false});
  }
}

// `rows` rows of `row_width` cells across the inward direction, stepping inward one cell a row and
// sweeping each way in turn; every solid cell once, `shot` seconds apart, `row_pause` between rows.
// `planned` is the caller's scratch set.
template <class Hit>
void PlanRowSweep(const PlanetFrame& planet, Cell anchor, Vec2 origin_cell, int rows, int row_width, float shot,
                  float row_pause, std::unordered_set<int>& planned, std::vector<Hit>& hits) {
  const MiningGrid* grid = planet.Grid();
  planned.clear();
  if (rows < 1 || !grid) return;
  const Vec2 v = InwardFrom(planet, anchor, origin_cell);
  const Vec2 c = CellCentre(anchor);
  const float width = static_cast<float>(row_width);
  float t = 0;
  for (int r = 0; r < rows; ++r) {
    if (r > 0) t += row_pause;
    const Vec2 d = r % 2 == 0 ? Vec2{-v.y, v.x} : Vec2{v.y, -v.x};
    CellRay ray(c + v * static_cast<float>(r) - d * (width * 0.5f), d);
    // The walk ends once its entry distance reaches the row's width; a row no wider than the
    // grid's diagonal never loops long.
    while (ray.Entered < width) {
      if (grid->IsSolid(ray.x, ray.y) && planned.insert(grid->Index(ray.x, ray.y)).second) {
        hits.push_back({{ray.x, ray.y}, t, false});
        t += shot;
      }
      ray.Step();
    }
  }
}

}  // namespace orv::run
