#pragma once
// The boot's saves as one commit: from the start of the process until the game is first playing,
// every save is held back and the store's writer gets them all together at the next frame
// (otherwise each frame of the boot that saved is a commit of its own, with its sync to disk).
// The hold ends for good, and what it held goes at once, when the game first plays, when the app
// is paused or loses focus (the system may stop it then), when it is asked to quit, or after
// kMaxSeconds (a boot that waits on the network keeps its saves back no longer than that).
#include <functional>

namespace orv {

enum class GameState;

class BootSaveHold {
 public:
  static constexpr double kMaxSeconds = 20;

  // `now` answers seconds on a steady clock; `ended` runs once, when the hold ends.
  explicit BootSaveHold(std::function<double()> now, std::function<void()> ended = nullptr);
  BootSaveHold(const BootSaveHold&) = delete;
  BootSaveHold& operator=(const BootSaveHold&) = delete;

  // The store's keep predicate: true while the boot's saves are held.
  bool Holding();
  // Tells the hold how the game's state moved (GameController::StateChanged).
  void OnGameState(GameState state);

 private:
  void End();

  std::function<double()> now_;
  std::function<void()> on_end_;
  double start_ = 0;
  bool ended_ = false;
};

}  // namespace orv
