/*
 * Turns a satellite's shot into cells with delays, appended to the caller's hit list. PlanStrike
 * chooses the planner by weapon type; the drill and the nova pass their settings on to the run
 * patterns, while the bomber does its own work here: it fans out shells, finds and buries each
 * impact, sorts by flight time and spreads a disc. The nova and the bomber share one static
 * scratch set, so two planning calls must not overlap.
 */
#include "game/satellites/satellite_weapons.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::satellites {

namespace {

Vec2 CellCenter(run::Cell c) { return {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f}; }
Vec2 Sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
float Len2(Vec2 v) { return v.x * v.x + v.y * v.y; }
Vec2 CentreCell(const run::PlanetFrame& planet) { return planet.WorldToCell(planet.WorldCenter()); }
// Row-major index, unique only while x stays within 0 to size - 1: with size 10, cell (3, 2) gives
// 23.
int Key(run::Cell c, int size) { return c.y * size + c.x; }

// Scratch of one planning call, shared by the nova and the bomber.
std::unordered_set<int>& Planned() {
  static std::unordered_set<int> s;
  return s;
}
}  // namespace

Vec2 RotateDegrees(Vec2 v, float degrees) {
  const double r = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(r)), s = static_cast<float>(std::sin(r));
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A hit count below 1 is treated as 1, which avoids dividing by zero. An interval of 0.5 at 100
// dps over 4 hits gives 12.5 each.
double DamagePerHit(float fire_interval, double dps, int hits) {
  return std::max(1.0, static_cast<double>(fire_interval) * dps / std::max(1, hits));
}

float FireIntervalOf(const SatelliteConfigData& config, SatelliteWeaponType type) {
  switch (type) {
    case SatelliteWeaponType::Nova: return config.Nova.FireInterval;
    case SatelliteWeaponType::Bomber: return config.Bomber.FireInterval;
    default: return config.Drill.FireInterval;
  }
}

void PlanDrill(const DrillSettings& s, const run::PlanetFrame& planet, run::Cell entry, Vec2 origin_cell,
               std::vector<StrikeHit>& hits) {
  run::PlanPierce(planet, entry, origin_cell, s.PierceCount, s.CascadeInterval, hits);
}

void PlanNova(const NovaSettings& s, const run::PlanetFrame& planet, run::Cell entry, Vec2 origin_cell,
              std::vector<StrikeHit>& hits) {
  run::PlanRowSweep(planet, entry, origin_cell, s.Rows, s.RowWidth, s.ShotInterval, s.RowPause, Planned(), hits);
}

run::Cell Bury(const run::PlanetFrame& planet, run::Cell first, Vec2 origin_cell, int depth) {
  const run::MiningGrid* grid = planet.Grid();
  const Vec2 dir = InwardFrom(planet, first, origin_cell);
  Vec2 p = CellCenter(first);
  run::Cell result = first;
  for (int i = 0; grid && i < depth; ++i) {
    p = {p.x + dir.x, p.y + dir.y};
    const run::Cell c{static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y))};
    // Empty cells are stepped over rather than ending the walk, and if no solid cell is met the
    // result stays at the first cell.
    if (grid->IsSolid(c.x, c.y)) result = c;
  }
  return result;
}

void PlanBomber(const BomberSettings& s, const run::PlanetFrame& planet, run::Cell entry, Vec2 o,
                std::vector<StrikeHit>& hits) {
  const run::MiningGrid* grid = planet.Grid();
  if (!grid) return;
  const Vec2 d = Sub(CentreCell(planet), o);
  const float l = std::sqrt(Len2(d));
  const Vec2 aim = Len2(d) <= 1e-6f ? Vec2{0, -1} : l <= 1e-5f ? Vec2{} : Vec2{d.x / l, d.y / l};
  struct Shell {
    run::Cell impact;
    float flight;
  };
  static std::vector<Shell> shells;
  shells.clear();
  const int count = std::clamp(s.ShellCount, 0, 64);
  for (int i = 0; i < count; ++i) {
    // Centres the fan on the aim: 3 shells at 10 degrees get -10, 0 and 10, and 4 get -15, -5, 5
    // and 15.
    const float angle = (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * s.SpreadDegrees;
    // In effect only a zero angle passes; that shell reuses the entry cell and needs no ray.
    const bool straight = std::fabs(angle) <= std::max(1e-6f * std::fabs(angle), 8 * std::numeric_limits<float>::min());
    run::Cell first = entry;
    if (!straight) {
      // The ray is long enough to pass the centre and reach as far again; a shell that meets
      // nothing is dropped.
      const auto hit = grid->Raycast(o, RotateDegrees(aim, angle), 2 * l + 2);
      if (!hit) continue;
      first = *hit;
    }
    const run::Cell impact = Bury(planet, first, o, std::max(0, s.BuryDepthCells));
    const float dist = std::sqrt(Len2(Sub(CellCenter(impact), o)));
    shells.push_back({impact, dist / std::max(1e-3f, s.ShellSpeed)});
  }
  // Order matters below: a cell covered by two discs goes to the shell that lands first, and equal
  // flights keep their fan order.
  std::ranges::stable_sort(shells, {}, &Shell::flight);
  auto& planned = Planned();
  planned.clear();
  const int n = static_cast<int>(std::ceil(std::max(0.0f, s.RadiusCells)));
  const float r2 = s.RadiusCells * s.RadiusCells;
  for (const Shell& sh : shells) {
    planned.insert(Key(sh.impact, grid->Size()));
    // The lead hit is added without checking the set, so two shells ending in one cell both strike
    // it.
    hits.push_back({sh.impact, sh.flight, true});
    for (int dy = -n; dy <= n; ++dy)
      for (int dx = -n; dx <= n; ++dx) {
        const run::Cell c{sh.impact.x + dx, sh.impact.y + dy};
        // A radius of 1.5 scans 2 cells each way but keeps squared distances up to 2.25: the
        // impact and its 8 neighbours.
        if (static_cast<float>(dx * dx + dy * dy) <= r2 && grid->IsSolid(c.x, c.y) &&
            planned.insert(Key(c, grid->Size())).second)
          hits.push_back({c, sh.flight, false});
      }
  }
}

void PlanStrike(const SatelliteConfigData& config, SatelliteWeaponType type, const run::PlanetFrame& planet,
                run::Cell entry, Vec2 origin_cell, std::vector<StrikeHit>& hits) {
  switch (type) {
    case SatelliteWeaponType::Nova: PlanNova(config.Nova, planet, entry, origin_cell, hits); break;
    case SatelliteWeaponType::Bomber: PlanBomber(config.Bomber, planet, entry, origin_cell, hits); break;
    default: PlanDrill(config.Drill, planet, entry, origin_cell, hits); break;
  }
}

}  // namespace orv::satellites
