// The shuriken's volley, flight and return, and the tree lightning's plan and reveal.
#include <gtest/gtest.h>

#include <cmath>

#include "game/weapons/attack_math.h"
#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::AttackOrigin;
using weapons::ShurikenAttack;
using weapons::TreeLightningAttack;

class ShurikenTreeTest : public WeaponsTest {
 protected:
  AttackOrigin At(Vec2 cell, Vec2 dir = {}, float range = 1000) const { return {World(cell), dir, range}; }
  static float AngleDeg(Vec2 v) { return std::atan2(v.y, v.x) * 57.29578f; }
};

TEST_F(ShurikenTreeTest, ShurikenTryAngles) {
  struct Case {
    int i, n;
    float fan;
    std::array<float, 3> tries;
  };
  const Case cases[] = {
      {0, 1, 30, {0, 0, 0}},       {0, 3, 30, {-15, -7.5f, 0}}, {1, 3, 30, {0, 0, 0}},
      {2, 3, 30, {15, 7.5f, 0}},   {1, 2, 40, {20, 10, 0}},     {3, 5, 60, {15, 7.5f, 0}},
  };
  for (const auto& c : cases) {
    const auto got = ShurikenAttack::TryAngles(c.i, c.n, c.fan);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(got[k], c.tries[k]) << c.i << "/" << c.n << " try " << k;
  }
}

// A wall of four cells above the muzzle: the outer blades' rays at 15 degrees miss it and are
// thrown at 7.5 degrees instead.
TEST_F(ShurikenTreeTest, VolleyRetriesAtHalfTheFanAngle) {
  MakeGrid(16, {{4, 12, 100}, {5, 12, 100}, {6, 12, 100}, {7, 12, 100}});
  ShurikenAttack s;
  s.ShurikenCount = 3;
  s.Tuning.FanDegrees = 30;
  s.ThrowVolley(At({5.5f, 2.5f}), ship, frame, 1);
  ASSERT_EQ(s.SpawnPoints().size(), 3u);
  const float expected[] = {90 - 7.5f, 90, 90 + 7.5f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(AngleDeg(s.SpawnPoints()[static_cast<std::size_t>(i)].Direction), expected[i], 1e-3f) << i;
  EXPECT_EQ(s.Blades().size(), 3u);

  // Beyond twice the range every try fails.
  ShurikenAttack far;
  far.ThrowVolley(At({5.5f, 2.5f}, {0, 1}, 4.5f), ship, frame, 1);
  EXPECT_TRUE(far.SpawnPoints().empty());
}

TEST_F(ShurikenTreeTest, BladeGrindsOutAndBackAndIsCaught) {
  MakeGrid(30, {{15, 19, 1e9}, {15, 20, 1e9}, {15, 21, 1e9}, {15, 25, 1e9}});
  ShurikenAttack s;
  s.DistanceCells = 3;
  ship.AttackDistance = 10;
  PlaceMuzzle({15.5f, 15.5f});
  s.Tick(0.01f, ship, frame, nullptr);
  ASSERT_TRUE(s.HasLiveAction());
  EXPECT_EQ(sounds, 1);
  EXPECT_GT(s.DesiredFramingRadius(), 0);
  bool held = false;
  // The next volley waits for the blade to come back; its blade moves from the next frame on.
  for (int frames = 0; frames < 600 && sounds == 1; ++frames) {
    s.Tick(1.0f / 60, ship, frame, nullptr);
    held = held || s.Blades()[0].Stage == weapons::ShurikenBlade::Phase::ApexHold;
  }
  EXPECT_TRUE(held);
  EXPECT_EQ(sounds, 2) << "caught by the ship, then the next volley";
  const double d = s.Damage();
  // Out through 19, 20, 21 to the apex 3 cells past the first; back through them again.
  EXPECT_DOUBLE_EQ(Lost(15, 19), 2 * d);
  EXPECT_DOUBLE_EQ(Lost(15, 20), 2 * d);
  EXPECT_GE(Lost(15, 21), 1 * d);
  EXPECT_EQ(Lost(15, 25), 0);
}

TEST_F(ShurikenTreeTest, EmptyVolleyRetriesAfterAQuarterSecond) {
  MakeGrid(30, {{29, 29, 100}});
  ShurikenAttack s;
  PlaceMuzzle({1.5f, 1.5f});
  s.Tick(0.01f, ship, frame, nullptr);
  EXPECT_FALSE(s.HasLiveAction());
  EXPECT_EQ(sounds, 0);
  EXPECT_EQ(s.CooldownRemaining(), 0) << "the cooldown is not set";
  ship.AttackDistance = 100;
  s.Tick(0.2f, ship, frame, nullptr);
  EXPECT_FALSE(s.HasLiveAction()) << "still waiting for the retry";
  s.Tick(0.1f, ship, frame, nullptr);
  EXPECT_TRUE(s.HasLiveAction());
}

TEST_F(ShurikenTreeTest, TreeDepthFactors) {
  struct Case {
    float falloff;
    int depth;
    float factor;
  };
  const Case cases[] = {{0.7f, 0, 1},    {0.7f, 1, 0.7f},  {0.7f, 2, 0.49f}, {0.01f, 1, 0.05f},
                        {0.01f, 2, 0.0025f}, {1.5f, 3, 1}, {0.5f, 3, 0.125f}};
  for (const auto& c : cases) {
    TreeLightningAttack t;
    t.Tuning.DamageFalloff = c.falloff;
    EXPECT_NEAR(t.DepthFactor(c.depth), c.factor, 1e-6f) << c.falloff << " depth " << c.depth;
  }
}

// With the configuration's defaults on a full planet: the root strikes after one reveal step,
// the branches of depth 0, 1 and 2 strike with 1, 0.7 and 0.49 of the damage, and there is no
// depth 3.
TEST_F(ShurikenTreeTest, TreeRevealsBranchesWithFallingDamage) {
  MakeFullGrid(60, 1e12);
  weapons::TreeLightningAttackConfig cfg;
  auto tree = std::dynamic_pointer_cast<TreeLightningAttack>(cfg.Build());
  ASSERT_EQ(tree->BranchDepth, 3);
  SetDamage(*tree, 1000);
  const double d = tree->Damage();
  tree->Fire(At({30.5f, 15.5f}), 0, ship, frame, nullptr);
  ASSERT_TRUE(tree->HasLiveAction());
  const run::Cell root = tree->PlanCells()[0].Cell;
  tree->AdvanceReveal(0.03f, frame);
  EXPECT_EQ(Lost(root.x, root.y), 0);
  tree->AdvanceReveal(0.02f, frame);
  EXPECT_NEAR(Lost(root.x, root.y), d, 1e-3);
  for (int i = 0; i < 200 && tree->HasLiveAction(); ++i) tree->AdvanceReveal(0.02f, frame);
  EXPECT_FALSE(tree->HasLiveAction());

  int max_depth = -1;
  for (const auto& plan : tree->Plans()) {
    max_depth = std::max(max_depth, plan.Depth);
    const double expected = plan.Depth < 0 ? d : std::max(1.0, d * std::pow(0.7, plan.Depth));
    EXPECT_NEAR(plan.Dmg, expected, 1e-6 * d) << "depth " << plan.Depth;
    EXPECT_EQ(plan.Revealed, plan.CellCount);
    EXPECT_LE(plan.CellCount, plan.Depth < 0 ? 1 : 5);
  }
  EXPECT_EQ(max_depth, 2);
  EXPECT_EQ(tree->Plans().size(), 1u + 2 + 4 + 8);
  // Every planned cell took exactly its branch's damage (cells of crossing branches took each).
  std::map<std::pair<int, int>, double> expected;
  for (const auto& plan : tree->Plans())
    for (int i = 0; i < plan.CellCount; ++i) {
      const auto& pc = tree->PlanCells()[static_cast<std::size_t>(plan.CellStart + i)];
      expected[{pc.Cell.x, pc.Cell.y}] += plan.Dmg;
    }
  for (const auto& [cell, dmg] : expected) EXPECT_NEAR(Lost(cell.first, cell.second), dmg, 1e-6 * d);
  EXPECT_GE(tree->SpawnPoints().size(), 1u + 14) << "the root and every tip that met rock";
}

TEST_F(ShurikenTreeTest, TreeBranchIntoEmptySpaceAndOffTheGrid) {
  // One solid cell near the bottom edge: the root strikes it and its branches find nothing.
  MakeGrid(12, {{6, 1, 100}});
  TreeLightningAttack tree;
  tree.Tuning.SpreadJitterDeg = 0;
  tree.Fire(At({6.5f, 5.5f}), 0, ship, frame, nullptr);
  // Children aim on downwards past the cell and stop at the edge; they met nothing, so they
  // have no tips and no children.
  ASSERT_EQ(tree.Plans().size(), 3u);
  for (std::size_t i = 1; i < tree.Plans().size(); ++i) {
    EXPECT_FALSE(tree.Plans()[i].HitAny);
    EXPECT_GE(tree.Plans()[i].CellCount, 1);
    EXPECT_LE(tree.Plans()[i].CellCount, 2);
  }
  for (int i = 0; i < 50 && tree.HasLiveAction(); ++i) tree.AdvanceReveal(0.05f, frame);
  EXPECT_EQ(tree.SpawnPoints().size(), 1u) << "the root only";
}

// The damage per hit assumes every planned cell is struck once per shot, so a shot that comes
// while the previous tree is still revealing first deals the rest of that tree.
TEST_F(ShurikenTreeTest, ANewShotFinishesTheTreeStillRevealing) {
  MakeFullGrid(60, 1e12);
  TreeLightningAttack tree;
  tree.Tuning.RevealCellTime = 0.1f;
  tree.Fire(At({30.5f, 5.5f}), 0, ship, frame, nullptr);
  tree.AdvanceReveal(0.15f, frame);
  const auto plans = tree.Plans();
  const auto cells = tree.PlanCells();
  std::map<std::pair<int, int>, double> expected;
  for (const auto& plan : plans)
    for (int i = 0; i < plan.CellCount; ++i) {
      const auto& pc = cells[static_cast<std::size_t>(plan.CellStart + i)];
      expected[{pc.Cell.x, pc.Cell.y}] += plan.Dmg;
    }
  tree.Fire(At({30.5f, 5.5f}), 0, ship, frame, nullptr);
  for (const auto& [cell, dmg] : expected)
    EXPECT_NEAR(Lost(cell.first, cell.second), dmg, 1e-6 * dmg) << cell.first << "," << cell.second;
  EXPECT_TRUE(tree.HasLiveAction()) << "the new tree reveals";
}

// A further root (a parallel shot index) joins the tree without striking its cells again.
TEST_F(ShurikenTreeTest, AFurtherRootKeepsWhatTheTreeRevealed) {
  MakeGrid(30, {{10, 10, 1e9}, {20, 20, 1e9}});
  TreeLightningAttack tree;
  tree.Fire(At({10.5f, 8.5f}), 0, ship, frame, nullptr);
  tree.AdvanceReveal(0.05f, frame);
  const double first = Lost(10, 10);
  EXPECT_GT(first, 0);
  tree.Fire(At({20.5f, 18.5f}), 1, ship, frame, nullptr);
  for (int i = 0; i < 50 && tree.HasLiveAction(); ++i) tree.AdvanceReveal(0.05f, frame);
  EXPECT_EQ(Lost(10, 10), first);
  EXPECT_GT(Lost(20, 20), 0);
}

TEST_F(ShurikenTreeTest, TreeHooksAreCalledInOrder) {
  struct Recording : TreeLightningAttack {
    int trees = 0, tips = 0, draws = 0;
    bool bad_draw = false;
    void OnNewTree() override { ++trees; }
    void DrawBranch(int index, const Vec2* points, int count, int depth) override {
      ++draws;
      if (count < 2 || (index == 0) != (depth == -1)) bad_draw = true;
      TreeLightningAttack::DrawBranch(index, points, count, depth);
    }
    void OnBranchTip(Vec2 at, int depth) override {
      ++tips;
      if (depth < 0) bad_draw = true;
      (void)at;
    }
  };
  MakeFullGrid(40, 1e12);
  Recording tree;
  tree.BranchDepth = 1;
  tree.Fire(At({20.5f, 3.5f}), 0, ship, frame, nullptr);
  EXPECT_EQ(tree.trees, 1);
  for (int i = 0; i < 100 && tree.HasLiveAction(); ++i) tree.AdvanceReveal(0.02f, frame);
  EXPECT_EQ(tree.Plans().size(), 3u) << "the root and one generation";
  EXPECT_EQ(tree.tips, 2) << "never for the root";
  EXPECT_GT(tree.draws, 0);
  EXPECT_FALSE(tree.bad_draw);
  ASSERT_GE(tree.Beams().size(), 3u);
  EXPECT_TRUE(tree.Beams()[1].Visible());
  tree.TickVisuals(1);
  EXPECT_FALSE(tree.Beams()[1].Visible());
}

TEST_F(ShurikenTreeTest, FloatToIntConversionsClamp) {
  using weapons::wmath::ClampToInt;
  using weapons::wmath::FloorToInt;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(FloorToInt(-0.5f), -1);
  EXPECT_EQ(FloorToInt(3.99f), 3);
  EXPECT_EQ(FloorToInt(nan), -1000000000);
  EXPECT_EQ(FloorToInt(inf), 1000000000);
  EXPECT_EQ(FloorToInt(-1e20f), -1000000000);
  EXPECT_EQ(ClampToInt(nan, 1, 128), 1);
  EXPECT_EQ(ClampToInt(inf, 1, 128), 128);
  EXPECT_EQ(ClampToInt(1e30, 0, 5), 5);
  EXPECT_EQ(ClampToInt(-1e30f, 0, 5), 0);
  EXPECT_EQ(ClampToInt(3.7f, 0, 5), 3);
}

}  // namespace
}  // namespace orv::test
