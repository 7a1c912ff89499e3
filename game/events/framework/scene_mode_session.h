#pragma once
// The life cycle of a mode with a scene of its own, for an event object `E` that offers
// `static E* Instance()`, `events()` (InEvent, Tick, TickOutside, OnScreenClosing), `system()`
// (Window), `state()` (RunKey) and `SetHost(EventSceneHost)`. Entering goes through the event
// system, whose host asks the run driver's switch; the switch tears the main run down and the
// session makes the scene through the mode's `create` hook (without one the mode plays on an empty
// scene). Leaving, by the mode's exit or the window's end, runs the system's closing step while the
// scene still exists, destroys the scene through `destroy` and hands the run back, which the driver
// rebuilds from its save. The gameplay feature that drives it is SceneModeFeature below.
#include <string>
#include <utility>

#include "engine/core/hook.h"
#include "game/events/framework/event_mode_session.h"

namespace orv::events {

template <class E>
class SceneModeSession {
 public:
  SceneModeSession(EventModeId mode, Hook<void(E&)>& create, Hook<void()>& destroy)
      : session_(mode, {.has_event = [] { return E::Instance() != nullptr; },
                        .create =
                            [&create] {
                              if (E* e = E::Instance(); e && create) create(*e);
                              return true;
                            },
                        .close =
                            [](bool) {
                              if (E* e = E::Instance()) e->events().OnScreenClosing();
                            },
                        .destroy =
                            [&destroy] {
                              if (destroy) destroy();
                            }}) {}

  // Installs the switch's steps for the mode and gives `event` its host over the current run
  // driver; the handles remove the steps. Out by the window's end when the run's window no longer
  // runs.
  HookHandles Install(E& event) {
    event.SetHost(session_.Host([&event] {
      const EventWindow w = event.system().Window();
      return !w.IsActive || w.Key != event.state().RunKey();
    }));
    return session_.Install();
  }
  // The scene exists (the switch is in the mode).
  bool Active() const { return session_.Active(); }
  // Once a frame of the run driver: inside the scene the economy and the server loop, outside the
  // reports and result checks.
  static void Tick(E& event, float dt) {
    if (event.events().InEvent()) event.events().Tick(dt);
    else event.events().TickOutside();
  }

 private:
  EventModeSession session_;
};

}  // namespace orv::events
