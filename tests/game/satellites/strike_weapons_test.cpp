// The strike weapons' plans on small grids whose centre is the centre of a cell: the drill's
// cascade, the nova's rows, the bomber's shells, burying and blasts.
#include <gtest/gtest.h>

#include <set>

#include "game/satellites/satellite_weapons.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {
namespace {

using namespace satellites;

// An odd grid of `size` cells of world size 1 centred on the origin: its centre is the centre of
// cell (size / 2, size / 2).
struct Planet {
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  Planet(int size, const std::vector<run::Cell>& solid) {
    grid = std::make_unique<run::MiningGrid>(size);
    std::vector<double> hp(static_cast<std::size_t>(size * size), 0.0);
    for (auto c : solid) hp[static_cast<std::size_t>(c.x + c.y * size)] = 10;
    SubtractiveRandom rng(1);
    grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    frame = run::PlanetFrame(grid.get(), static_cast<float>(size) / 2);
  }
};

std::vector<run::Cell> Block(int x0, int y0, int x1, int y1) {
  std::vector<run::Cell> out;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.push_back({x, y});
  return out;
}

void ExpectPlayable(const std::vector<StrikeHit>& hits) {
  for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].Delay, hits[i].Delay) << i;
}

TEST(StrikeWeaponsTest, DrillCascadesThroughSolidCellsUntilTheGridEnds) {
  Planet p(15, {{0, 7}, {3, 7}, {5, 7}, {12, 7}});
  std::vector<StrikeHit> hits;
  PlanDrill(DrillSettings{}, p.frame, {0, 7}, {-5, 7.5f}, hits);
  ASSERT_EQ(hits.size(), 4u);
  const int xs[] = {0, 3, 5, 12};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(hits[i].Cell, (run::Cell{xs[i], 7}));
    EXPECT_FLOAT_EQ(hits[i].Delay, 0.08f * static_cast<float>(i));
  }
  // The pierce count caps the cascade; at the centre the shot's own direction is used.
  Planet full(15, Block(0, 0, 14, 14));
  hits.clear();
  PlanDrill(DrillSettings{}, full.frame, {7, 7}, {7.5f, 20}, hits);
  ASSERT_EQ(hits.size(), 8u);
  EXPECT_EQ(hits[1].Cell, (run::Cell{7, 6}));  // away from the satellite above
}

TEST(StrikeWeaponsTest, NovaSweepsRowsPlansEachCellOnceAndEmptyRowsStillPause) {
  std::vector<run::Cell> cells = Block(0, 0, 0, 14);
  for (auto c : Block(2, 0, 2, 14)) cells.push_back(c);
  Planet p(15, cells);
  NovaSettings s;
  std::vector<StrikeHit> hits;
  PlanNova(s, p.frame, {0, 7}, {-5, 7.5f}, hits);
  ExpectPlayable(hits);
  std::set<std::pair<int, int>> seen;
  for (const auto& h : hits) EXPECT_TRUE(seen.insert({h.Cell.x, h.Cell.y}).second);
  ASSERT_EQ(hits.size(), 18u);  // nine cells of column 0, nothing in column 1, nine of column 2
  EXPECT_EQ(hits[9].Cell.x, 2);
  // Row 1 found nothing but still paused before row 2.
  EXPECT_NEAR(hits[9].Delay, 9 * s.ShotInterval + 2 * s.RowPause, 1e-5);
}

class BomberTest : public ::testing::Test {
 protected:
  // A 7 x 7 block around the centre of a 31-cell grid; the satellite far above it.
  Planet p{31, Block(12, 12, 18, 18)};
  Vec2 origin{15.5f, 60};
  std::vector<StrikeHit> hits;
  int Leads() const {
    int n = 0;
    for (const auto& h : hits) n += h.Lead;
    return n;
  }
};

TEST_F(BomberTest, SideShellsThatMissLeaveTheMiddleShellsBuriedBlast) {
  PlanBomber(BomberSettings{}, p.frame, {15, 18}, origin, hits);
  ASSERT_EQ(hits.size(), 21u);
  EXPECT_EQ(Leads(), 1);
  EXPECT_TRUE(hits[0].Lead);
  EXPECT_EQ(hits[0].Cell, (run::Cell{15, 16}));  // buried two cells
  EXPECT_NEAR(hits[0].Delay, 43.5f / 12, 1e-4);
  ExpectPlayable(hits);
}

TEST_F(BomberTest, TwoShellsInOneCellGiveTwoLeadsAndNoCellTwiceInTheBlasts) {
  BomberSettings s;
  s.ShellCount = 2;
  s.SpreadDegrees = 0;
  PlanBomber(s, p.frame, {15, 18}, origin, hits);
  EXPECT_EQ(hits.size(), 22u);
  EXPECT_EQ(Leads(), 2);
  std::set<std::pair<int, int>> blast;
  for (const auto& h : hits) {
    if (!h.Lead) {
      EXPECT_TRUE(blast.insert({h.Cell.x, h.Cell.y}).second);
    }
  }
}

TEST_F(BomberTest, BuryingFollowsTheInwardLineAndDepthZeroStays) {
  struct Case { run::Cell first; int depth; run::Cell expected; };
  for (const Case c : {Case{{15, 18}, 0, {15, 18}}, Case{{15, 18}, 2, {15, 16}}, Case{{15, 15}, 2, {15, 13}}})
    EXPECT_EQ(Bury(p.frame, c.first, origin, c.depth), c.expected) << c.first.y << " " << c.depth;
}

TEST(StrikeWeaponsTest, DamagePerHitSpendsOneIntervalOfDpsAndNeverLessThanOne) {
  EXPECT_DOUBLE_EQ(DamagePerHit(2, 50, 4), 25);
  EXPECT_DOUBLE_EQ(DamagePerHit(2, 0, 4), 1);
  EXPECT_DOUBLE_EQ(DamagePerHit(2, 50, 0), 100);
}

}  // namespace
}  // namespace orv::test
