#pragma once
// The planet of the main run: a disc of cells whose radius and HP follow from the galaxy and
// planet numbers alone (HP falls geometrically from the core to the rim and sums to the balance's
// planet HP), with special blocks rolled per cell from a generator seeded by the planet number.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/platform/bignum.h"
#include "game/mining/mining_grid.h"
#include "game/seams/block_kind.h"
#include "game/seams/run_hooks.h"

namespace orv {
class SubtractiveRandom;
}

namespace orv::run {

struct PlanetColorSet {
  Color PlanetColor{1, 1, 1, 1};
  Color HitFlashColor{1, 0.95f, 0.7f, 1};
  Color MinimapColor{0, 0, 0, 0};
};

struct GalaxyColorPalette {
  std::vector<PlanetColorSet> ColorSets;
};

// The planet configuration asset; the defaults are the built-in values. Tiles are drawn content
// and live with the renderer.
struct PlanetConfig {
  std::int32_t GridSize = 128;
  float WorldRadius = 6;
  std::int32_t RenderWindowHalfRadius = 50;
  Color PlanetColor{1, 1, 1, 1};
  Color HitFlashColor{1, 0.95f, 0.7f, 1};
  std::vector<GalaxyColorPalette> GalaxyPalettes;
  float DamageFlashSeconds = 0.15f;
  float DamageFlashStrength = 0.5f;
  float ExplosivePercent = 0.5f;
  std::int32_t ExplosiveUnlockPlanet = 3;
  float EnergyPercent = 0.5f;
  std::int32_t EnergyUnlockPlanet = 4;
  float GoldPercent = 0.5f;
  std::int32_t GoldUnlockPlanet = 5;
  Color ExplosiveColor{1, 0.35f, 0.15f, 1};
  Color EnergyColor{0.3f, 0.85f, 1, 1};
  Color GoldColor{1, 0.85f, 0.2f, 1};
  Color ExplosiveHitFlash{0.55f, 0.12f, 0.05f, 1};
  Color EnergyHitFlash{0.06f, 0.28f, 0.5f, 1};
  Color GoldHitFlash{0.5f, 0.32f, 0.05f, 1};
  std::int32_t ExplosiveRadiusCells = 2;
  float ExplosionDelayPerRing = 0.05f;

  // An edited asset whose three chances add up to more than 100 is scaled back to 100.
  void NormalizeChances();

  bool TryGetColorSet(std::int32_t galaxy, std::int32_t planet, PlanetColorSet& out) const;
  void GetColorsFor(std::int32_t galaxy, std::int32_t planet, Color& body, Color& flash) const;
  bool TryGetMinimapColor(std::int32_t galaxy, std::int32_t planet, Color& out) const;
};

// Cumulative thresholds of the special kinds; one draw per solid cell.
class BlockKindRoller {
 public:
  BlockKindRoller() = default;
  BlockKindRoller(float explosive_percent, float energy_percent, float gold_percent);
  BlockKind Roll(SubtractiveRandom& rng) const;
  friend bool operator==(const BlockKindRoller&, const BlockKindRoller&) = default;

  float ExplosiveThreshold() const { return explosive_t_; }
  float EnergyThreshold() const { return energy_t_; }
  float GoldThreshold() const { return gold_t_; }

 private:
  float explosive_t_ = 0, energy_t_ = 0, gold_t_ = 0;
};

// What a main-run planet's cells follow from: the figures the balance and the prestige effects
// give for it, read on the main thread. The cells are a function of these alone, so they can be
// made on a worker ahead of the build (PlanetCellsAhead) and taken when the build's own recipe is
// the same.
struct PlanetRecipe {
  std::int32_t Galaxy = 1;
  std::int32_t Planet = 1;
  std::int32_t GridSize = 1;
  std::int32_t DiskRadius = 1;
  double CoreToEdgeHpRatio = 1;
  BigDouble TotalHp;  // what the cells add up to
  BlockKindRoller Roller;

  // The HP figures of planet `planet` in `galaxy` on a grid_size^2 grid; no special kinds.
  static PlanetRecipe Shape(std::int32_t galaxy, std::int32_t planet, std::int32_t grid_size);
  // The whole recipe of the run's planet as the balance and the prestige effects give it now.
  static PlanetRecipe For(const PlanetConfig& cfg, std::int32_t galaxy, std::int32_t planet);
  friend bool operator==(const PlanetRecipe&, const PlanetRecipe&) = default;
};

struct PlanetGenerator {
  static std::int32_t DiskRadius(std::int32_t grid_size, std::int32_t planet);
  // Cell HP of a grid_size^2 grid (0 = empty), with the disc radius and the total HP.
  static std::vector<double> Generate(std::int32_t galaxy, std::int32_t planet, std::int32_t grid_size,
                                      std::int32_t& disk_radius, BigDouble& total_hp);
  // The same from a recipe; reads nothing else, so it runs on any thread.
  static std::vector<double> Generate(const PlanetRecipe& recipe, BigDouble& total_hp);
};

// The recipe's cells: HP and the special kinds rolled from a generator seeded by the planet
// number. Reads nothing but the recipe (any thread).
GridCells MakePlanetCells(const PlanetRecipe& recipe);

// The result of building the main run's planet.
struct BuiltPlanet {
  std::int32_t Galaxy = 1;
  std::int32_t Planet = 1;
  std::int32_t DiskRadius = 0;
  BigDouble TotalHp;
  std::int32_t ExoticSeeded = 0;
  std::int32_t RestoredCells = 0;  // saved cells laid over the planet; 0 when none applied
  bool MadeAhead = false;          // the cells were made before the build (given to it)
};

// The chances of the special kinds for a planet (percent), with the prestige frequency factor
// applied to energy and gold.
void SpecialBlockChances(const PlanetConfig& cfg, std::int32_t planet, float freq_mult, float& explosive,
                         float& energy, float& gold);

// Fills a grid with planet `planet` of galaxy `galaxy`: HP, kinds, exotic seeding, the saved
// damage when the run save belongs to this planet, then the run-start ramp; logs both build lines.
BuiltPlanet BuildMainPlanet(MiningGrid& grid, const PlanetConfig& cfg, std::int32_t galaxy, std::int32_t planet,
                            bool restore_from_save);
// The same from a recipe, its cells made here.
BuiltPlanet BuildMainPlanet(MiningGrid& grid, const PlanetRecipe& recipe, bool restore_from_save);
// The rest of that build on a grid that already holds the recipe's cells (laid ahead with them,
// MiningGrid(size, MakePlanetCells(recipe))): the seeding, the saved damage, the ramp and the log
// lines. MadeAhead is set.
BuiltPlanet FinishMainPlanet(MiningGrid& grid, const PlanetRecipe& recipe, bool restore_from_save);

}  // namespace orv::run
