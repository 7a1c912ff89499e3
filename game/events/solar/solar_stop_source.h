#pragma once
// What the stop planets and the solar weapons read of the solar event's configuration: the planet
// of each stop (its look, size and health) and the look of the five solar weapons. The event's
// configuration answers through SolarStopSource; without one the record defaults below apply.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/bignum.h"
#include "game/events/solar/solar_planet_pattern.h"

namespace orv::events {

// One colour region of a stop's planet; a negative percentage means the stop's own applies.
struct SolarPlanetRegion {
  std::string Name = "Body";
  Color Body{1, 1, 1, 1};
  Color Flash{1, 0.95f, 0.7f, 1};
  float GoldPercent = -1;
  float ExplosivePercent = -1;
};

// A moon drawn into the grid beside the body.
struct SolarPlanetSatellite {
  float DistanceCells = 50;
  float AngleDeg = 35;
  std::int32_t RadiusCells = 5;
  std::int32_t Region = 0;
};

// The planet of one stop.
struct SolarStopPlanet {
  std::string Name = "Planet";
  SolarPlanetPattern Pattern = SolarPlanetPattern::Plain;
  std::int32_t RadiusCells = 30;
  double TotalHp = 10000;
  float CoreToEdgeHpRatio = 3.3f;
  float GoldPercent = 0.5f;
  float ExplosivePercent = 0.5f;
  float Shading = 0.08f;
  float BandCount = 7;
  Vec2 RingRadii{1.35f, 2.15f};
  float RingTilt = 0.36f;
  float RingGapAt = 0.62f;
  float RingGapWidth = 0.07f;
  std::vector<SolarPlanetRegion> Regions;
  std::vector<SolarPlanetSatellite> Satellites;
};

// The stop queries of the event's configuration.
class SolarStopSource {
 public:
  virtual ~SolarStopSource() = default;
  // The planet definition of a stop number, or nullptr.
  virtual const SolarStopPlanet* StopDef(std::int32_t stop) const = 0;
  // The total HP of a stop's planet (supernova stages grow it).
  virtual BigDouble StopTotalHp(std::int32_t stop) const = 0;
};

}  // namespace orv::events
