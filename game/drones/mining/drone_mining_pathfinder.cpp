/*
 * Finds the ship's ways through open cells and picks the next block auto-mine should shoot. The
 * pathfinder offers an A* search and a flood fill, both asking the caller's predicate which cells
 * may be entered. TryPlan takes the flood fill's region, spreads a cheapest-cost search from it
 * through the blocks, chooses a target and walks back to the first block in the way. Both classes
 * work in member buffers, so one instance cannot serve two searches at once.
 */
#include "game/drones/mining/drone_mining_pathfinder.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace orv::drones {

namespace {

// The neighbour rule: a diagonal step needs both orthogonal cells it passes.
bool CanStep(MiningCell c, MiningCell d, const MiningCellPredicate& ok) {
  if (!ok(c + d)) return false;
  // Without this a route would slip between two blocks that touch at a corner. Stepping (1, 1)
  // from (2, 3) needs (3, 3) and (2, 4) open as well as (3, 4).
  if (d.x != 0 && d.y != 0) return ok({c.x + d.x, c.y}) && ok({c.x, c.y + d.y});
  return true;
}

}  // namespace

float DroneMiningPathfinder::Heuristic(MiningCell a, MiningCell b) {
  const float dx = static_cast<float>(std::abs(a.x - b.x)), dy = static_cast<float>(std::abs(a.y - b.y));
  // 0.586 is 2 - 1.414, the saving when one diagonal replaces two straight steps: dx 3 and dy 1
  // give 3.414. DiagonalCost must not fall below 1.414, or the estimate could exceed the true cost
  // and FindPath could return a longer route.
  return (dx + dy) - 0.586f * std::min(dx, dy);
}

std::optional<MiningPath> DroneMiningPathfinder::FindPath(MiningCell start, MiningCell goal,
                                                          const MiningCellPredicate& is_walkable) {
  if (!is_walkable(start) || !is_walkable(goal)) return std::nullopt;
  if (start == goal) return MiningPath{start};
  // nodes_ keeps each cell found, slots_ the node index of each open one or -1 for a free slot.
  // Links are indices, not pointers, because nodes_ may move as it grows.
  nodes_.clear();
  slots_.clear();
  free_slots_.clear();
  open_slot_of_.clear();
  closed_.clear();
  nodes_.push_back({start, 0.0f, Heuristic(start, goal), -1});
  slots_.push_back(0);
  open_slot_of_[start] = 0;
  std::size_t open_count = 1;
  // Each pass closes one cell. Running out of passes returns nullopt, the same answer as no route.
  for (int iteration = 0; iteration < MAX_ITERATIONS && open_count > 0; ++iteration) {
    std::int32_t best_slot = -1;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
      if (slots_[s] < 0) continue;
      // On equal cost the lowest slot wins, so the way slots are reused helps decide which of
      // several equal routes comes back.
      if (best_slot < 0 || nodes_[slots_[s]].FCost() < nodes_[slots_[best_slot]].FCost())
        best_slot = static_cast<std::int32_t>(s);
    }
    const std::int32_t current = slots_[best_slot];
    const MiningCell pos = nodes_[current].Position;
    if (pos == goal) {
      MiningPath path;
      for (std::int32_t n = current; n >= 0; n = nodes_[n].Parent) path.push_back(nodes_[n].Position);
      std::reverse(path.begin(), path.end());
      return path;
    }
    slots_[best_slot] = -1;
    free_slots_.push_back(best_slot);
    open_slot_of_.erase(pos);
    --open_count;
    closed_.insert(pos);
    for (MiningCell d : AllDirections) {
      if (!CanStep(pos, d, is_walkable)) continue;
      const MiningCell n = pos + d;
      if (closed_.count(n)) continue;
      const float g = nodes_[current].GCost + ((d.x != 0 && d.y != 0) ? DiagonalCost : 1.0f);
      auto it = open_slot_of_.find(n);
      if (it != open_slot_of_.end()) {
        PathNode& node = nodes_[slots_[it->second]];
        if (g < node.GCost) {
          node.GCost = g;
          node.Parent = current;
        }
        continue;
      }
      nodes_.push_back({n, g, Heuristic(n, goal), current});
      const std::int32_t index = static_cast<std::int32_t>(nodes_.size() - 1);
      std::int32_t slot;
      if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
        slots_[slot] = index;
      } else {
        slot = static_cast<std::int32_t>(slots_.size());
        slots_.push_back(index);
      }
      open_slot_of_[n] = slot;
      ++open_count;
    }
  }
  return std::nullopt;
}

std::optional<MiningPath> DroneMiningPathfinder::FindPathToAdjacent(MiningCell start, MiningCell block_pos,
                                                                    const MiningCellPredicate& is_walkable) {
  std::optional<MiningPath> best;
  for (MiningCell d : AllDirections) {
    const MiningCell goal = block_pos + d;
    if (!is_walkable(goal)) continue;
    auto path = FindPath(start, goal, is_walkable);
    // Compares cells, not cost: three diagonal steps (4 cells) beat four straight ones (5 cells).
    // Ties keep the earlier direction, and a start beside the block gives a path of one cell.
    if (path && (!best || path->size() < best->size())) best = std::move(path);
  }
  return best;
}

void DroneMiningPathfinder::FloodFill(MiningCell start, const MiningCellPredicate& is_walkable, MiningCellList& into) {
  into.clear();
  if (!is_walkable(start)) return;
  flood_queue_.clear();
  into.order.push_back(start);
  into.members.insert(start);
  flood_queue_.push_back(start);
  // Cells join `into` when queued, so none is queued twice. There is no pass limit here, so the
  // predicate has to bound the area.
  for (std::size_t head = 0; head < flood_queue_.size(); ++head) {
    const MiningCell c = flood_queue_[head];
    for (MiningCell d : AllDirections) {
      const MiningCell n = c + d;
      if (into.contains(n) || !CanStep(c, d, is_walkable)) continue;
      into.order.push_back(n);
      into.members.insert(n);
      flood_queue_.push_back(n);
    }
  }
}

std::int32_t DroneAutoMinePlanner::EnterCost(const DroneMiningGrid& grid, MiningCell c, std::int32_t off_mask) {
  const DroneMiningBlock* block = grid.GetBlock(c);
  if (!block) return grid.IsWalkable(c) ? 0 : Unreached;
  return IsWanted(*block, off_mask) ? ShotCost : FillerCost + ShotCost;
}

bool DroneAutoMinePlanner::IsWanted(const DroneMiningBlock& block, std::int32_t off_mask) {
  const auto bit = static_cast<std::uint32_t>(block.OreType);
  // A mask of 5 turns off ores 0 and 2. Values from 32 up have no bit and skip the shift, which
  // would be undefined for them.
  return block.IsCollectible && (bit >= 32 || (static_cast<std::uint32_t>(off_mask) & (1u << bit)) == 0);
}

bool DroneAutoMinePlanner::Better(MiningCell c, std::int32_t cost, MiningCell other, std::int32_t other_cost,
                                  std::int32_t ship_x) {
  // Cheaper first, then the higher row, the column nearer the ship, the column further left. Two
  // different cells never tie, so scan order does not matter.
  if (cost != other_cost) return cost < other_cost;
  if (c.y != other.y) return c.y < other.y;
  const std::int32_t dc = std::abs(c.x - ship_x), doth = std::abs(other.x - ship_x);
  if (dc != doth) return dc < doth;
  return c.x < other.x;
}

bool DroneAutoMinePlanner::TryPlan(const DroneMiningGrid& grid, DroneMiningPathfinder& pathfinder, MiningCell ship_cell,
                                   const MiningCellPredicate& ship_cells, std::int32_t top_row, std::int32_t last_row,
                                   std::int32_t scroll_row, std::int32_t width, std::int32_t off_mask,
                                   const MiningCellSet& skip, MiningCell& shot) {
  shot = {0, 0};
  pathfinder.FloodFill(ship_cell, ship_cells, reachable_);
  if (reachable_.empty() || width < 1 || last_row < top_row) return false;
  const std::int64_t rows64 = static_cast<std::int64_t>(last_row) - top_row + 1;
  if (rows64 * width > (1 << 22)) return false;  // far beyond any window
  const std::int32_t rows = static_cast<std::int32_t>(rows64);
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(width);
  // With top_row 10 and width 7, cell (3, 12) is 2 * 7 + 3 = 17, and cell_of turns 17 back into
  // (3, 12).
  auto index_of = [&](MiningCell c) { return (c.y - top_row) * width + c.x; };
  auto cell_of = [&](std::int32_t i) { return MiningCell{i % width, top_row + i / width}; };
  dist_.assign(cells, Unreached);
  prev_.assign(cells, -1);
  seq_.assign(cells, -1);
  done_.assign(cells, 0);
  frontier_.clear();
  std::int32_t next_seq = 0;
  auto list = [&](std::int32_t i) {
    // The number given at first listing stays when a lower cost lists the cell again. The older
    // entry remains in the heap until the main loop pops and drops it.
    if (seq_[i] < 0) seq_[i] = next_seq++;
    frontier_.push_back({dist_[i], seq_[i], i});
    std::push_heap(frontier_.begin(), frontier_.end(), std::greater<>{});
  };
  for (MiningCell c : reachable_.order) {
    if (c.y < top_row || c.y > last_row || c.x < 0 || c.x >= width) continue;
    const std::int32_t i = index_of(c);
    // Cells the ship can reach cost nothing and keep prev_ at -1, which later ends the walk back.
    dist_[i] = 0;
    list(i);
  }
  if (frontier_.empty()) return false;
  while (!frontier_.empty()) {
    std::pop_heap(frontier_.begin(), frontier_.end(), std::greater<>{});
    const Entry e = frontier_.back();
    frontier_.pop_back();
    if (done_[e.index] || e.dist != dist_[e.index]) continue;
    done_[e.index] = 1;
    const MiningCell cell = cell_of(e.index);
    for (MiningCell m : Moves) {
      const MiningCell n = cell + m;
      if (n.y < top_row || n.y > last_row || n.x < 0 || n.x >= width) continue;
      const std::int32_t ni = index_of(n);
      if (done_[ni] || skip.count(n)) continue;
      const std::int32_t cost = EnterCost(grid, n, off_mask);
      if (cost == Unreached) continue;
      // A wanted block behind one filler block costs FillerCost + 2 * ShotCost; walkable pockets
      // on the way add nothing.
      const std::int32_t candidate = e.dist + cost;
      if (candidate < dist_[ni]) {
        dist_[ni] = candidate;
        prev_[ni] = e.index;
        list(ni);
      }
    }
  }

  // The target: the most valuable wanted block, one above the scroll row first.
  std::int32_t target = -1;
  SpaceOreType target_ore{};
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(cells); ++i) {
    if (dist_[i] == Unreached) continue;
    const MiningCell c = cell_of(i);
    const DroneMiningBlock* block = grid.GetBlock(c);
    if (!block || !IsWanted(*block, off_mask)) continue;
    bool wins = target < 0;
    if (!wins) {
      const MiningCell t = cell_of(target);
      // With scroll_row 20, a wanted ore of value 2 in row 19 beats one of value 7 in row 20. On
      // the same side the higher enum value wins whatever its cost, and cost counts only between
      // equal ores.
      const bool above = c.y < scroll_row, target_above = t.y < scroll_row;
      if (above != target_above)
        wins = above;
      else if (block->OreType != target_ore)
        wins = static_cast<int>(block->OreType) > static_cast<int>(target_ore);
      else
        wins = Better(c, dist_[i], t, dist_[target], ship_cell.x);
    }
    if (wins) {
      target = i;
      target_ore = block->OreType;
    }
  }
  if (target < 0) {
    // Nothing wanted: the deepest row holding any reachable block.
    for (std::int32_t row = rows - 1; row >= 0 && target < 0; --row) {
      // The blocks left here are unwanted ones. Within the row the lower cost wins, then the
      // column nearer the ship.
      for (std::int32_t x = 0; x < width; ++x) {
        const std::int32_t i = row * width + x;
        if (dist_[i] == Unreached || !grid.IsBlock(cell_of(i))) continue;
        if (target < 0 || Better(cell_of(i), dist_[i], cell_of(target), dist_[target], ship_cell.x)) target = i;
      }
    }
    if (target < 0) return false;
  }

  // The first block on the cheapest route from the reachable region to the target.
  std::int32_t cur = target;
  bool has_block = false;
  MiningCell last_block{};
  for (int step = 0; step <= 256; ++step) {
    // Later finds overwrite earlier ones: with blocks A, B and target C going outward from the
    // ship, the shot ends as A.
    if (grid.IsBlock(cell_of(cur))) {
      has_block = true;
      last_block = cell_of(cur);
    }
    if (prev_[cur] < 0 || step == 256) break;
    cur = prev_[cur];
  }
  if (has_block) shot = last_block;
  return grid.IsBlock(shot);
}

}  // namespace orv::drones
