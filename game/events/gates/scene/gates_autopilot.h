#pragma once
// A player stand-in for self-playing scenes and headless checks: it drags the ship toward the
// gate of the next row that leaves the biggest army (the least loss when every gate takes some),
// and between rows under the lowest rock, so the army shoots it before it lands. Reads the world
// only.
#include "game/events/gates/gates_world.h"

namespace orv::gates {

class GatesAutopilot {
 public:
  // The furthest a frame drags, in world units (a quick thumb).
  float MaxDragPerFrame = 0.9f;

  // The x the ship should head for.
  static float Goal(const GatesWorld& world);
  // This frame's drag from the session's current target toward the goal; never 0, so an
  // autopilot also makes the first drag that starts the run.
  float Drag(const GatesWorld& world, float target_x) const;
  // The army a gate leaves from `army`.
  static long long After(const GatesGate& gate, int army);
};

}  // namespace orv::gates
