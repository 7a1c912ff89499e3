#pragma once
// A main-run planet's cells made on a worker before the planet is built. Building the largest
// planet's cells takes about a millisecond; the next planet is known well before its build (the
// completion plays for seconds, a reset builds on the next frame), so the build only lays them.
// The cells follow from their recipe alone: the build takes them when its own recipe is the same
// (the balance, the prestige effects and the planet unchanged since) and otherwise makes them
// itself, so what is built never depends on whether, or when, the worker finished.
#include <memory>
#include <optional>

#include "engine/platform/task.h"
#include "game/run/mining_grid.h"
#include "game/run/planet_generator.h"

namespace orv::run {

class PlanetCellsAhead {
 public:
  // Starts making `recipe`'s cells, unless they are already made or being made.
  void Start(const PlanetRecipe& recipe);
  // The cells of `recipe` once the worker's outcome reached the main thread; none while it runs,
  // for another recipe, or when it failed. Whatever was started is given up either way.
  std::optional<GridCells> Take(const PlanetRecipe& recipe);
  // Started for `recipe` and not yet taken.
  bool Holds(const PlanetRecipe& recipe) const { return task_.valid() && recipe_ == recipe; }
  // Started for `recipe`, and its cells are on the main thread.
  bool Made(const PlanetRecipe& recipe) const { return Holds(recipe) && task_.ok(); }
  void Clear();

 private:
  PlanetRecipe recipe_;
  // Shared so that the handle's copy of the result is not copied again: Take moves the cells out.
  WorkerTask<std::shared_ptr<GridCells>> task_;
};

}  // namespace orv::run
