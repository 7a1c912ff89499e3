#pragma once
// The life cycle of a mode with a scene of its own, for an event object `E` that offers
// `static E* Instance()`, `events()` (InEvent, Tick, TickOutside, OnScreenClosing), `system()`
// (Window), `state()` (RunKey) and `SetHost(EventSceneHost)`. Entering goes through the event
// system, whose host asks the run driver's switch; the switch tears the main run down and the
// session makes the scene through the mode's `create` hook (without one the mode plays on an empty
// scene). Leaving, by the mode's exit or the window's end, runs the system's closing step while the
// scene still exists, destroys the scene through `destroy` and hands the run back, which the driver
// rebuilds from its save. The gameplay feature that drives it is SceneModeFeature below. A mode
// whose event has another shape reaches it through its own SceneModeAccess specialisation.
#include <string>
#include <utility>

#include "engine/core/hook.h"
#include "game/events/framework/event_mode_session.h"
#include "wire/events/event_schedule.h"

namespace orv::events {

// How the life cycle reaches an event of the idle modes' shape.
template <class E>
struct SceneModeAccess {
  static E* Instance() { return E::Instance(); }
  static void Init(E& e) { e.events().Init(); }
  static bool InEvent(E& e) { return e.events().InEvent(); }
  static void Tick(E& e, float dt) { e.events().Tick(dt); }
  static void TickOutside(E& e) { e.events().TickOutside(); }
  static void OnScreenClosing(E& e) { e.events().OnScreenClosing(); }
  static EventWindow Window(E& e) { return e.system().Window(); }
  static std::string RunKey(E& e) { return e.state().RunKey(); }
};

template <class E, class A = SceneModeAccess<E>>
class SceneModeSession {
 public:
  // `name`: what the run's log lines call the mode while its scene holds the run.
  SceneModeSession(EventModeId mode, const char* name, Hook<void(E&)>& create, Hook<void()>& destroy)
      : session_(mode, {.has_event = [] { return A::Instance() != nullptr; },
                        .create =
                            [&create] {
                              if (E* e = A::Instance(); e && create) create(*e);
                              return true;
                            },
                        .close =
                            [](bool) {
                              if (E* e = A::Instance()) A::OnScreenClosing(*e);
                            },
                        .destroy =
                            [&destroy] {
                              if (destroy) destroy();
                            },
                        .name = name}) {}

  // Installs the switch's steps for the mode and gives `event` its host over the current run
  // driver; the handles remove the steps. Out by the window's end when the run's window no longer
  // runs.
  HookHandles Install(E& event) {
    event.SetHost(session_.Host([&event] {
      const EventWindow w = A::Window(event);
      return !w.IsActive || w.Key != A::RunKey(event);
    }));
    return session_.Install();
  }
  // The scene exists (the switch is in the mode).
  bool Active() const { return session_.Active(); }
  // Once a frame of the run driver: inside the scene the economy and the server loop, outside the
  // reports and result checks.
  static void Tick(E& event, float dt) {
    if (A::InEvent(event)) A::Tick(event, dt);
    else A::TickOutside(event);
  }

 private:
  EventModeSession session_;
};

}  // namespace orv::events
