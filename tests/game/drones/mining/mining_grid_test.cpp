// The seeded shaft: the same seed digs the same shaft, mined cells stay open, and the cell
// questions the ship and the tools ask.
#include <gtest/gtest.h>

#include "engine/platform/random.h"
#include "game/drones/mining/drone_mining_grid.h"
#include "tests/game/drones/mining/mining_fixture.h"

namespace orv::drones {
namespace {

std::string Row(const DroneMiningGrid& g, int y) {
  std::string s;
  for (int x = 0; x < g.GetGridWidth(); ++x) {
    const DroneMiningBlock* b = g.GetBlock({x, y});
    s += b ? (b->OreType == SpaceOreType::Omnium ? 'O' : '#') : (g.IsOpen({x, y}) ? '.' : '?');
  }
  return s;
}

DroneMiningGrid Generated(const DroneMiningConfig& c, int seed, const std::vector<SerializableGridPos>& mined = {}) {
  DroneMiningGrid g;
  g.Init(c, {}, seed, mined);
  g.GenerateVisibleRange(0, 1);
  return g;
}

TEST(DroneMiningGridTest, TheShaftOfASeedIsFixed) {
  const DroneMiningConfig c = test::MiningWorldConfig();
  const DroneMiningGrid g = Generated(c, 12345);
  const char* rows[] = {".........", "#...#####", "...#..###", "#.##.#...", "###...#.#"};
  for (int y = 0; y < 5; ++y) EXPECT_EQ(Row(g, y), rows[y]) << y;
  EXPECT_EQ(g.GetBlock({0, 1})->OreType, SpaceOreType::Basalt);
  EXPECT_DOUBLE_EQ(DroneMiningGrid::Hash01(12345, 0, 1), 0.03241106518544257);
  EXPECT_DOUBLE_EQ(SubtractiveRandom(1279534850).NextDouble(), 0.753438325949683);
  EXPECT_DOUBLE_EQ(SubtractiveRandom(-1916884804).NextDouble(), 0.7203177366034677);
  EXPECT_EQ(Row(Generated(c, 777), 2), "#..#.#.O#");
}

TEST(DroneMiningGridTest, GenerationOrderAndReopeningGiveTheSameShaft) {
  const DroneMiningConfig c = test::MiningWorldConfig();
  const DroneMiningGrid whole = Generated(c, 4242);
  DroneMiningGrid stepwise;
  stepwise.Init(c, {}, 4242, {});
  for (int d = 0; d <= c.VisibleRows + 2; ++d) stepwise.GenerateAhead(d, 1);
  for (int y = 0; y < c.VisibleRows + 3; ++y) EXPECT_EQ(Row(whole, y), Row(stepwise, y)) << y;

  // A mined cell stays open when its row is generated again after a reopen; nothing else changes.
  const std::vector<SerializableGridPos> mined{{0, 1}, {4, 2}};
  const DroneMiningGrid reopened = Generated(c, 4242, mined);
  for (auto [x, y] : mined) {
    EXPECT_TRUE(reopened.IsOpen({x, y}));
    EXPECT_FALSE(reopened.IsBlock({x, y}));
  }
  EXPECT_EQ(Row(reopened, 5), Row(whole, 5));
}

TEST(DroneMiningGridTest, CellsWithoutARollOrASpriteStaySolid) {
  DroneMiningConfig none = test::MiningWorldConfig();
  none.RarityLevels.clear();
  const DroneMiningGrid bare = Generated(none, 12345, {{2, 3}});
  EXPECT_FALSE(bare.IsOpen({0, 0}));  // not even the surface row
  EXPECT_TRUE(bare.IsOpen({2, 3}));
  EXPECT_TRUE(bare.Blocks().empty());

  DroneMiningConfig no_basalt = test::MiningWorldConfig();
  no_basalt.OreConfigs[1].Sprite.clear();
  const DroneMiningGrid g = Generated(no_basalt, 12345);
  EXPECT_FALSE(g.IsBlock({0, 1}));  // (0, 1) rolls Basalt
  EXPECT_FALSE(g.IsOpen({0, 1}));
}

TEST(DroneMiningGridTest, CellQuestions) {
  const DroneMiningConfig c = test::MiningWorldConfig();
  DroneMiningGrid g;
  g.Init(c, {0.0f, 3.0f, 0.0f}, 1, {});
  g.GenerateVisibleRange(3, 1);
  g.LoadLayout(3, {".........", "....#....", ".........", "..#.#.#..", "........."});
  // World to cell: ties go to the even column or row.
  EXPECT_EQ(g.WorldToGridPosition({2.5f, 3.0f, 0.0f}), (MiningCell{2, 0}));
  EXPECT_EQ(g.WorldToGridPosition({3.5f, 3.0f, 0.0f}), (MiningCell{4, 0}));
  EXPECT_EQ(g.WorldToGridPosition(g.GridToWorldPosition({5, 7})), (MiningCell{5, 7}));
  EXPECT_TRUE(g.IsWalkable({0, 3}));
  EXPECT_FALSE(g.IsWalkable({0, 2}));  // open would need a row inside the window
  EXPECT_FALSE(g.IsOpen({-1, 3}));
  // Line of sight: neighbours always see each other; a block between two cells hides them.
  EXPECT_TRUE(g.HasLineOfSight({3, 4}, {4, 4}));
  EXPECT_TRUE(g.HasLineOfSight({3, 3}, {4, 4}));
  EXPECT_FALSE(g.HasLineOfSight({2, 4}, {6, 4}));
  EXPECT_TRUE(g.HasLineOfSight({2, 5}, {6, 5}));
  // Corridors keep their clearance from blocks.
  EXPECT_TRUE(g.IsCorridorClear(g.GridToWorldPosition({0, 5}), g.GridToWorldPosition({8, 5}), 0.3f));
  EXPECT_FALSE(g.IsCorridorClear(g.GridToWorldPosition({0, 6}), g.GridToWorldPosition({8, 6}), 0.42f));
  EXPECT_FALSE(g.IsRowClear(6));
  EXPECT_TRUE(g.IsRowClear(7));

  const auto before = g.MinedPositions().size();
  g.PurgeRowsAbove(0);
  EXPECT_EQ(g.MinedPositions().size(), before);
  EXPECT_TRUE(g.RemoveBlock({4, 4}));
  EXPECT_FALSE(g.RemoveBlock({4, 4}));
  EXPECT_TRUE(g.IsWalkable({4, 4}));
  g.CleanupAboveDepth(5);
  EXPECT_TRUE(g.MinedPositions().empty());  // rows above the window are forgotten
  EXPECT_FALSE(g.IsOpen({0, 3}));
}

}  // namespace
}  // namespace orv::drones
