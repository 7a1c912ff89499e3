#pragma once
// The planet of the terraform event, as logic: a grid of the main game's kind in which every planet
// cell starts as a barren block, and a station's next cells come alive, in its order, as its level
// rises. A station always shows floor(level x its cells / cap) living cells, its last exactly at
// its cap. Views draw the grid's blocks dead and the painted cells alive.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/signal.h"
#include "game/events/terraform/terraform_layout.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_frame.h"

namespace orv::terraform {

class TerraformField {
 public:
  // The planet `number` on its layout, with each station's cap (at least 1; missing caps are 1)
  // and the saved levels: a planet entered part-way shows its progress at once, without landings.
  static std::unique_ptr<TerraformField> Build(int number, TerraformLayout layout, std::span<const int> caps,
                                               std::span<const int> levels);
  TerraformField(const TerraformField&) = delete;
  TerraformField& operator=(const TerraformField&) = delete;

  // How many of a station's `share` cells live at `level` of `cap`.
  static int BlocksAt(int share, int cap, std::int64_t level);

  // One frame: while `current_planet` is this planet, wakes each station's cells up to what its
  // level shows, in station order and each station's order; a level jump wakes all its cells now.
  // Living cells never die again when a level falls.
  void Step(int current_planet, std::span<const int> levels);

  int Number() const { return number_; }
  const TerraformLayout& Layout() const { return layout_; }
  run::MiningGrid& Grid() { return *grid_; }
  const run::MiningGrid& Grid() const { return *grid_; }

  bool IsPlanet(int cell) const { return layout_.IsPlanet(cell); }
  bool IsAlive(int cell) const { return IsPlanet(cell) && !(grid_->Hp(cell) > 0); }
  Color32 CellColor(int cell) const { return layout_.AliveColor(cell); }
  int AliveCount() const { return alive_count_; }
  int TotalCells() const { return layout_.PlanetCells(); }
  float Radius() const { return layout_.Radius(); }
  float AliveFraction() const;
  // How many cells at the head of a station's order live; 0 out of range.
  int Shown(int station) const;

  // World positions: the grid is centred on the origin, one cell a world unit.
  Vec2 CellToWorld(int cell) const;
  // The square around the planet: centre and half side.
  Vec2 WorldCenter() const { return CellToWorld(layout_.CenterCellIndex()); }
  float WorldHalfSide() const { return (layout_.Radius() + 1.0f) * frame_.CellSize(); }
  // The station's most recently woken cell; the planet's centre cell when it has none.
  Vec2 NewestBlockWorld(int station) const;
  // One of the station's living cells, drawn with the engine's generator; none when it has none.
  std::optional<Vec2> RandomAliveCell(int station) const;

  // Cells woken since the last call, in the order they woke: what the life layer paints.
  std::vector<int> TakePainted();

  // Station and world centre of every cell that comes alive after the build.
  Signal<int, Vec2> BlockLanded;

 private:
  TerraformField(int number, TerraformLayout layout);

  int number_ = 0;
  TerraformLayout layout_;
  std::unique_ptr<run::MiningGrid> grid_;
  run::PlanetFrame frame_;
  std::vector<int> caps_, shown_;
  int alive_count_ = 0;
  std::vector<int> painted_;
};

}  // namespace orv::terraform
