#pragma once
// What an event system whose mode has a scene of its own needs of the run host (the main run's
// mode switch). Each std::function may be empty: the system then reads "not in the scene", "free
// to enter", "not paused" and does nothing to enter or leave.
#include <functional>

namespace orv::events {

struct EventSceneHost {
  std::function<bool()> in_scene;    // the mode's scene is active
  std::function<bool()> can_enter;   // no other mode holds the run, no completion sequence runs
  std::function<void()> enter_scene;
  std::function<void()> exit_scene;  // closes its popups first; the main run is rebuilt
  std::function<bool()> paused;      // the game is paused: the mode's economy does not tick
};

}  // namespace orv::events
