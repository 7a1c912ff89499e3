#pragma once
// The ore shaft of the drone-mining mini-game: GridWidth columns, endless downward, generated row
// by row. Whether a cell is empty or omnium depends on the world seed and the cell alone, so the
// same seed always digs the same shaft; which other ore a solid cell holds is drawn from the
// weights of the mine level passed to the generation. Only mined cells are saved. A cell is a
// block, mined, generated empty, or none of these (not generated, forgotten above the window, or
// an ore without a sprite): such a cell is solid and cannot be mined. Plain logic; the view draws
// `Blocks()` and resyncs when `Version()` moves.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/math_types.h"
#include "game/drones/drone_mining_config.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/mining/mining_cell.h"

namespace orv::drones {

struct DroneMiningBlock {
  SpaceOreType OreType = SpaceOreType::Regolith;
  bool IsCollectible = true;
  MiningCell GridPosition;
};

using MiningCellSet = std::unordered_set<MiningCell, MiningCellHash>;

class DroneMiningGrid {
 public:
  static constexpr std::int32_t BUFFER_ROWS = 3;

  // `config` must outlive the grid.
  void Init(const DroneMiningConfig& config, Vec3 origin, std::int32_t seed,
            const std::vector<SerializableGridPos>& mined_positions);
  // The block parent's world position: the origin of cell (0, 0).
  void SetOrigin(Vec3 origin) { origin_ = origin; }
  Vec3 Origin() const { return origin_; }

  void GenerateVisibleRange(std::int32_t current_depth, std::int32_t mine_level);
  void GenerateAhead(std::int32_t depth, std::int32_t mine_level);
  void CleanupAboveDepth(std::int32_t depth);
  void DespawnAbove(std::int32_t min_row);
  void PurgeRowsAbove(std::int32_t depth);
  void DespawnAll();

  Vec3 GridToWorldPosition(MiningCell cell) const;
  MiningCell WorldToGridPosition(Vec3 world) const;
  float CellSize() const { return config_ ? config_->CellSize : 1.0f; }
  std::int32_t GetGridWidth() const { return config_ ? config_->GridWidth : 0; }
  std::int32_t CurrentDepth() const { return current_depth_; }

  const DroneMiningBlock* GetBlock(MiningCell cell) const;
  bool IsBlock(MiningCell cell) const { return blocks_.count(cell) != 0; }
  bool IsOpen(MiningCell cell) const;
  bool IsWalkable(MiningCell cell) const;
  bool IsRowClear(std::int32_t row) const;
  // The cell becomes mined; false when it held no block.
  bool RemoveBlock(MiningCell cell);
  std::vector<SerializableGridPos> GetMinedPositions() const;

  bool HasLineOfSight(MiningCell from, MiningCell target) const;
  bool PointNearBlock(Vec3 point, float clearance) const;
  bool IsCorridorClear(Vec3 a, Vec3 b, float clearance) const;

  // An authored window (tests, scenarios): one text per row from `top`, marking those rows
  // generated. '.' open, 'x' mined, '?' solid but unknown, '#' or 'r' filler rock (Regolith), and
  // the ores' initials b c f a v p l, 'o' omnium.
  void LoadLayout(std::int32_t top, const std::vector<std::string>& rows);

  static double Hash01(std::int32_t seed, std::int32_t x, std::int32_t y);
  // The ore a solid cell rolls at this rarity level (omnium included).
  SpaceOreType RollOre(MiningCell cell, const MineRarityLevel& rarity, float total) const;

  const std::unordered_map<MiningCell, DroneMiningBlock, MiningCellHash>& Blocks() const { return blocks_; }
  const MiningCellSet& MinedPositions() const { return mined_; }
  // Rises with every spawn and removal.
  std::uint64_t Version() const { return version_; }
  std::int32_t GeneratedMinRow() const { return generated_min_row_; }
  std::int32_t GeneratedMaxRow() const { return generated_max_row_; }

 private:
  void GenerateRow(std::int32_t y, std::int32_t mine_level);
  void SpawnBlock(MiningCell cell, const MineRarityLevel& rarity, float total);

  const DroneMiningConfig* config_ = nullptr;
  Vec3 origin_{};
  std::unordered_map<MiningCell, DroneMiningBlock, MiningCellHash> blocks_;
  MiningCellSet mined_;
  MiningCellSet empty_by_generation_;
  std::int32_t seed_ = 0;
  std::int32_t generated_min_row_ = INT32_MAX;
  std::int32_t generated_max_row_ = INT32_MIN;
  std::int32_t current_depth_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace orv::drones
