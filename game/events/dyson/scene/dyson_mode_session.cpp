/*
 * Forwards the mode's install, active check and frame step to the framework's session template,
 * instantiated for the Dyson event.
 */
#include "game/events/dyson/scene/dyson_mode_session.h"

#include "game/events/dyson/dyson_event.h"
#include "game/events/framework/scene_mode_session.h"

namespace orv::events {
namespace {

SceneModeSession<DysonEvent>& Session() {
  // Built on the first call and kept, so Install and Active work on the same session.
  static SceneModeSession<DysonEvent> session(EventModeId::Dyson, "the Dyson Sphere Event", DysonSceneHooks::Create,
                                              DysonSceneHooks::Destroy);
  return session;
}

}  // namespace

HookHandles DysonModeSession::Install(DysonEvent& event) { return Session().Install(event); }

bool DysonModeSession::Active() { return Session().Active(); }

void DysonModeSession::Tick(DysonEvent& event, float dt) { SceneModeSession<DysonEvent>::Tick(event, dt); }

}  // namespace orv::events
