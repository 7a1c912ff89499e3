#pragma once
// The gameplay scene's state holder: playing or paused, announced on every change; it measures
// how long the scene was played and switches the time service's play-time clock.
#include <cstdint>
#include <string_view>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv {

enum class GameState { Starter = 0, Loading = 1, Loaded = 2, Playing = 3, Paused = 4, Failed = 5, Completed = 6 };
std::string_view GameStateName(GameState state);

class GameController final : public Component {
 public:
  static inline GameController* Instance = nullptr;
  static inline Signal<GameState> StateChanged;

  std::int64_t GameStartTime = 0;  // device UTC seconds when the scene started
  float GameDuration = 0;          // scaled seconds spent playing

  GameState CurrentState() const { return state_; }
  void ChangeState(GameState state);
  void PauseGame(bool paused) { ChangeState(paused ? GameState::Paused : GameState::Playing); }

  // True while no holder exists or the holder is not paused (what frame-driven systems ask).
  static bool IsRunning() { return !Instance || Instance->state_ != GameState::Paused; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  GameState state_ = GameState::Starter;
};

}  // namespace orv
