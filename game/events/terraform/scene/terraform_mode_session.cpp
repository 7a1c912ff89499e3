/*
 * Keeps one terraform session for the whole process and forwards Install and Active to it, so both
 * see the same mode state.
 */
#include "game/events/terraform/scene/terraform_mode_session.h"

#include "game/events/framework/scene_mode_session.h"
#include "game/events/terraform/terraform_event.h"

namespace orv::events {
namespace {

SceneModeSession<TerraformEvent>& Session() {
  // Built on the first call and kept until the program ends.
  static SceneModeSession<TerraformEvent> session(EventModeId::Terraform, "the Terraform Event",
                                                  TerraformSceneHooks::Create, TerraformSceneHooks::Destroy);
  return session;
}

}  // namespace

HookHandles TerraformModeSession::Install(TerraformEvent& event) { return Session().Install(event); }

bool TerraformModeSession::Active() { return Session().Active(); }

}  // namespace orv::events
