#pragma once
// The drone-mining mini-game's rules: one controller per visit, built by the view when the screen
// opens and cleaned up when it closes. It keeps the world in the drone-mining record (seed, depth,
// mine level, ship cell, mined cells, tool charges, laser timer, daily ad counts), commands the
// grid, the ship and the camera, breaks blocks for ores and omnium, deepens the shaft, runs the
// three tools and auto-mine. Everything advances in `Tick` on the game's clock; the laser timer and
// the daily ad counts read the server clock through `Services`.
//
// A broken block's cell reaches the record before its reward is written, so the stored record
// never holds a reward whose block could be mined again. A tool still running when the visit ends
// is settled at once (its remaining blocks broken and paid), since its charge was already spent.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/drones/drone_mining_config.h"
#include "game/drones/drone_mining_save.h"
#include "game/drones/mining/drone_mining_camera.h"
#include "game/drones/mining/drone_mining_grid.h"
#include "game/drones/mining/drone_mining_pathfinder.h"
#include "game/drones/mining/drone_mining_ship.h"

namespace orv::drones {

enum class DroneMiningState : std::int32_t { Idle = 0, Mining = 1, UsingTool = 2 };

// The controller's events, heard by the mining view.
struct DroneMiningEvents {
  static Signal<SpaceOreType, std::int32_t>& OreMined();
  static Signal<std::int32_t>& LaserCountChanged();
  static Signal<>& ToolActionCompleted();
  static Signal<std::int32_t>& DepthChanged();
  static Signal<bool>& AutoMineStateChanged();
  static Signal<Vec3, std::int32_t>& OmniumMined();
};

// What the controller asks of the game around it; every member may be left empty.
struct DroneMiningServices {
  std::function<std::int64_t()> now_seconds;                       // server time; default ServerClock
  std::function<void(const std::string& loc_key)> warn;            // a refusal shown to the player
  std::function<bool(const std::string& trigger)> show_offer;      // opens the mining offer
  std::function<std::int32_t(std::int32_t, std::int32_t)> random;  // [min, max); default EngineRandom
  // Feedback for the view: a block broken (its colour for the burst), a drill blast. Sounds go
  // through DroneMiningSounds.
  std::function<void(MiningCell cell, const DroneMiningBlock& block, MiningColor color)> block_broken;
  std::function<void(Vec3 at)> drill_blast;
  std::function<void(const std::string& ores, std::int32_t lasers, const std::string& reason)> auto_mine_run;
};

// A tool's steps: calls (each may ask for a wait before the next) and conditions waited for a
// frame at a time. Waits carry their overshoot, so steps land on their exact times.
class MiningScript {
 public:
  struct Step {
    std::function<float()> call;   // returns the seconds to wait after it
    std::function<bool()> until;   // waited for, a frame at a time
  };
  void Call(std::function<float()> f) { steps_.push_back({std::move(f), nullptr}); }
  void Until(std::function<bool()> f) { steps_.push_back({nullptr, std::move(f)}); }
  void Tick(float dt);
  // Runs what is left at once, waits and conditions skipped.
  void Settle();
  void Clear() { steps_.clear(); wait_left_ = 0.0f; }
  bool Running() const { return !steps_.empty() || wait_left_ > 0.0f; }
  float Now() const { return now_; }

 private:
  std::deque<Step> steps_;
  float wait_left_ = 0.0f;
  float now_ = 0.0f;  // the script's own clock: exact step times for tests and effects
};

class DroneMiningController {
 public:
  static constexpr std::int32_t FxSortingOrder = 12;
  static constexpr float DrillImpactDelay = 0.12f;
  static constexpr float NovaRowSettleSeconds = 0.35f;
  static constexpr std::int32_t BottomAvoidRows = 2;
  static constexpr std::int32_t TopAvoidRows = 2;

  // `config` must outlive the controller; `world_offset` is where the world sits in the scene.
  void Init(const DroneMiningConfig& config, DroneMiningServices services = {}, Vec3 world_offset = {},
            float sway_phase = 0.0f);
  void Cleanup();
  // One frame of game time.
  void Tick(float dt);

  DroneMiningState State() const { return state_; }
  DroneMiningToolType SelectedTool() const { return selected_tool_; }
  void SelectTool(DroneMiningToolType tool) { selected_tool_ = tool; }
  bool IsAutoMining() const { return auto_phase_ != AutoPhase::Off; }
  bool IsInitialised() const { return config_ != nullptr; }

  std::int32_t GetLaserCount() const;
  std::int32_t GetDrillMissileCount() const;
  std::int32_t GetNovaBeamCount() const;
  std::int32_t GetToolCount(DroneMiningToolType tool) const;
  std::int32_t GetOreCount(SpaceOreType ore) const;
  std::int32_t GetCurrentDepth() const;
  std::int32_t GetMineLevel() const;
  std::int32_t GetMaxLaserCount() const;

  void RegenerateLasers();
  std::int32_t GetSecondsUntilNextLaser() const;
  void CheckAndResetDailyAdCounts();
  std::int32_t GetDailyAdLimit(DroneMiningToolType tool) const;
  std::int32_t GetAdDailyCount(DroneMiningToolType tool) const;
  std::int32_t GetRemainingAdCount(DroneMiningToolType tool) const;
  void IncrementAdDailyCount(DroneMiningToolType tool);
  std::int32_t GetAdRewardCount(DroneMiningToolType tool) const;
  void AddToolCount(DroneMiningToolType tool, std::int32_t amount);
  // Works on the record, mini-game open or not; negative amounts add nothing.
  static void GrantToolBundle(std::int32_t laser, std::int32_t drill_missile, std::int32_t nova_beam);
  std::int32_t CalculateMineLevel(std::int32_t depth) const;

  void OnBlockTapped(MiningCell cell);
  bool StartAutoMine(std::int32_t off_mask);
  void StopAutoMine(const std::string& reason);
  void SetPlaybackSpeed(float multiplier);
  static std::string AutoMineOresText(std::int32_t off_mask);

  // Visit counters, read by the view when the visit ends.
  std::int32_t LaserUsed = 0, MissileUsed = 0, NovaUsed = 0, OmniumBlocksBroken = 0, OmniumGained = 0;
  bool AutoMineUsed = false;
  std::int32_t AutoMineLasersUsed = 0;

  const DroneMiningGrid& Grid() const { return grid_; }
  DroneMiningGrid& Grid() { return grid_; }
  const DroneMiningShip& Ship() const { return ship_; }
  DroneMiningShip& Ship() { return ship_; }
  const DroneMiningCamera& Camera() const { return camera_; }
  const DroneMiningConfig* Config() const { return config_; }
  float GameTime() const { return game_time_; }
  // Helpers the tools and the tests share.
  MiningCell ShipRouteStart() const;
  MiningCell FindSafeShipCell() const;
  void MoveShipToBestCell(std::int32_t target_x, std::int32_t target_y);
  bool IsAttackPosition(MiningCell cell, MiningCell target) const;
  bool IsCameraHostileRow(std::int32_t y) const;
  std::optional<MiningPath> GetApproachPath(MiningCell block, bool quiet);

 private:
  enum class AutoPhase { Off, WaitIdle, WaitShot, WaitRest };

  DroneMiningData& D() const;
  std::int64_t Now() const;
  void Warn(const std::string& key) const;
  void AdvanceDepthForRow(std::int32_t row);
  void AdvancePastEmptyBaseline();
  void CheckBaselineScroll(std::int32_t row);
  void ApplyDepthScroll(std::int32_t from, float min_duration);
  void PeekCameraAhead(std::int32_t last_row);
  void BreakBlock(MiningCell cell);
  void MineBlock(MiningCell cell);
  void SaveState();
  void SyncRecord();
  bool IsOpenInBand(MiningCell c) const;
  bool InBore(MiningCell c) const;
  void AddMoveIntoAttackPosition(MiningCell target, MiningPath approach);
  void AddAim(MiningCell target);
  void FireLaser(MiningCell cell, MiningPath approach);
  void StartDrill(MiningCell target, MiningPath approach);
  void StartNova(MiningCell target, MiningPath approach);
  // pitch 0: the sound service's default.
  void ToolSound(DroneMiningToolType tool, float pitch) const;
  void BreakSound(const DroneMiningBlock& block) const;
  bool TryAutoShot();
  void StepAutoMine(float dt);

  const DroneMiningConfig* config_ = nullptr;
  DroneMiningServices services_;
  DroneMiningGrid grid_;
  DroneMiningShip ship_;
  DroneMiningCamera camera_;
  DroneMiningPathfinder pathfinder_;
  DroneAutoMinePlanner auto_planner_;
  Vec3 world_offset_{};
  DroneMiningState state_ = DroneMiningState::Idle;
  DroneMiningToolType selected_tool_ = DroneMiningToolType::Laser;
  MiningScript tool_script_;
  bool no_laser_offer_shown_ = false;
  bool aimed_ = false, shot_done_ = false;
  float game_time_ = 0.0f;

  AutoPhase auto_phase_ = AutoPhase::Off;
  std::int32_t auto_mine_off_mask_ = 0;
  std::int32_t auto_mine_run_lasers_ = 0;
  MiningCellSet auto_skip_;
  float auto_noted_ = 0.0f, auto_rest_ = 0.0f;

  std::vector<MiningCell> move_candidates_;
  MiningCellList reachable_;
  std::int32_t route_min_y_ = 0, route_max_y_ = 0;
  std::int32_t bore_column_ = INT32_MIN, bore_min_row_ = 0, bore_max_row_ = 0;
};

// Which mine levels pay omnium and their claim, over the drone-mining record.
class MineMilestones {
 public:
  static bool HasPending();
  static std::int32_t RewardFor(std::int32_t level);
  // Pays every level reached since the last claim in one award (summed in 64 bits, held to the
  // largest int) and flushes, then reports each paying level to analytics. Returns the omnium paid.
  static std::int32_t ClaimPending(std::int32_t& last_level);
};

}  // namespace orv::drones
