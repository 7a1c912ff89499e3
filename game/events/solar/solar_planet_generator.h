#pragma once
// The planet of one solar stop as data for the run's square cell grid: per cell its HP, block
// kind, base colour and hit-flash colour. A disc whose HP rises towards the centre is split into
// colour regions by the stop's pattern; rings and moons add cells around it, and the HP of all
// cells is scaled to the stop's total. Deterministic: the same stop, grid size and gold frequency
// always give the same planet, so a saved damage snapshot can be laid over a fresh one.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/bignum.h"
#include "game/events/solar/solar_stop_source.h"
#include "game/mining/mining_grid.h"
#include "game/seams/event_mode_hooks.h"

namespace orv::events {

class SolarPlanetGenerator {
 public:
  struct Result {
    std::vector<double> Hp;            // 0 for cells outside the planet
    std::vector<std::uint8_t> Kinds;   // 0 normal, 1 explosive, 3 gold
    std::vector<Color> Base;           // transparent black outside the planet
    std::vector<Color> Flash;
    std::int32_t OuterRadiusCells = 0;  // encloses body, rings and moons
    BigDouble TotalHp;
    // The cells as the grid takes them.
    run::GridCells Cells() const;
    // The planet as the run builds it for a mode played on it (the arrays moved out).
    EventRunPlanet TakeForRun() &&;
  };

  struct Crater {
    float X = 0, Y = 0, R = 0;
  };

  // `stops` may be null (the record defaults and a total of 10000 then apply).
  static Result Generate(const SolarStopSource* stops, std::int32_t stop, std::int32_t grid_size, float gold_frequency);
  static std::int32_t OuterRadiusFor(const SolarStopSource* stops, std::int32_t stop, std::int32_t grid_size);
  // The planet seed of a stop number and its definition's name (UTF-8, hashed by UTF-16 units).
  static std::int32_t SeedFor(std::int32_t stop, std::string_view name);

  // The building blocks, exposed for their tables.
  static float Hash01(std::int32_t x, std::int32_t y, std::int32_t seed);
  static float Fbm(float x, float y, std::int32_t seed);
  static std::vector<Crater> Craters(std::int32_t body_radius, std::int32_t seed);
  // The region of a body cell at offset (dx, dy) under the craters, with n regions: the first
  // crater whose floor (inside 0.72 R) or rim (inside R) holds the cell decides.
  static std::int32_t CraterRegion(float dx, float dy, const std::vector<Crater>& craters, std::int32_t n);
};

}  // namespace orv::events
