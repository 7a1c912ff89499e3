#pragma once
// The idle shimmer of special blocks, drawn by the planet's fill layer itself: a variant of the
// cell grid's shader that lifts explosive, energy, gold and exotic cells toward white in short
// beats. Each cell's beat is offset by a hash of its coordinates so neighbours never pulse in step;
// explosive cells crackle on a quicker, sharper beat. Only the shader works per cell: the CPU sets
// nothing per frame.
#include "engine/render/material.h"

namespace orv::run {

struct SpecialShimmer {
  static constexpr const char* kShaderName = "Orvantis/PlanetCellsShimmer";
  // A beat every `period` seconds for the calm kinds (8 / pulses per second); explosive cells beat
  // at 0.42 of it. `strength` is how far toward white a beat lifts a cell (0: no shimmer).
  static MaterialPtr Material(float period, float strength);
  // The lift a cell of `tile` at (x, y) gets at time t: what the shader computes, for tests.
  static float Lift(int tile, int x, int y, float t, float period, float strength);
};

}  // namespace orv::run
