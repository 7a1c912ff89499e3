/*
 * Builds a planet's cell map either from painted art or as a generated disc of slices. LayoutFor
 * chooses between the two, and both routes run Begin, then Place for each planet cell, then
 * Finish. Begin sizes the per-cell tables, Place fills them and appends to the station's list, and
 * Finish sorts those lists by key and drops the keys. After that the layout is only read.
 */
#include "game/events/terraform/terraform_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/log.h"

namespace orv::terraform {

namespace {

// A static list lets Order return a reference that stays valid even for a station out of range.
const std::vector<int>& NoCells() {
  static const std::vector<int> none;
  return none;
}

std::uint8_t ChannelEven(float v) {
  // Written as a negated comparison so that NaN also becomes 0 and never reaches the integer cast.
  if (!(v > 0.0f)) return 0;
  if (v >= 1.0f) return 255;
  return static_cast<std::uint8_t>(std::nearbyint(v * 255.0f));  // the default mode rounds half to even
}

}  // namespace

Color32 ToColor32Even(Color c) { return {ChannelEven(c.r), ChannelEven(c.g), ChannelEven(c.b), ChannelEven(c.a)}; }

const std::vector<int>& TerraformLayout::Order(int station) const {
  if (station < 0 || station >= Stations()) return NoCells();
  return orders_[static_cast<std::size_t>(station)];
}

int TerraformLayout::StationAt(int cell) const {
  if (cell < 0 || static_cast<std::size_t>(cell) >= station_.size()) return -1;
  return station_[static_cast<std::size_t>(cell)];
}

Color32 TerraformLayout::AliveColor(int cell) const {
  // IsPlanet is false for an index outside the grid, so it also guards the table access.
  return IsPlanet(cell) ? alive_[static_cast<std::size_t>(cell)] : Color32(0, 0, 0, 0);
}

Color32 TerraformLayout::DeadColor(int cell) const {
  return IsPlanet(cell) ? dead_[static_cast<std::size_t>(cell)] : Color32(0, 0, 0, 0);
}

// Resets all tables, so it must come first. For a grid of 128 and radius 20, c is 64, the centre
// cell is 64 + 64 * 128 = 8256 and the stored radius is 20.5.
void TerraformLayout::Begin(int grid_size, int radius, int lists) {
  size_ = std::clamp(grid_size, kLayoutMinGrid, kLayoutMaxGrid);
  const int c = size_ / 2;
  radius_ = static_cast<float>(radius) + 0.5f;
  center_ = {static_cast<float>(c) + 0.5f, static_cast<float>(c) + 0.5f};
  center_cell_ = c + c * size_;
  const auto cells = static_cast<std::size_t>(size_) * static_cast<std::size_t>(size_);
  station_.assign(cells, -1);
  alive_.assign(cells, Color32(0, 0, 0, 0));
  dead_.assign(cells, Color32(0, 0, 0, 0));
  key_.assign(cells, 0);
  orders_.assign(static_cast<std::size_t>(std::clamp(lists, 1, kLayoutMaxStations)), {});
  planet_cells_ = 0;
}

// The cell must lie inside the grid and be placed only once: a repeat would enter the order lists
// twice and inflate planet_cells_.
void TerraformLayout::Place(int cell, int station, Color32 alive, Color32 dead, std::uint32_t key) {
  const auto at = static_cast<std::size_t>(cell);
  const int s = std::clamp(station, 0, Stations() - 1);
  station_[at] = static_cast<std::int16_t>(s);
  alive_[at] = alive;
  dead_[at] = dead;
  key_[at] = key;
  orders_[static_cast<std::size_t>(s)].push_back(cell);
  ++planet_cells_;
}

void TerraformLayout::Finish() {
  // Stable: cells of equal keys keep the order they were placed in, so a planet wakes the same
  // way on every build and every device.
  for (auto& list : orders_)
    std::stable_sort(list.begin(), list.end(), [this](int a, int b) {
      return key_[static_cast<std::size_t>(a)] < key_[static_cast<std::size_t>(b)];
    });
  // The keys only serve the sort. With the table gone, Place must not be called again without a
  // new Begin.
  key_.clear();
  key_.shrink_to_fit();
}

TerraformLayout TerraformLayout::FromArt(const PlanetArtPlanet& art, int grid_size, int stations) {
  TerraformLayout l;
  l.Begin(grid_size, art.radius, std::max(1, stations));
  const int c = l.size_ / 2;
  const int side = art.Side();
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const int at = art.At(j, i);
      if (at < 0 || at >= art.Cells()) continue;
      // Art rows run downwards while grid y runs upwards, so row 0 lands at y = c + radius and
      // later rows below it.
      const int x = c - art.radius + i, y = c + art.radius - j;
      // A planet too large for the grid is the caller's to refuse; what falls outside is dropped.
      if (x < 0 || y < 0 || x >= l.size_ || y >= l.size_) continue;
      const auto a = static_cast<std::size_t>(at);
      l.Place(x + y * l.size_, art.station[a], art.alive[a], art.dead[a], art.order[a]);
    }
  }
  l.Finish();
  return l;
}

// Solves the disc area for its radius. A budget of 1300 gives sqrt(1300 / pi) - 0.5, about 19.84,
// so 20. The grid limit is applied after the minimum of 3 and wins over it: a grid of 8 has c = 4
// and gets radius 2.
int TerraformLayout::FallbackRadius(int grid_size, int block_budget) {
  const int c = std::clamp(grid_size, kLayoutMinGrid, kLayoutMaxGrid) / 2;
  const float area = static_cast<float>(std::max(50, block_budget)) / 3.14159265f;
  const float r = static_cast<float>(std::sqrt(static_cast<double>(area))) - 0.5f;
  int radius = static_cast<int>(std::nearbyint(r));
  radius = std::max(radius, 3);
  radius = std::min(radius, c - 2);
  return std::max(radius, 0);  // a grid too small for the smallest planet still gets its centre
}

TerraformLayout TerraformLayout::Fallback(int grid_size, std::span<const int> caps, std::span<const Color> station_colors,
                                          Color dead, int block_budget) {
  TerraformLayout l;
  const int n = static_cast<int>(std::min<std::size_t>(caps.size(), kLayoutMaxStations));
  const int radius = FallbackRadius(grid_size, block_budget);
  l.Begin(grid_size, radius, std::max(1, n));
  const int c = l.size_ / 2;
  // Running totals of the caps mark where each slice ends: caps 10 and 30 give 10 and 40. A cap
  // below 1 counts as 1, so the total stays above zero whenever there are stations.
  std::vector<float> upto(static_cast<std::size_t>(std::max(1, n)), 0.0f);
  float total = 0;
  for (int k = 0; k < n; ++k) {
    total += static_cast<float>(std::max(1, caps[static_cast<std::size_t>(k)]));
    upto[static_cast<std::size_t>(k)] = total;
  }
  const Color32 dead8 = ToColor32Even(dead);
  const float half = static_cast<float>(radius) + 0.5f;
  const float limit = half * half;
  for (int y = c - radius; y <= c + radius; ++y) {
    for (int x = c - radius; x <= c + radius; ++x) {
      if (x < 0 || y < 0 || x >= l.size_ || y >= l.size_) continue;
      const int dx = x - c, dy = y - c;
      const int d2 = dx * dx + dy * dy;
      if (static_cast<float>(d2) > limit) continue;
      const float turn = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx))) / 6.2831855f;
      // atan2 gives a turn from -0.5 to 0.5; adding one and wrapping makes it run
      // counter-clockwise from east, so south becomes 0.75 instead of -0.25.
      const float u = std::fmod(turn + 1.0f, 1.0f);
      // The last slice is the default and is never tested, so rounding cannot leave a cell without
      // a station. With ends 10 and 40, west (u = 0.5) gives 20, which is past 10 and so falls to
      // station 1.
      int station = n > 0 ? n - 1 : 0;
      for (int k = 0; k + 1 < n; ++k)
        if (total * u < upto[static_cast<std::size_t>(k)]) {
          station = k;
          break;
        }
      const Color32 alive = static_cast<std::size_t>(station) < station_colors.size()
                                ? ToColor32Even(station_colors[static_cast<std::size_t>(station)])
                                : Color32(255, 255, 255, 255);
      // The squared distance sorts the same way as the distance itself and stays an exact integer,
      // so cells equally far out tie exactly.
      l.Place(x + y * l.size_, station, alive, dead8, static_cast<std::uint32_t>(d2));
    }
  }
  l.Finish();
  return l;
}

TerraformLayout LayoutFor(const PlanetArtPlanet* art, const PlanetLayoutRequest& request, bool* from_art) {
  const int n = static_cast<int>(request.caps.size());
  // The station count must match exactly because the art assigns every cell to a station. The 2
  // leaves one free cell on each side: a grid of 128 takes art up to 126 wide.
  const bool fits = art && art->stations == n && request.grid_size - 2 >= art->Side();
  if (from_art) *from_art = fits;
  if (fits) return TerraformLayout::FromArt(*art, request.grid_size, n);
  log::Error("TerraformEvent", "Planet " + std::to_string(request.planet) + ": no planet art for its " +
                                   std::to_string(n) + " generators; drawing a stand-in.");
  return TerraformLayout::Fallback(request.grid_size, request.caps, request.station_colors, request.dead,
                                   request.block_budget);
}

}  // namespace orv::terraform
