#pragma once
// One generated asteroid field on the main game's cell grid: built from the generator's result,
// with the run's saved damage laid over it. The event weapons hurt it only through Hit, HitEven and
// SplashEven; every destroyed cell is paid through the economy, counted for the firing weapon and
// taken off its rock's count (which tells the fleet where to work). One cell is one world unit and
// the grid is centred on `origin`. Headless; its renderer lives in views/.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "engine/platform/math.h"
#include "game/events/asteroid/asteroid_field_generator.h"
#include "game/mining/mining_grid.h"

namespace orv::events {

class AsteroidRun;

struct AsteroidRectF {
  float x = 0, y = 0, width = 0, height = 0;
};

class AsteroidField {
 public:
  // Generates the run's field `field`, restores its snapshot and hooks the grid.
  AsteroidField(AsteroidRun& run, std::int32_t field, Vec2 origin = {});
  ~AsteroidField();
  AsteroidField(const AsteroidField&) = delete;
  AsteroidField& operator=(const AsteroidField&) = delete;

  std::int32_t Index() const { return index_; }
  run::MiningGrid& Grid() { return *grid_; }
  const run::MiningGrid& Grid() const { return *grid_; }
  const AsteroidFieldGenerator::Result& Shape() const { return shape_; }
  std::int32_t TotalCells() const { return total_cells_; }
  // The part of the field in view, in cells (bouncing shots use it as their walls).
  AsteroidRectF ViewCells;

  Vec2 CellToWorld(std::int32_t x, std::int32_t y) const;
  Vec2 CellToWorld(std::int32_t index) const { return CellToWorld(index % Size(), index / Size()); }
  Vec2 WorldToCell(Vec2 world) const;
  Vec2 CellPointToWorld(Vec2 cell) const;
  AsteroidRectF WorldRect() const;

  std::int32_t Size() const { return shape_.GridSize; }
  const AsteroidFieldGenerator::IntRect& Rect() const { return shape_.FieldRect; }
  std::int32_t SolidCount() const { return grid_->SolidCount(); }
  std::int32_t RockCount() const { return static_cast<std::int32_t>(shape_.Rocks.size()); }
  bool IsSolid(std::int32_t x, std::int32_t y) const { return grid_->IsSolid(x, y); }
  bool IsSolid(std::int32_t index) const {
    return index >= 0 && index < Size() * Size() && grid_->Hp(index) > 0;
  }
  std::int32_t RockAt(std::int32_t x, std::int32_t y) const;
  bool IsSurface(std::int32_t x, std::int32_t y) const;
  std::int32_t CurrentChunk() const;
  std::int32_t RockCellsLeft(std::int32_t rock) const;
  Vec2 RockCenterCell(std::int32_t rock) const;
  Vec2 RockCenterWorld(std::int32_t rock) const { return CellPointToWorld(RockCenterCell(rock)); }
  float RockRadius(std::int32_t rock) const;
  void RockCells(std::int32_t rock, std::vector<std::int32_t>& out) const;

  bool Hit(std::int32_t x, std::int32_t y, double damage);
  std::int32_t HitEven(const std::vector<std::int32_t>& cells, double budget);
  std::int32_t SplashEven(std::int32_t cx, std::int32_t cy, float radius, double budget);
  // An explosive block went off (the explosion runner of the view calls it).
  void NotifyDetonated(std::int32_t x, std::int32_t y) { Detonated(x, y); }

  // Writes the damaged cells into the run's snapshot.
  void Capture();

  Signal<std::int32_t, std::int32_t, const BigDouble&, BlockKind> CellPaid;
  Signal<std::int32_t> RockCleared;
  Signal<> Cleared;
  Signal<std::int32_t, std::int32_t> Detonated;
  // Each paid cell, for the event system's live score (may send a report).
  std::function<void()> on_cell_destroyed;

 private:
  void OnCellDestroyed(std::int32_t x, std::int32_t y, double value, BlockKind kind);

  AsteroidRun& run_;
  std::int32_t index_;
  Vec2 origin_;
  AsteroidFieldGenerator::Result shape_;
  std::unique_ptr<run::MiningGrid> grid_;
  std::int32_t total_cells_ = 0;
  std::vector<std::int32_t> rock_left_;
  bool cleared_ = false;
  std::vector<std::int32_t> splash_;
  Connection destroyed_, all_cleared_;
};

}  // namespace orv::events
