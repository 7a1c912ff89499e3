#pragma once
// The satellites' strike weapons: given the first solid cell under a satellite, a weapon plans a
// list of timed hits (the fleet deals them). The drill pierces inward cell by cell, the nova sweeps
// rows back and forth, the bomber lobs a spread of shells that bury a little and blast a disc.
// Planning reuses the weapons' scratch sets and the caller's hit list: no allocation per strike
// once they have grown. Main thread only.
#include <unordered_set>
#include <vector>

#include "engine/platform/math.h"
#include "game/mining/cell_ray.h"
#include "game/mining/planet_frame.h"
#include "game/mining/strike_patterns.h"
#include "game/satellites/satellite_config.h"

namespace orv::satellites {

struct StrikeHit {
  run::Cell Cell;
  float Delay = 0;  // seconds after the strike's start
  bool Lead = false;  // a bomber shell's own impact
};

using run::CellRay;

// The unit direction from a cell's centre toward the planet centre (cell space); at the centre,
// away from the shot's origin; (0, -1) when even that is undefined.
using run::InwardFrom;
Vec2 RotateDegrees(Vec2 v, float degrees);  // counter-clockwise
// One fire interval's worth of DPS over the hits, never below 1 per hit.
double DamagePerHit(float fire_interval, double dps, int hits);

float FireIntervalOf(const SatelliteConfigData& config, SatelliteWeaponType type);

void PlanDrill(const DrillSettings& s, const run::PlanetFrame& planet, run::Cell entry, Vec2 origin_cell,
               std::vector<StrikeHit>& hits);
void PlanNova(const NovaSettings& s, const run::PlanetFrame& planet, run::Cell entry, Vec2 origin_cell,
              std::vector<StrikeHit>& hits);
void PlanBomber(const BomberSettings& s, const run::PlanetFrame& planet, run::Cell entry, Vec2 origin_cell,
                std::vector<StrikeHit>& hits);
// The cell a shell ends in: `depth` steps inward past `first`, the deepest solid cell met.
run::Cell Bury(const run::PlanetFrame& planet, run::Cell first, Vec2 origin_cell, int depth);

// The configured weapon's plan for a satellite of that type.
void PlanStrike(const SatelliteConfigData& config, SatelliteWeaponType type, const run::PlanetFrame& planet,
                run::Cell entry, Vec2 origin_cell, std::vector<StrikeHit>& hits);

}  // namespace orv::satellites
