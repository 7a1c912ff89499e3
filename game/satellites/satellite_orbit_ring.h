#pragma once
// The dashed ring drawn along the satellites' orbit, as plain geometry in the ring's own space
// (centred on the planet): each dash a soft band, bright along its middle and fading at both
// ends. Built once per run build.
#include <cstdint>
#include <vector>

#include "engine/platform/math.h"
#include "game/satellites/satellite_config.h"

namespace orv::satellites {

struct OrbitRingGeometry {
  static constexpr int kSegmentsPerDash = 6;
  static constexpr float kEndFade = 0.35f;
  int dashes = 0;
  std::vector<Vec2> positions;
  std::vector<RgbaColor> colors;
  std::vector<std::uint32_t> indices;
};

OrbitRingGeometry BuildOrbitRing(const SatelliteConfigData& config, float radius);

}  // namespace orv::satellites
