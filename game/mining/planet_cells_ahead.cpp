#include "game/mining/planet_cells_ahead.h"

#include <utility>

namespace orv::run {

void PlanetCellsAhead::Start(const PlanetRecipe& recipe) {
  if (Holds(recipe)) return;
  recipe_ = recipe;
  // The worker gets its own copy of the recipe; it reads nothing else. The grid's arrays are
  // allocated there too, so the build's frame neither asks the allocator for them nor fills them.
  task_ = RunWorker<std::shared_ptr<Laid>>([recipe] {
    auto made = std::make_shared<Laid>();
    made->Grid = std::make_unique<MiningGrid>(recipe.GridSize, MakePlanetCells(recipe));
    return made;
  });
}

std::unique_ptr<MiningGrid> PlanetCellsAhead::Take(const PlanetRecipe& recipe) {
  std::unique_ptr<MiningGrid> out;
  if (Made(recipe) && task_.result()) out = std::move(task_.result()->Grid);
  Clear();
  return out;
}

void PlanetCellsAhead::Clear() {
  task_ = {};
  recipe_ = {};
}

}  // namespace orv::run
