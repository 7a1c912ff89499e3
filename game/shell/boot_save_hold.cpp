/*
 * Nothing here runs on a timer: the hold ends either inside a Holding() call that finds a reason,
 * or through OnGameState.
 */
#include "game/shell/boot_save_hold.h"

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "game/shell/game_controller.h"

namespace orv {

BootSaveHold::BootSaveHold(std::function<double()> now, std::function<void()> ended)
    : now_(std::move(now)), on_end_(std::move(ended)), start_(now_ ? now_() : 0) {}

bool BootSaveHold::Holding() {
  if (ended_) return false;
  if (Application::isPaused() || !Application::isFocused() || Engine::quit_requested() ||
      (now_ && now_() - start_ >= kMaxSeconds))
    End();
  return !ended_;
}

void BootSaveHold::OnGameState(GameState state) {
  if (state == GameState::Playing && !ended_) End();
}

// ended_ is set before the callback runs, so a callback that asks Holding() gets false and can't
// end the hold twice.
void BootSaveHold::End() {
  ended_ = true;
  if (auto f = std::move(on_end_)) f();
}

}  // namespace orv
