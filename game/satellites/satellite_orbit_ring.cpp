/*
 * Builds the ring's vertices, colours and triangle indices in one pass, dash by dash. Each dash is
 * sampled at seven angles, each sample adds an inner, middle and outer vertex, and neighbouring
 * samples are joined by four triangles.
 */
#include "game/satellites/satellite_orbit_ring.h"

#include <algorithm>
#include <cmath>

namespace orv::satellites {

OrbitRingGeometry BuildOrbitRing(const SatelliteConfigData& c, float radius) {
  OrbitRingGeometry g;
  constexpr float kTau = 6.28318530718f;
  const float period = std::max(1e-3f, c.OrbitDashLength + c.OrbitDashGap);
  // A whole number of dashes closes the ring without a seam: radius 33 with a period of 1.5 wants
  // 138.2 and gets 138. The dash is then scaled with the step, keeping its share of the period.
  const float want = std::nearbyint(kTau * std::max(0.0f, radius) / period);  // halves to even
  g.dashes = std::clamp(static_cast<int>(std::min(want, 4096.0f)), 8, 4096);
  const float step = kTau / static_cast<float>(g.dashes);
  const float dash = c.OrbitDashLength * step / period;
  const float half = c.OrbitDashWidth / 2;
  constexpr int kSamples = OrbitRingGeometry::kSegmentsPerDash + 1;
  g.positions.reserve(static_cast<std::size_t>(g.dashes) * kSamples * 3);
  g.colors.reserve(g.positions.capacity());
  g.indices.reserve(static_cast<std::size_t>(g.dashes) * OrbitRingGeometry::kSegmentsPerDash * 12);
  RgbaColor edge = c.OrbitDashColor;
  edge.a = 0;
  for (int i = 0; i < g.dashes; ++i) {
    for (int k = 0; k < kSamples; ++k) {
      const float w = static_cast<float>(k) / OrbitRingGeometry::kSegmentsPerDash;
      const float a = static_cast<float>(i) * step + dash * w;
      const Vec2 dir{std::cos(a), std::sin(a)};
      for (float r : {radius - half, radius, radius + half}) g.positions.push_back({dir.x * r, dir.y * r});
      // Opacity is 0 at both ends of the dash and full from w = 0.175 to 0.825.
      const float v = std::clamp(2 * std::min(w, 1 - w) / OrbitRingGeometry::kEndFade, 0.0f, 1.0f);
      RgbaColor mid = c.OrbitDashColor;
      mid.a *= 3 * v * v - 2 * v * v * v;
      g.colors.insert(g.colors.end(), {edge, mid, edge});
      // The first sample has nothing behind it in its own dash; joining it would fill the gap.
      if (k == 0) continue;
      const auto base = static_cast<std::uint32_t>(g.positions.size() - 6);
      const std::uint32_t i0 = base, m0 = base + 1, o0 = base + 2, i1 = base + 3, m1 = base + 4, o1 = base + 5;
      g.indices.insert(g.indices.end(), {i0, i1, m0, m0, i1, m1, m0, m1, o0, o0, m1, o1});
    }
  }
  return g;
}

}  // namespace orv::satellites
