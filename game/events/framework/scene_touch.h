#pragma once
// One finger as an event scene's view reads it: where, in which phase, and whether a UI element
// under it takes it (a view leaves such a finger alone).
#include "engine/base/math_types.h"
#include "engine/input/input.h"

namespace orv::events {

struct SceneTouch {
  int id = -1;
  Vec2 position;  // pixels, origin at the bottom left
  TouchPhase phase = TouchPhase::Began;
  bool over_ui = false;
};

}  // namespace orv::events
