/*
 * Builds a mining grid from a table of hit points, 10 for cells within the radius of the centre
 * and 0 elsewhere, with a fixed random seed.
 */
#pragma once
// A detached grid whose solid cells make a disc: the minimap's tests' planet.
#include <memory>
#include <vector>

#include "engine/platform/random.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"

namespace orv::widgets {

inline std::unique_ptr<run::MiningGrid> Disc(int size, int radius) {
  auto grid = std::make_unique<run::MiningGrid>(size);
  grid->Detached = true;
  std::vector<double> hp(static_cast<std::size_t>(size * size), 0.0);
  // For an even size the centre falls between cells: size 8 gives 3.5, which keeps the disc
  // symmetric.
  const float c = (size - 1) * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      if ((x - c) * (x - c) + (y - c) * (y - c) <= static_cast<float>(radius * radius))
        hp[static_cast<std::size_t>(x + y * size)] = 10;
  SubtractiveRandom rng(1);
  grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  return grid;
}

}  // namespace orv::widgets
