// Route searches over hand-laid windows, and the auto-mine planner's choice of block.
#include <gtest/gtest.h>

#include "game/drones/mining/drone_mining_pathfinder.h"
#include "tests/game/drones/mining/mining_fixture.h"

namespace orv::drones {
namespace {

// Checks the route search and the auto-mine planner on windows of rock drawn as text, one string a
// row and one character a column, so an expected cell can be read off the picture. A test first
// calls Lay to fill the shared grid, and the searches and plans then read that grid through the
// Walkable predicate. The top row is laid at depth 0, so a cell's y is the index of its string.
// Any change to the config has to come before Lay, which hands the config to the grid.
class MiningPathsTest : public ::testing::Test {
 protected:
  // The rows go in after the generated range and replace its cells, so a second Lay in one test
  // starts from a new window.
  void Lay(const std::vector<std::string>& rows) {
    grid.Init(config, {}, 1, {});
    grid.GenerateVisibleRange(0, 1);
    grid.LoadLayout(0, rows);
  }
  MiningCellPredicate Walkable() const {
    return [this](MiningCell c) { return grid.IsWalkable(c); };
  }
  // The last usable row is VisibleRows - 2, so rock in the bottom row of a window is out of the
  // planner's reach. The chosen cell comes back through shot.
  bool Plan(MiningCell ship, std::int32_t off_mask, MiningCell& shot, const MiningCellSet& skip = {}) {
    const std::int32_t rows = config.VisibleRows;
    return planner.TryPlan(grid, paths, ship, Walkable(), 0, rows - 2, config.BaselineRow - 1, config.GridWidth,
                           off_mask, skip, shot);
  }

  DroneMiningConfig config = test::MiningWorldConfig();
  DroneMiningGrid grid;
  DroneMiningPathfinder paths;
  DroneAutoMinePlanner planner;
};

TEST_F(MiningPathsTest, FindPathWalksAroundRockWithoutCuttingCorners) {
  Lay({".........",
       "####.####",
       ".........",
       ".#.......",
       "#.#######",
       "#########"});
  auto path = paths.FindPath({0, 0}, {0, 2}, Walkable());
  ASSERT_TRUE(path);
  EXPECT_EQ(path->front(), (MiningCell{0, 0}));
  EXPECT_EQ(path->back(), (MiningCell{0, 2}));
  EXPECT_TRUE(std::find(path->begin(), path->end(), MiningCell{4, 1}) != path->end());  // the one gap
  // A path holds both its ends, so one that starts on its goal has a single cell.
  EXPECT_EQ(paths.FindPath({3, 3}, {3, 3}, Walkable())->size(), 1u);

  struct Case { MiningCell from, to; } unreachable[] = {
      {{0, 3}, {1, 4}},  // touching at a corner only, both orthogonal cells solid
      {{0, 0}, {4, 5}},  // the goal is rock
      {{0, 0}, {0, 9}},  // below the window
  };
  for (auto [from, to] : unreachable) EXPECT_FALSE(paths.FindPath(from, to, Walkable())) << to.x << "," << to.y;
}

TEST_F(MiningPathsTest, FindPathGivesUpOnAnEnclosedGoal) {
  // The larger window has to be set before Lay passes the config to the grid.
  config.VisibleRows = 30;
  config.GridWidth = 30;
  std::vector<std::string> rows(30, std::string(30, '.'));
  // 13 + 3 + 14 characters fill the 30 columns, and the three rows close a ring around the open
  // cell (14, 15).
  rows[14] = std::string(13, '.') + "###" + std::string(14, '.');
  rows[15] = std::string(13, '.') + "#.#" + std::string(14, '.');
  rows[16] = std::string(13, '.') + "###" + std::string(14, '.');
  Lay(rows);
  EXPECT_FALSE(paths.FindPath({0, 0}, {14, 15}, Walkable()));
  EXPECT_FALSE(paths.FindPathToAdjacent({0, 0}, {14, 15}, [](MiningCell) { return false; }));
  // The same pathfinder still crosses the whole window after two searches that failed.
  EXPECT_TRUE(paths.FindPath({0, 0}, {29, 29}, Walkable()));
}

TEST_F(MiningPathsTest, PathToAdjacentEndsBesideTheBlock) {
  Lay({".........",
       "....b....",
       "#########"});
  auto beside = paths.FindPathToAdjacent({0, 0}, {4, 1}, Walkable());
  ASSERT_TRUE(beside);
  const MiningCell end = beside->back();
  EXPECT_LE(std::max(std::abs(end.x - 4), std::abs(end.y - 1)), 1);
  // Column 3 is the nearest one beside the block, and a step moves at most one column, so three
  // steps and the start make 4 cells.
  EXPECT_EQ(beside->size(), 4u);  // (0,0) (1,0) (2,0) (3,0) or its diagonal equal
  auto next_to = paths.FindPathToAdjacent({3, 1}, {4, 1}, Walkable());
  ASSERT_TRUE(next_to);
  EXPECT_EQ(next_to->size(), 1u);
}

TEST_F(MiningPathsTest, FloodFillKeepsDiscoveryOrder) {
  Lay({"..#......", "#########"});
  MiningCellList into;
  paths.FloodFill({0, 0}, Walkable(), into);
  EXPECT_EQ(into.order, (std::vector<MiningCell>{{0, 0}, {1, 0}}));
  // Starting on rock finds nothing, and the list must also lose the two cells of the first fill.
  paths.FloodFill({2, 0}, Walkable(), into);
  EXPECT_TRUE(into.empty());
}

TEST_F(MiningPathsTest, PlannerChoosesTheBlockToShootFirst) {
  // The ship stands at (4, 0); rows 0..7 may be used, row 7 is the scroll row.
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    // One bit for each ore switched off: 0x1FE sets bits 1 to 8, and 0 leaves every ore wanted.
    std::int32_t off_mask;
    MiningCell shot;
  } cases[] = {
      {"wanted above the scroll row beats a rarer one below",
       {".........", "b........", "#########", "#########", "#########", "#########", "#########", "#####l###",
        "#########"},
       0, {0, 1}},
      {"the rarer of two reachable ores",
       {".........", "b.......a", "#########", "#########", "#########", "#########", "#########", "#########",
        "#########"},
       0, {8, 1}},
      {"a buried ore: the first block on the cheapest way, through wanted ore",
       {".........", "###b#####", "###c#####", "###a#####", "#########", "#########", "#########", "#########",
        "#########"},
       0, {3, 1}},
      {"filler rock costs 1001 a block: the way through ore is taken",
       {".........", "###b#####", "###cf####", "####a####", "#########", "#########", "#########", "#########",
        "#########"},
       0, {3, 1}},
      {"every ore off: the deepest reachable row, nearest the ship's column",
       {".........", "b.b.b.b.b", "b.b.b.b.b", "b.b.b.b.b", "b.b.b.b.b", "b.b.b.b.b", "b.b.b.b.b", "b.b.b.b.b",
        "#########"},
       0x1FE, {4, 7}},
  };
  for (const Case& c : cases) {
    // A fresh window for each case, so no cell of the last one can sway the choice.
    Lay(c.rows);
    MiningCell shot{};
    ASSERT_TRUE(Plan({4, 0}, c.off_mask, shot)) << c.name;
    EXPECT_EQ(shot, c.shot) << c.name << ": " << shot.x << "," << shot.y;
  }
}

TEST_F(MiningPathsTest, PlannerWorksAroundSkippedAndUnreachableBlocks) {
  Lay({".........", "b.......a", "#########", "#########", "#########", "#########", "#########", "#########",
       "#########"});
  MiningCell shot{};
  ASSERT_TRUE(Plan({4, 0}, 0, shot, {{8, 1}}));
  // With the rarer block at (8, 1) skipped, the planner falls back on the other ore.
  EXPECT_EQ(shot, (MiningCell{0, 1}));
  // A ship standing in rock reaches nothing.
  EXPECT_FALSE(Plan({4, 3}, 0, shot));
  // Nothing below the ship's region within the rows: no plan.
  Lay({".........", ".........", ".........", ".........", ".........", ".........", ".........", ".........",
       "#########"});
  // The rock in row 8 lies below the last usable row, 7, so it does not count as a target.
  EXPECT_FALSE(Plan({4, 0}, 0, shot));
}

}  // namespace
}  // namespace orv::drones
