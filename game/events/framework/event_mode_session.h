#pragma once
// A mode with a scene of its own on the run's switch. Entering asks the run driver's switch, which
// tears the main run down and asks for the session: the mode's scene is made. Leaving runs the
// mode's closing step while the scene still exists, releases it and hands the run back, which the
// driver rebuilds from its save (the same planet, credits and weapons). The session answers the
// switch's steps for its one mode, knows whether the scene lives, and gives the mode's event
// system the run driver's side (in the scene, free to enter, enter, leave, the game's pause). The
// mode brings only its parts.
#include <functional>

#include "engine/core/hook.h"
#include "game/events/framework/event_scene_host.h"
#include "wire/events/event_mode_id.h"

namespace orv::events {

struct EventModeSessionParts {
  // The mode's event exists: without it the switch does not enter. Absent: never.
  std::function<bool()> has_event;
  // Makes the mode's scene; false when it could not (the session stays off). Absent: a session
  // without a scene of its own.
  std::function<bool()> create;
  // The closing step while the scene still exists: snapshots, the event's leave, away time.
  std::function<void(bool time_up)> close;
  // Releases the scene (at once, so the driver's rebuild in the same frame draws alone).
  std::function<void()> destroy;
  // What the run's log lines call the mode while the session holds the run; null: nothing said.
  const char* name = nullptr;
};

class EventModeSession {
 public:
  EventModeSession(EventModeId mode, EventModeSessionParts parts);
  EventModeSession(const EventModeSession&) = delete;
  EventModeSession& operator=(const EventModeSession&) = delete;

  EventModeId Mode() const { return mode_; }
  // Installs the switch's steps (configuration, create, close, destroy) for this mode only; the
  // handles remove them. The steps call the parts as they are when the switch asks.
  [[nodiscard]] HookHandles Install();
  // The scene was made and not yet released.
  bool Active() const { return active_; }

  // The run driver's side; each answers "no" (and does nothing) without a driver.
  bool InScene() const;
  // No mode holds the run and no planet completion runs.
  static bool CanEnter();
  // Asks the switch; false when it refuses.
  bool EnterScene() const;
  // Back to the main run (after the open popups close, as the switch does).
  void ExitScene(bool time_up) const;
  // The game's pause: a mode's economy holds still (the app's pause is the scene's to pass on).
  static bool GamePaused();

  // From the screens, for a system that does not enter the scene itself: the system's entry, then
  // the switch; a refusing switch (a planet completion runs) gives the system its leave at once.
  bool Enter(const std::function<bool()>& system_enter, const std::function<void()>& system_leave) const;

  // The host for a system that enters and leaves the scene itself. `time_up` decides, at leaving,
  // whether the window's end took the player out (absent: never).
  EventSceneHost Host(std::function<bool()> time_up = {}) const;

 private:
  void Create();
  void Destroy();

  EventModeId mode_;
  EventModeSessionParts parts_;
  bool active_ = false;
};

}  // namespace orv::events
