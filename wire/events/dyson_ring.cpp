/*
 * Works out where each seat's cells lie on a ring of columns, and the planet, height, growth and
 * price figures behind it. DysonRingLayout::At fixes the column counts for one planet; FillCells
 * then places a seat's cells, taking its home block in DysonHomeOrder's sequence before its claims
 * in the gaps on both sides. Received parameters are clamped along the way, with sums and products
 * widened to 64 bits. DysonHomeOrder keeps a single cached list for all callers, so the reference
 * it returns changes content once another block size is requested.
 */
#include "wire/events/dyson_ring.h"

#include <algorithm>
#include <cmath>

namespace orv::events {
namespace {

// The result is finite and at least 1, so PlanetAt can divide by it.
double FirstEnergy(const DysonPlanetsParams& p) { return std::isfinite(p.first_energy) && p.first_energy >= 1 ? p.first_energy : 1; }
double Exponent(const DysonPlanetsParams& p) {
  // The floor of 0.1 keeps the reciprocal in PlanetAt finite.
  return std::isfinite(p.energy_exponent) ? std::max(0.1, p.energy_exponent) : 2.0;
}

// The % operator keeps the sign of its left side, so column -1 on a ring of 12 would stay -1; this
// gives 11. n must be positive.
std::int64_t PositiveMod(std::int64_t a, std::int64_t n) {
  const std::int64_t m = a % n;
  return m < 0 ? m + n : m;
}

}  // namespace

DysonRingLayout DysonRingLayout::At(const DysonRingParams& r, std::int32_t bucket_size, std::int32_t planet) {
  DysonRingLayout l;
  l.bucket_size = std::clamp(bucket_size, 2, DysonRing::kMaxBucketSize);
  // A ring wider than can be drawn keeps its seats and loses columns: home first, then the gaps.
  const std::int32_t sector_max = DysonRing::kMaxColumns / l.bucket_size;
  l.home_columns = std::min(DysonRing::HomeColumnsAt(r, planet), sector_max);
  // The home is cut first and the gap gets what is left, which cannot be negative. With room for
  // 12 columns a sector, home 10 and gap 6 become 10 and 2; with room for 8, they become 8 and 0.
  l.gap_columns = std::min(DysonRing::GapColumnsAt(r, planet), sector_max - l.home_columns);
  return l;
}

std::int32_t DysonRingLayout::TotalColumns() const {
  const std::int64_t n = std::int64_t{bucket_size} * SectorColumns();
  // Never below 1, so callers can use it as a divisor.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 1, DysonRing::kMaxColumns));
}

DysonCell DysonRingLayout::GapCell(std::int32_t gap, bool from_start, std::int64_t index, std::int32_t height,
                                   std::int64_t left_seat_cells) const {
  const std::int64_t h = std::max(1, height);
  // Cells fill a column from the bottom up before the next one starts: at height 4, index 6 is
  // column 1, row 2.
  std::int64_t c = index / h;
  std::int64_t r = index % h;
  // The right-hand seat counts from the gap's far end. In a gap of 5 columns at height 4 where the
  // left seat holds 6 cells, index 12 reaches column 1, whose two lower rows are taken, and so
  // lands on row 2. Rows stay below the height only while both claims together fit the gap.
  if (!from_start) {
    c = gap_columns - 1 - c;
    // The two claims meet inside one column: this one stacks above the left seat's part.
    if (left_seat_cells % h != 0 && c == left_seat_cells / h) r += left_seat_cells % h;
  }
  // A sector is its home columns followed by its gap, and the last gap wraps round to the start of
  // the ring.
  const std::int64_t column = std::int64_t{gap} * SectorColumns() + home_columns + c;
  return {static_cast<std::int32_t>(PositiveMod(column, TotalColumns())), static_cast<std::int32_t>(r)};
}

// Appends to `into` without clearing it, in the order the cells are filled. An unknown seat or a
// count below 1 adds nothing.
void DysonRingLayout::FillCells(std::int32_t seat, std::int64_t claim_l, std::int64_t claim_r, std::int64_t cells,
                                std::int32_t height, std::int64_t left_neighbour_claim_r,
                                std::vector<DysonCell>& into) const {
  if (seat < 0 || cells < 1 || seat >= bucket_size) return;
  const std::int32_t h = std::max(1, height);
  // Claims as received are bounded by what a gap holds, so no cell lands in another seat's home.
  const std::int64_t gap_cells = std::int64_t{gap_columns} * h;
  claim_l = std::clamp<std::int64_t>(claim_l, 0, gap_cells);
  claim_r = std::clamp<std::int64_t>(claim_r, 0, gap_cells);
  left_neighbour_claim_r = std::clamp<std::int64_t>(left_neighbour_claim_r, 0, gap_cells);
  cells = std::min(cells, claim_l + claim_r + std::int64_t{home_columns} * h);
  const std::vector<DysonCell>& home = DysonHomeOrder(home_columns, h);
  const std::int64_t total = TotalColumns();
  // The home list is empty when the block is too large to order, so the size is taken from the
  // list rather than computed.
  const std::int64_t home_count = std::min<std::int64_t>(cells, static_cast<std::int64_t>(home.size()));
  for (std::int64_t i = 0; i < home_count; ++i) {
    const DysonCell& c = home[static_cast<std::size_t>(i)];
    into.push_back({static_cast<std::int32_t>(PositiveMod(std::int64_t{HomeStart(seat)} + c.column, total)), c.row});
  }
  std::int64_t left = cells - home_count;
  // Takes one cell from each side in turn, right first: with 3 cells left and claims of 1 on the
  // left and 3 on the right, it places right, left, right.
  for (std::int64_t i = 0; left > 0 && i < std::max(claim_l, claim_r); ++i) {
    if (i < claim_r) {
      into.push_back(GapCell(RightGapOf(seat), true, i, h, 0));
      --left;
    }
    if (i < claim_l && left > 0) {
      // The left neighbour fills this same gap from its start, so its claim is needed to stack the
      // shared column.
      into.push_back(GapCell(LeftGapOf(seat), false, i, h, left_neighbour_claim_r));
      --left;
    }
  }
}

std::int64_t DysonRingLayout::Capacity(std::int64_t claim_l, std::int64_t claim_r, std::int32_t height) const {
  return DysonRing::Capacity(claim_l, claim_r, home_columns, height);
}

std::int64_t DysonRingLayout::GapFree(std::int64_t owned_by_left_seat, std::int64_t owned_by_right_seat,
                                      std::int32_t height) const {
  return DysonRing::GapFree(owned_by_left_seat, owned_by_right_seat, gap_columns, height);
}

const std::vector<DysonCell>& DysonHomeOrder(std::int32_t home_columns, std::int32_t height) {
  static std::vector<DysonCell> order;
  static std::int32_t built_home = -1, built_height = -1;
  home_columns = std::max(1, home_columns);
  height = std::max(1, height);
  // The empty check matters because a refused block leaves the list empty while the stored sizes
  // still describe the previous one.
  if (!order.empty() && built_home == home_columns && built_height == height) return order;
  order.clear();
  // A block beyond any drawable ring (a configuration far out of play) has no order.
  if (std::int64_t{home_columns} * height > DysonRing::kMaxHomeCells) return order;
  order.reserve(static_cast<std::size_t>(home_columns) * static_cast<std::size_t>(height));
  for (std::int32_t x = 0; x < home_columns; ++x)
    for (std::int32_t y = 0; y < height; ++y) order.push_back({x, y});
  // An even width has no middle column, so the one left of centre is used: 1 of 4.
  const std::int32_t first = (home_columns - 1) / 2;
  const auto dist = [first](const DysonCell& c) {
    const float dy = static_cast<float>(c.row) + 0.5f;
    const float dx = static_cast<float>(c.column - first);
    return dy * dy + dx * dx;
  };
  // Ties are broken until no two cells are equal, so the sequence does not depend on the sort's
  // implementation. Five columns start with column 2, then 3, then 1 in row 0, and then column 2
  // in row 1.
  std::sort(order.begin(), order.end(), [&](const DysonCell& a, const DysonCell& b) {
    const float da = dist(a), db = dist(b);
    if (da != db) return da < db;
    if (a.row != b.row) return a.row < b.row;
    const int ma = std::abs(a.column - first), mb = std::abs(b.column - first);
    if (ma != mb) return ma < mb;
    return a.column > b.column;
  });
  built_home = home_columns;
  built_height = height;
  return order;
}

double DysonRing::EnergyBefore(const DysonPlanetsParams& p, std::int32_t planet) {
  // Planet 1 costs nothing. With a first energy of 100 and exponent 2, planet 3 begins at 400.
  return FirstEnergy(p) * std::pow(static_cast<double>(std::max(0, planet - 1)), Exponent(p));
}

std::int32_t DysonRing::PlanetAt(const DysonPlanetsParams& p, double total) {
  // Written as a negation so that NaN also gives planet 1.
  if (!(total > 0)) return 1;
  // Inverts EnergyBefore, but a floating-point root can miss by one at a boundary, so the loops
  // below settle it against EnergyBefore itself. In that example a total of 399 gives planet 2 and
  // 400 gives planet 3.
  const double estimate = std::floor(std::pow(total / FirstEnergy(p), 1.0 / Exponent(p))) + 1;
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
  // Past the list, the last height grows by a fixed step: heights 4, 6, 8 with step 2 give 12 on
  // planet 5.
  std::int64_t h = at <= n ? p.heights[static_cast<std::size_t>(at - 1)]
                           : p.heights.back() + static_cast<std::int64_t>(std::max(0, p.height_step_after)) * (at - n);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(h, 1, 1'000'000));
}

std::int32_t DysonRing::Growth(float per_planet, std::int32_t planet) {
  const float product = std::max(0.0f, per_planet) * static_cast<float>(std::max(0, planet - 1));
  // The tiny addition stops a product that lands just under a whole number from losing a column.
  // At 0.5 a planet, planet 6 has grown by 2.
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
  // Claims that exceed the gap leave 0 free, not a negative count.
  return std::max<std::int64_t>(
      0, static_cast<std::int64_t>(gap_columns) * std::max(1, height) - owned_by_left_seat - owned_by_right_seat);
}

// Takes the first band reaching the cell, so bands must be sorted by rising last_cell. With bands
// up to 10 at price 2 and up to 20 at price 5, cell 10 costs 2, and cells 11 and 21 cost 5.
double DysonCellPrices::PriceOf(std::int64_t cell) const {
  if (bands.empty()) return 1;
  for (const Band& b : bands)
    if (b.last_cell >= cell) return b.price;
  return bands.back().price;
}

// Starting cells are free and points buy the following ones in order. With those bands, 9 starting
// cells and 10 points pay 2 and then 5, and the remaining 3 cannot buy cell 12, so the result is
// 11.
std::int64_t DysonCellPrices::CellsFor(double points) const {
  std::int64_t cells = std::max(1, start_cells);
  if (!(points > 0)) return cells;
  if (!std::isfinite(points)) return kMaxCells;
  // Band by band, then the last price for every cell beyond.
  const std::int32_t last = bands.empty() ? 0 : bands.back().last_cell;
  while (cells < std::min<std::int64_t>(last, kMaxCells)) {
    // A negative price counts as 0, so it cannot add points.
    const double price = std::max(0.0, PriceOf(cells + 1));
    if (price > points) return cells;
    points -= price;
    ++cells;
  }
  // Beyond the last band the price is constant, so a division replaces the loop; a price of 0 or
  // less would buy without end and gives the maximum.
  const double price = PriceOf(cells + 1);
  if (!(price > 0)) return kMaxCells;
  return static_cast<std::int64_t>(
      std::min(static_cast<double>(kMaxCells), static_cast<double>(cells) + std::floor(points / price)));
}

}  // namespace orv::events
