#pragma once
// The asteroid event as a mode of the run's switch: entering runs the event system's entry, then
// the run driver's switch, which tears the main run down and asks for the session; the session
// is an "AsteroidEvent" object with the AsteroidSceneView on the main camera, built from the main
// game's ship template, camera values and special-block colours. Leaving snapshots the field, runs
// the event system's leave (statistics flushed, the live score sent) and hands the run back, which
// the driver rebuilds from its save: the same planet, credits and weapons.
#include <functional>

#include "engine/core/hook.h"
#include "engine/render/camera.h"
#include "game/events/asteroid/scene/asteroid_scene_view.h"

namespace orv::events {

class AsteroidEvent;

// The game's asteroid event (the event services own it and install this).
struct AsteroidSceneHooks {
  static inline Hook<AsteroidEvent*()> Event{"AsteroidSceneHooks::Event"};
};

class AsteroidModeSession {
 public:
  // Installs the switch's steps for the asteroid mode (configuration, create, close, destroy).
  // They answer only for the asteroid mode; the handles remove them. `hud_root` (may be null) is
  // the object the HUD's asteroid layout shows while the mode is on: the session's HUD is built
  // under it, so the layout switch shows and hides it; without one the HUD goes on the session.
  static HookHandles Install(GameObject* hud_root = nullptr);
  // The scene while the player is inside, else null.
  static AsteroidSceneView* Active();
  // From the screens: false when the event system or the run's switch refuses (nothing changes).
  static bool Enter();
  // Back to the main run (after the open popups close, as the switch does).
  static void Leave(bool time_up = false);
  // The scene's settings from the run driver's configuration (built-in values without one).
  static AsteroidSceneView::Settings SettingsFromRun();
};

}  // namespace orv::events
