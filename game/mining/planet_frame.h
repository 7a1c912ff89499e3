#pragma once
// The planet's place in the world: the grid it shows, its centre and half width, and the
// conversions between world positions and fractional cell coordinates that everything aiming at
// cells uses. The planet renderer draws in this frame; ship and weapons read it headless.
#include "engine/platform/math.h"
#include "game/mining/mining_grid.h"

namespace orv::run {

class PlanetFrame {
 public:
  PlanetFrame() = default;
  PlanetFrame(MiningGrid* grid, float world_radius, Vec2 centre = {})
      : grid_(grid), world_radius_(world_radius), centre_(centre) {}

  MiningGrid* Grid() const { return grid_; }
  float WorldRadius() const { return world_radius_; }
  Vec2 WorldCenter() const { return centre_; }
  // 2 x WorldRadius / Size; 0 without a grid.
  float CellSize() const {
    return grid_ && grid_->Size() > 0 ? 2.0f * world_radius_ / static_cast<float>(grid_->Size()) : 0.0f;
  }
  Vec2 WorldToCell(Vec2 world) const {
    const float c = CellSize();
    if (c <= 0) return {};
    return {(world.x - centre_.x + world_radius_) / c, (world.y - centre_.y + world_radius_) / c};
  }
  Vec2 CellCenterToWorld(int gx, int gy) const {
    const float c = CellSize();
    return {centre_.x + (static_cast<float>(gx) + 0.5f) * c - world_radius_,
            centre_.y + (static_cast<float>(gy) + 0.5f) * c - world_radius_};
  }
  Vec2 CellCenterToWorld(Cell cell) const { return CellCenterToWorld(cell.x, cell.y); }

 private:
  MiningGrid* grid_ = nullptr;
  float world_radius_ = 6;
  Vec2 centre_;
};

}  // namespace orv::run
