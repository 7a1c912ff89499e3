/*
 * Forwards installing and the active check to one shared scene-mode session, which is given the
 * scene's create and destroy hooks.
 */
#include "game/events/exoplanet/scene/exoplanet_mode_session.h"

#include "game/events/exoplanet/exoplanet_event.h"
#include "game/events/framework/scene_mode_session.h"

namespace orv::events {
namespace {

SceneModeSession<ExoplanetEvent>& Session() {
  // Built on the first call and kept, so Install and Active see the same state.
  static SceneModeSession<ExoplanetEvent> session(EventModeId::Exoplanet, "the Exoplanet Event",
                                                  ExoplanetSceneHooks::Create, ExoplanetSceneHooks::Destroy);
  return session;
}

}  // namespace

HookHandles ExoplanetModeSession::Install(ExoplanetEvent& event) { return Session().Install(event); }

bool ExoplanetModeSession::Active() { return Session().Active(); }

}  // namespace orv::events
