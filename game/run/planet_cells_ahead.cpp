#include "game/run/planet_cells_ahead.h"

#include <utility>

namespace orv::run {

void PlanetCellsAhead::Start(const PlanetRecipe& recipe) {
  if (Holds(recipe)) return;
  recipe_ = recipe;
  // The worker gets its own copy of the recipe; it reads nothing else.
  task_ = RunWorker<std::shared_ptr<GridCells>>(
      [recipe] { return std::make_shared<GridCells>(MakePlanetCells(recipe)); });
}

std::optional<GridCells> PlanetCellsAhead::Take(const PlanetRecipe& recipe) {
  std::optional<GridCells> out;
  if (Made(recipe) && task_.result()) out = std::move(*task_.result());
  Clear();
  return out;
}

void PlanetCellsAhead::Clear() {
  task_ = {};
  recipe_ = {};
}

}  // namespace orv::run
