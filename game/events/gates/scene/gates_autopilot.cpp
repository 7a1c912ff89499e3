#include "game/events/gates/scene/gates_autopilot.h"

#include <algorithm>
#include <cmath>

namespace orv::gates {

long long GatesAutopilot::After(const GatesGate& gate, int army) {
  switch (gate.Op) {
    case GatesGateOp::Multiply: return static_cast<long long>(army) * gate.Value;
    case GatesGateOp::Divide: return gate.Value > 0 ? army / gate.Value : army;
    case GatesGateOp::Add: break;
  }
  return static_cast<long long>(army) + gate.Value;
}

float GatesAutopilot::Goal(const GatesWorld& world) {
  const float ship_y = world.Slots.empty() ? 0 : world.UnitPos(0).y;
  // The nearest row ahead that is still open decides.
  int row = 0;
  float row_y = 1e9f;
  for (const auto& g : world.Gates)
    if (!g->Passed && g->Pos.y > ship_y && g->Pos.y < row_y) {
      row_y = g->Pos.y;
      row = g->Row;
    }
  if (row != 0) {
    const GatesGate* best = nullptr;
    long long best_army = 0;
    for (const auto& g : world.Gates) {
      if (g->Row != row) continue;
      const long long a = After(*g, world.Army);
      if (!best || a > best_army) {
        best = g.get();
        best_army = a;
      }
    }
    // A row spans the field: the ship goes through one of its gates either way, so the best
    // (or the least bad, which its fire may still grow) pulls it, from as early as it shows.
    if (best) return best->Pos.x;
  }
  const GatesRock* low = nullptr;
  for (const auto& r : world.Rocks)
    if (!r->Dead && r->Pos.y > ship_y && (!low || r->Pos.y < low->Pos.y)) low = r.get();
  if (low) return low->Pos.x;
  return world.ShipX;
}

float GatesAutopilot::Drag(const GatesWorld& world, float target_x) const {
  const float d = std::clamp(Goal(world) - target_x, -MaxDragPerFrame, MaxDragPerFrame);
  // Near the goal it rocks by a hair either side rather than standing still.
  return std::fabs(d) > 0.02f ? d : (d >= 0 ? 0.02f : -0.02f);
}

}  // namespace orv::gates
