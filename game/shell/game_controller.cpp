/*
 * Holds the scene's state and passes each change on in a fixed order: store, log, signal, then the
 * play-time clock. Start goes through Loaded to Playing, and Update adds up time only while
 * Playing.
 */
#include "game/shell/game_controller.h"

#include <string>

#include "engine/core/time.h"
#include "engine/platform/log.h"
#include "game/shell/controller_manager.h"
#include "game/shell/shell_util.h"
#include "game/shell/time_controller.h"

namespace orv {

std::string_view GameStateName(GameState state) {
  switch (state) {
    case GameState::Starter: return "Starter";
    case GameState::Loading: return "Loading";
    case GameState::Loaded: return "Loaded";
    case GameState::Playing: return "Playing";
    case GameState::Paused: return "Paused";
    case GameState::Failed: return "Failed";
    case GameState::Completed: return "Completed";
  }
  return "Unknown";
}

void GameController::Awake() { Instance = this; }

void GameController::Start() {
  GameStartTime = Util::GetUTCNow();
  ChangeState(GameState::Loaded);
  ChangeState(GameState::Playing);
}

// An unchanged state is not filtered out, so setting Playing twice emits twice and calls
// StartGameplayTimer twice. The state is stored before the signal, so listeners that read
// CurrentState() see the new value.
void GameController::ChangeState(GameState state) {
  state_ = state;
  log::Info("GameController", "State changed to: " + std::string(GameStateName(state)));
  StateChanged.Emit(state);
  if (TimeController* time = ControllerManager::Time()) {
    if (state == GameState::Playing) {
      time->StartGameplayTimer();
    } else {
      time->StopGameplayTimer();
    }
  }
}

void GameController::Update() {
  if (state_ == GameState::Playing) GameDuration += Time::deltaTime();
}

void GameController::OnDestroy() {
  // Another controller may have taken Instance in its own Awake; that pointer must survive this
  // one's destruction.
  if (Instance == this) Instance = nullptr;
  // The play-time clock runs only while a holder plays.
  if (TimeController* time = ControllerManager::Time()) time->StopGameplayTimer();
}

}  // namespace orv
