#pragma once
// One gates level from the lobby to its result, without drawing: builds the world of a level,
// waits behind the lobby, waits again for the first real drag, steps the world in fixed steps of
// 1/60 s from uneven frame times (at most 0.25 s of catch-up a frame, so a stall slows the run
// instead of spiralling), lets the last bullets fly and then hands the run's outcome over once.
// The scene drives it a frame at a time and draws between the previous and the current step.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "game/events/gates/gates_config.h"
#include "game/events/gates/gates_world.h"

namespace orv::gates {

enum class GatesSessionState { Idle = 0, Waiting = 1, Intro = 2, Playing = 3, Ending = 4, Done = 5 };

// What the scene read of one frame.
struct GatesFrameInput {
  float dt = 0;           // game time
  float unscaled_dt = 0;  // real time: the ending runs on it, so a paused game still reports
  float drag = 0;         // horizontal drag in world units this frame
  bool held = false;      // a finger or the mouse is down
  bool popup = false;     // a popup covers the run: the drag is ignored, the run goes on
};

class GatesSession {
 public:
  static constexpr float EndingSeconds = 1.1f;
  static constexpr float BulletFadeSeconds = 0.35f;
  static constexpr float MaxCatchUp = 0.25f;
  static constexpr float StartDrag = 0.01f;

  using EndCallback = std::function<void(const GatesRunOutcome&)>;

  explicit GatesSession(GatesConfig config = {});
  GatesSession(const GatesSession&) = delete;
  GatesSession& operator=(const GatesSession&) = delete;

  // The upgrade levels the next Prepare builds its world with.
  GatesUpgradeLevels Upgrades;

  // Builds the world of `level` waiting behind the lobby; accepted in every state, and drops a
  // pending end callback (an abandoned run never reports).
  void Prepare(int level);
  // Starts the prepared run; ignored unless waiting.
  void Begin(EndCallback on_ended);
  // Advances one frame; answers the drawing fraction between the previous and the current step.
  float Frame(const GatesFrameInput& in);

  GatesSessionState State() const { return state_; }
  bool IsWaiting() const { return state_ == GatesSessionState::Waiting; }
  bool IsPlaying() const {
    return state_ == GatesSessionState::Intro || state_ == GatesSessionState::Playing || state_ == GatesSessionState::Ending;
  }
  int Level() const { return level_; }
  const GatesConfig& Config() const { return config_; }
  GatesPlayfield& Field() { return field_; }
  const GatesPlayfield& Field() const { return field_; }
  GatesWorld* World() { return world_.get(); }
  const GatesWorld* World() const { return world_.get(); }
  const GatesLevelDef* LevelDef() const { return def_.get(); }

  float TargetX() const { return target_x_; }
  // The ship's x at drawing fraction `alpha` between the last two steps.
  float ShipXAt(float alpha) const;
  float Accumulated() const { return acc_; }
  float BulletFade() const { return bullet_fade_; }
  int StepsLastFrame() const { return steps_last_frame_; }
  // The share of the level's course behind the ship: the boss's arrival, or the time limit.
  float StageProgress() const;
  // The outcome a report at this moment would carry.
  GatesRunOutcome Outcome() const;

  // A new world was built (before what is due at time 0 spawns): the views bind to it here.
  Signal<GatesWorld&> Prepared;
  // The first drag started the run (the intro hint goes).
  Signal<> Started;

  // The compact number text of the run's screens: whole below 10000, then K, M and B with one or
  // two decimals, invariant, "-" in front of negatives.
  static std::string Short(double value);

 private:
  void OnEnded(GatesOutcome outcome);
  void Report();

  GatesConfig config_;
  GatesPlayfield field_;
  std::unique_ptr<GatesLevelDef> def_;
  std::unique_ptr<GatesWorld> world_;
  ScopedConnection ended_, boss_seen_;
  bool reached_boss_ = false;
  GatesRunOutcome ending_;
  EndCallback on_ended_;
  GatesSessionState state_ = GatesSessionState::Idle;
  int level_ = 0;
  float acc_ = 0;
  float target_x_ = 0;
  float prev_ship_x_ = 0;
  float end_timer_ = 0;
  float bullet_fade_ = 1;
  int steps_last_frame_ = 0;
};

}  // namespace orv::gates
