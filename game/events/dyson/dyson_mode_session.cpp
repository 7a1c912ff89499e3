/*
 * Joins the Dyson event to the framework's mode session. One static session holds the callbacks
 * that create, close and destroy the scene, and each looks up the event or the scene hooks again
 * when it runs. Installing gives the event its host first and then returns the session's hook
 * handles.
 */
#include "game/events/dyson/dyson_mode_session.h"

#include "game/events/dyson/dyson_event.h"
#include "game/events/framework/event_mode_session.h"

namespace orv::events {
namespace {

// Built on the first call and kept from then on, so installing and the active query speak to the
// same session.
EventModeSession& Session() {
  static EventModeSession session(EventModeId::Dyson,
                                  {.has_event = [] { return DysonEvent::Instance() != nullptr; },
                                   .create =
                                       [] {
                                         if (DysonEvent* e = DysonEvent::Instance(); e && DysonSceneHooks::Create)
                                           DysonSceneHooks::Create(*e);
                                         return true;
                                       },
                                   .close =
                                       [](bool) {
                                         if (DysonEvent* e = DysonEvent::Instance()) e->events().OnScreenClosing();
                                       },
                                   .destroy =
                                       [] {
                                         if (DysonSceneHooks::Destroy) DysonSceneHooks::Destroy();
                                       }});
  return session;
}

}  // namespace

HookHandles DysonModeSession::Install(DysonEvent& event) {
  // Out by the window's end when the run's window no longer runs.
  event.SetHost(Session().Host([&event] {
    const EventWindow w = event.system().Window();
    // A newer window that is itself active still ends this run, because its key differs from the
    // run's.
    return !w.IsActive || w.Key != event.state().RunKey();
  }));
  // The host above keeps a reference to `event`, so the event must outlive it.
  return Session().Install();
}

bool DysonModeSession::Active() { return Session().Active(); }

void DysonModeSession::Tick(DysonEvent& event, float dt) {
  if (event.events().InEvent()) event.events().Tick(dt);
  else event.events().TickOutside();
}

}  // namespace orv::events
