/*
 * Works out a main-run planet from its galaxy and planet number and finishes it in a grid.
 * Balance, configuration and prestige multiplier are first gathered into a recipe; from that alone
 * come the HP of a disc of cells, graded from core to edge and scaled to the planet's total, and a
 * kind for each solid cell. Cells can therefore be made on a worker or during the build with the
 * same result. Both ways end in the same steps: note the total, seed, lay saved damage, set the
 * break ramp.
 */
#include "game/mining/planet_generator.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "engine/platform/random.h"
#include "game/mining/mining_grid.h"
#include "game/mining/run_state.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/balance.h"
#include "game/state/notation.h"

namespace orv::run {

namespace {
// The palette or set entry for a 1-based number, repeating over the list.
std::size_t Wrap(std::int32_t number, std::size_t count) {
  // Numbers below 1 take the first entry; with 3 entries, number 5 gives index 1. `count` must not
  // be 0, so callers check for an empty list first.
  if (number < 1) return 0;
  return static_cast<std::size_t>(number - 1) % count;
}

// Puts the cells on one binary step (the unit in the last place of the target) and hands the
// rounding residual out one step at a time to the cells that rounding moved furthest, so the cells
// add up to the target exactly and every partial sum of them is exact in double arithmetic: a
// cleared planet pays its whole planet HP, not that figure less the rounding of 1,313 additions.
// Each cell moves by at most two steps (a few parts in 10^15 of the total).
void SnapToTotal(std::vector<double>& hp, double target) {
  // Written as negations so that NaN is turned away too.
  if (!(target > 0) || !(target < 1e300)) return;
  // For a target in [2^e, 2^(e+1)) the unit is 2^(e-52), so target / unit is a whole number below
  // 2^53. A target of 1000 has e = 9 and a unit of 2^-43.
  const double unit = std::ldexp(1.0, std::ilogb(target) - 52);
  const auto steps_of_target = static_cast<std::int64_t>(std::llround(target / unit));
  std::vector<std::pair<double, std::size_t>> residual;  // (value - snapped) in steps, cell
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < hp.size(); ++i) {
    if (!(hp[i] > 0)) continue;
    const double v = hp[i] / unit;
    if (!(v < 9007199254740992.0)) return;  // a cell as large as the total: nothing to snap
    // At least one step, or a tiny solid cell would round to 0 and become empty.
    const std::int64_t q = std::max<std::int64_t>(1, std::llround(v));
    residual.emplace_back(v - static_cast<double>(q), i);
    hp[i] = static_cast<double>(q);
    sum += q;
  }
  std::int64_t diff = steps_of_target - sum;
  // Rounded down furthest first when steps are missing, rounded up furthest first when over.
  std::stable_sort(residual.begin(), residual.end(), [diff](const auto& a, const auto& b) {
    return diff > 0 ? a.first > b.first : a.first < b.first;
  });
  // Goes round the cells one step at a time until the difference is gone. When steps are taken
  // away, a cell at one step is passed over so that it stays solid.
  for (std::size_t k = 0; diff != 0 && !residual.empty(); k = (k + 1) % residual.size()) {
    double& q = hp[residual[k].second];
    if (diff > 0) {
      q += 1;
      --diff;
    } else if (q > 1) {
      q -= 1;
      ++diff;
    }
    // Once every cell is down to one step nothing more can be taken, and without this exit the
    // loop would never end.
    if (k + 1 == residual.size() && diff < 0 && std::all_of(residual.begin(), residual.end(), [&](const auto& r) {
          return hp[r.second] <= 1;
        })) {
      break;
    }
  }
  // The unit is a power of two, so scaling back adds no rounding.
  for (const auto& r : residual) hp[r.second] *= unit;
}

}  // namespace

// Percentages of 60, 50 and 40 add up to 150 and become 40, 33.3 and 26.7. A sum of 100 or less
// stays, the rest being normal blocks.
void PlanetConfig::NormalizeChances() {
  const float sum = ExplosivePercent + EnergyPercent + GoldPercent;
  if (sum > 100) {
    const float f = 100.0f / sum;
    ExplosivePercent *= f;
    EnergyPercent *= f;
    GoldPercent *= f;
  }
}

// The galaxy picks the palette and the planet the set within it, both repeating. On false `out` is
// untouched.
bool PlanetConfig::TryGetColorSet(std::int32_t galaxy, std::int32_t planet, PlanetColorSet& out) const {
  if (GalaxyPalettes.empty()) return false;
  const auto& palette = GalaxyPalettes[Wrap(galaxy, GalaxyPalettes.size())];
  if (palette.ColorSets.empty()) return false;
  out = palette.ColorSets[Wrap(planet, palette.ColorSets.size())];
  return true;
}

void PlanetConfig::GetColorsFor(std::int32_t galaxy, std::int32_t planet, Color& body, Color& flash) const {
  PlanetColorSet set;
  if (TryGetColorSet(galaxy, planet, set)) {
    body = set.PlanetColor;
    flash = set.HitFlashColor;
  } else {
    body = PlanetColor;
    flash = HitFlashColor;
  }
}

bool PlanetConfig::TryGetMinimapColor(std::int32_t galaxy, std::int32_t planet, Color& out) const {
  PlanetColorSet set;
  // Alpha 0 marks a set without a minimap colour of its own.
  if (TryGetColorSet(galaxy, planet, set) && set.MinimapColor.a > 0) {
    out = set.MinimapColor;
    return true;
  }
  out = Color{0, 0, 0, 0};
  return false;
}

// Turns percentages into cumulative thresholds for a single draw: 10, 5 and 2 give 0.10, 0.15 and
// 0.17, so a draw of 0.12 is Energy and 0.5 is Normal. Negative chances count as 0.
BlockKindRoller::BlockKindRoller(float explosive, float energy, float gold) {
  explosive = std::max(0.0f, explosive) * 0.01f;
  energy = std::max(0.0f, energy) * 0.01f;
  gold = std::max(0.0f, gold) * 0.01f;
  const float s = explosive + energy + gold;
  // The configuration's own cap is not enough here, because the frequency multiplier is applied to
  // energy and gold after it.
  if (s > 1) {
    const float inv = 1.0f / s;
    explosive *= inv;
    energy *= inv;
    gold *= inv;
  }
  explosive_t_ = explosive;
  energy_t_ = explosive + energy;
  gold_t_ = explosive + energy + gold;
}

BlockKind BlockKindRoller::Roll(SubtractiveRandom& rng) const {
  const double u = rng.NextDouble();
  if (u < explosive_t_) return BlockKind::Explosive;
  if (u < energy_t_) return BlockKind::Energy;
  if (u < gold_t_) return BlockKind::Gold;
  return BlockKind::Normal;
}

// Keeps the disc inside the grid: size 101 allows radius 50 around centre cell 50. The minimum of
// 1 matters to Generate, which divides by the radius.
std::int32_t PlanetGenerator::DiskRadius(std::int32_t grid_size, std::int32_t planet) {
  return std::max(1, std::min(Balance::RadiusForPlanet(planet), (grid_size - 1) / 2));
}

// Leaves Roller at its default; For fills it in.
PlanetRecipe PlanetRecipe::Shape(std::int32_t galaxy, std::int32_t planet, std::int32_t grid_size) {
  PlanetRecipe r;
  r.Galaxy = galaxy;
  r.Planet = planet;
  r.GridSize = grid_size < 2 ? 1 : grid_size;
  r.DiskRadius = PlanetGenerator::DiskRadius(r.GridSize, planet);
  r.CoreToEdgeHpRatio = Balance::CoreToEdgeHpRatio(planet);
  r.TotalHp = Balance::PlanetTotalHp(planet) * BigDouble(Balance::GalaxyHealthMult(galaxy));
  return r;
}

PlanetRecipe PlanetRecipe::For(const PlanetConfig& cfg, std::int32_t galaxy, std::int32_t planet) {
  PlanetRecipe r = Shape(galaxy, planet, cfg.GridSize);
  float explosive = 0, energy = 0, gold = 0;
  // The prestige multiplier is read here and kept in the roller's thresholds, so making the cells
  // later does not consult it.
  SpecialBlockChances(cfg, planet, PrestigeEffects::SpecialBlockFreqMult(), explosive, energy, gold);
  r.Roller = BlockKindRoller(explosive, energy, gold);
  return r;
}

std::vector<double> PlanetGenerator::Generate(std::int32_t galaxy, std::int32_t planet, std::int32_t grid_size,
                                              std::int32_t& disk_radius, BigDouble& total_hp) {
  const PlanetRecipe recipe = PlanetRecipe::Shape(galaxy, planet, grid_size);
  disk_radius = recipe.DiskRadius;
  return Generate(recipe, total_hp);
}

// HP changes by the factor q per ring, from 1 at the edge to the core ratio at the centre, and is
// then scaled to the total. With ratio 4 and radius 2, q is 2 and the rings weigh 4, 2 and 1 over
// 1, 8 and 12 cells, 32 in all; a total of 320 gives scale 10 and cells of 40, 20 and 10.
std::vector<double> PlanetGenerator::Generate(const PlanetRecipe& recipe, BigDouble& total_hp) {
  const std::int32_t size = recipe.GridSize < 2 ? 1 : recipe.GridSize;
  const std::int32_t r = recipe.DiskRadius;
  const double q = std::pow(recipe.CoreToEdgeHpRatio, 1.0 / static_cast<double>(r));
  const std::int32_t c = size / 2;
  std::vector<double> hp(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0.0);
  double raw_sum = 0;
  for (std::int32_t dy = -r; dy <= r; ++dy) {
    for (std::int32_t dx = -r; dx <= r; ++dx) {
      const std::int32_t x = c + dx, y = c + dy;
      if (x < 0 || y < 0 || x >= size || y >= size) continue;
      const float d2 = static_cast<float>(dx * dx + dy * dy);
      const float d = static_cast<float>(std::sqrt(static_cast<double>(d2)));
      // The extra half cell rounds the rim: at radius 2, offset (2, 1) at 2.24 stays and (2, 2) at
      // 2.83 goes.
      if (d > static_cast<float>(r) + 0.5f) continue;
      const int k = static_cast<int>(std::nearbyint(d));  // halves to even
      const double raw = std::pow(q, static_cast<double>(r - k));
      hp[static_cast<std::size_t>(x + y * size)] = raw;
      raw_sum += raw;
    }
  }
  const BigDouble& target = recipe.TotalHp;
  // Divided as BigDouble, since the total may lie beyond what a double holds; the cap below then
  // keeps each cell finite.
  const double scale = raw_sum > 0 ? (target / BigDouble(raw_sum)).ToDouble() : 0.0;
  for (double& h : hp) {
    if (h > 0) h = std::min(scale * h, 1e300);
  }
  SnapToTotal(hp, target.ToDouble());
  double sum = 0;
  for (double h : hp) {
    if (h > 0) sum += h;
  }
  // The total reported is what the cells really add up to, which is less than the target when
  // cells were capped.
  total_hp = BigDouble(sum);
  return hp;
}

GridCells MakePlanetCells(const PlanetRecipe& recipe) {
  BigDouble total;
  const std::vector<double> hp = PlanetGenerator::Generate(recipe, total);
  // Seeded with the planet number alone, so a planet draws the same random sequence each time it
  // is built.
  SubtractiveRandom rng(recipe.Planet);
  return GridCells::Roll(recipe.GridSize, &hp, recipe.Roller, rng);
}

// Each kind appears from its unlock planet on, that planet included. The multiplier leaves
// explosives alone: at 1.5, an energy chance of 4 becomes 6.
void SpecialBlockChances(const PlanetConfig& cfg, std::int32_t planet, float freq_mult, float& explosive,
                         float& energy, float& gold) {
  explosive = planet >= cfg.ExplosiveUnlockPlanet ? cfg.ExplosivePercent : 0.0f;
  energy = planet >= cfg.EnergyUnlockPlanet ? freq_mult * cfg.EnergyPercent : 0.0f;
  gold = planet >= cfg.GoldUnlockPlanet ? freq_mult * cfg.GoldPercent : 0.0f;
}

BuiltPlanet BuildMainPlanet(MiningGrid& grid, const PlanetConfig& cfg, std::int32_t galaxy, std::int32_t planet,
                            bool restore_from_save) {
  PlanetRecipe recipe = PlanetRecipe::For(cfg, galaxy, planet);
  // The grid's real size wins over the configured one, because Take refuses cells of another size;
  // the disc radius depends on the size and is worked out again.
  recipe.GridSize = grid.Size() < 2 ? 1 : grid.Size();
  recipe.DiskRadius = PlanetGenerator::DiskRadius(recipe.GridSize, planet);
  return BuildMainPlanet(grid, recipe, restore_from_save);
}

namespace {
// Expects the generated cells to be in the grid already. Saved cells go on after the seeding, so
// where both touch a cell the save has the last word.
BuiltPlanet FinishBuild(MiningGrid& grid, const PlanetRecipe& recipe, bool restore_from_save, bool made_ahead) {
  const std::int32_t galaxy = recipe.Galaxy, planet = recipe.Planet;
  BuiltPlanet out;
  out.Galaxy = galaxy;
  out.Planet = planet;
  out.DiskRadius = recipe.DiskRadius;
  out.MadeAhead = made_ahead;
  // The generated planet's whole HP, before seeding and the saved damage change any cell.
  out.TotalHp = BigDouble(grid.TotalHp());
  out.ExoticSeeded = ExoticHooks::SeedBlocks(grid, galaxy, planet);
  if (restore_from_save && RunState::HasStateFor(galaxy, planet)) {
    grid.ApplyOverrides(&RunState::CellIdx(), &RunState::CellHp(), &RunState::CellKind());
    // Counts the saved entries handed over, including any that ApplyOverrides drops.
    out.RestoredCells = static_cast<std::int32_t>(RunState::CellIdx().size());
    log::Info("PlanetMiningSetup",
              fmt::Composite("Galaxy {0} Planet {1}: restored {2} damaged cell(s) from save, {3} solid remaining.",
                             {galaxy, planet, out.RestoredCells, grid.SolidCount()}));
  }
  grid.SetBreakRamp(Balance::RunStartRampFirstShare(galaxy, planet), Balance::RunStartRampBlocks);
  log::Info("PlanetMiningSetup",
            fmt::Composite("Galaxy {0} Planet {1}: radius {2} cells, {3} solid cells ({4} Exotic seeded), total HP "
                           "{5}, break share {6:0.###e+0}.",
                           {galaxy, planet, out.DiskRadius, grid.SolidCount(), out.ExoticSeeded,
                            Methods::NotateInt(out.TotalHp, 2), grid.BreakShare()}));
  return out;
}
}  // namespace

// The recipe's GridSize must match the grid: Take leaves a grid of another size unchanged, and its
// result is not looked at here.
BuiltPlanet BuildMainPlanet(MiningGrid& grid, const PlanetRecipe& recipe, bool restore_from_save) {
  grid.Take(MakePlanetCells(recipe));
  return FinishBuild(grid, recipe, restore_from_save, false);
}

// For a grid that already holds this recipe's cells, such as one from PlanetCellsAhead::Take; no
// cells are made here.
BuiltPlanet FinishMainPlanet(MiningGrid& grid, const PlanetRecipe& recipe, bool restore_from_save) {
  return FinishBuild(grid, recipe, restore_from_save, true);
}

}  // namespace orv::run
