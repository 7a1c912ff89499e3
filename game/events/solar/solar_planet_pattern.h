#pragma once
// The look of a stop's planet body: read from the event's configuration and drawn by the stop
// planet generator, so both name it from here.
#include <cstdint>

namespace orv::events {

enum class SolarPlanetPattern : std::int32_t {
  Plain = 0,
  Bands = 1,
  Ringed = 2,
  Continents = 3,
  PolarCaps = 4,
  Craters = 5,
  Swirl = 6,
  Star = 7,
  BandsWithSpot = 8,
};

}  // namespace orv::events
