// Explosive blocks: the ring schedule, the grid edge, chains, overlaps and the amplified radius.
#include <cmath>
#include <set>

#include "fx_run_fixture.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/records.h"

namespace orv::test {
namespace {

using run::BlockExplosionRunner;

// Records each broken cell in the order the grid reports it, so the tests can check which cells a
// blast breaks, how often and in what order. A test fills a grid, binds a runner with Init, calls
// Listen and stamps an explosive; that only queues the rings, and a later Step with an absolute
// time fires those that are due. The last two tests leave the runner out and step the blast's
// drawing alone.
class ExplosiveTest : public FxRunTest {
 protected:
  void Listen(run::MiningGrid& g) {
    g.CellDestroyed.Connect([this](int x, int y, double hp, BlockKind k) { broken.push_back({x, y, hp, k}); });
  }
  struct Broken {
    int x, y;
    double hp;
    BlockKind kind;
  };
  // In report order: the stamped block comes first, so entries from index 1 on belong to the
  // rings.
  std::vector<Broken> broken;
};

TEST_F(ExplosiveTest, RingsAtTheGridEdgeSkipOutsideCellsAndDestroyInsideOnes) {
  // For (0, 3), ring 1 is clipped to x 0..1, y 2..4: 6 cells less the centre is 5. Ring 2 is
  // clipped to x 0..2, y 1..5: 15 cells less those 6 is 9.
  struct Case {
    int x, y;
    int expected;  // cells of rings 1 and 2 that lie inside a 6 x 6 grid
  } cases[] = {{0, 0, 3 + 5}, {5, 5, 3 + 5}, {0, 3, 5 + 9}, {2, 0, 5 + 9}, {2, 2, 8 + 16}};
  for (const Case& c : cases) {
    // Each case needs its own runner and an empty record, or the count below would include breaks
    // of the case before.
    Engine::Reset();
    broken.clear();
    auto grid = Filled(6, {{c.x, c.y, BlockKind::Explosive}});
    auto* runner = Make<BlockExplosionRunner>();
    runner->Init(grid.get(), 2, 0.05f);
    Listen(*grid);
    ASSERT_TRUE(grid->StampPoint(c.x, c.y, 10));
    ASSERT_EQ(broken.size(), 1u);
    // Both rings (due at 0.05 and 0.1) are overdue by now + 1, so one Step fires them together.
    runner->Step(now + 1);
    EXPECT_EQ(static_cast<int>(broken.size()) - 1, c.expected) << c.x << "," << c.y;
    std::set<std::pair<int, int>> seen;
    for (std::size_t i = 1; i < broken.size(); ++i) {
      const Broken& b = broken[i];
      EXPECT_TRUE(grid->IsInBounds(b.x, b.y));
      // A ring is a square outline, so the larger of the two offsets is its number: (1, 1) is in
      // ring 1, (1, 2) in ring 2.
      const int ring = std::max(std::abs(b.x - c.x), std::abs(b.y - c.y));
      EXPECT_TRUE(ring == 1 || ring == 2);
      EXPECT_DOUBLE_EQ(b.hp, 1.0);
      EXPECT_TRUE(seen.insert({b.x, b.y}).second);
    }
    EXPECT_TRUE(runner->Pending().empty());
  }
}

TEST_F(ExplosiveTest, RingsFireOnTheirOwnScheduleAndNeverInsideTheShot) {
  auto grid = Filled(9, {{4, 4, BlockKind::Explosive}});
  auto* runner = Make<BlockExplosionRunner>();
  runner->Init(grid.get(), 2, 0.05f);
  int detonations = 0;
  runner->Detonated.Connect([&](int x, int y) {
    ++detonations;
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
  });
  Listen(*grid);
  grid->StampPoint(4, 4, 5);
  EXPECT_EQ(detonations, 1);
  EXPECT_EQ(broken.size(), 1u);  // the shot broke only the block itself
  // Ring k is due k x 0.05 s after the shot: nothing at 0.04, the 8 cells of ring 1 at 0.05, the
  // 16 of ring 2 at 0.1. A ring due exactly at the step's time fires.
  runner->Step(now + 0.04f);
  EXPECT_EQ(broken.size(), 1u);
  runner->Step(now + 0.05f);
  EXPECT_EQ(broken.size(), 1u + 8u);
  runner->Step(now + 0.1f);
  EXPECT_EQ(broken.size(), 1u + 8u + 16u);
}

TEST_F(ExplosiveTest, ZeroDelayFiresEveryRingOnTheNextStepOutermostFirst) {
  auto grid = Filled(9, {{4, 4, BlockKind::Explosive}});
  auto* runner = Make<BlockExplosionRunner>();
  // A negative delay is clamped to 0, which makes both rings due at the moment of the shot; they
  // still wait for a Step.
  runner->Init(grid.get(), 2, -1);
  EXPECT_EQ(runner->DelayPerRing, 0.0f);
  Listen(*grid);
  grid->StampPoint(4, 4, 5);
  EXPECT_EQ(broken.size(), 1u);
  runner->Step(now);
  ASSERT_EQ(broken.size(), 25u);
  // With both rings due in one step, the outer one goes first: ring 2 follows the block itself,
  // and ring 1 ends the list.
  EXPECT_EQ(std::max(std::abs(broken[1].x - 4), std::abs(broken[1].y - 4)), 2);
  EXPECT_EQ(std::max(std::abs(broken.back().x - 4), std::abs(broken.back().y - 4)), 1);
}

TEST_F(ExplosiveTest, AnExplosiveInARingPaysWithoutDetonatingAndOverlapsBreakOnce) {
  auto grid = Filled(9, {{3, 4, BlockKind::Explosive}, {4, 4, BlockKind::Explosive}});
  auto* runner = Make<BlockExplosionRunner>();
  runner->Init(grid.get(), 1, 0.05f);
  int detonations = 0;
  runner->Detonated.Connect([&](int, int) { ++detonations; });
  Listen(*grid);
  grid->StampPoint(4, 4, 5);  // its ring holds the explosive at (3, 4)
  runner->Step(now + 1);
  // Had the explosive at (3, 4) detonated too, this would be 2, and its own ring would in time add
  // the three cells at x = 2, making 12 broken instead of 9.
  EXPECT_EQ(detonations, 1);
  EXPECT_EQ(broken.size(), 9u);
  // The ring's break still reports the cell's own kind, once.
  const auto chained = std::count_if(broken.begin(), broken.end(),
                                     [](const Broken& b) { return b.x == 3 && b.y == 4 && b.kind == BlockKind::Explosive; });
  EXPECT_EQ(chained, 1);

}

TEST_F(ExplosiveTest, TwoBlastsInOneFrameBreakASharedCellOnce) {
  auto grid = Filled(9, {{2, 4, BlockKind::Explosive}, {4, 4, BlockKind::Explosive}});
  auto* runner = Make<BlockExplosionRunner>();
  runner->Init(grid.get(), 1, 0.05f);
  int detonations = 0;
  runner->Detonated.Connect([&](int, int) { ++detonations; });
  Listen(*grid);
  grid->StampPoint(2, 4, 5);
  // The first blast's ring is still waiting, and the two blocks stand two cells apart, outside
  // each other's ring, so this shot detonates as well.
  grid->StampPoint(4, 4, 5);
  runner->Step(now + 1);
  EXPECT_EQ(detonations, 2);
  EXPECT_EQ(broken.size(), 2u + 8u + 8u - 3u);  // column x = 3 lies in both rings
  std::set<std::pair<int, int>> seen;
  for (const Broken& b : broken) EXPECT_TRUE(seen.insert({b.x, b.y}).second) << b.x << "," << b.y;
}

TEST_F(ExplosiveTest, RadiusZeroNeverListens) {
  auto grid = Filled(5, {{2, 2, BlockKind::Explosive}});
  auto* runner = Make<BlockExplosionRunner>();
  runner->Init(grid.get(), 0, 0.05f);
  int detonations = 0;
  runner->Detonated.Connect([&](int, int) { ++detonations; });
  Listen(*grid);
  grid->StampPoint(2, 2, 5);
  runner->Step(now + 1);
  EXPECT_EQ(detonations, 0);
  EXPECT_EQ(broken.size(), 1u);
}

TEST_F(ExplosiveTest, TheSkillMultiplierEnlargesButNeverShrinksTheRadius) {
  auto* runner = Make<BlockExplosionRunner>();
  auto grid = Filled(3, {});
  runner->Init(grid.get(), 2, 0.05f);
  // From radius 2 the products are 2, 2.5, 3, 3.5 and 1. The halves go to the even neighbour (2.5
  // to 2, 3.5 to 4), and the last is held at the base radius 2.
  const std::pair<float, int> cases[] = {{1.0f, 2}, {1.25f, 2}, {1.5f, 3}, {1.75f, 4}, {0.5f, 2}};
  for (auto [m, r] : cases) {
    // The handler is replaced after Init, so the radius must be worked out at each call. The
    // init-capture is needed because C++17 lambdas cannot capture a structured binding directly.
    SkillBuffs::SpecialBlockEffectMultiplierHandler = [m = m] { return m; };
    EXPECT_EQ(runner->AmpedRadiusCells(), r) << m;
  }
}

TEST_F(ExplosiveTest, DetachDropsPendingRings) {
  auto grid = Filled(9, {{4, 4, BlockKind::Explosive}});
  auto* runner = Make<BlockExplosionRunner>();
  runner->Init(grid.get(), 2, 0.05f);
  Listen(*grid);
  grid->StampPoint(4, 4, 5);
  // One entry per ring, not per cell.
  EXPECT_EQ(runner->Pending().size(), 2u);
  DestroyImmediate(runner->gameObject());
  // Teardown must drop the waiting rings, not fire them early; runner dangles from here on.
  EXPECT_EQ(broken.size(), 1u);
}

TEST_F(ExplosiveTest, BlastIsSizedForItsRingsAndReturnsToThePool) {
  auto grid = Filled(10, {});
  run::PlanetFrame frame(grid.get(), 5.0f);  // cell size 1
  auto* fx = run::ExplosiveBlastFx::Spawn(&frame, 3, 3, 0, 0.05f, Color{1, 0.35f, 0.15f, 1});
  ASSERT_NE(fx, nullptr);
  EXPECT_FLOAT_EQ(fx->MaxRadius(), 1.5f);  // radius 0 is drawn as radius 1
  EXPECT_FLOAT_EQ(fx->RingTime(), 0.13f);
  EXPECT_FLOAT_EQ(fx->Life(), 0.48f);
  // Step takes the elapsed time and the absolute time. At age 0.1 the ring is inside its 0.13 s;
  // the next step brings the age to 0.6, past the life of 0.48, which ends the effect.
  fx->Step(0.1f, now + 0.1f);
  EXPECT_TRUE(fx->Ring()->enabled());
  fx->Step(0.5f, now + 0.6f);
  EXPECT_FALSE(fx->Playing());
  EXPECT_EQ(run::ExplosiveBlastFx::PooledCount(), 1);
  auto* again = run::ExplosiveBlastFx::Spawn(&frame, 1, 1, 2, 0.05f, Color::white());
  EXPECT_EQ(again, fx);
  // A reused effect takes its timing from the new radius: one more ring adds one delay of 0.05 to
  // the 0.48.
  EXPECT_FLOAT_EQ(again->Life(), 0.53f);
  EXPECT_EQ(run::ExplosiveBlastFx::PooledCount(), 0);
}

// The ring's jitter holds from one re-roll to the next (the ring only grows) and changes at each:
// its shape, each point's distance from the centre less their mean and scaled to unit length,
// is compared across steps.
TEST_F(ExplosiveTest, TheBlastRingKeepsItsJitterUntilItsNextReroll) {
  auto grid = Filled(10, {});
  run::PlanetFrame frame(grid.get(), 5.0f);
  auto* fx = run::ExplosiveBlastFx::Spawn(&frame, 3, 3, 0, 0.05f, Color{1, 0.35f, 0.15f, 1});
  ASSERT_NE(fx, nullptr);
  const Vec2 c = frame.CellCenterToWorld(3, 3);
  // Taking off the mean cancels the ring's growth, and unit length cancels the jitter's scale:
  // distances 1, 2, 3 and 3, 5, 7 both give -0.71, 0, 0.71. The ring must not be a perfect circle,
  // as the norm would then be 0.
  const auto shape = [&] {
    std::vector<float> d;
    for (int k = 0; k < run::ExplosiveBlastFx::kRingSegments; ++k) {
      const Vec3 p = fx->Ring()->GetPosition(k);
      d.push_back(std::hypot(p.x - c.x, p.y - c.y));
    }
    float mean = 0, norm = 0;
    for (float v : d) mean += v / static_cast<float>(d.size());
    for (float v : d) norm += (v - mean) * (v - mean);
    for (float& v : d) v = (v - mean) / std::sqrt(norm);
    return d;
  };
  // The tolerance absorbs float rounding between rings of different size.
  const auto same = [](const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::abs(a[i] - b[i]) > 1e-4f) return false;
    return true;
  };
  // Flicker every 0.08 s: a re-roll at the first step, none at the next two, one at the fourth.
  fx->Step(0.01f, now + 0.01f);
  ASSERT_TRUE(fx->Ring()->enabled());
  const std::vector<float> first = shape();
  fx->Step(0.03f, now + 0.04f);
  EXPECT_TRUE(same(shape(), first));
  fx->Step(0.03f, now + 0.07f);
  EXPECT_TRUE(same(shape(), first));
  // The steps reach ages 0.01, 0.04, 0.07, 0.10 and 0.13. A roll at 0.01 holds until 0.09, so only
  // this step crosses a re-roll, and the one after it must keep the new shape.
  fx->Step(0.03f, now + 0.10f);
  const std::vector<float> second = shape();
  EXPECT_FALSE(same(second, first));
  fx->Step(0.03f, now + 0.13f);
  EXPECT_TRUE(same(shape(), second));
}

}  // namespace
}  // namespace orv::test
