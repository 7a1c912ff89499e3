/*
 * Polls the session each frame and calls the switch just on a change; a scene that is gone counts
 * as not playing.
 */
#include "game/events/gates/screens/gates_run_hud_veil.h"

namespace orv::gates {

void GatesRunHudVeil::Update() {
  GatesRunScene* s = scene.get();
  Set(s && s->Session().IsPlaying());
}

void GatesRunHudVeil::Set(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (hide) hide(hidden);
}

}  // namespace orv::gates
