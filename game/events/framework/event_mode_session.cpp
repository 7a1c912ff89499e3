/*
 * Connects one event mode to the run driver's mode switch in both directions. The hooks from
 * Install let the switch create, close and destroy the mode's scene through the parts; EnterScene
 * and ExitScene ask the switch for those steps. Host packs the same calls for a system that drives
 * the scene itself, while Enter serves one that does not.
 */
#include "game/events/framework/event_mode_session.h"

#include <utility>

#include "game/mining/player_ship.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/event_mode_hooks.h"

namespace orv::events {
namespace {

using H = EventModeHooks;

// Looked up at each call and never stored, since the driver may be missing or replaced between
// calls.
run::PlanetMiningSetup* Driver() { return run::PlanetMiningSetup::Instance; }

}  // namespace

EventModeSession::EventModeSession(EventModeId mode, EventModeSessionParts parts)
    : mode_(mode), parts_(std::move(parts)) {}

HookHandles EventModeSession::Install() {
  // The hooks capture `this`, so the returned handles must be released before the session is
  // destroyed.
  HookHandles held;
  held += H::HasConfig.Install(mode_, [this] { return parts_.has_event && parts_.has_event(); });
  held += H::CreateSession.Install(mode_, [this] { Create(); });
  held += H::CloseSession.Install(mode_, [this](bool time_up) {
    if (parts_.close) parts_.close(time_up);
  });
  held += H::DestroySession.Install(mode_, [this] { Destroy(); });
  // Only the pointer is captured here; the text behind `name` must live as long as the hook.
  if (parts_.name) held += H::SessionName.Install(mode_, [name = parts_.name] { return std::string(name); });
  return held;
}

void EventModeSession::Create() {
  // The mode decides what a second create while its scene lives does (its scene may have been
  // released by a teardown that never ran the switch's leave).
  active_ = parts_.create ? parts_.create() : true;
}

void EventModeSession::Destroy() {
  // The part runs while Active() still answers true; the flag drops afterwards.
  if (parts_.destroy) parts_.destroy();
  active_ = false;
}

bool EventModeSession::InScene() const { return Driver() && Driver()->InEventMode(mode_); }

bool EventModeSession::CanEnter() {
  const run::PlanetMiningSetup* d = Driver();
  return d && !d->EventModes().Active() && !d->IsCompletionRunning();
}

bool EventModeSession::EnterScene() const {
  run::PlanetMiningSetup* d = Driver();
  return d && d->EnterEventMode(mode_);
}

void EventModeSession::ExitScene(bool time_up) const {
  if (run::PlanetMiningSetup* d = Driver()) d->ExitEventMode(mode_, time_up);
}

bool EventModeSession::GamePaused() { return run::PlayerShip::GamePaused && run::PlayerShip::GamePaused(); }

// The system enters first and the scene second, so a refused scene has to be undone with
// `system_leave`. When the system itself refuses, nothing was entered and no leave is called.
bool EventModeSession::Enter(const std::function<bool()>& system_enter,
                             const std::function<void()>& system_leave) const {
  if (!Driver() || !system_enter || !system_enter()) return false;
  if (EnterScene()) return true;
  if (system_leave) system_leave();
  return false;
}

EventSceneHost EventModeSession::Host(std::function<bool()> time_up) const {
  EventSceneHost h;
  h.in_scene = [this] { return InScene(); };
  h.can_enter = [] { return CanEnter(); };
  h.enter_scene = [this] { EnterScene(); };
  // `time_up` is asked at the moment of leaving, not when the host is built.
  h.exit_scene = [this, time_up = std::move(time_up)] { ExitScene(time_up && time_up()); };
  h.paused = [] { return GamePaused(); };
  return h;
}

}  // namespace orv::events
