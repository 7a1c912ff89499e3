/*
 * Computes star thresholds, ring sizes and cell counts from the arguments alone, with no stored
 * state. Energy and height settings pass through fallbacks or clamps first, so odd configuration
 * still gives usable numbers. PlanetAt inverts EnergyBefore and checks itself against it, so the
 * two agree at the boundaries.
 */
#include "game/events/shared/dyson_ring.h"

#include <algorithm>
#include <cmath>

namespace orv::events {
namespace {

// At least 1, so PlanetAt never divides by zero.
double FirstEnergy(const DysonPlanetsParams& p) { return std::isfinite(p.first_energy) && p.first_energy >= 1 ? p.first_energy : 1; }
double Exponent(const DysonPlanetsParams& p) {
  return std::isfinite(p.energy_exponent) ? std::max(0.1, p.energy_exponent) : 2.0;
}

}  // namespace

// With the defaults star 3 begins at 8,500,000 * 2^2 = 34,000,000.
double DysonRing::EnergyBefore(const DysonPlanetsParams& p, std::int32_t planet) {
  return FirstEnergy(p) * std::pow(static_cast<double>(std::max(0, planet - 1)), Exponent(p));
}

std::int32_t DysonRing::PlanetAt(const DysonPlanetsParams& p, double total) {
  // Written as a negation so that NaN also lands on star 1.
  if (!(total > 0)) return 1;
  // The root is only an estimate: rounding can miss by a star near a threshold, and the loops
  // below step to the exact one. A total of 34,000,000 gives sqrt(4) + 1 = 3.
  const double estimate = std::floor(std::pow(total / FirstEnergy(p), 1.0 / Exponent(p))) + 1;
  // Clamped while still a double, because casting an out-of-range value to an integer is
  // undefined.
  auto planet = static_cast<std::int32_t>(std::clamp(std::isfinite(estimate) ? estimate : kMaxPlanet, 1.0,
                                                     static_cast<double>(kMaxPlanet)));
  while (planet > 1 && EnergyBefore(p, planet) > total) --planet;
  while (planet < kMaxPlanet && EnergyBefore(p, planet + 1) <= total) ++planet;
  return planet;
}

std::int32_t DysonRing::HeightOf(const DysonPlanetsParams& p, std::int32_t planet) {
  if (p.heights.empty()) return 4;
  const std::int64_t at = std::max(1, planet);
  const auto n = static_cast<std::int64_t>(p.heights.size());
  // Past the list the last height grows by the step: heights {4, 6} with step 2 give star 5 the
  // height 6 + 2 * 3 = 12.
  std::int64_t h = at <= n ? p.heights[static_cast<std::size_t>(at - 1)]
                           : p.heights.back() + static_cast<std::int64_t>(std::max(0, p.height_step_after)) * (at - n);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(h, 1, 1'000'000));
}

std::int32_t DysonRing::Growth(float per_planet, std::int32_t planet) {
  const float product = std::max(0.0f, per_planet) * static_cast<float>(std::max(0, planet - 1));
  return static_cast<std::int32_t>(std::min(1e9, std::floor(static_cast<double>(product) + 1e-6)));
}

// Columns as received may be anything: the sum is kept within a ring that can be drawn.
std::int32_t DysonRing::HomeColumnsAt(const DysonRingParams& r, std::int32_t planet) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      std::int64_t{std::max(1, r.home_columns)} + Growth(r.home_per_planet, planet), 1, 1'000'000));
}

std::int32_t DysonRing::GapColumnsAt(const DysonRingParams& r, std::int32_t planet) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      std::int64_t{std::max(0, r.gap_columns)} + Growth(r.gap_per_planet, planet), 0, 1'000'000));
}

std::int64_t DysonRing::Capacity(std::int64_t claim_l, std::int64_t claim_r, std::int32_t home_columns,
                                 std::int32_t height) {
  return claim_l + claim_r + static_cast<std::int64_t>(home_columns) * std::max(1, height);
}

std::int64_t DysonRing::GapFree(std::int64_t owned_by_left_seat, std::int64_t owned_by_right_seat,
                                std::int32_t gap_columns, std::int32_t height) {
  // Never negative, even when the seats own more than the gap holds: 4 columns of 4 rows with 5
  // and 3 owned leave 8.
  return std::max<std::int64_t>(
      0, static_cast<std::int64_t>(gap_columns) * std::max(1, height) - owned_by_left_seat - owned_by_right_seat);
}

}  // namespace orv::events
