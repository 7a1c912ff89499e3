// Planet generation: disc radius, HP profile and total, kind rolls, chances, colours, and the build
// recipe with the run save.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "engine/platform/main_thread.h"
#include "game/mining/planet_cells_ahead.h"
#include "game/mining/planet_content.h"
#include "run_fixture.h"

namespace orv::test {
namespace {

using run::BlockKindRoller;
using run::PlanetConfig;
using run::PlanetGenerator;

class PlanetTest : public RunTest {};

// The radius grows with the planet number until it stops at 60, which planets 9 and 30 share. A
// small grid limits it further: 40 cells allow 19, one less than half. For a grid of 2 that rule
// would give 0, and the radius is held at 1.
TEST_F(PlanetTest, DiskRadius) {
  struct Case {
    int grid, planet, radius;
  };
  for (const Case& c : {Case{128, 1, 20}, Case{128, 9, 60}, Case{128, 30, 60}, Case{40, 9, 19}, Case{2, 1, 1}})
    EXPECT_EQ(PlanetGenerator::DiskRadius(c.grid, c.planet), c.radius) << c.grid << " " << c.planet;
}

TEST_F(PlanetTest, FirstPlanetOfTheFirstGalaxy) {
  std::int32_t r = 0;
  BigDouble total;
  const auto hp = PlanetGenerator::Generate(1, 1, 128, r, total);
  EXPECT_EQ(r, 20);
  int solid = 0;
  double sum = 0;
  for (double h : hp)
    if (h > 0) {
      ++solid;
      sum += h;
    }
  EXPECT_EQ(solid, 1313);
  EXPECT_NEAR(total.ToDouble(), 10986, 1e-6);
  // The cells add up to the reported total, so the core-to-edge profile only spreads the HP and
  // does not change its sum.
  EXPECT_NEAR(sum, 10986, 1e-6);
  const int c = 64;
  // Offsets count from the centre cell (64, 64) in row-major order: at(20, 4) is x 84, y 68, so
  // index 84 + 68 * 128 = 8788. The two checks below place the rim of a radius 20 disc between
  // distances 20.40 and 20.62.
  auto at = [&](int dx, int dy) { return hp[static_cast<std::size_t>(c + dx + (c + dy) * 128)]; };
  EXPECT_GT(at(20, 4), 0) << "d about 20.40, k = 20";
  EXPECT_EQ(at(20, 5), 0) << "d about 20.62";
  EXPECT_NEAR(at(0, 0) / at(20, 0), Balance::CoreToEdgeHpRatio(1), 1e-9);
  EXPECT_NEAR(at(0, 0) / at(20, 0), 11.29, 0.01);
}

TEST_F(PlanetTest, TotalFollowsGalaxyHealth) {
  std::int32_t r = 0;
  BigDouble total;
  PlanetGenerator::Generate(3, 4, 128, r, total);
  const double expected = (Balance::PlanetTotalHp(4) * BigDouble(Balance::GalaxyHealthMult(3))).ToDouble();
  // Compares the ratio with 1, so the tolerance stays relative however large the total grows.
  EXPECT_NEAR(total.ToDouble() / expected, 1, 1e-12);
}

TEST_F(PlanetTest, RollerThresholds) {
  struct Case {
    float e, n, g, te, tn, tg;
  };
  // The thresholds are running sums. In the first row 60 + 50 + 40 = 150 exceeds 100, so each sum
  // is divided by 150: 60/150 = 0.4, 110/150 = 0.7333 and 150/150 = 1. The last row stays under
  // 100 and is divided by 100. A negative percent counts as 0.
  for (const Case& c : {Case{60, 50, 40, 0.4f, 0.7333333f, 1.0f}, Case{-5, 0, 0, 0, 0, 0}, Case{0.5f, 0.5f, 0.5f, 0.005f, 0.01f, 0.015f}}) {
    BlockKindRoller r(c.e, c.n, c.g);
    EXPECT_NEAR(r.ExplosiveThreshold(), c.te, 1e-6);
    EXPECT_NEAR(r.EnergyThreshold(), c.tn, 1e-6);
    EXPECT_NEAR(r.GoldThreshold(), c.tg, 1e-6);
  }
  SubtractiveRandom rng(5);
  // With all three thresholds at 0, no draw can fall below one, so each roll must come out Normal.
  BlockKindRoller none(-5, 0, 0);
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(none.Roll(rng), BlockKind::Normal);
}

// The default config unlocks explosive blocks at planet 3, energy at 4 and gold at 5, each at 0.5.
// The last row doubles the frequency: energy and gold rise to 1 while the explosive chance stays
// at 0.5.
TEST_F(PlanetTest, SpecialChancesByPlanet) {
  PlanetConfig cfg;
  struct Case {
    int planet;
    float freq, e, n, g;
  };
  for (const Case& c : {Case{1, 1, 0, 0, 0}, Case{2, 1, 0, 0, 0}, Case{3, 1, 0.5f, 0, 0}, Case{4, 1, 0.5f, 0.5f, 0},
                        Case{5, 1, 0.5f, 0.5f, 0.5f}, Case{5, 2, 0.5f, 1, 1}}) {
    float e = 0, n = 0, g = 0;
    run::SpecialBlockChances(cfg, c.planet, c.freq, e, n, g);
    EXPECT_FLOAT_EQ(e, c.e) << c.planet;
    EXPECT_FLOAT_EQ(n, c.n) << c.planet;
    EXPECT_FLOAT_EQ(g, c.g) << c.planet;
  }
}

TEST_F(PlanetTest, ColourSetsRepeatOverGalaxiesAndPlanets) {
  PlanetConfig cfg;
  Color body, flash;
  // No palettes have been added yet, so the config's own PlanetColor is the answer.
  cfg.GetColorsFor(2, 2, body, flash);
  EXPECT_EQ(body.r, cfg.PlanetColor.r);
  for (int p = 0; p < 3; ++p) {
    run::GalaxyColorPalette pal;
    // Red encodes the palette index and green the set index, so a returned colour tells which
    // entry was picked. The third colour carries the set index as its alpha.
    for (int s = 0; s < 2; ++s) pal.ColorSets.push_back({Color(0.1f * p, 0.1f * s, 0, 1), Color(1, 0, 0, 1), Color(0, 0, 0, s)});
    cfg.GalaxyPalettes.push_back(pal);
  }
  cfg.GetColorsFor(4, 0, body, flash);  // galaxy 4 uses palette 0; planet 0 uses set 0
  EXPECT_FLOAT_EQ(body.r, 0);
  EXPECT_FLOAT_EQ(body.g, 0);
  // Galaxy 3 gives palette 2, hence red 0.2. Planet 4 gives set (4 - 1) % 2 = 1, hence green 0.1.
  cfg.GetColorsFor(3, 4, body, flash);
  EXPECT_FLOAT_EQ(body.r, 0.2f);
  EXPECT_FLOAT_EQ(body.g, 0.1f);
  Color mini;
  // Planet 1 uses set 0, whose third colour has alpha 0 and so counts as no minimap colour; planet
  // 2 uses set 1 with alpha 1.
  EXPECT_FALSE(cfg.TryGetMinimapColor(1, 1, mini));
  EXPECT_TRUE(cfg.TryGetMinimapColor(1, 2, mini));
}

// Planet 6 lies past all three unlock planets, so its grid holds special kinds. The count at the
// end keeps the test from passing on two grids that are Normal throughout.
TEST_F(PlanetTest, SameNumberSameKindLayoutInEveryGalaxy) {
  PlanetConfig cfg;
  run::MiningGrid a(128), b(128);
  run::BuildMainPlanet(a, cfg, 1, 6, false);
  run::BuildMainPlanet(b, cfg, 3, 6, false);
  int special = 0;
  for (int i = 0; i < 128 * 128; ++i) {
    EXPECT_EQ(a.KindAt(i), b.KindAt(i));
    if (a.KindAt(i) != BlockKind::Normal) ++special;
  }
  EXPECT_GT(special, 0);
}

TEST_F(PlanetTest, BuildLogsAndRestoresTheSavedPlanet) {
  PlanetConfig cfg;
  {
    run::MiningGrid g(128);
    const auto built = run::BuildMainPlanet(g, cfg, 1, 1, true);
    EXPECT_EQ(built.DiskRadius, 20);
    EXPECT_EQ(g.SolidCount(), 1313);
    EXPECT_EQ(built.RestoredCells, 0);
    ASSERT_FALSE(log_lines.empty());
    EXPECT_EQ(log_lines.back(),
              "[PlanetMiningSetup] Galaxy 1 Planet 1: radius 20 cells, 1313 solid cells (0 Exotic seeded), total HP "
              "10.99K, break share 1e+0.");
    // Half a planet mined, then saved.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 128; ++x) g.ForceDestroy(x, y);
    // Wears this cell down without breaking it, so the restore has to bring back partial HP as
    // well as destroyed cells.
    g.StampPoint(64, 70, 1);
    run::RunState::Capture(1, 1, &g, nullptr);
  }
  log_lines.clear();
  // Forces the next build to read the stored save instead of the copy kept in memory.
  run::RunState::DropCache();
  run::MiningGrid g(128);
  const auto built = run::BuildMainPlanet(g, cfg, 1, 1, true);
  // The mined half covers rows 0 to 63, above the centre row. Of the 1313 cells the centre row
  // holds 41, so about (1313 - 41) / 2 = 636 were destroyed.
  EXPECT_GT(built.RestoredCells, 600);
  EXPECT_LT(g.SolidCount(), 1313);
  EXPECT_FALSE(g.IsSolid(64, 50));
  EXPECT_TRUE(g.IsSolid(64, 70));
  EXPECT_LT(g.Hp(g.Index(64, 70)), g.MaxHp(g.Index(64, 70)));
  ASSERT_EQ(log_lines.size(), 2u);
  EXPECT_EQ(log_lines[0], "[PlanetMiningSetup] Galaxy 1 Planet 1: restored " + std::to_string(built.RestoredCells) +
                              " damaged cell(s) from save, " + std::to_string(g.SolidCount()) + " solid remaining.");
  // A save of another galaxy does not apply.
  run::MiningGrid other(128);
  run::BuildMainPlanet(other, cfg, 2, 1, true);
  EXPECT_EQ(other.SolidCount(), 1313);
}

// Waits for the worker's outcome to reach the main thread (at most 20 s on a loaded machine).
bool WaitMade(const run::PlanetCellsAhead& ahead, const run::PlanetRecipe& recipe) {
  // The worker's outcome arrives through the main thread's queue, and this thread is the main one.
  // The loop must therefore pump by itself; sleeping alone would never make Made turn true.
  for (int i = 0; i < 20000 && !ahead.Made(recipe); ++i) {
    PumpMainThread();
    if (!ahead.Made(recipe)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ahead.Made(recipe);
}

// The doubles are compared exactly, without a tolerance, because both grids must come from the
// same arithmetic in the same order.
void ExpectSameGrid(const run::MiningGrid& a, const run::MiningGrid& b, const std::string& what) {
  EXPECT_EQ(a.Size(), b.Size()) << what;
  EXPECT_EQ(a.HpArray(), b.HpArray()) << what;
  EXPECT_EQ(a.MaxHpArray(), b.MaxHpArray()) << what;
  EXPECT_EQ(a.KindArray(), b.KindArray()) << what;
  EXPECT_EQ(a.SolidCount(), b.SolidCount()) << what;
  EXPECT_EQ(a.TotalHp(), b.TotalHp()) << what;
  EXPECT_EQ(a.BreakShare(), b.BreakShare()) << what;
  EXPECT_EQ(a.DirtyRect(), b.DirtyRect()) << what;
  // The index of solid cells: the searches and scans that read it find the same cells.
  const int n = a.Size();
  // Starts from a corner, the centre, near an edge and outside the grid, so the index is searched
  // from several directions.
  for (const Vec2 from : {Vec2{0, 0}, Vec2{n * 0.5f, n * 0.5f}, Vec2{n - 1.0f, 3}, Vec2{-20, n + 20.0f}}) {
    const auto fa = a.FindNearestSolid(from, -1), fb = b.FindNearestSolid(from, -1);
    ASSERT_EQ(fa.has_value(), fb.has_value()) << what;
    if (fa) {
      EXPECT_EQ(*fa, *fb) << what << " from " << from.x << "," << from.y;
    }
  }
  // The lists keep the visiting order, so the two scans must agree on order as well as on content.
  std::vector<int> sa, sb;
  a.ForEachSolidIn(0, 0, n, n, [&](int x, int y) { sa.push_back(a.Index(x, y)); });
  b.ForEachSolidIn(0, 0, n, n, [&](int x, int y) { sb.push_back(b.Index(x, y)); });
  EXPECT_EQ(sa, sb) << what;
}

// A grid made on a worker is the main thread's own, bit for bit: the smallest and the largest
// planet, special kinds, a later galaxy and a raised special-block frequency.
TEST_F(PlanetTest, CellsMadeAheadOnAWorkerAreTheBuildsOwn) {
  struct Case {
    std::int32_t galaxy, planet;
    float freq_mult;
  };
  PlanetConfig cfg;
  for (const Case& c : {Case{1, 1, 1}, Case{1, 6, 1}, Case{1, 9, 1}, Case{4, 12, 1}, Case{2, 7, 3}}) {
    const std::string what = "galaxy " + std::to_string(c.galaxy) + " planet " + std::to_string(c.planet);
    // Installed before the recipe is made, since the recipe carries the chances already worked
    // out. The handle ends with each pass, so one row's frequency does not reach the next.
    const HookHandle freq = PrestigeEffects::Installed.special_block_freq_mult.Install([&] { return c.freq_mult; });
    ASSERT_EQ(PrestigeEffects::SpecialBlockFreqMult(), c.freq_mult);
    const run::PlanetRecipe recipe = run::PlanetRecipe::For(cfg, c.galaxy, c.planet);
    run::PlanetCellsAhead ahead;
    ahead.Start(recipe);
    ASSERT_TRUE(WaitMade(ahead, recipe)) << what;
    const std::unique_ptr<run::MiningGrid> made = ahead.Take(recipe);
    ASSERT_NE(made, nullptr) << what;
    run::MiningGrid here(cfg.GridSize);
    // One grid comes from the worker and only needs finishing, the other is built here from the
    // start. Both pass false, so no saved damage can enter the comparison.
    const run::BuiltPlanet a = run::FinishMainPlanet(*made, recipe, false);
    const run::BuiltPlanet b = run::BuildMainPlanet(here, cfg, c.galaxy, c.planet, false);
    EXPECT_TRUE(a.MadeAhead) << what;
    EXPECT_FALSE(b.MadeAhead) << what;
    EXPECT_FALSE(ahead.Holds(recipe)) << what << ": taken once";
    EXPECT_EQ(ahead.Take(recipe), nullptr) << what << ": taken once";
    EXPECT_EQ(a.DiskRadius, b.DiskRadius) << what;
    EXPECT_EQ(a.TotalHp, b.TotalHp) << what;
    ExpectSameGrid(*made, here, what);
  }
}

// A build whose recipe changed since the grid was started (another planet, a new frequency of
// special blocks, another grid size) or whose grid is still on its way gets none: it makes its own.
TEST_F(PlanetTest, CellsAheadAreTakenOnlyForTheirOwnRecipeOnceMade) {
  PlanetConfig cfg;
  const run::PlanetRecipe five = run::PlanetRecipe::For(cfg, 1, 5);
  run::PlanetRecipe rarer = five;
  // Each variant differs from the held recipe in one respect (planet, galaxy, roller or grid
  // size), so leaving any of these out of the comparison would hand over a wrong grid.
  rarer.Roller = run::BlockKindRoller(0.5f, 0.25f, 0.25f);
  run::PlanetRecipe smaller = five;
  smaller.GridSize = 64;
  for (const run::PlanetRecipe& other :
       {run::PlanetRecipe::For(cfg, 1, 6), run::PlanetRecipe::For(cfg, 2, 5), rarer, smaller}) {
    run::PlanetCellsAhead ahead;
    ahead.Start(five);
    ASSERT_TRUE(WaitMade(ahead, five));
    EXPECT_EQ(ahead.Take(other), nullptr) << "planet " << other.Planet;
    // Asking with another recipe also discards the held grid, so even the right recipe gets
    // nothing afterwards.
    EXPECT_FALSE(ahead.Holds(five)) << "given up";
    EXPECT_EQ(ahead.Take(five), nullptr) << "given up";
  }
  // Not yet on the main thread: the pump that delivers the outcome has not run.
  run::PlanetCellsAhead ahead;
  ahead.Start(five);
  EXPECT_TRUE(ahead.Holds(five));
  // Started but not delivered: Holds is already true, yet Take returns null instead of waiting,
  // and gives up the pending grid although the recipe matches.
  EXPECT_EQ(ahead.Take(five), nullptr);
  EXPECT_FALSE(ahead.Holds(five));
}

// Cells of another size are refused and leave the grid as it was.
TEST_F(PlanetTest, AGridTakesOnlyCellsOfItsSize) {
  PlanetConfig cfg;
  run::MiningGrid g(64);
  run::BuildMainPlanet(g, cfg, 1, 1, false);
  // A copy, not a reference, so the comparison below still sees the values from before the refused
  // call.
  const std::vector<double> before = g.HpArray();
  // The cells follow the config's grid size of 128 while this grid has 64. They also belong to
  // another planet, so a partial copy would show in the HP.
  EXPECT_FALSE(g.Take(run::MakePlanetCells(run::PlanetRecipe::For(cfg, 1, 2))));
  EXPECT_EQ(g.HpArray(), before);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

class PlanetContentTest : public RunTest {};

// The shipped planet content gives every galaxy and planet a coloured body that stands out from
// the night backdrop and a lighter worn-down colour.
TEST_F(PlanetContentTest, ShippedPalettesColourEveryPlanet) {
  const auto cfg = run::LoadPlanetConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  ASSERT_GE(cfg.GalaxyPalettes.size(), 3u);
  EXPECT_EQ(cfg.GridSize, 128);
  for (int g = 1; g <= 12; ++g) {
    for (int p = 1; p <= 12; ++p) {
      run::PlanetColorSet set;
      ASSERT_TRUE(cfg.TryGetColorSet(g, p, set));
      const Color& c = set.PlanetColor;
      EXPECT_FALSE(c.r > 0.95f && c.g > 0.95f && c.b > 0.95f) << "flat white, galaxy " << g << " planet " << p;
      // The gap between the strongest and weakest channel is 0 for pure grey, whatever its
      // brightness.
      const float spread = std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
      EXPECT_GT(spread, 0.1f) << "grey, galaxy " << g << " planet " << p;
      // Weighs the channels by perceived brightness using the Rec. 709 factors. Even full red
      // reaches only 0.2126 and would fail the 0.25 limit, so a red or blue body needs some green
      // in it.
      const float luma = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
      EXPECT_GT(luma, 0.25f) << "too dark against the backdrop, galaxy " << g << " planet " << p;
      const Color& f = set.HitFlashColor;
      EXPECT_GT(0.2126f * f.r + 0.7152f * f.g + 0.0722f * f.b, luma) << "galaxy " << g << " planet " << p;
      Color mini;
      EXPECT_TRUE(cfg.TryGetMinimapColor(g, p, mini));
    }
  }
}

TEST_F(PlanetContentTest, UnreadableContentKeepsTheDefaults) {
  // Covers text that is not JSON as well as valid JSON of the wrong shape. Each must leave the
  // config at its defaults and log exactly one line.
  for (const char* text : {"", "{nope", "[]", R"({"GridSize":"big"})", R"({"PlanetColor":[1,2]})",
                           R"({"GalaxyPalettes":[{"ColorSets":[3]}]})"}) {
    run::PlanetConfig cfg;
    log_lines.clear();
    EXPECT_FALSE(run::ReadPlanetConfig(text, cfg)) << text;
    EXPECT_EQ(cfg.GridSize, 128) << text;
    EXPECT_TRUE(cfg.GalaxyPalettes.empty()) << text;
    EXPECT_EQ(log_lines.size(), 1u) << text;
  }
  run::PlanetConfig cfg;
  // The three percents total 200, and the explosive and energy values come back halved, 100 as 50
  // and 60 as 30. The unknown key is ignored, and WorldRadius, which the text does not mention,
  // keeps its default.
  ASSERT_TRUE(run::ReadPlanetConfig(R"({"ExplosivePercent":100,"EnergyPercent":60,"GoldPercent":40,"Unknown":1})", cfg));
  EXPECT_FLOAT_EQ(cfg.ExplosivePercent, 50);
  EXPECT_FLOAT_EQ(cfg.EnergyPercent, 30);
  EXPECT_EQ(cfg.WorldRadius, 6);
  EXPECT_TRUE(run::LoadPlanetConfig("/nonexistent").GalaxyPalettes.empty());
}

TEST_F(PlanetContentTest, OutOfRangeNumbersClampInsteadOfOverflowing) {
  run::PlanetConfig cfg;
  // Converting a double outside the target's range to an integer is undefined in C++, so the
  // bounds must be applied first. -9.3e18 lies below even the 64-bit minimum, so going through a
  // wider integer would not help. 7.9 is cut to 7, not rounded.
  ASSERT_TRUE(run::ReadPlanetConfig(R"({"GridSize":1e300,"ExplosiveUnlockPlanet":-9.3e18,"GoldUnlockPlanet":7.9})", cfg));
  EXPECT_EQ(cfg.GridSize, INT32_MAX);
  EXPECT_EQ(cfg.ExplosiveUnlockPlanet, INT32_MIN);
  EXPECT_EQ(cfg.GoldUnlockPlanet, 7);
}

}  // namespace
}  // namespace orv::test
