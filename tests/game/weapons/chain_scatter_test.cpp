// The chain arc's hops and fall-off and the scatter burst's fan of pellets.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::AttackOrigin;
using weapons::ChainArcAttack;
using weapons::ScatterBurstAttack;

// Fires chain arcs and scatter bursts into small hand-laid grids and judges them by the HP that
// chosen cells lose and by the bolts, beams and spawn points the weapon leaves. The firing tests
// call Fire directly, so no cooldown decides when a shot happens. A further MakeGrid call lays a
// new grid, so losses count from zero again while the weapon keeps its settings.
class ChainScatterTest : public WeaponsTest {
 protected:
  AttackOrigin At(Vec2 cell, Vec2 dir = {}, float range = 1000) const { return {World(cell), dir, range}; }
};

// A row of cells to the right of the muzzle: the chain strikes them in order, each hop dealing
// Damage x falloff^hop, never less than 1.
TEST_F(ChainScatterTest, ChainFallsOffPerHop) {
  struct Case {
    double damage;
    int bounces;
    std::vector<double> expected;
  };
  // With 100 damage each hop keeps three quarters: 100, 75, 56.25 and so on. With 1 damage the
  // second hop would deal 0.75 and is raised to 1. Zero bounces still strike the first cell.
  const Case cases[] = {
      {100, 4, {100, 75, 56.25, 42.1875, 31.640625}},
      {1, 3, {1, 1, 1, 1}},
      {100, 0, {100}},
  };
  for (const auto& c : cases) {
    MakeGrid(12, {{2, 5, 1e9}, {3, 5, 1e9}, {4, 5, 1e9}, {5, 5, 1e9}, {6, 5, 1e9}, {7, 5, 1e9}});
    ChainArcAttack arc;
    arc.BounceCount = c.bounces;
    SetDamage(arc, c.damage);
    // The weapon's damage may differ from the requested figure by rounding, so the expected losses
    // are scaled by the value read back.
    const double d = arc.Damage();
    ASSERT_NEAR(d, c.damage, c.damage * 1e-5);
    arc.Fire(At({1.5f, 5.5f}), 0, ship, frame, nullptr);
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(Lost(2 + static_cast<int>(i), 5), std::max(1.0, c.expected[i] * d / c.damage), 1e-3)
          << "hop " << i << " damage " << c.damage;
    // The row has six cells and the longest case strikes five, so the chain stops here for lack of
    // bounces and not of targets.
    EXPECT_EQ(Lost(2 + static_cast<int>(c.expected.size()), 5), 0);
    ASSERT_EQ(arc.Bolts().size(), 1u);
    EXPECT_EQ(arc.Bolts()[0].Nodes.size(), c.expected.size() + 1) << "muzzle plus every struck cell";
    EXPECT_EQ(arc.SpawnPoints().size(), c.expected.size());
  }
}

TEST_F(ChainScatterTest, ChainEndsWhenNoCellIsLeftInReach) {
  MakeGrid(30, {{5, 5, 100}, {6, 5, 100}, {25, 25, 100}});
  ChainArcAttack arc;
  arc.Tuning.MaxHopCells = 3;
  arc.Fire(At({4.5f, 5.5f}), 0, ship, frame, nullptr);
  // The muzzle and the two neighbouring cells make three nodes; the cell at (25, 25) is far
  // outside the three-cell hop.
  EXPECT_EQ(arc.Bolts()[0].Nodes.size(), 3u);
  EXPECT_EQ(arc.SpawnPoints().size(), 2u);
  EXPECT_EQ(Lost(25, 25), 0);
  arc.TickVisuals(1);
  EXPECT_FALSE(arc.Bolts()[0].Visible());

  // An upgraded bounce count far beyond the grid strikes every cell once and stops.
  MakeGrid(4, {{0, 0, 100}, {1, 0, 100}, {3, 3, 100}});
  // Adding one to this count in 32 bits would overflow. The result is four nodes, the muzzle plus
  // three cells.
  arc.BounceCount = std::numeric_limits<std::int32_t>::max();
  arc.Fire(At({0.5f, 1.5f}), 0, ship, frame, nullptr);
  EXPECT_EQ(arc.Bolts()[0].Nodes.size(), 4u);
}

TEST_F(ChainScatterTest, ChainWithADirectionFollowsItsRayOnly) {
  MakeGrid(12, {{8, 2, 100}});
  ChainArcAttack arc;
  // The only cell lies to the right, so a ray pointing up misses it, and the chain must not fall
  // back to a target off the ray.
  arc.Fire(At({2.5f, 2.5f}, {0, 1}), 0, ship, frame, nullptr);
  EXPECT_TRUE(arc.SpawnPoints().empty());
  EXPECT_EQ(Lost(8, 2), 0);
  arc.Fire(At({2.5f, 2.5f}, {1, 0}), 0, ship, frame, nullptr);
  EXPECT_GT(Lost(8, 2), 0);
  // A target beyond the origin's range is skipped, with or without a direction.
  MakeGrid(12, {{8, 2, 100}});
  arc.Fire(At({2.5f, 2.5f}, {1, 0}, 3), 0, ship, frame, nullptr);
  EXPECT_EQ(Lost(8, 2), 0);
}

TEST_F(ChainScatterTest, ChainEstimateCountsTheFalloffWeightedHits) {
  ChainArcAttack arc;
  arc.BounceCount = 0;
  EXPECT_FLOAT_EQ(arc.ComputeEffectiveTargetsPerSecond(), arc.RefShotsPerSecond());
  arc.BounceCount = 2;
  arc.Tuning.DamageFalloff = 0.5f;
  // Two bounces at half strength weigh 1 + 0.5 + 0.25 = 1.75 hits per shot.
  EXPECT_FLOAT_EQ(arc.ComputeEffectiveTargetsPerSecond(), arc.RefShotsPerSecond() * 1.75f);
}

TEST_F(ChainScatterTest, PelletAngles) {
  struct Case {
    float aim;
    int count;
    float spread;
    std::vector<float> angles;
  };
  // Five pellets over 35 degrees are 35 / 4 = 8.75 apart, starting 17.5 below the aim. A single
  // pellet has no gap to divide by and flies straight along the aim, and a count of zero is
  // treated as one.
  const Case cases[] = {
      {0, 5, 35, {-17.5f, -8.75f, 0, 8.75f, 17.5f}},
      {90, 1, 35, {90}},
      {0, 0, 35, {0}},
      {45, 2, 20, {35, 55}},
  };
  for (const auto& c : cases) {
    const auto got = ScatterBurstAttack::PelletAngles(c.aim, c.count, c.spread);
    ASSERT_EQ(got.size(), c.angles.size()) << c.count;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.angles[i], 1e-4f) << c.count << " #" << i;
  }
}

TEST_F(ChainScatterTest, PelletsPierceAndMissedPelletsDrawSixCells) {
  // Aim at the cell straight to the right; the middle pellet pierces two cells, the others miss.
  MakeGrid(20, {{8, 10, 100}, {9, 10, 100}, {10, 10, 100}});
  ScatterBurstAttack burst;
  burst.PelletCount = 3;
  burst.Tuning.SpreadDegrees = 90;
  burst.PiercePerPellet = 2;
  const AttackOrigin o = At({5.5f, 10.5f});
  burst.Fire(o, 0, ship, frame, nullptr);
  EXPECT_GT(Lost(8, 10), 0);
  EXPECT_GT(Lost(9, 10), 0);
  EXPECT_EQ(Lost(10, 10), 0);
  ASSERT_EQ(burst.Beams().size(), 3u);
  EXPECT_EQ(burst.SpawnPoints().size(), 1u) << "missed pellets leave no spawn point";
  // Beam 0 is the lowest pellet of the fan: aim 0 minus half of the 90 degree spread gives -45.
  const Vec2 miss = burst.Beams()[0].To - o.Position;
  EXPECT_NEAR(miss.magnitude(), 6 * frame.CellSize(), 1e-4f);
  EXPECT_NEAR(std::atan2(miss.y, miss.x) * 57.29578f, -45, 1e-3f);
}

TEST_F(ChainScatterTest, BurstAimsAlongTheSteeringIntent) {
  MakeGrid(20, {{10, 5, 100}, {14, 10, 100}});
  ScatterBurstAttack burst;
  burst.PelletCount = 1;
  // The intent points along row 10, where (14, 10) lies. The other cell is straight below the
  // muzzle, and a lone pellet has no spread that could reach it.
  ship.ExternalIntent = {1, 0};
  burst.Fire(At({10.5f, 10.5f}), 0, ship, frame, nullptr);
  EXPECT_GT(Lost(14, 10), 0);
  EXPECT_EQ(Lost(10, 5), 0);
}

}  // namespace
}  // namespace orv::test
