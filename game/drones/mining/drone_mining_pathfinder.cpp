#include "game/drones/mining/drone_mining_pathfinder.h"

#include <algorithm>
#include <cstdlib>

namespace orv::drones {

namespace {

// The neighbour rule: a diagonal step needs both orthogonal cells it passes.
bool CanStep(MiningCell c, MiningCell d, const MiningCellPredicate& ok) {
  if (!ok(c + d)) return false;
  if (d.x != 0 && d.y != 0) return ok({c.x + d.x, c.y}) && ok({c.x, c.y + d.y});
  return true;
}

}  // namespace

float DroneMiningPathfinder::Heuristic(MiningCell a, MiningCell b) {
  const float dx = static_cast<float>(std::abs(a.x - b.x)), dy = static_cast<float>(std::abs(a.y - b.y));
  return (dx + dy) - 0.586f * std::min(dx, dy);
}

std::optional<MiningPath> DroneMiningPathfinder::FindPath(MiningCell start, MiningCell goal,
                                                          const MiningCellPredicate& is_walkable) {
  if (!is_walkable(start) || !is_walkable(goal)) return std::nullopt;
  if (start == goal) return MiningPath{start};
  nodes_.clear();
  slots_.clear();
  free_slots_.clear();
  open_slot_of_.clear();
  closed_.clear();
  nodes_.push_back({start, 0.0f, Heuristic(start, goal), -1});
  slots_.push_back(0);
  open_slot_of_[start] = 0;
  std::size_t open_count = 1;
  for (int iteration = 0; iteration < MAX_ITERATIONS && open_count > 0; ++iteration) {
    std::int32_t best_slot = -1;
    for (std::size_t s = 0; s < slots_.size(); ++s) {
      if (slots_[s] < 0) continue;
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
  return block.IsCollectible && (bit >= 32 || (static_cast<std::uint32_t>(off_mask) & (1u << bit)) == 0);
}

bool DroneAutoMinePlanner::Better(MiningCell c, std::int32_t cost, MiningCell other, std::int32_t other_cost,
                                  std::int32_t ship_x) {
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
  if (reachable_.empty()) return false;
  dist_.clear();
  prev_.clear();
  done_.clear();
  frontier_.clear();
  for (MiningCell c : reachable_.order) {
    if (c.y < top_row || c.y > last_row) continue;
    dist_[c] = 0;
    frontier_.push_back(c);
  }
  if (frontier_.empty()) return false;
  while (!frontier_.empty()) {
    std::size_t pick = 0;
    std::int32_t pick_dist = dist_[frontier_[0]];
    for (std::size_t i = 1; i < frontier_.size(); ++i) {
      const std::int32_t d = dist_[frontier_[i]];
      if (d < pick_dist) { pick = i; pick_dist = d; }
    }
    const MiningCell cell = frontier_[pick];
    frontier_.erase(frontier_.begin() + static_cast<std::ptrdiff_t>(pick));
    if (!done_.insert(cell).second) continue;
    const std::int32_t base = dist_[cell];
    for (MiningCell m : Moves) {
      const MiningCell n = cell + m;
      if (n.y < top_row || n.y > last_row || n.x < 0 || n.x >= width) continue;
      if (done_.count(n) || skip.count(n)) continue;
      const std::int32_t cost = EnterCost(grid, n, off_mask);
      if (cost == Unreached) continue;
      const std::int32_t candidate = base + cost;
      auto it = dist_.find(n);
      if (it == dist_.end() || candidate < it->second) {
        dist_[n] = candidate;
        prev_[n] = cell;
        frontier_.push_back(n);
      }
    }
  }

  // The target: the most valuable wanted block, one above the scroll row first.
  bool found = false;
  MiningCell target{};
  std::int32_t target_cost = 0;
  auto beats = [&](MiningCell c, std::int32_t cost, SpaceOreType ore) {
    if (!found) return true;
    const bool above = c.y < scroll_row, target_above = target.y < scroll_row;
    if (above != target_above) return above;
    const auto ore_t = grid.GetBlock(target)->OreType;
    if (ore != ore_t) return static_cast<int>(ore) > static_cast<int>(ore_t);
    return Better(c, cost, target, target_cost, ship_cell.x);
  };
  for (const auto& [c, cost] : dist_) {
    const DroneMiningBlock* block = grid.GetBlock(c);
    if (!block || !IsWanted(*block, off_mask)) continue;
    if (beats(c, cost, block->OreType)) {
      found = true;
      target = c;
      target_cost = cost;
    }
  }
  if (!found) {
    if (last_row < top_row) return false;
    for (std::int32_t row = last_row; row >= top_row && !found; --row) {
      for (std::int32_t x = 0; x < width; ++x) {
        const MiningCell c{x, row};
        auto it = dist_.find(c);
        if (it == dist_.end() || !grid.IsBlock(c)) continue;
        if (!found || Better(c, it->second, target, target_cost, ship_cell.x)) {
          found = true;
          target = c;
          target_cost = it->second;
        }
      }
      if (row == INT32_MIN) break;
    }
    if (!found) return false;
  }

  // The first block on the cheapest route from the reachable region to the target.
  MiningCell cur = target;
  bool has_block = false;
  MiningCell last_block{};
  for (int step = 0; step <= 256; ++step) {
    if (grid.IsBlock(cur)) { has_block = true; last_block = cur; }
    auto it = prev_.find(cur);
    if (it == prev_.end() || step == 256) break;
    cur = it->second;
  }
  if (has_block) shot = last_block;
  return grid.IsBlock(shot);
}

}  // namespace orv::drones
