#pragma once
// The gates event as a mode of the run's switch, on the framework's scene-mode life cycle.
// Entering goes through the event system (join checked, a result owed refused), whose host asks
// the switch; the switch tears the main run down and asks for the scene, made by whoever installs
// GatesSceneHooks (the run scene, whose port the system then drives). Leaving, by the exit button
// or the window's end, hands the run back, which the driver rebuilds from its save.
#include <string>

#include "engine/core/hook.h"
#include "game/events/gates/gates_event_system.h"

namespace orv::events {

// The scene of the mode, made when the switch enters it and destroyed when it leaves.
struct GatesSceneHooks {
  static inline Hook<void(GatesEventSystem&)> Create{"GatesSceneHooks::Create"};
  static inline Hook<void()> Destroy{"GatesSceneHooks::Destroy"};
};

// How the scene-mode life cycle reaches the gates system, which is its own event object.
struct GatesSceneAccess {
  static GatesEventSystem* Instance() { return GatesEventSystem::Instance(); }
  static void Init(GatesEventSystem& e) { e.Init(); }
  static bool InEvent(GatesEventSystem& e) { return e.InEvent(); }
  static void Tick(GatesEventSystem& e, float) { e.Tick(); }
  static void TickOutside(GatesEventSystem& e) { e.TickOutside(); }
  // The level cleared last goes to the board before the scene closes.
  static void OnScreenClosing(GatesEventSystem& e) { e.FlushLiveLevel(); }
  static EventWindow Window(GatesEventSystem& e) { return e.Window(); }
  static std::string RunKey(GatesEventSystem& e) { return e.state().RunKey(); }
};

class GatesModeSession {
 public:
  // Installs the switch's steps for the mode and gives `event` its host over the current run
  // driver; the handles remove the steps.
  static HookHandles Install(GatesEventSystem& event);
  // The session exists (the switch is in the gates mode).
  static bool Active();
  // Once a frame of the run driver: inside the scene the server loop and the window's end,
  // outside the reports and result checks.
  static void Tick(GatesEventSystem& event, float dt);
};

}  // namespace orv::events
