#pragma once
// The terraform event as a mode of the run's switch, on the framework's scene-mode life cycle:
// entering goes through the event system (join checked, the run started, carried purchases
// applied), whose host asks the switch; the switch tears the main run down and asks for the scene,
// made by whoever installs TerraformSceneHooks. Leaving, by the exit button or the window's end,
// runs the system's closing step and hands the run back, which the driver rebuilds from its save.
#include "engine/core/hook.h"

namespace orv::events {

class TerraformEvent;

// The scene of the mode, made when the switch enters it and destroyed when it leaves.
struct TerraformSceneHooks {
  static inline Hook<void(TerraformEvent&)> Create{"TerraformSceneHooks::Create"};
  static inline Hook<void()> Destroy{"TerraformSceneHooks::Destroy"};
};

class TerraformModeSession {
 public:
  // Installs the switch's steps for the mode and gives `event` its host over the current run
  // driver; the handles remove the steps.
  static HookHandles Install(TerraformEvent& event);
  // The session exists (the switch is in the terraform mode).
  static bool Active();
};

}  // namespace orv::events
