// The climb of the own row on a board: where it starts, the rank it shows along the ride (halves
// to even), each rank reported once, a restart that goes on from the rank on display, and a rank
// that is not better jumping at once.
#include "game/events/framework/rank_climb.h"

#include <gtest/gtest.h>

#include <vector>

namespace orv::events {
namespace {

TEST(RankClimbTest, StartRowAndRankAlongTheRide) {
  struct Start {
    std::int32_t from, rows, index;
  } starts[] = {{10, 12, 9}, {0, 12, 11}, {-3, 12, 11}, {20, 12, 11}, {1, 1, 0}};
  for (const Start& s : starts) EXPECT_EQ(RankClimb::StartIndex(s.from, s.rows), s.index) << s.from << "/" << s.rows;

  // From 10 to 6: 8.5 shows 8, 9.5 shows 10.
  struct At {
    float t;
    std::int32_t rank;
  } ats[] = {{0, 10}, {0.125f, 10}, {0.375f, 8}, {1, 6}, {2, 6}, {-1, 10}};
  for (const At& a : ats) EXPECT_EQ(RankClimb::RankAt(a.t, 10, 6), a.rank) << a.t;
}

std::vector<std::int32_t> Advance(RankClimb& c, int frames) {
  std::vector<std::int32_t> shown;
  for (int i = 0; i < frames && c.Running(); ++i)
    if (c.Step(1.0f / 30)) shown.push_back(c.Shown());
  return shown;
}

TEST(RankClimbTest, ClimbsOnceThroughEachRank) {
  RankClimb c;
  ASSERT_TRUE(c.Play(10, 6, 12));
  EXPECT_EQ(c.Shown(), 10);
  EXPECT_FLOAT_EQ(c.Position(), 9);
  const std::vector<std::int32_t> shown = Advance(c, 200);
  EXPECT_EQ(shown, (std::vector<std::int32_t>{9, 8, 7, 6}));
  EXPECT_FALSE(c.Running());
  EXPECT_FLOAT_EQ(c.Position(), 5);
  EXPECT_FLOAT_EQ(c.Scale(), 1);
}

TEST(RankClimbTest, ARestartGoesOnFromTheRankShown) {
  RankClimb c;
  ASSERT_TRUE(c.Play(30, 5, 40));
  Advance(c, 40);  // into the ride
  const std::int32_t midway = c.Shown();
  ASSERT_LT(midway, 30);
  ASSERT_GT(midway, 5);
  ASSERT_TRUE(c.Play(30, 2, 40));
  EXPECT_EQ(c.Shown(), midway) << "not back to the first old rank";
  Advance(c, 200);
  EXPECT_EQ(c.Shown(), 2);
}

TEST(RankClimbTest, AnEqualOrWorseRankJumps) {
  RankClimb c;
  EXPECT_FALSE(c.Play(4, 4, 10));
  EXPECT_FALSE(c.Running());
  EXPECT_EQ(c.Shown(), 4);
  EXPECT_FALSE(c.Play(4, 7, 10));
  EXPECT_EQ(c.Shown(), 7);
  EXPECT_FALSE(c.Step(1));
}

}  // namespace
}  // namespace orv::events
