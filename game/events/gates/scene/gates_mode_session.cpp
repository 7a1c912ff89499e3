/*
 * Install and Active go to one shared session object, while Tick is a static call on the session
 * type.
 */
#include "game/events/gates/scene/gates_mode_session.h"

#include "game/events/framework/scene_mode_session.h"

namespace orv::events {
namespace {

using Session = SceneModeSession<GatesEventSystem, GatesSceneAccess>;

// A function-local static, built on the first call rather than at program start.
Session& TheSession() {
  static Session session(EventModeId::Gates, "the Gates event", GatesSceneHooks::Create, GatesSceneHooks::Destroy);
  return session;
}

}  // namespace

HookHandles GatesModeSession::Install(GatesEventSystem& event) { return TheSession().Install(event); }

bool GatesModeSession::Active() { return TheSession().Active(); }

void GatesModeSession::Tick(GatesEventSystem& event, float dt) { Session::Tick(event, dt); }

}  // namespace orv::events
