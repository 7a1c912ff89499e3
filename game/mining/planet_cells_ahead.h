#pragma once
// A main-run planet's grid made on a worker before the planet is built. Building the largest
// planet's cells takes about a millisecond, and laying them into a grid (its arrays allocated and
// filled, the index of solid cells) a few tenths more; the next planet is known well before its
// build (the completion plays for seconds, a reset builds on the next frame), so the build only
// takes the grid. The cells follow from their recipe alone: the build takes the grid when its own
// recipe is the same (the balance, the prestige effects and the planet unchanged since) and
// otherwise makes the cells itself, so what is built never depends on whether, or when, the
// worker finished.
#include <memory>

#include "engine/platform/task.h"
#include "game/mining/mining_grid.h"
#include "game/mining/planet_generator.h"

namespace orv::run {

class PlanetCellsAhead {
 public:
  // Starts making `recipe`'s grid, unless it is already made or being made.
  void Start(const PlanetRecipe& recipe);
  // The grid of `recipe` (recipe.GridSize cells a side, laid with MakePlanetCells(recipe) as
  // MiningGrid(size, cells) lays them) once the worker's outcome reached the main thread; null
  // while it runs, for another recipe, or when it failed. Whatever was started is given up
  // either way.
  std::unique_ptr<MiningGrid> Take(const PlanetRecipe& recipe);
  // Started for `recipe` and not yet taken.
  bool Holds(const PlanetRecipe& recipe) const { return task_.valid() && recipe_ == recipe; }
  // Started for `recipe`, and its grid is on the main thread.
  bool Made(const PlanetRecipe& recipe) const { return Holds(recipe) && task_.ok(); }
  void Clear();

 private:
  // The handle keeps its result for copies of it: Take moves the grid out of the shared box.
  struct Laid {
    std::unique_ptr<MiningGrid> Grid;
  };
  PlanetRecipe recipe_;
  WorkerTask<std::shared_ptr<Laid>> task_;
};

}  // namespace orv::run
