/*
 * Runs a mining session on top of the saved record: a tap or the auto-miner picks a block, a path
 * to it is found, a charge is spent, and the tool's steps are queued in one script that Tick plays
 * out. Breaking a block changes the grid and the record, pays the reward, and may push the depth
 * down, which scrolls the camera and moves the ship along. The state flag admits one tool at a
 * time, and the last step of a tool sets it back to Idle. Init must come first; before it and
 * after Cleanup the config pointer is null, so ticks and taps do nothing.
 */
#include "game/drones/mining/drone_mining_controller.h"

#include <algorithm>
#include <cstdlib>

#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/analytics/analytics_events.h"
#include "game/core/server_clock.h"
#include "game/drones/drone_omnium.h"
#include "game/drones/drone_system.h"
#include "game/drones/mining/drone_mining_sounds.h"

namespace orv::drones {

namespace {
// Adds in 64 bits and clamps, so a full counter stays full: INT32_MAX plus 1 gives INT32_MAX
// instead of wrapping to a negative count.
std::int32_t SatAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(a) + b, INT32_MIN, INT32_MAX));
}
}  // namespace

// ---- events -------------------------------------------------------------------------------------

Signal<SpaceOreType, std::int32_t>& DroneMiningEvents::OreMined() { static Signal<SpaceOreType, std::int32_t> s; return s; }
// A function-local static is built on the first call, so code may connect at any point of start-up
// without depending on the order in which globals are constructed.
Signal<std::int32_t>& DroneMiningEvents::LaserCountChanged() { static Signal<std::int32_t> s; return s; }
Signal<>& DroneMiningEvents::ToolActionCompleted() { static Signal<> s; return s; }
Signal<std::int32_t>& DroneMiningEvents::DepthChanged() { static Signal<std::int32_t> s; return s; }
Signal<bool>& DroneMiningEvents::AutoMineStateChanged() { static Signal<bool> s; return s; }
Signal<Vec3, std::int32_t>& DroneMiningEvents::OmniumMined() { static Signal<Vec3, std::int32_t> s; return s; }

// ---- script -------------------------------------------------------------------------------------

void MiningScript::Tick(float dt) {
  // The tick's time is carried from step to step, so short waits are not rounded up to whole
  // frames. With dt 0.10 and 0.03 left to wait, the next step runs with 0.07 in hand; if it
  // returns 0.05, the one after it runs in this same tick with 0.02.
  float budget = dt;
  for (;;) {
    if (wait_left_ > 0.0f) {
      // A wait exactly as long as the budget ends in this tick, and the next step still runs, with
      // no time left to spend.
      if (wait_left_ > budget) {
        wait_left_ -= budget;
        now_ += budget;
        return;
      }
      budget -= wait_left_;
      now_ += wait_left_;
      wait_left_ = 0.0f;
    }
    if (steps_.empty()) return;
    Step& step = steps_.front();
    // A condition step stays at the front and is asked again next tick while it is false; the rest
    // of this tick's time is then used up. Once true it costs no time and the script goes straight
    // on.
    if (step.until) {
      if (!step.until()) {
        now_ += budget;
        return;
      }
      steps_.pop_front();
      continue;
    }
    // The callable is moved out and its step popped before it runs, because a step may itself lead
    // to the queue being cleared or refilled, which would leave the reference to the front element
    // dangling.
    auto call = std::move(step.call);
    steps_.pop_front();
    const float wait = call ? call() : 0.0f;
    if (wait > 0.0f) wait_left_ += wait;
  }
}

// Runs what is left in order and at once, ignoring waits and conditions. A step without a callable
// is just dropped, and steps queued by a running one are drained as well.
void MiningScript::Settle() {
  wait_left_ = 0.0f;
  while (!steps_.empty()) {
    auto call = std::move(steps_.front().call);
    steps_.pop_front();
    if (call) call();
  }
}

// ---- set-up -------------------------------------------------------------------------------------

DroneMiningData& DroneMiningController::D() const { return DroneMiningSave::Get(); }

// Laser regeneration, daily resets and the countdown all read this one clock, so their stamps can
// be compared with each other.
std::int64_t DroneMiningController::Now() const {
  return services_.now_seconds ? services_.now_seconds() : ServerClock::UnixSeconds();
}

void DroneMiningController::Warn(const std::string& key) const {
  if (services_.warn) services_.warn(key);
}

namespace {
// Keeps stored stamps at zero or above, so a real stamp cannot be confused with the -1 that marks
// daily counts as not yet stamped.
std::int64_t StampOf(std::int64_t now) { return std::clamp<std::int64_t>(now, 0, kMaxDroneStampSeconds); }
}  // namespace

// The config is kept by pointer and must outlive the session. The order matters: the record is
// brought up to date first, then the grid is built from its seed and mined cells, and the ship and
// camera are placed in that grid.
void DroneMiningController::Init(const DroneMiningConfig& config, DroneMiningServices services, Vec3 world_offset,
                                 float sway_phase) {
  config_ = &config;
  services_ = std::move(services);
  world_offset_ = world_offset;
  DroneMiningData& d = D();
  // A zero seed marks a fresh record; the draw starts at 1, so this block does not run again for
  // it. Starting tools are added to the stock rather than assigned, which keeps any that were
  // granted before the mine was first opened.
  if (d.Seed == 0) {
    d.Seed = services_.random ? services_.random(1, INT32_MAX) : EngineRandom::Range(1, INT32_MAX);
    d.LastLaserRegenTime = StampOf(Now());
    d.Laser = SatAdd(d.Laser, config.StartingLaserCount);
    d.DrillMissile = SatAdd(d.DrillMissile, config.StartingDrillMissileCount);
    d.NovaBeam = SatAdd(d.NovaBeam, config.StartingNovaBeamCount);
    DroneMiningSave::ForceSave();
  }
  d.CurrentDepth = std::max(d.CurrentDepth, 0);
  RegenerateLasers();
  CheckAndResetDailyAdCounts();

  // The origin is raised by one cell for each row of saved depth. With a cell size of 1.5 and
  // depth 20 it moves up by 30. Grid and camera get the same origin, so their positions agree.
  const Vec3 origin = world_offset_ + Vec3{0.0f, config.CellSize * static_cast<float>(d.CurrentDepth), 0.0f};
  grid_.Init(config, origin, d.Seed, d.MinedPositions);
  d.MineLevel = CalculateMineLevel(d.CurrentDepth);
  grid_.GenerateVisibleRange(d.CurrentDepth, d.MineLevel);
  ship_.Init(grid_, {d.ShipGridX, d.ShipGridY}, config.ShipScale, sway_phase);
  camera_.Init(config, d.CurrentDepth, origin);

  const std::int32_t from = d.CurrentDepth;
  // The saved baseline row may already be empty. Catching up here happens before play starts, so
  // the camera is set in place instead of scrolling.
  AdvancePastEmptyBaseline();
  if (d.CurrentDepth != from) {
    camera_.SetCameraPosition(d.CurrentDepth);
    grid_.CleanupAboveDepth(d.CurrentDepth);
    DroneMiningEvents::DepthChanged().Emit(d.CurrentDepth);
  }
  // The saved cell may be blocked or left behind by the depth change above, so the ship is snapped
  // to a usable one and the record follows it.
  if (!grid_.IsWalkable(ship_.GridPosition())) {
    const MiningCell safe = FindSafeShipCell();
    ship_.SnapTo(safe);
    d.ShipGridX = safe.x;
    d.ShipGridY = safe.y;
  }
  state_ = DroneMiningState::Idle;
}

// The order matters: the remaining tool steps use the config and the grid, so they run while both
// are alive, and the mined cells are copied to the record before the grid is emptied. Clearing the
// config pointer comes last and turns a second call into a no-op.
void DroneMiningController::Cleanup() {
  if (!config_) return;
  StopAutoMine("closed");
  // The charge was spent when the tool started: what it still had to break is broken now.
  tool_script_.Settle();
  tool_script_.Clear();
  bore_column_ = INT32_MIN;
  ship_.StopAll();
  camera_.Kill();
  SaveState();
  grid_.DespawnAll();
  DroneMiningSave::ForceSave();
  DroneSystem::NotifyOresChanged();
  state_ = DroneMiningState::Idle;
  config_ = nullptr;
}

// The ship goes first so that callbacks it fires, such as aim reached or shot done, can release a
// waiting script step in the same tick. Auto-mine goes last and sees an Idle state the script has
// just set.
void DroneMiningController::Tick(float dt) {
  if (!config_) return;
  game_time_ += dt;
  ship_.Tick(dt, game_time_);
  camera_.Tick(dt);
  tool_script_.Tick(dt);
  StepAutoMine(dt);
}

// ---- counts -------------------------------------------------------------------------------------

std::int32_t DroneMiningController::GetLaserCount() const { return D().Laser; }
std::int32_t DroneMiningController::GetDrillMissileCount() const { return D().DrillMissile; }
std::int32_t DroneMiningController::GetNovaBeamCount() const { return D().NovaBeam; }

std::int32_t DroneMiningController::GetToolCount(DroneMiningToolType tool) const {
  switch (tool) {
    case DroneMiningToolType::Laser: return D().Laser;
    case DroneMiningToolType::DrillMissile: return D().DrillMissile;
    case DroneMiningToolType::NovaBeam: return D().NovaBeam;
  }
  return 0;
}

std::int32_t DroneMiningController::GetOreCount(SpaceOreType ore) const { return D().GetOreCount(ore); }
std::int32_t DroneMiningController::GetCurrentDepth() const { return D().CurrentDepth; }
std::int32_t DroneMiningController::GetMineLevel() const { return D().MineLevel; }
std::int32_t DroneMiningController::GetMaxLaserCount() const { return DroneSystem::GetMaxLaserCount(); }

// Credits all whole intervals since the stamp in one go, so time away from the game counts too.
void DroneMiningController::RegenerateLasers() {
  if (!config_) return;
  DroneMiningData& d = D();
  const std::int64_t now = Now();
  const std::int32_t max = GetMaxLaserCount();
  // An unset stamp starts the clock here. While the stock is full the stamp keeps moving to the
  // present, so the first laser spent afterwards starts a whole new interval.
  if (d.LastLaserRegenTime < 1 || d.Laser >= max) {
    // Time spent full earns nothing.
    d.LastLaserRegenTime = StampOf(now);
    return;
  }
  const std::int64_t interval = static_cast<std::int64_t>(config_->LaserRegenIntervalMinutes) * 60;
  if (interval < 1) return;
  // A clock that stands before the stamp gives zero or a negative count, which earns nothing and
  // leaves the stamp alone.
  const std::int64_t k = (now - d.LastLaserRegenTime) / interval;
  if (k < 1) return;
  d.Laser = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(d.Laser) + k, max));
  // Moves on by the paid intervals, not to the present, so a part interval is kept. With 30 minute
  // intervals and 100 minutes passed, three lasers are paid, the stamp moves 90 minutes and 10
  // count towards the next.
  d.LastLaserRegenTime = StampOf(d.LastLaserRegenTime + k * interval);
  DroneMiningSave::Save();
  DroneMiningEvents::LaserCountChanged().Emit(d.Laser);
}

std::int32_t DroneMiningController::GetSecondsUntilNextLaser() const {
  if (!config_) return 0;
  const DroneMiningData& d = D();
  const std::int64_t interval = static_cast<std::int64_t>(config_->LaserRegenIntervalMinutes) * 60;
  if (d.Laser >= GetMaxLaserCount() || interval <= 0) return 0;
  // With an interval of 1800 s and 4000 s passed, the remainder is 400 and 1400 s are left. A
  // clock 100 s behind the stamp gives a remainder of -100 and so 1900 s, which is the real time
  // to go.
  const std::int64_t left = interval - ((Now() - d.LastLaserRegenTime) % interval);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, INT32_MAX));
}

void DroneMiningController::CheckAndResetDailyAdCounts() {
  DroneMiningData& d = D();
  // One stamp covers the three counters, so they reset together, and several missed days count as
  // one reset.
  const std::int64_t now = Now();
  // A clock that went back never resets.
  if (d.LastAdResetTime == -1 || clock::DayNumber(now) > clock::DayNumber(d.LastAdResetTime)) {
    d.LaserAdDailyCount = d.DrillMissileAdDailyCount = d.NovaBeamAdDailyCount = 0;
    d.LastAdResetTime = StampOf(now);
    DroneMiningSave::Save();
  }
}

std::int32_t DroneMiningController::GetDailyAdLimit(DroneMiningToolType tool) const {
  if (!config_) return 0;
  switch (tool) {
    case DroneMiningToolType::Laser: return config_->DailyLaserAdLimit;
    case DroneMiningToolType::DrillMissile: return config_->DailyDrillMissileAdLimit;
    case DroneMiningToolType::NovaBeam: return config_->DailyNovaBeamAdLimit;
  }
  return 0;
}

std::int32_t DroneMiningController::GetAdDailyCount(DroneMiningToolType tool) const {
  switch (tool) {
    case DroneMiningToolType::Laser: return D().LaserAdDailyCount;
    case DroneMiningToolType::DrillMissile: return D().DrillMissileAdDailyCount;
    case DroneMiningToolType::NovaBeam: return D().NovaBeamAdDailyCount;
  }
  return 0;
}

std::int32_t DroneMiningController::GetRemainingAdCount(DroneMiningToolType tool) const {
  // A count above the limit, as after the configured limit was lowered, gives zero: limit 3 with 5
  // used is -2 before the clamp.
  return std::max(GetDailyAdLimit(tool) - GetAdDailyCount(tool), 0);
}

void DroneMiningController::IncrementAdDailyCount(DroneMiningToolType tool) {
  DroneMiningData& d = D();
  std::int32_t* count = tool == DroneMiningToolType::Laser          ? &d.LaserAdDailyCount
                        : tool == DroneMiningToolType::DrillMissile ? &d.DrillMissileAdDailyCount
                        : tool == DroneMiningToolType::NovaBeam     ? &d.NovaBeamAdDailyCount
                                                                    : nullptr;
  if (!count) return;
  *count = SatAdd(*count, 1);
  DroneMiningSave::Save();
}

std::int32_t DroneMiningController::GetAdRewardCount(DroneMiningToolType tool) const {
  if (!config_) return 1;
  switch (tool) {
    case DroneMiningToolType::Laser: return config_->LaserAdRewardCount;
    case DroneMiningToolType::DrillMissile: return config_->DrillMissileAdRewardCount;
    case DroneMiningToolType::NovaBeam: return config_->NovaBeamAdRewardCount;
  }
  return 1;
}

// Lasers added here may exceed the regeneration maximum; RegenerateLasers then treats the stock as
// full and does not cut it back.
void DroneMiningController::AddToolCount(DroneMiningToolType tool, std::int32_t amount) {
  DroneMiningData& d = D();
  switch (tool) {
    case DroneMiningToolType::Laser: d.Laser = SatAdd(d.Laser, amount); break;
    case DroneMiningToolType::DrillMissile: d.DrillMissile = SatAdd(d.DrillMissile, amount); break;
    case DroneMiningToolType::NovaBeam: d.NovaBeam = SatAdd(d.NovaBeam, amount); break;
    default: return;
  }
  DroneMiningSave::Save();
  if (tool == DroneMiningToolType::Laser) DroneMiningEvents::LaserCountChanged().Emit(d.Laser);
}

void DroneMiningController::GrantToolBundle(std::int32_t laser, std::int32_t drill_missile, std::int32_t nova_beam) {
  // Negative amounts are raised to zero, so a bundle can add tools but not take them away.
  DroneSystem::GrantToolBundle(std::max(laser, 0), std::max(drill_missile, 0), std::max(nova_beam, 0));
  if (laser > 0) DroneMiningEvents::LaserCountChanged().Emit(DroneMiningSave::Get().Laser);
  DroneMiningEvents::ToolActionCompleted().Emit();
}

std::int32_t DroneMiningController::CalculateMineLevel(std::int32_t depth) const {
  return config_ ? std::max(1, config_->CalculateMineLevelFromDepth(depth)) : 1;
}

// ---- depth --------------------------------------------------------------------------------------

void DroneMiningController::AdvancePastEmptyBaseline() {
  DroneMiningData& d = D();
  // The baseline is row depth + BaselineRow - 1. At depth 10 with BaselineRow 4 that is row 13; if
  // it is clear the depth becomes 11 and row 14 is tested next. Rows are generated inside the loop
  // so each test looks at a filled row, and the count of 100 bounds the work of one call.
  for (int i = 0; i < 100 && grid_.IsRowClear(d.CurrentDepth + config_->BaselineRow - 1); ++i) {
    ++d.CurrentDepth;
    d.MineLevel = CalculateMineLevel(d.CurrentDepth);
    grid_.GenerateVisibleRange(d.CurrentDepth, d.MineLevel);
  }
}

// Reaching the baseline or a row below it puts the new baseline just under the row reached. At
// depth 10 with BaselineRow 4, row 15 gives depth 13, whose baseline is row 16. A shallower row
// changes nothing by itself, but the baseline may still have become empty.
void DroneMiningController::AdvanceDepthForRow(std::int32_t row) {
  DroneMiningData& d = D();
  if (row >= d.CurrentDepth + config_->BaselineRow - 1) {
    d.CurrentDepth = row + 2 - config_->BaselineRow;
    d.MineLevel = CalculateMineLevel(d.CurrentDepth);
    grid_.GenerateVisibleRange(d.CurrentDepth, d.MineLevel);
  }
  AdvancePastEmptyBaseline();
}

void DroneMiningController::CheckBaselineScroll(std::int32_t row) {
  const std::int32_t from = D().CurrentDepth;
  AdvanceDepthForRow(row);
  if (D().CurrentDepth != from) ApplyDepthScroll(from, 0.0f);
}

void DroneMiningController::ApplyDepthScroll(std::int32_t from, float min_duration) {
  const std::int32_t depth = D().CurrentDepth;
  // Rows left behind are removed only when the scroll ends, so they stay visible while moving out
  // of view. The depth is captured by value; if a newer scroll replaces this one, its own deeper
  // cleanup covers these rows too.
  camera_.AnimateToDepth(depth, [this, depth] { grid_.CleanupAboveDepth(depth); }, 0.0f, min_duration);
  DroneMiningEvents::DepthChanged().Emit(depth);
  // The ship aims for the same place in the window: from row 12, a depth change from 10 to 13
  // gives target row 15.
  if (depth - from > 0) {
    const MiningCell s = ShipRouteStart();
    MoveShipToBestCell(s.x, s.y + depth - from);
  }
}

void DroneMiningController::PeekCameraAhead(std::int32_t last_row) {
  // At this depth the given row is the last but one in view. With 9 visible rows and last row 20,
  // p is 13 and the window spans rows 13 to 21.
  const std::int32_t p = last_row + 2 - config_->VisibleRows;
  if (D().CurrentDepth >= p) return;
  grid_.GenerateAhead(p, D().MineLevel);
  if (camera_.EffectiveDepth() < p) camera_.PeekTo(p);
}

// ---- ship placement -----------------------------------------------------------------------------

MiningCell DroneMiningController::ShipRouteStart() const {
  // While the ship is under way its real position differs from its anchor cell, so routes start
  // where it actually is. The anchor is the fallback when that position falls in a cell it could
  // not occupy.
  const MiningCell c = grid_.WorldToGridPosition(ship_.Position());
  return grid_.IsWalkable(c) || grid_.IsOpen(c) ? c : ship_.GridPosition();
}

// Searches the ship's own column from the top of the window, then the whole window row by row. If
// nothing is walkable it returns the top cell of that column anyway, so the result is no proof of
// a walkable cell.
MiningCell DroneMiningController::FindSafeShipCell() const {
  const std::int32_t depth = D().CurrentDepth, rows = config_->VisibleRows, width = config_->GridWidth;
  const std::int32_t x = std::clamp(ship_.GridPosition().x, 0, width - 1);
  for (std::int32_t y = depth; y < depth + rows; ++y)
    if (grid_.IsWalkable({x, y})) return {x, y};
  for (std::int32_t y = depth; y < depth + rows; ++y)
    for (std::int32_t cx = 0; cx < width; ++cx)
      if (grid_.IsWalkable({cx, y})) return {cx, y};
  return {x, depth};
}

bool DroneMiningController::InBore(MiningCell c) const {
  // INT32_MIN in the column means no bore is active. While one is, its cells count as open before
  // their blocks are broken, so the ship can route through the shaft the drill is cutting.
  return bore_column_ != INT32_MIN && c.x == bore_column_ && c.y >= bore_min_row_ && c.y <= bore_max_row_;
}

bool DroneMiningController::IsOpenInBand(MiningCell c) const {
  // MoveShipToBestCell sets the row limits just before searching; the flood fill and the path
  // search share this test, so they agree on what is passable.
  return c.y >= route_min_y_ && c.y <= route_max_y_ && (grid_.IsOpen(c) || InBore(c));
}

// Flood-fills from the ship, keeps the cells it may stop in, ranks them by closeness to the target
// and travels to the best one with a path. With no candidate the ship stays where it is.
void DroneMiningController::MoveShipToBestCell(std::int32_t target_x, std::int32_t target_y) {
  const std::int32_t depth = D().CurrentDepth, rows = config_->VisibleRows;
  const MiningCell s = ShipRouteStart();
  // The comfort band leaves out rows near the window's edges. The outer min and max keep its lower
  // bound from passing its upper one in a window smaller than the margins, which std::clamp
  // requires.
  const std::int32_t comfort_min = std::min(depth + TopAvoidRows, depth + rows - 1);
  const std::int32_t comfort_max = std::max(depth + rows - 1 - BottomAvoidRows, comfort_min);
  // A ship starting below the band may target any visible row and pays no edge penalty.
  const bool avoid_edges = s.y <= comfort_max;
  target_y = s.y > comfort_max ? std::clamp(target_y, depth, depth + rows - 1) : std::clamp(target_y, comfort_min, comfort_max);
  target_x = std::clamp(target_x, 0, config_->GridWidth - 1);
  const bool autom = IsAutoMining();
  // The band stretches up to the ship's row when a scroll has left it above the window, as the
  // start would otherwise be outside its own search area. In auto-mine the last visible row is
  // left out unless the ship is already that low.
  route_min_y_ = std::min(depth, s.y);
  route_max_y_ = autom ? std::max(s.y, depth + rows - 2) : depth + rows - 1;
  auto in_band = [this](MiningCell c) { return IsOpenInBand(c); };
  pathfinder_.FloodFill(s, in_band, reachable_);
  move_candidates_.clear();
  for (MiningCell c : reachable_.order) {
    const bool in_window = c.y >= depth && c.y < depth + rows;
    if (!(grid_.IsWalkable(c) || (InBore(c) && in_window))) continue;
    if (autom && c.y == depth + rows - 1) continue;
    move_candidates_.push_back(c);
  }
  if (move_candidates_.empty()) return;
  auto score = [&](MiningCell c) {
    // One row off costs as much as three columns off. Two rows outside the comfort band add 700,
    // more than being 23 rows off target, so edge cells win only when little else is reachable.
    std::int64_t v = 10LL * std::abs(c.x - target_x) + 30LL * std::abs(c.y - target_y);
    if (avoid_edges) {
      if (c.y > comfort_max) v += (c.y - comfort_max) * 100LL + 500;
      if (c.y < comfort_min) v += (comfort_min - c.y) * 100LL + 500;
    }
    return v;
  };
  // A stable sort lets the cell the flood fill reached first win a tie.
  std::stable_sort(move_candidates_.begin(), move_candidates_.end(),
                   [&](MiningCell a, MiningCell b) { return score(a) < score(b); });
  const std::size_t tries = std::min<std::size_t>(move_candidates_.size(), 10);
  for (std::size_t i = 0; i < tries; ++i) {
    const MiningCell c = move_candidates_[i];
    // The ship already stands in the best cell still in the running, so it stays put.
    if (c == s) return;
    if (auto path = pathfinder_.FindPath(s, c, in_band)) {
      ship_.SetAnchor(c, &*path);
      return;
    }
  }
}

// ---- breaking -----------------------------------------------------------------------------------

void DroneMiningController::SyncRecord() {
  DroneMiningData& d = D();
  d.ShipGridX = ship_.GridPosition().x;
  d.ShipGridY = ship_.GridPosition().y;
  d.MinedPositions = grid_.GetMinedPositions();
}

void DroneMiningController::SaveState() {
  SyncRecord();
  DroneMiningSave::Save();
}

// Breaks one block without scrolling, so a tool can break several in a row; its callers check the
// baseline and save afterwards.
void DroneMiningController::BreakBlock(MiningCell cell) {
  const DroneMiningBlock* found = grid_.GetBlock(cell);
  if (!found) return;
  // A copy is taken because the block is still needed after RemoveBlock has taken it out of the
  // grid.
  const DroneMiningBlock block = *found;
  BreakSound(block);
  grid_.RemoveBlock(cell);
  if (services_.block_broken) services_.block_broken(cell, block, config_->GetOreParticleColor(block.OreType));
  if (!block.IsCollectible) return;
  // The mined cell goes into the record before the reward is written: a record stored between the
  // two can never pay this block again.
  SyncRecord();
  const std::int32_t m = DroneOmnium::OreMultiplier();
  std::int32_t amount = m;
  if (block.OreType == SpaceOreType::Omnium) {
    const std::int32_t lo = std::max(config_->OmniumBlockMinAmount, 1);
    const std::int32_t hi = std::max(config_->OmniumBlockMaxAmount, config_->OmniumBlockMinAmount);
    // The upper bound is passed one past the highest roll, except at INT32_MAX, where adding one
    // would overflow. Amounts 3 to 5 are drawn with bounds 3 and 6, and a multiplier of 2 turns a
    // roll of 4 into 8. The outer max keeps the roll at 1 or more even if both configured amounts
    // are zero.
    const std::int32_t hi_excl = hi < INT32_MAX ? hi + 1 : hi;
    const std::int32_t roll = std::max(services_.random ? services_.random(lo, hi_excl) : EngineRandom::Range(lo, hi_excl), lo);
    amount = static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(m) * roll, INT32_MAX));
    ++OmniumBlocksBroken;
    OmniumGained = SatAdd(OmniumGained, amount);
    DroneOmnium::Award(amount, "omnium_block", false);
    DroneMiningEvents::OmniumMined().Emit(grid_.GridToWorldPosition(cell), amount);
  } else {
    D().AddOre(block.OreType, amount);
    DroneMiningSave::Save();
  }
  DroneMiningEvents::OreMined().Emit(block.OreType, amount);
}

void DroneMiningController::MineBlock(MiningCell cell) {
  // The shot lands some time after it was planned, so the block is looked up again.
  if (!grid_.IsBlock(cell)) return;
  BreakBlock(cell);
  CheckBaselineScroll(cell.y);
  SaveState();
}

// ---- taps and tools -----------------------------------------------------------------------------

bool DroneMiningController::IsAttackPosition(MiningCell cell, MiningCell target) const {
  // Distance is the larger of the two axis offsets, so with range 2 a block two columns and two
  // rows away is still in reach, provided the line of sight is free.
  return std::max(std::abs(cell.x - target.x), std::abs(cell.y - target.y)) <= config_->AttackRangeCells &&
         grid_.HasLineOfSight(cell, target);
}

bool DroneMiningController::IsCameraHostileRow(std::int32_t y) const {
  const std::int32_t depth = D().CurrentDepth;
  return y < depth + TopAvoidRows || y > depth + config_->VisibleRows - 1 - BottomAvoidRows;
}

// Not const, because it may first move the ship out of a cell it cannot route from. The quiet form
// serves auto-mine: it gives no warning and keeps off the last visible row.
std::optional<MiningPath> DroneMiningController::GetApproachPath(MiningCell block, bool quiet) {
  const std::int32_t depth = D().CurrentDepth, rows = config_->VisibleRows;
  MiningCell s = ShipRouteStart();
  if (!grid_.IsWalkable(s)) {
    if (grid_.IsOpen(s))
      MoveShipToBestCell(s.x, depth + rows / 2);
    else
      ship_.SetAnchor(FindSafeShipCell(), nullptr);
    s = ship_.GridPosition();
  }
  std::optional<MiningPath> path;
  if (quiet) {
    const std::int32_t last_row = depth + rows - 1;
    // The start cell is accepted whatever its row, so a ship resting in the last visible row can
    // still find its way out.
    path = pathfinder_.FindPathToAdjacent(
        s, block, [&](MiningCell c) { return c == s || (grid_.IsWalkable(c) && c.y < last_row); });
  } else {
    path = pathfinder_.FindPathToAdjacent(s, block, [this](MiningCell c) { return grid_.IsWalkable(c); });
    if (!path) Warn("Messages.Mining.NoPath");
  }
  return path;
}

void DroneMiningController::OnBlockTapped(MiningCell cell) {
  if (!config_ || state_ != DroneMiningState::Idle) return;
  DroneMiningData& d = D();
  // The last visible row is already too deep: at depth 10 with 9 visible rows, row 18 is refused.
  // This comes before the block test, so a tap on an empty cell there warns too.
  if (cell.y >= d.CurrentDepth + config_->VisibleRows - 1) {
    Warn("Messages.Mining.CantReachDeep");
    return;
  }
  if (!grid_.IsBlock(cell)) return;
  switch (selected_tool_) {
    case DroneMiningToolType::Laser: {
      if (d.Laser < 1) {
        // The offer counts as shown only if the service reports success. Otherwise the warning
        // appears and the next tap tries the offer again.
        if (!no_laser_offer_shown_ && services_.show_offer && services_.show_offer("mining_no_lasers"))
          no_laser_offer_shown_ = true;
        else
          Warn("Messages.Mining.NoLaser");
        return;
      }
      // The laser is spent inside FireLaser, so a block without a path costs nothing.
      if (auto path = GetApproachPath(cell, false)) FireLaser(cell, std::move(*path));
      return;
    }
    case DroneMiningToolType::DrillMissile:
    case DroneMiningToolType::NovaBeam: {
      const bool drill = selected_tool_ == DroneMiningToolType::DrillMissile;
      std::int32_t& count = drill ? d.DrillMissile : d.NovaBeam;
      if (count < 1) {
        Warn(drill ? "Messages.Mining.NoDrillMissiles" : "Messages.Mining.NoNovaBeams");
        return;
      }
      auto path = GetApproachPath(cell, false);
      if (!path) return;
      // The charge goes once a path is known and is saved before the first step runs; closing the
      // mine midway then settles the remaining steps instead of refunding it.
      --count;
      ++(drill ? MissileUsed : NovaUsed);
      DroneMiningSave::Save();
      state_ = DroneMiningState::UsingTool;
      tool_script_.Clear();
      if (drill)
        StartDrill(cell, std::move(*path));
      else
        StartNova(cell, std::move(*path));
      return;
    }
  }
}

void DroneMiningController::ToolSound(DroneMiningToolType tool, float pitch) const {
  const ToolSoundEntry* e = config_->GetToolSound(tool);
  if (!e || e->VolumeScale <= 0.0f || !DroneMiningSounds::ToolFire) return;
  DroneMiningSounds::ToolFire(static_cast<AttackKind>(e->BorrowFrom), e->VolumeScale, pitch);
}

void DroneMiningController::BreakSound(const DroneMiningBlock& block) const {
  // No ore ships clips of its own, so every break borrows the main game's block-break sounds.
  const BreakSoundEntry& e = config_->GetBreakSound(block.IsCollectible);
  // A volume of zero or less mutes the break, and a borrowed id outside 0 to 255 is dropped before
  // the cast.
  if (e.VolumeScale <= 0.0f || e.BorrowFrom < 0 || e.BorrowFrom > 255 || !DroneMiningSounds::BlockBreak) return;
  DroneMiningSounds::BlockBreak(static_cast<BlockKind>(e.BorrowFrom), e.VolumeScale);
}

void DroneMiningController::AddMoveIntoAttackPosition(MiningCell target, MiningPath approach) {
  // The choice is made when the step runs, not when it is queued, so it uses the ship's position
  // at that moment. A ship already in attack position stays, except in the last visible row during
  // auto-mine.
  tool_script_.Call([this, target, approach = std::move(approach)]() -> float {
    const MiningCell s = ShipRouteStart();
    const std::int32_t last_row = D().CurrentDepth + config_->VisibleRows - 1;
    if ((!IsAutoMining() || s.y < last_row) && IsAttackPosition(s, target)) return 0.0f;
    std::size_t pick = approach.empty() ? 0 : approach.size() - 1;
    bool chosen = false;
    // The first attack cell away from the window's edges is preferred, then any attack cell, then
    // the path's end. If cells 2 and 4 can attack but 2 lies in an edge row, cell 4 is picked and
    // the ship gets cells 0 to 4 as its route.
    for (std::size_t i = 1; i < approach.size() && !chosen; ++i)
      if (IsAttackPosition(approach[i], target) && !IsCameraHostileRow(approach[i].y)) { pick = i; chosen = true; }
    for (std::size_t i = 1; i < approach.size() && !chosen; ++i)
      if (IsAttackPosition(approach[i], target)) { pick = i; chosen = true; }
    if (approach.empty()) return 0.0f;
    MiningPath prefix(approach.begin(), approach.begin() + static_cast<std::ptrdiff_t>(pick + 1));
    ship_.SetAnchor(approach[pick], &prefix);
    return 0.0f;
  });
  tool_script_.Until([this] { return !ship_.IsTravelling(); });
}

void DroneMiningController::AddAim(MiningCell target) {
  tool_script_.Call([this, target]() -> float {
    // Cleared before AimAt so that a callback fired straight away is not overwritten, which would
    // leave the next step waiting.
    aimed_ = false;
    ship_.AimAt(grid_.GridToWorldPosition(target), [this] { aimed_ = true; });
    return 0.0f;
  });
  tool_script_.Until([this] { return aimed_; });
}

// The caller must have checked that a laser is left and that a path exists, since the charge is
// taken here without a test.
void DroneMiningController::FireLaser(MiningCell cell, MiningPath approach) {
  DroneMiningData& d = D();
  --d.Laser;
  ++LaserUsed;
  DroneMiningSave::Save();
  DroneMiningEvents::LaserCountChanged().Emit(d.Laser);
  state_ = DroneMiningState::Mining;
  tool_script_.Clear();
  AddMoveIntoAttackPosition(cell, std::move(approach));
  AddAim(cell);
  tool_script_.Call([this, cell]() -> float {
    shot_done_ = false;
    ToolSound(DroneMiningToolType::Laser, 0.0f);
    ship_.FireAt(grid_.GridToWorldPosition(cell), [this, cell] { MineBlock(cell); }, [this] { shot_done_ = true; });
    return 0.0f;
  });
  // The second condition lets the script go on if firing ends without the done callback.
  tool_script_.Until([this] { return shot_done_ || !ship_.IsFiring(); });
  tool_script_.Call([this]() -> float {
    ship_.ClearAim();
    state_ = DroneMiningState::Idle;
    return 0.0f;
  });
}

void DroneMiningController::StartDrill(MiningCell target, MiningPath approach) {
  AddMoveIntoAttackPosition(target, std::move(approach));
  AddAim(target);
  const std::int32_t depth = config_->DrillMissileDepth;
  const float cascade = config_->DrillMissileCascadeInterval;
  // The bore includes the target's own row: target row 14 with a depth of 5 ends at row 18.
  const std::int32_t last_row = target.y + depth - 1;
  tool_script_.Call([this, target, depth, cascade, last_row]() -> float {
    // The bore is opened before the depth changes, because the scroll below moves the ship and its
    // route may need the column that is still solid.
    bore_column_ = target.x;
    bore_min_row_ = target.y;
    bore_max_row_ = last_row;
    const std::int32_t from = D().CurrentDepth;
    // The depth advances at launch, so the deeper rows are generated and the camera is moving
    // before the drill gets there.
    AdvanceDepthForRow(last_row);
    // The scroll lasts at least as long as the cascade: 5 rows at 0.1 s plus 0.12 give 0.62 s.
    if (D().CurrentDepth != from) ApplyDepthScroll(from, std::max(cascade * static_cast<float>(depth) + 0.12f, 0.1f));
    ToolSound(DroneMiningToolType::DrillMissile, 0.0f);
    ship_.FireDrillShot(grid_.GridToWorldPosition(target));
    return DrillImpactDelay;
  });
  // Each cell of the bore has its own step and takes one cascade interval, whether or not it holds
  // a block, so the drill moves at an even pace.
  for (std::int32_t i = 0; i < depth; ++i) {
    tool_script_.Call([this, target, i, cascade]() -> float {
      const MiningCell cell{target.x, target.y + i};
      const Vec3 p = grid_.GridToWorldPosition(cell);
      if (i > 0) {
        ship_.FireDrillTrace(grid_.GridToWorldPosition({cell.x, cell.y - 1}), p, cascade);
        // The pitch rises with depth: with a step of 0.1 the third cell, i = 2, plays at 1.2.
        ToolSound(DroneMiningToolType::DrillMissile, 1.0f + config_->DrillMissilePitchStep * static_cast<float>(i));
      }
      if (grid_.IsBlock(cell)) {
        if (services_.drill_blast) services_.drill_blast(p);
        BreakBlock(cell);
      }
      return cascade;
    });
  }
  tool_script_.Call([this, last_row]() -> float {
    // The bore closes before the last baseline check, so any ship move that follows relies on
    // cells that are really open.
    bore_column_ = INT32_MIN;
    CheckBaselineScroll(last_row);
    ship_.ClearAim();
    SaveState();
    state_ = DroneMiningState::Idle;
    DroneMiningEvents::ToolActionCompleted().Emit();
    return 0.0f;
  });
}

void DroneMiningController::StartNova(MiningCell target, MiningPath approach) {
  AddMoveIntoAttackPosition(target, std::move(approach));
  AddAim(target);
  const std::int32_t rows = config_->NovaBeamRows, width = config_->GridWidth;
  tool_script_.Call([this, target, rows]() -> float {
    ship_.FaceAimWhileTravelling = true;
    // The beam's rows may reach below the window. The camera peeks down to them while the real
    // depth changes row by row as they are cleared.
    PeekCameraAhead(target.y + rows - 1);
    return 0.0f;
  });
  for (std::int32_t r = 0; r < rows; ++r) {
    const std::int32_t row = target.y + r;
    for (std::int32_t k = 0; k < width; ++k) {
      // Rows are swept in alternating directions, so the aim does not jump back across the grid:
      // with width 5 the first row runs 0 to 4 and the second 4 to 0.
      const std::int32_t x = r % 2 == 0 ? k : width - 1 - k;
      tool_script_.Call([this, x, row]() -> float {
        const MiningCell cell{x, row};
        // An empty cell returns no wait, so gaps are passed over within the same tick.
        if (!grid_.IsBlock(cell)) return 0.0f;
        const Vec3 p = grid_.GridToWorldPosition(cell);
        ship_.SetAimTarget(p);
        ToolSound(DroneMiningToolType::NovaBeam, 0.0f);
        ship_.FireNovaShot(p);
        BreakBlock(cell);
        return config_->NovaBeamShotInterval;
      });
    }
    // After each row the ship moves into it at the target's column if a path through open cells
    // exists, and stays put otherwise. The baseline check follows, so the depth keeps up with the
    // beam.
    tool_script_.Call([this, target, row]() -> float {
      const MiningCell goal{std::clamp(target.x, 0, config_->GridWidth - 1), row};
      if (auto path = pathfinder_.FindPath(ShipRouteStart(), goal, [this](MiningCell c) { return grid_.IsOpen(c); }))
        ship_.SetAnchor(goal, &*path);
      CheckBaselineScroll(row);
      return NovaRowSettleSeconds;
    });
  }
  tool_script_.Call([this]() -> float {
    camera_.ClearPeek();
    ship_.FaceAimWhileTravelling = false;
    ship_.ClearAim();
    SaveState();
    state_ = DroneMiningState::Idle;
    DroneMiningEvents::ToolActionCompleted().Emit();
    return 0.0f;
  });
}

// ---- auto-mine ----------------------------------------------------------------------------------

void DroneMiningController::SetPlaybackSpeed(float multiplier) {
  // Affects ship and camera movement only; waits in the tool script and the rest between automatic
  // shots keep running in plain time.
  ship_.SpeedMultiplier = multiplier;
  camera_.SpeedMultiplier = multiplier;
}

bool DroneMiningController::StartAutoMine(std::int32_t off_mask) {
  if (!config_ || IsAutoMining()) return false;
  // Lasers earned since the last check are credited first, so a run is not refused for lasers
  // already due.
  RegenerateLasers();
  if (D().Laser <= 0) {
    Warn("Messages.Mining.NoLaser");
    return false;
  }
  auto_mine_off_mask_ = off_mask;
  auto_mine_run_lasers_ = 0;
  auto_skip_.clear();
  AutoMineUsed = true;
  selected_tool_ = DroneMiningToolType::Laser;
  SetPlaybackSpeed(std::max(config_->AutoMineSpeedMultiplier, 1.0f));
  auto_phase_ = AutoPhase::WaitIdle;
  DroneMiningEvents::AutoMineStateChanged().Emit(true);
  return true;
}

void DroneMiningController::StopAutoMine(const std::string& reason) {
  if (!IsAutoMining()) return;
  // Switched off before anything is reported, so listeners see the final state and a nested call
  // returns at once. A shot already under way is not cancelled; its steps play on at normal speed.
  auto_phase_ = AutoPhase::Off;
  SetPlaybackSpeed(1.0f);
  const std::string ores = AutoMineOresText(auto_mine_off_mask_);
  AnalyticsEvents::AutoMineStopped(ores, auto_mine_run_lasers_, reason);
  if (services_.auto_mine_run) services_.auto_mine_run(ores, auto_mine_run_lasers_, reason);
  DroneMiningEvents::AutoMineStateChanged().Emit(false);
}

std::string DroneMiningController::AutoMineOresText(std::int32_t off_mask) {
  std::string out;
  for (int ore = 1; ore <= 8; ++ore) {
    // A set bit switches an ore off: mask 6 has bits 1 and 2 set and leaves ores 3 to 8, while 510
    // sets bits 1 to 8 and yields "none".
    if (off_mask & (1 << ore)) continue;
    if (!out.empty()) out += ",";
    out += OreAnalyticsId(static_cast<SpaceOreType>(ore));
  }
  return out.empty() ? "none" : out;
}

bool DroneMiningController::TryAutoShot() {
  const std::int32_t depth = D().CurrentDepth, rows = config_->VisibleRows;
  // A planned block that turns out to have no approach goes into the skip set, so the next attempt
  // picks another; a successful shot clears the set. The start is read afresh each time because
  // GetApproachPath may have moved the ship.
  for (int attempt = 0; attempt < 12; ++attempt) {
    const MiningCell s = ShipRouteStart();
    const std::int32_t last_row = depth + rows - 1;
    MiningCell shot{};
    // The passability test is the same as in the quiet approach search, so the planner and the
    // path finder judge cells alike.
    const bool planned = auto_planner_.TryPlan(
        grid_, pathfinder_, s, [&](MiningCell c) { return c == s || (grid_.IsWalkable(c) && c.y < last_row); }, depth,
        depth + rows - 2, depth + config_->BaselineRow - 1, config_->GridWidth, auto_mine_off_mask_, auto_skip_, shot);
    if (!planned) return false;
    if (auto path = GetApproachPath(shot, true)) {
      auto_skip_.clear();
      ++auto_mine_run_lasers_;
      ++AutoMineLasersUsed;
      FireLaser(shot, std::move(*path));
      return true;
    }
    auto_skip_.insert(shot);
  }
  return false;
}

// Makes at most one phase change per tick: wait for Idle, fire, wait for the shot to finish, then
// rest if the interval is not yet over.
void DroneMiningController::StepAutoMine(float dt) {
  switch (auto_phase_) {
    case AutoPhase::Off: return;
    case AutoPhase::WaitIdle:
      if (state_ != DroneMiningState::Idle) return;
      RegenerateLasers();
      if (D().Laser < 1) {
        StopAutoMine("no_lasers");
        return;
      }
      // Taken before the shot, so the interval runs from start to start and includes travel and
      // aiming.
      auto_noted_ = game_time_;
      if (!TryAutoShot()) {
        StopAutoMine("no_target");
        return;
      }
      auto_phase_ = AutoPhase::WaitShot;
      return;
    case AutoPhase::WaitShot: {
      if (state_ != DroneMiningState::Idle) return;
      // With an interval of 1.0 s, a shot that took 0.7 s leaves 0.3 s of rest, and one that took
      // 1.4 s leaves none.
      const float rest = std::max(config_->AutoMineShotInterval, 0.1f) - (game_time_ - auto_noted_);
      if (rest > 0.0f) {
        auto_rest_ = rest;
        auto_phase_ = AutoPhase::WaitRest;
      } else {
        auto_phase_ = AutoPhase::WaitIdle;
      }
      return;
    }
    case AutoPhase::WaitRest:
      auto_rest_ -= dt;
      if (auto_rest_ <= 0.0f) auto_phase_ = AutoPhase::WaitIdle;
      return;
  }
}

// ---- milestones ---------------------------------------------------------------------------------

bool MineMilestones::HasPending() {
  const DroneMiningData& d = DroneMiningSave::Get();
  // Level 1 counts as claimed from the start, so a new record at level 1 has nothing pending. This
  // matches ClaimPending, which begins at level 2.
  return std::max(d.MilestoneClaimedLevel, 1) < d.MineLevel;
}

std::int32_t MineMilestones::RewardFor(std::int32_t level) {
  const DroneMiningConfig* c = DroneOmnium::Config();
  return c ? c->GetMilestoneOmnium(level) : 0;
}

std::int32_t MineMilestones::ClaimPending(std::int32_t& last_level) {
  DroneMiningData& d = DroneMiningSave::Get();
  last_level = d.MineLevel;
  // With level 3 claimed and the mine at level 6, levels 4, 5 and 6 are paid. Saturation keeps the
  // start from wrapping to a negative level.
  const std::int32_t first = std::max(2, SatAdd(d.MilestoneClaimedLevel, 1));
  if (first > d.MineLevel) return 0;
  std::int64_t sum = 0;
  for (std::int32_t level = first; level <= d.MineLevel; ++level) {
    const std::int32_t reward = RewardFor(level);
    if (reward > 0) sum += reward;
    // Leaves before the increment could overflow, which would otherwise happen when the mine level
    // is INT32_MAX.
    if (level == INT32_MAX) break;
  }
  // Marked as claimed before the award, so a record stored in between cannot pay these levels
  // twice. Levels without a reward are marked as well.
  d.MilestoneClaimedLevel = d.MineLevel;
  const std::int32_t paid = static_cast<std::int32_t>(std::min<std::int64_t>(sum, INT32_MAX));
  // One award and one flush carry the levels and their omnium together.
  if (paid > 0) DroneOmnium::Award(paid, "mine_level", false);
  DroneMiningSave::ForceSave();
  // Reported once the omnium is stored, so the log never counts a reward a stop could lose.
  for (std::int32_t level = first; level <= last_level; ++level) {
    if (const std::int32_t reward = RewardFor(level); reward > 0) AnalyticsEvents::MineLevelReward(level, reward);
    if (level == INT32_MAX) break;
  }
  return paid;
}

}  // namespace orv::drones
