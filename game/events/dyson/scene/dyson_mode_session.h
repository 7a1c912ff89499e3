#pragma once
// The Dyson event as a mode of the run's switch. Entering goes through the event system (join
// checked, the run started, carried purchases applied), whose host asks the run driver's switch;
// the switch tears the main run down and asks for the session: the Dyson scene, made by whoever
// installs DysonSceneHooks (without one the mode plays on an empty scene). Leaving, by the exit
// button or the window's end, runs the system's leave, the switch's closing step (away time
// begins, the report is forced) and hands the run back, which the driver rebuilds from its save.
#include "engine/core/hook.h"

namespace orv::events {

class DysonEvent;

// The scene of the mode, made when the switch enters it and destroyed when it leaves.
struct DysonSceneHooks {
  static inline Hook<void(DysonEvent&)> Create{"DysonSceneHooks::Create"};
  static inline Hook<void()> Destroy{"DysonSceneHooks::Destroy"};
};

class DysonModeSession {
 public:
  // Installs the switch's steps for the Dyson mode and gives `event` its host over the current
  // run driver; the handles remove the steps.
  static HookHandles Install(DysonEvent& event);
  // The session exists (the switch is in the Dyson mode).
  static bool Active();
  // Once a frame of the run driver: inside the scene the economy and the server loop, outside
  // the reports and result checks.
  static void Tick(DysonEvent& event, float dt);
};

}  // namespace orv::events
