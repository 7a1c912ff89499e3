#pragma once
// The mining ship's route searches over the shaft's cells: A* over the eight neighbours (no corner
// cutting, at most 500 expansions), the shortest route to beside a block, and a flood fill. Which
// cells may be entered is the caller's predicate. The containers live on the object and are
// cleared per search, so repeated searches do not allocate new ones.
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "game/drones/mining/drone_mining_grid.h"

namespace orv::drones {

using MiningCellPredicate = std::function<bool(MiningCell)>;

// A flood fill's result: membership plus the discovery order.
struct MiningCellList {
  std::vector<MiningCell> order;
  MiningCellSet members;
  void clear() { order.clear(); members.clear(); }
  bool contains(MiningCell c) const { return members.count(c) != 0; }
  bool empty() const { return order.empty(); }
};

class DroneMiningPathfinder {
 public:
  static constexpr int MAX_ITERATIONS = 500;
  static constexpr float DiagonalCost = 1.414f;
  static constexpr MiningCell AllDirections[8] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

  std::optional<MiningPath> FindPath(MiningCell start, MiningCell goal, const MiningCellPredicate& is_walkable);
  std::optional<MiningPath> FindPathToAdjacent(MiningCell start, MiningCell block_pos,
                                               const MiningCellPredicate& is_walkable);
  void FloodFill(MiningCell start, const MiningCellPredicate& is_walkable, MiningCellList& into);

  static float Heuristic(MiningCell a, MiningCell b);

 private:
  struct PathNode {
    MiningCell Position;
    float GCost = 0, HCost = 0;
    std::int32_t Parent = -1;  // index into nodes_
    float FCost() const { return GCost + HCost; }
  };
  std::vector<PathNode> nodes_;
  std::vector<std::int32_t> slots_;       // node index per slot, -1 when free
  std::vector<std::int32_t> free_slots_;  // most recently freed last
  std::unordered_map<MiningCell, std::int32_t, MiningCellHash> open_slot_of_;
  MiningCellSet closed_;
  std::vector<MiningCell> flood_queue_;
};

class DroneAutoMinePlanner {
 public:
  static constexpr std::int32_t FillerCost = 1000;
  static constexpr std::int32_t ShotCost = 1;
  static constexpr std::int32_t Unreached = 2147483647;
  static constexpr MiningCell Moves[3] = {{-1, 0}, {1, 0}, {0, 1}};

  bool TryPlan(const DroneMiningGrid& grid, DroneMiningPathfinder& pathfinder, MiningCell ship_cell,
               const MiningCellPredicate& ship_cells, std::int32_t top_row, std::int32_t last_row,
               std::int32_t scroll_row, std::int32_t width, std::int32_t off_mask, const MiningCellSet& skip,
               MiningCell& shot);

  static std::int32_t EnterCost(const DroneMiningGrid& grid, MiningCell c, std::int32_t off_mask);
  static bool IsWanted(const DroneMiningBlock& block, std::int32_t off_mask);
  static bool Better(MiningCell c, std::int32_t cost, MiningCell other, std::int32_t other_cost, std::int32_t ship_x);

 private:
  // The search covers the rows topRow..lastRow of `width` columns; its state lives in flat arrays
  // indexed by cell. The frontier takes the smallest distance, among equals the cell first listed,
  // which a heap keyed by (distance, first listing) gives without scanning the list.
  struct Entry {
    std::int32_t dist, seq, index;
    bool operator>(const Entry& o) const { return dist != o.dist ? dist > o.dist : seq > o.seq; }
  };
  MiningCellList reachable_;
  std::vector<std::int32_t> dist_, prev_, seq_;
  std::vector<char> done_;
  std::vector<Entry> frontier_;
};

}  // namespace orv::drones
