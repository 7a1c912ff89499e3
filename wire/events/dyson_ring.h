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

// What each ring cell costs in points as the run's Expand upgrade prices it: a run starts with
// `start_cells`; cell n past them costs the price of the first band whose last cell is n or more
// (the last band's price beyond it). The server bounds a seat's cells by what the points its play
// could have earned buy on this curve.
struct DysonCellPrices {
  struct Band {
    std::int32_t last_cell = 1;
    double price = 1;
  };
  std::int32_t start_cells = 1;
  std::vector<Band> bands = {{3, 1},     {5, 1},     {14, 5},    {20, 800}, {26, 2'200},
                             {33, 2'420}, {40, 2'662}, {48, 2'928}, {56, 3'221}};

  double PriceOf(std::int64_t cell) const;
  // The most cells a run holds after spending `points` on cells alone (at most kMaxCells).
  std::int64_t CellsFor(double points) const;
  static constexpr std::int64_t kMaxCells = 1'000'000'000;
};

// A ring cell: column around the ring (0 at the top, clockwise) and row (0 innermost).
struct DysonCell {
  std::int32_t column = 0, row = 0;
  friend bool operator==(const DysonCell&, const DysonCell&) = default;
};

// The column layout of one ring at one star: seat s owns home columns from s * SectorColumns on,
// then gap s, shared with seat s + 1 (the last gap with seat 0).
struct DysonRingLayout {
  std::int32_t bucket_size = 100;  // at least 2 in use
  std::int32_t home_columns = 6;   // at least 1
  std::int32_t gap_columns = 2;    // at least 0

  // The layout at a star; sizes out of range are raised to the least a ring has.
  static DysonRingLayout At(const DysonRingParams& r, std::int32_t bucket_size, std::int32_t planet);

  std::int32_t SectorColumns() const { return home_columns + gap_columns; }
  std::int32_t TotalColumns() const;
  std::int32_t HomeStart(std::int32_t seat) const { return seat * SectorColumns(); }
  std::int32_t LeftGapOf(std::int32_t seat) const { return (seat + bucket_size - 1) % bucket_size; }
  std::int32_t RightGapOf(std::int32_t seat) const { return seat; }
  std::int32_t GapColumn(std::int32_t gap, std::int32_t index) const {
    return gap * SectorColumns() + home_columns + index;
  }
  std::int32_t FirstColumnOffset() const { return (home_columns - 1) / 2; }
  // The ring position (in columns) of the middle of the seat's middle home column (of two, the
  // left one): where its turret, label and beam stand.
  float SeatAnchor(std::int32_t seat) const {
    return static_cast<float>(HomeStart(seat) + FirstColumnOffset()) + 0.5f;
  }
  // Cell `index` of a gap claim: a claim fills a column from row 0 up before the next one. A claim
  // from the end stacks above the left seat's part-filled column.
  DysonCell GapCell(std::int32_t gap, bool from_start, std::int64_t index, std::int32_t height,
                    std::int64_t left_seat_cells) const;
  // Appends the cells a seat owns in fill order: its home block, then its right and left gap
  // claims alternately. `cells` is clamped by the caller to the seat's capacity.
  void FillCells(std::int32_t seat, std::int64_t claim_l, std::int64_t claim_r, std::int64_t cells,
                 std::int32_t height, std::int64_t left_neighbour_claim_r, std::vector<DysonCell>& into) const;
  std::int64_t Capacity(std::int64_t claim_l, std::int64_t claim_r, std::int32_t height) const;
  std::int64_t GapFree(std::int64_t owned_by_left_seat, std::int64_t owned_by_right_seat, std::int32_t height) const;

  friend bool operator==(const DysonRingLayout&, const DysonRingLayout&) = default;
};

// One seat's home block in fill order, outward in half rings from the inner row of the middle
// column. Built once per home width and height (main thread only).
const std::vector<DysonCell>& DysonHomeOrder(std::int32_t home_columns, std::int32_t height);

class DysonRing {
 public:
  // Rings wider than this are not drawn or filled (a configuration far beyond play).
  static constexpr std::int32_t kMaxColumns = 1'000'000;
  // Home blocks larger than this have no fill order (and so no home cells).
  static constexpr std::int64_t kMaxHomeCells = 1 << 20;
  static constexpr std::int32_t kMaxPlanet = 100'000;
  static constexpr std::int32_t kMaxBucketSize = 100'000;  // seats on one ring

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
