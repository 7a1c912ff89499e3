#pragma once
// A terraform planet on the field's square grid: which cells belong to it, which station owns
// each, in which order each station's cells come alive, and their colours alive and dead. Drawn
// from the planet art when the art fits the planet, else generated as pie slices, one a station.
// Cells are addressed by index = y * Size + x, x to the right and y upward.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "game/events/terraform/planet_art.h"

namespace orv::terraform {

// Grids are clamped to this side; the field is one square of cells a planet.
inline constexpr int kLayoutMinGrid = 1;
inline constexpr int kLayoutMaxGrid = 1024;
// More stations than any planet has; station indices beyond it are not kept apart.
inline constexpr int kLayoutMaxStations = 255;

// A float colour to 8 bits: each channel clamped to [0, 1], scaled by 255, rounded half to even.
Color32 ToColor32Even(Color c);

class TerraformLayout {
 public:
  int Size() const { return size_; }
  float Radius() const { return radius_; }  // disc radius in cells plus 0.5
  Vec2 Center() const { return center_; }   // (c + 0.5, c + 0.5) in cells, c = Size / 2
  int CenterCellIndex() const { return center_cell_; }
  int PlanetCells() const { return planet_cells_; }
  // The number of order lists, at least 1.
  int Stations() const { return static_cast<int>(orders_.size()); }
  // That station's cells in the order they come alive; an empty list out of range.
  const std::vector<int>& Order(int station) const;
  bool IsPlanet(int cell) const { return StationAt(cell) >= 0; }
  // The station of a cell, -1 outside the planet or the grid.
  int StationAt(int cell) const;
  // Transparent black outside the planet or the grid.
  Color32 AliveColor(int cell) const;
  Color32 DeadColor(int cell) const;

  // The layout of an art planet on a grid of side grid_size for `stations` stations: art row 0 is
  // the planet's top row; an art station beyond the last list goes on the last list. Equal order
  // values keep the art's disc order.
  static TerraformLayout FromArt(const PlanetArtPlanet& art, int grid_size, int stations);
  // The generated stand-in: a disc sized from the block budget, cut counter-clockwise from east
  // into one slice a station, each as wide as its share of the caps; each slice wakes from the
  // centre outward (equal distances in row order). Colours beyond the list are white.
  static TerraformLayout Fallback(int grid_size, std::span<const int> caps, std::span<const Color> station_colors,
                                  Color dead, int block_budget);
  // The radius Fallback gives a budget on a grid of that side.
  static int FallbackRadius(int grid_size, int block_budget);

 private:
  void Begin(int grid_size, int radius, int lists);
  void Place(int cell, int station, Color32 alive, Color32 dead, std::uint32_t key);
  void Finish();

  int size_ = 0;
  float radius_ = 0.5f;
  Vec2 center_{};
  int center_cell_ = 0;
  int planet_cells_ = 0;
  std::vector<std::int16_t> station_;
  std::vector<Color32> alive_, dead_;
  std::vector<std::vector<int>> orders_;
  std::vector<std::uint32_t> key_;  // the sort key of each planet cell while building
};

// What a planet of the route asks of its layout.
struct PlanetLayoutRequest {
  int planet = 1;         // the planet number (for the log line)
  int grid_size = 128;
  std::vector<int> caps;  // one level cap a station; the station count is its length
  std::vector<Color> station_colors;
  Color dead{0.14f, 0.13f, 0.12f, 1.0f};
  int block_budget = 1300;
};

// The art's layout when the art planet exists, was painted for exactly that many stations and
// fits the grid with a cell to spare on every side; otherwise the stand-in, with one log line
// saying so. *from_art, when given, tells which it was.
TerraformLayout LayoutFor(const PlanetArtPlanet* art, const PlanetLayoutRequest& request, bool* from_art = nullptr);

}  // namespace orv::terraform
