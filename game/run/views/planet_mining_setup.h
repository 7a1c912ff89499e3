#pragma once
// The run driver of the gameplay scene: builds one planet of the main run (ship, planet, rewards,
// weapons, camera), does the run's shared per-frame work, saves the planet in progress (through
// the save scheduler while it is mined, at once on pause and quit), and on a cleared planet plays
// the completion: departure, the reward popup, the next planet with the ship arriving on the same
// heading. A planet is never advanced in place: every change tears the run down and builds it
// again from the configuration and the saved state.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/run/event_mode_switch.h"
#include "game/run/fx/block_break_fx.h"
#include "game/run/fx/block_explosion_runner.h"
#include "game/run/fx/floating_text_manager.h"
#include "game/mining/planet_cells_ahead.h"
#include "game/mining/planet_generator.h"
#include "game/mining/reward_router.h"
#include "game/mining/ship_content.h"
#include "game/run/views/camera_follow.h"
#include "game/run/views/planet_renderer.h"
#include "game/run/views/ship_view.h"
#include "game/seams/live_planet_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/state/balance.h"
#include "game/state/economy.h"
#include "game/weapons/attack_config.h"

namespace orv::run {

// The run's configuration root.
struct MiningGameConfig {
  PlanetConfig Planet;
  ShipConfig Ship;
  std::shared_ptr<weapons::AttackLoadoutConfig> Attacks = std::make_shared<weapons::AttackLoadoutConfig>();
  CameraConfig Camera;
  EconomyConfig Economy;
  // The balance curves copied into `Balance` at every build (absent: they stay as they are).
  std::shared_ptr<const BalanceConfig> Balance;
  RunFxConfig Fx = ShippedRunFxConfig();
  FloatingTextConfig FloatingText = ScaledFloatingTextConfig(0.4f);
  // The prestige tuning and the daily quests the run build hands to the progression (absent: the
  // built-in prestige constants and no quests; the metrics run regardless).
  std::shared_ptr<const RunProgressionConfig> Progression;

  // The built-in values under the shipped content of `assets_dir` (run/planet.json, run/ship.json,
  // run/balance.json, progression/quests.json).
  static std::shared_ptr<MiningGameConfig> Load(const std::string& assets_dir);
};

class PlanetMiningSetup final : public Component {
 public:
  static inline PlanetMiningSetup* Instance = nullptr;
  // Raised at the end of every build with the new planet, after the floor's LivePlanetHooks::Built.
  static inline Signal<PlanetRenderer*> PlanetBuilt;
  // The floor's signals under the driver's names: views and logic hear one signal in one order.
  // Raised once per cleared planet, before the sector advances (listeners read the cleared one).
  static inline Signal<>& PlanetCompleted = LivePlanetHooks::Completed;
  // Raised when clearing a planet unlocks the next galaxy, with that galaxy.
  static inline Signal<std::int32_t>& GalaxyUnlocked = LivePlanetHooks::GalaxyUnlocked;
  // Development aid for scenarios and tests: runs on the ship after its weapons are on it.
  static inline Hook<void(ShipView&)> TuneShip{"PlanetMiningSetup::TuneShip"};

  // The save-scheduler position of the run save, after the event states.
  static constexpr int kRunStateWriter = 8;
  // On the event run its planet is snapshotted this often (unscaled seconds).
  static constexpr float kEventSnapshotSeconds = 30;

  // A "PlanetMiningSetup" object in the active scene with the shipped configuration.
  static PlanetMiningSetup* Create();

  void SetConfig(std::shared_ptr<MiningGameConfig> config) { config_ = std::move(config); }
  const MiningGameConfig* Config() const { return config_.get(); }

  bool IsCompletionRunning() const { return completion_running_; }
  ShipView* Ship() const { return ship_.get(); }
  PlanetRenderer* Planet() const { return planet_.get(); }
  CreditEconomy* Credit() const { return credit_.get(); }
  EnergyEconomy* Energy() const { return energy_.get(); }
  RewardRouter* Rewards() const { return rewards_.get(); }
  CameraFollow* Follow() const { return follow_.get(); }
  BlockBreakFx* BreakFx() const { return break_fx_.get(); }
  BlockExplosionRunner* Explosions() const { return explosions_.get(); }

  // Tears the run down and builds it again on the current sector (refused while an event session
  // replaces the run; inside a mode played on the run it builds the event run).
  void Rebuild();
  // The same split over two frames (a prestige reset, a travel): the old run is torn down now, so
  // it pays nothing into the reset wallets, and the new one is built at the next Update, behind
  // the transition, so neither frame carries both.
  void RequestRebuild();
  bool RebuildPending() const { return rebuild_pending_; }
  // The cells being made for the next build, and whether the last build laid cells made ahead.
  const PlanetCellsAhead& CellsAhead() const { return next_cells_; }
  bool LastBuildMadeAhead() const { return last_made_ahead_; }

  // The switch into and out of the event modes; the event systems call these. An entry is refused
  // (false, nothing changed) while a mode is active, without the mode's configuration or while a
  // completion runs.
  bool EnterEventMode(events::EventModeId mode) { return modes_.Enter(mode); }
  void ExitEventMode(events::EventModeId mode, bool time_up) { modes_.Exit(mode, time_up); }
  bool InEventMode(events::EventModeId mode) const { return modes_.InMode(mode); }
  // The active mode plays on the run, rebuilt as its own (its descriptor's `RunPlay`).
  bool OnEventRun() const { return modes_.OnEventRun(); }
  // The same for the solar mode by its id: a shorthand for its tests; the run asks none of them.
  bool EnterSolarEvent() { return EnterEventMode(events::EventModeId::Solar); }
  void ExitSolarEvent(bool time_up) { ExitEventMode(events::EventModeId::Solar, time_up); }
  bool InSolarEvent() const { return modes_.InSolarEvent(); }
  const EventModeSwitch& EventModes() const { return modes_; }
  // Saves the live planet into the run save now (nothing while a completion runs).
  void SaveRunState();
  void PersistLiveRun() { SaveRunState(); }
  // The run save holds changes the scheduler has not written yet.
  bool RunSavePending() const { return run_pending_; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

 private:
  enum class Phase { None, Descent, Covered, Popup, Leaving };

  bool BuildAll();
  void TeardownAll();
  ShipView* BuildShip();
  PlanetRenderer* BuildPlanet(ShipView* ship);
  void BuildCameraFollow(ShipView* ship);
  void BuildPlanetFx(PlanetRenderer* planet, ShipView* ship);
  void SetUpCamera();
  void OnPlanetCleared();
  void OnEventStopCleared();
  void BeginDeparture();
  void StepCompletion(float dt);
  void PrepareSeamlessArrival();
  void MarkRunChanged();
  // What the planet being torn down leaves to the next build (its effects' arc lines).
  void HandOverToNextBuild();
  // Starts making the cells of the planet the run is on now, for the build to come.
  void MakeCellsAhead();
  void OnAttackUnlocked(AttackKind kind);
  void RelevelWeapons();
  // Builds the ship's skills for the equipped set (none on the event run).
  void RebuildSkills();
  bool CanSave() const;
  EventModeSwitch::Run ModeSteps();

  std::shared_ptr<MiningGameConfig> config_;
  std::vector<Ref<GameObject>> spawned_;
  Ref<ShipView> ship_;
  Ref<PlanetRenderer> planet_;
  Ref<CameraFollow> follow_;
  Ref<BlockExplosionRunner> explosions_;
  Ref<BlockBreakFx> break_fx_;
  std::unique_ptr<CreditEconomy> credit_;
  std::unique_ptr<EnergyEconomy> energy_;
  std::unique_ptr<RewardRouter> rewards_;
  std::vector<Connection> grid_links_;
  HookHandles driver_hooks_;
  bool run_pending_ = false;

  bool completion_running_ = false;

  PlanetCellsAhead next_cells_;
  bool last_made_ahead_ = false;
  // The planet of the mode played on the run, asked once per build for the spawn and the grid.
  std::optional<events::EventRunPlanet> run_planet_;
  bool rebuild_pending_ = false;
  std::int64_t rebuild_requested_frame_ = 0;
  Phase phase_ = Phase::None;
  float phase_timer_ = 0;
  std::int32_t completed_planet_ = 0;
  bool event_stop_ = false;
  float next_event_snapshot_ = 0;  // never reset: a quick re-entry waits for the old deadline
  std::int64_t event_gems_ = 0;
  std::shared_ptr<bool> popup_open_;
  // Held until OnDestroy: a completion closed after it leaves its reward to the next start.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool arrival_pending_ = false;
  Vec2 arrival_pos_{}, arrival_dir_{};
  float arrival_speed_ = 0;
  EventModeSwitch modes_{ModeSteps()};
};

}  // namespace orv::run
