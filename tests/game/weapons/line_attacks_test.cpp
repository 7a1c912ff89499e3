// The line weapons: aiming, the cell walk, the beam and the drill lance's island clearing.
#include <gtest/gtest.h>

#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::AttackOrigin;
using weapons::BasicLineAttack;
using weapons::DrillLanceAttack;

class LineAttacksTest : public WeaponsTest {
 protected:
  bool Damaged(int x, int y) const { return grid->Hp(grid->Index(x, y)) < grid->MaxHp(grid->Index(x, y)); }
  // Turns grid coordinates into world ones by moving the origin to the planet's centre, so {2.5,
  // 4.5} is the middle of cell (2, 4). There is no scaling, so it relies on cells one unit wide. A
  // zero direction leaves the weapon to pick its own target.
  AttackOrigin At(Vec2 cell, Vec2 dir = {}, float range = 1000) const {
    return {{cell.x - frame.WorldRadius(), cell.y - frame.WorldRadius()}, dir, range};
  }
};

TEST_F(LineAttacksTest, LaserPiercesTheFirstSolidCellsOnItsLine) {
  MakeGrid(10, {{2, 4, 100}, {3, 4, 100}, {4, 4, 100}, {5, 4, 100}, {6, 4, 100}});
  BasicLineAttack laser;
  laser.PierceCount = 3;
  laser.Fire(At({2.5f, 4.5f}, {1, 0}), 0, ship, frame, nullptr);
  EXPECT_TRUE(Damaged(2, 4));
  EXPECT_TRUE(Damaged(3, 4));
  EXPECT_TRUE(Damaged(4, 4));
  EXPECT_FALSE(Damaged(5, 4));
  ASSERT_EQ(laser.SpawnPoints().size(), 1u);
  // The beam ends at the last cell it pierced, here the third, not at the first hit.
  EXPECT_EQ(laser.SpawnPoints()[0].Position, frame.CellCenterToWorld(4, 4));
  ASSERT_EQ(laser.Beams().size(), 1u);
  EXPECT_TRUE(laser.Beams()[0].Visible());
  laser.TickVisuals(0.1f);
  EXPECT_FALSE(laser.Beams()[0].Visible());
}

TEST_F(LineAttacksTest, ADiagonalStepsInYFirst) {
  MakeGrid(10, {{2, 3, 100}, {3, 2, 100}});
  BasicLineAttack laser;
  laser.PierceCount = 1;
  // From the middle of a cell a diagonal ray meets the x and y borders at the same moment. The tie
  // goes to y, so (2, 3) takes the only pierce.
  laser.Fire(At({2.5f, 2.5f}, {1, 1}), 0, ship, frame, nullptr);
  EXPECT_TRUE(Damaged(2, 3));
  EXPECT_FALSE(Damaged(3, 2));
}

TEST_F(LineAttacksTest, TargetsBeyondRangeAreSkipped) {
  MakeGrid(10, {{8, 8, 100}});
  BasicLineAttack laser;
  DrillLanceAttack lance;
  laser.Fire(At({1.5f, 1.5f}, {}, 3), 0, ship, frame, nullptr);
  lance.Fire(At({1.5f, 1.5f}, {}, 3), 0, ship, frame, nullptr);
  EXPECT_FALSE(Damaged(8, 8));
  EXPECT_TRUE(laser.SpawnPoints().empty());
  EXPECT_TRUE(lance.SpawnPoints().empty());
  // The target's centre is 7 cells away on both axes, about 9.9 in all: outside a range of 3 but
  // inside 10.
  laser.Fire(At({1.5f, 1.5f}, {}, 10), 0, ship, frame, nullptr);
  EXPECT_TRUE(Damaged(8, 8));
}

// A muzzle outside the grid still reaches a target in range: the walk crosses the empty cells
// outside the grid as the grid's ray does.
TEST_F(LineAttacksTest, AMuzzleOutsideTheGridHitsATargetInRange) {
  MakeGrid(10, {{0, 5, 100}, {1, 5, 100}});
  BasicLineAttack laser;
  laser.Fire(At({-1.2f, 5.5f}, {}, 2), 0, ship, frame, nullptr);
  EXPECT_TRUE(Damaged(0, 5));
  ASSERT_EQ(laser.SpawnPoints().size(), 1u);
  DrillLanceAttack lance;
  lance.PierceCount = 2;
  // The lance crosses four empty cells before the grid begins. With only two pierces it still
  // reaches (1, 5), so empty cells do not use them up.
  lance.Fire(At({-3.5f, 5.5f}, {1, 0}), 0, ship, frame, nullptr);
  EXPECT_TRUE(Damaged(1, 5));
}

TEST_F(LineAttacksTest, DrillLanceIntoEmptySpaceStillFires) {
  MakeGrid(10, {{0, 0, 100}});
  DrillLanceAttack lance;
  lance.PierceCount = 4;
  const AttackOrigin o = At({5.5f, 5.5f}, {0, 1});
  lance.Fire(o, 0, ship, frame, nullptr);
  ASSERT_EQ(lance.SpawnPoints().size(), 1u);
  const Vec2 end = lance.SpawnPoints()[0].Position;
  EXPECT_FLOAT_EQ(end.x, o.Position.x);
  // With nothing to hit, the reach is PierceCount cells: 4 cell sizes along the aim.
  EXPECT_FLOAT_EQ(end.y, o.Position.y + frame.CellSize() * 4);
}

TEST_F(LineAttacksTest, DrillLanceClearsSmallIslandsAfterABreak) {
  for (int min_size : {0, 1, 3}) {
    // Breaking (2, 2) leaves islands of one, two and three cells. A minimum of 3 removes the first
    // two and keeps the third, as an island equal to the minimum stays. Minimums of 0 and 1 remove
    // nothing, leaving 6.
    MakeGrid(10, {{2, 2, 1}, {9, 9, 5}, {0, 9, 5}, {1, 9, 5}, {5, 5, 5}, {5, 6, 5}, {5, 7, 5}});
    DrillLanceAttack lance;
    lance.PierceCount = 1;
    lance.MinIslandSize = min_size;
    lance.Fire(At({2.5f, 1.5f}, {0, 1}), 0, ship, frame, nullptr);
    EXPECT_FALSE(grid->IsSolid(2, 2));
    EXPECT_EQ(grid->SolidCount(), min_size == 3 ? 3 : 6) << min_size;
  }
}

TEST_F(LineAttacksTest, AimsAtTheNearestCellFromTheShip) {
  MakeGrid(16, {{5, 9, 100}});
  BasicLineAttack laser;
  PlaceMuzzle({5.5f, 8.2f});
  // Tick is given no origin or direction, so the weapon has to find the cell from the placed
  // muzzle itself, and one tick makes one shot and one sound.
  laser.Tick(0.1f, ship, frame, nullptr);
  EXPECT_TRUE(Damaged(5, 9));
  EXPECT_EQ(sounds, 1);
}

}  // namespace
}  // namespace orv::test
