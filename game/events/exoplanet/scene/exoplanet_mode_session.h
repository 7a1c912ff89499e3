#pragma once
// The exoplanet event as a mode of the run's switch, on the framework's scene-mode life cycle:
// entering goes through the event system (join checked, the run started, carried purchases
// applied), whose host asks the switch; the switch tears the main run down and asks for the scene,
// made by whoever installs ExoplanetSceneHooks. Leaving, by the leave button or the window's end,
// runs the system's closing step and hands the run back, which the driver rebuilds from its save.
#include "engine/core/hook.h"

namespace orv::events {

class ExoplanetEvent;

// The scene of the mode, made when the switch enters it and destroyed when it leaves.
struct ExoplanetSceneHooks {
  static inline Hook<void(ExoplanetEvent&)> Create{"ExoplanetSceneHooks::Create"};
  static inline Hook<void()> Destroy{"ExoplanetSceneHooks::Destroy"};
};

class ExoplanetModeSession {
 public:
  // Installs the switch's steps for the mode and gives `event` its host over the current run
  // driver; the handles remove the steps.
  static HookHandles Install(ExoplanetEvent& event);
  // The session exists (the switch is in the exoplanet mode).
  static bool Active();
};

}  // namespace orv::events
