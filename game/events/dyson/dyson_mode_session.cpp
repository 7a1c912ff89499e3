#include "game/events/dyson/dyson_mode_session.h"

#include "game/events/dyson/dyson_event.h"
#include "game/run/player_ship.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/event_mode_hooks.h"

namespace orv::events {
namespace {

using H = EventModeHooks;

bool& SessionOn() {
  static bool on = false;
  return on;
}

run::PlanetMiningSetup* Driver() { return run::PlanetMiningSetup::Instance; }

DysonHost HostOver(DysonEvent& event) {
  DysonHost h;
  h.in_scene = [] { return Driver() && Driver()->InEventMode(EventModeId::Dyson); };
  h.can_enter = [] {
    run::PlanetMiningSetup* d = Driver();
    return d && !d->EventModes().Active() && !d->IsCompletionRunning();
  };
  h.enter_scene = [] {
    if (run::PlanetMiningSetup* d = Driver()) d->EnterEventMode(EventModeId::Dyson);
  };
  // Out by the window's end when the run's window no longer runs.
  h.exit_scene = [&event] {
    run::PlanetMiningSetup* d = Driver();
    if (!d) return;
    const EventWindow w = event.system().Window();
    d->ExitEventMode(EventModeId::Dyson, !w.IsActive || w.Key != event.state().RunKey());
  };
  // The game's pause holds the economy still; the app's pause is the scene's to pass on.
  h.paused = [] { return run::PlayerShip::GamePaused && run::PlayerShip::GamePaused(); };
  return h;
}

}  // namespace

HookHandles DysonModeSession::Install(DysonEvent& event) {
  HookHandles held;
  event.SetHost(HostOver(event));
  held += H::HasConfig.Install(EventModeId::Dyson, [] { return DysonEvent::Instance() != nullptr; });
  held += H::CreateSession.Install(EventModeId::Dyson, [] {
    SessionOn() = true;
    if (DysonEvent* e = DysonEvent::Instance(); e && DysonSceneHooks::Create) DysonSceneHooks::Create(*e);
  });
  held += H::CloseSession.Install(EventModeId::Dyson, [](bool) {
    if (DysonEvent* e = DysonEvent::Instance()) e->events().OnScreenClosing();
  });
  held += H::DestroySession.Install(EventModeId::Dyson, [] {
    if (DysonSceneHooks::Destroy) DysonSceneHooks::Destroy();
    SessionOn() = false;
  });
  return held;
}

bool DysonModeSession::Active() { return SessionOn(); }

void DysonModeSession::Tick(DysonEvent& event, float dt) {
  if (event.events().InEvent()) event.events().Tick(dt);
  else event.events().TickOutside();
}

}  // namespace orv::events
