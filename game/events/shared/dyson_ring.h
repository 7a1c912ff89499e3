#pragma once
// The Dyson ring's geometry and its stars, shared by the client's ring and the server that decides
// claims and star advances: one formula on both sides, so a column the server grants is the one the
// client draws. Seats own home columns; the gap between two seats is shared, the left seat claiming
// cells from its start and the right seat from its end. A star is "planet" on the wire.
#include <cstdint>
#include <vector>

namespace orv::events {

// The ring record of the server configuration ("ring").
struct DysonRingParams {
  std::int32_t home_columns = 6;
  std::int32_t gap_columns = 2;
  float home_per_planet = 0;
  float gap_per_planet = 1;
  friend bool operator==(const DysonRingParams&, const DysonRingParams&) = default;
};

// The stars record of the server configuration ("planets").
struct DysonPlanetsParams {
  double first_energy = 8'500'000;
  double energy_exponent = 2;
  std::vector<std::int32_t> heights = {4};
  std::int32_t height_step_after = 0;
  friend bool operator==(const DysonPlanetsParams&, const DysonPlanetsParams&) = default;
};

class DysonRing {
 public:
  static constexpr std::int32_t kMaxPlanet = 100'000;

  // Energy the bucket drains before star `planet` begins; star 1 begins at 0.
  static double EnergyBefore(const DysonPlanetsParams& p, std::int32_t planet);
  // The largest star whose start the total has reached; 1 for no (or a non-finite) total.
  static std::int32_t PlanetAt(const DysonPlanetsParams& p, double total);
  // Rows of the ring at a star, at least 1.
  static std::int32_t HeightOf(const DysonPlanetsParams& p, std::int32_t planet);

  static std::int32_t Growth(float per_planet, std::int32_t planet);
  static std::int32_t HomeColumnsAt(const DysonRingParams& r, std::int32_t planet);
  static std::int32_t GapColumnsAt(const DysonRingParams& r, std::int32_t planet);

  // Cells a seat may own: its claims plus its home block.
  static std::int64_t Capacity(std::int64_t claim_l, std::int64_t claim_r, std::int32_t home_columns,
                               std::int32_t height);
  // Free cells of a gap that its left seat (from the start) and right seat (from the end) share.
  static std::int64_t GapFree(std::int64_t owned_by_left_seat, std::int64_t owned_by_right_seat,
                              std::int32_t gap_columns, std::int32_t height);
};

}  // namespace orv::events
