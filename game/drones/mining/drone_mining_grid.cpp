/*
 * Builds the ore shaft row by row from the world seed and answers what a cell holds, where it lies
 * in the world and whether a shot or the ship gets past the blocks. Init comes first, since it
 * stores the config and the mined cells that generation must leave open. Generation then fills the
 * blocks and the generated-empty cells, RemoveBlock turns blocks into mined cells, and the purge
 * forgets rows above a given depth. The queries read these same containers.
 */
#include "game/drones/mining/drone_mining_grid.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/platform/random.h"

namespace orv::drones {

namespace {

// Multiplies as unsigned because signed overflow is undefined. 200 * 19349663 = 3869932600 does
// not fit an int32 and wraps to -425034696.
std::int32_t WrapMul(std::int32_t a, std::uint32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * b);
}

std::int32_t MixSeed(std::int32_t x, std::int32_t y, std::int32_t seed, std::uint32_t px, std::uint32_t py,
                     std::uint32_t ps) {
  return WrapMul(x, px) ^ WrapMul(y, py) ^ WrapMul(seed, ps);
}

// Nearest integer, ties to even (the default rounding mode).
std::int32_t RoundEven(float v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

}  // namespace

void DroneMiningGrid::Init(const DroneMiningConfig& config, Vec3 origin, std::int32_t seed,
                           const std::vector<SerializableGridPos>& mined_positions) {
  config_ = &config;
  origin_ = origin;
  seed_ = seed;
  // An inverted range stands for no rows generated: no row lies inside it, and the first min and
  // max in GenerateAhead replace both ends.
  generated_min_row_ = INT32_MAX;
  generated_max_row_ = INT32_MIN;
  blocks_.clear();
  mined_.clear();
  empty_by_generation_.clear();
  for (const SerializableGridPos& p : mined_positions) mined_.insert({p.X, p.Y});
  ++version_;
}

void DroneMiningGrid::GenerateVisibleRange(std::int32_t current_depth, std::int32_t mine_level) {
  // Only this call moves the window IsWalkable tests; GenerateAhead by itself adds rows and leaves
  // the window where it was.
  current_depth_ = current_depth;
  GenerateAhead(current_depth, mine_level);
}

void DroneMiningGrid::GenerateAhead(std::int32_t depth, std::int32_t mine_level) {
  if (!config_) return;
  // Summed in 64 bits so a depth near INT32_MAX cannot overflow. The last row is included: depth
  // 10 with 12 visible rows fills rows 10 to 24.
  const std::int64_t last64 = static_cast<std::int64_t>(depth) + config_->VisibleRows + 2;
  const std::int32_t last = static_cast<std::int32_t>(std::min<std::int64_t>(last64, INT32_MAX));
  const std::int32_t band_min = generated_min_row_, band_max = generated_max_row_;
  for (std::int32_t y = depth; y <= last; ++y) {
    if (y >= band_min && y <= band_max) continue;
    GenerateRow(y, mine_level);
    if (y == INT32_MAX) break;
  }
  generated_min_row_ = std::min(generated_min_row_, depth);
  generated_max_row_ = std::max(generated_max_row_, last);
}

void DroneMiningGrid::GenerateRow(std::int32_t y, std::int32_t mine_level) {
  const MineRarityLevel* rarity = config_->GetRarityLevelForMineLevel(mine_level);
  if (!rarity) return;
  float total = 0.0f;
  for (const SpaceOreWeight& w : rarity->OreWeights) total += w.Weight;
  for (std::int32_t x = 0; x < config_->GridWidth; ++x) {
    const MiningCell cell{x, y};
    if (mined_.count(cell)) continue;
    if (y == 0) {
      empty_by_generation_.insert(cell);
      continue;
    }
    // Emptiness and ore use separate generators with different multipliers. With a threshold of
    // 0.3, a draw of 0.25 leaves the cell empty and 0.4 makes it solid.
    SubtractiveRandom rng(MixSeed(x, y, seed_, 19349663u, 83492791u, 73856093u));
    if (static_cast<float>(rng.NextDouble()) < config_->EmptinessThreshold)
      empty_by_generation_.insert(cell);
    else
      SpawnBlock(cell, *rarity, total);
  }
}

SpaceOreType DroneMiningGrid::RollOre(MiningCell cell, const MineRarityLevel& rarity, float total) const {
  // Omnium is settled before the weights are looked at, so a new mine level does not move it.
  // Without an omnium sprite the cell goes on to the weighted draw.
  if (config_->OmniumBlockChance > 0.0f && !config_->GetOreSprite(SpaceOreType::Omnium).empty() &&
      Hash01(seed_, cell.x, cell.y) < static_cast<double>(config_->OmniumBlockChance))
    return SpaceOreType::Omnium;
  SubtractiveRandom rng(MixSeed(cell.x, cell.y, seed_, 27644437u, 41231239u, 56209171u));
  const float r = static_cast<float>(rng.NextDouble()) * total;
  float sum = 0.0f;
  // Weights 5, 3 and 2 with r = 6 give sums 5 and 8, so the second ore wins. If rounding leaves no
  // sum above r, the first entry is taken.
  for (const SpaceOreWeight& w : rarity.OreWeights) {
    sum += w.Weight;
    if (sum > r) return w.OreType;
  }
  // An empty weight list is never shipped; such a level rolls the filler rock.
  return rarity.OreWeights.empty() ? SpaceOreType::Regolith : rarity.OreWeights.front().OreType;
}

void DroneMiningGrid::SpawnBlock(MiningCell cell, const MineRarityLevel& rarity, float total) {
  if (blocks_.count(cell)) return;
  const SpaceOreType ore = RollOre(cell, rarity, total);
  if (config_->GetOreSprite(ore).empty()) return;
  blocks_.emplace(cell, DroneMiningBlock{ore, config_->IsOreCollectible(ore), cell});
  ++version_;
}

void DroneMiningGrid::CleanupAboveDepth(std::int32_t depth) {
  DespawnAbove(depth);
  PurgeRowsAbove(depth);
}

void DroneMiningGrid::DespawnAbove(std::int32_t min_row) {
  const std::size_t before = blocks_.size();
  std::erase_if(blocks_, [&](const auto& kv) { return kv.first.y < min_row; });
  if (blocks_.size() != before) ++version_;
}

void DroneMiningGrid::PurgeRowsAbove(std::int32_t depth) {
  if (depth < 1) return;
  std::erase_if(mined_, [&](MiningCell c) { return c.y < depth; });
  std::erase_if(empty_by_generation_, [&](MiningCell c) { return c.y < depth; });
  // The purged rows count as ungenerated again. Since their mined cells are forgotten too,
  // generating them once more could put blocks back there.
  generated_min_row_ = std::max(generated_min_row_, depth);
  ++version_;
}

void DroneMiningGrid::DespawnAll() {
  blocks_.clear();
  ++version_;
}

Vec3 DroneMiningGrid::GridToWorldPosition(MiningCell cell) const {
  const float c = CellSize();
  // Rows grow downward while world y grows upward, hence the minus. Cell size 2 and origin (10, 5)
  // put cell (3, 4) at (16, -3).
  return {c * static_cast<float>(cell.x) + origin_.x, -c * static_cast<float>(cell.y) + origin_.y, origin_.z};
}

MiningCell DroneMiningGrid::WorldToGridPosition(Vec3 world) const {
  const float c = CellSize();
  return {RoundEven((world.x - origin_.x) / c), RoundEven(-(world.y - origin_.y) / c)};
}

const DroneMiningBlock* DroneMiningGrid::GetBlock(MiningCell cell) const {
  auto it = blocks_.find(cell);
  return it == blocks_.end() ? nullptr : &it->second;
}

bool DroneMiningGrid::IsOpen(MiningCell cell) const {
  if (cell.x < 0 || cell.x >= GetGridWidth()) return false;
  return mined_.count(cell) || empty_by_generation_.count(cell);
}

bool DroneMiningGrid::IsWalkable(MiningCell cell) const {
  if (!config_) return false;
  // The window is shorter than the band GenerateAhead fills: depth 10 with 12 visible rows allows
  // rows 10 to 21, though generation runs to row 24.
  return IsOpen(cell) && cell.y >= current_depth_ &&
         static_cast<std::int64_t>(cell.y) < static_cast<std::int64_t>(current_depth_) + config_->VisibleRows;
}

bool DroneMiningGrid::IsRowClear(std::int32_t row) const {
  for (std::int32_t x = 0; x < GetGridWidth(); ++x)
    if (blocks_.count({x, row})) return false;
  return true;
}

bool DroneMiningGrid::RemoveBlock(MiningCell cell) {
  if (blocks_.erase(cell) == 0) return false;
  mined_.insert(cell);
  ++version_;
  return true;
}

std::vector<SerializableGridPos> DroneMiningGrid::GetMinedPositions() const {
  std::vector<SerializableGridPos> out;
  out.reserve(mined_.size());
  for (MiningCell c : mined_) out.push_back({c.x, c.y});
  return out;
}

bool DroneMiningGrid::HasLineOfSight(MiningCell from, MiningCell target) const {
  const float dx = static_cast<float>(target.x - from.x), dy = static_cast<float>(target.y - from.y);
  const float d = static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
  if (d < 0.001f) return true;
  const float end = d - 0.5f;
  if (end <= 0.2f) return true;
  // Samples every 0.2 of a cell and stops half a cell short of the target. From (0, 0) to (3, 0)
  // it tests t = 0.2 to 2.4, so a block in column 1 or 2 stops the shot.
  for (float t = 0.2f; t < end; t += 0.2f) {
    const MiningCell c{RoundEven(static_cast<float>(from.x) + t * dx / d),
                       RoundEven(static_cast<float>(from.y) + t * dy / d)};
    if (c != from && c != target && blocks_.count(c)) return false;
  }
  return true;
}

bool DroneMiningGrid::PointNearBlock(Vec3 point, float clearance) const {
  const float scale = config_ ? config_->BlockScale : 1.0f;
  // A block drawn larger than its cell sticks out by half the excess: cell size 1, scale 1.2 and
  // clearance 0.3 give r = 0.4.
  const float r = CellSize() * std::max(scale - 1.0f, 0.0f) * 0.5f + clearance;
  if (blocks_.count(WorldToGridPosition(point))) return true;
  for (float sx : {-r, r})
    for (float sy : {-r, r})
      if (blocks_.count(WorldToGridPosition({point.x + sx, point.y + sy, point.z}))) return true;
  return false;
}

bool DroneMiningGrid::IsCorridorClear(Vec3 a, Vec3 b, float clearance) const {
  const Vec3 d = b - a;
  const float length = static_cast<float>(std::sqrt(static_cast<double>(d.x * d.x + d.y * d.y + d.z * d.z)));
  if (length < 0.0001f) return !PointNearBlock(a, clearance);
  const float step = CellSize() * 0.15f;
  const Vec3 dir = d / length;
  for (float s = 0.0f; s < length; s += step)
    if (PointNearBlock(a + dir * s, clearance)) return false;
  // The loop stops short of `b`, so the end point needs its own test.
  return !PointNearBlock(b, clearance);
}

void DroneMiningGrid::LoadLayout(std::int32_t top, const std::vector<std::string>& rows) {
  // A letter's position is taken as the ore's enum value, 'r' 0 up to 'o' 8, so the order must
  // follow SpaceOreType.
  static constexpr std::string_view kOres = "rbcfavplo";
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::int32_t y = top + static_cast<std::int32_t>(r);
    for (std::int32_t x = 0; x < GetGridWidth(); ++x) {
      const MiningCell cell{x, y};
      // Clearing the cell from the three containers first keeps it in one at most.
      blocks_.erase(cell);
      mined_.erase(cell);
      empty_by_generation_.erase(cell);
      const char ch = static_cast<std::size_t>(x) < rows[r].size() ? rows[r][static_cast<std::size_t>(x)] : '?';
      if (ch == '.') {
        empty_by_generation_.insert(cell);
      } else if (ch == 'x') {
        mined_.insert(cell);
      } else if (const auto i = kOres.find(ch == '#' ? 'r' : ch); i != std::string_view::npos) {
        const auto ore = static_cast<SpaceOreType>(i);
        blocks_.emplace(cell, DroneMiningBlock{ore, config_->IsOreCollectible(ore), cell});
      }
    }
  }
  if (!rows.empty()) {
    generated_min_row_ = std::min(generated_min_row_, top);
    generated_max_row_ = std::max(generated_max_row_, top + static_cast<std::int32_t>(rows.size()) - 1);
  }
  ++version_;
}

double DroneMiningGrid::Hash01(std::int32_t seed, std::int32_t x, std::int32_t y) {
  std::uint32_t h = (static_cast<std::uint32_t>(seed) * 0x9E3779B1u) ^ (static_cast<std::uint32_t>(x) * 0x85EBCA77u);
  h = (static_cast<std::uint32_t>(y) * 0xC2B2AE3Du) ^ ((h << 13) | (h >> 19));
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  // Scales to [0, 1): the largest hash gives 4294967295 / 4294967296, so an omnium chance of 1
  // always hits. Changing a constant or shift above would move the omnium of existing seeds.
  return static_cast<double>(h) * (1.0 / 4294967296.0);
}

}  // namespace orv::drones
