// Block rewards: what each kind pays and announces, the factors, and refused values.
#include <gtest/gtest.h>

#include <limits>

#include "game/mining/reward_router.h"
#include "run_fixture.h"

namespace orv::test {
namespace {

using run::RewardRouter;

// The grid is built while the fixture object is constructed, which is before SetUp runs. As a
// member it outlives the routers that the tests create on it as locals.
class RewardTest : public RunTest {
 protected:
  // A grid of one cell of each kind, value 100, in a row.
  std::unique_ptr<run::MiningGrid> grid = [] {
    auto g = std::make_unique<run::MiningGrid>(8);
    std::vector<double> hp(64, 0.0);
    for (int i = 0; i < 5; ++i) hp[static_cast<std::size_t>(i)] = 100;
    SubtractiveRandom rng(1);
    g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    // The cell at x = i gets the kind whose number is i, so a test finds the block of a kind at x
    // = static_cast<int>(kind), y = 0.
    for (int i = 0; i < 5; ++i) g->MutateKind(i, 0, static_cast<BlockKind>(i));
    return g;
  }();
};

TEST_F(RewardTest, EachKindPaysItsReward) {
  // The hook offers 3 shards whatever block is destroyed, so the zeros in the table show that the
  // other kinds pay none.
  ExoticHooks::OnBlockDestroyedHandler = [] { return std::int64_t{3}; };
  // The router takes the economies by address, so they are declared before it and destroyed after
  // it.
  CreditEconomy credit;
  EnergyEconomy energy;
  RewardRouter router(grid.get(), &credit, &energy, 10, 1);
  Recorder<int, int, BigDouble, BlockKind> credits(router.CreditAwarded);
  Recorder<int, int, std::int64_t> energies(router.EnergyAwarded);
  Recorder<int, int, std::int64_t> exotics(router.ExoticAwarded);
  struct Case {
    BlockKind kind;
    double credits;
    std::int64_t energy;
    std::int64_t shards;
  };
  // Gold pays 100 * 10 = 1000 through the router's gold multiplier. Energy pays one unit in place
  // of its credits, while an exotic block pays its credits and the shards.
  const Case cases[] = {{BlockKind::Normal, 100, 0, 0},
                        {BlockKind::Explosive, 100, 0, 0},
                        {BlockKind::Energy, 0, 1, 0},
                        {BlockKind::Gold, 1000, 0, 0},
                        {BlockKind::Exotic, 100, 0, 3}};
  for (const Case& c : cases) {
    // The balances grow from case to case, so each case is measured as a difference from its own
    // start.
    const BigDouble before = PlayerData::Credits();
    const auto e0 = PlayerData::Energy();
    credits.calls.clear();
    energies.calls.clear();
    exotics.calls.clear();
    // Destroying the cell in the grid, instead of calling the router, also tests that the router
    // listens to the grid.
    ASSERT_TRUE(grid->ForceDestroy(static_cast<int>(c.kind), 0));
    EXPECT_EQ(PlayerData::Credits() - before, BigDouble(c.credits)) << static_cast<int>(c.kind);
    EXPECT_EQ(PlayerData::Energy() - e0, c.energy) << static_cast<int>(c.kind);
    EXPECT_EQ(credits.count(), c.credits > 0 ? 1u : 0u);
    if (c.credits > 0) {
      EXPECT_EQ(std::get<3>(credits.calls[0]), c.kind);
    }
    EXPECT_EQ(energies.count(), c.energy > 0 ? 1u : 0u);
    EXPECT_EQ(exotics.count(), c.shards > 0 ? 1u : 0u);
    if (c.shards > 0) {
      EXPECT_EQ(std::get<2>(exotics.calls[0]), c.shards);
    }
  }
}

TEST_F(RewardTest, EnergyAmountRoundsHalvesToEvenAndClamps) {
  struct Case {
    float s, ep;
    std::int32_t per_block;
    std::int64_t energy;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Halves go to the even neighbour: 1.5 and 2.5 both give 2, and 3.5 gives 4. A block pays at
  // least one unit, so 0.3 gives 1, as do the NaN and negative factors. The product 1e40 is beyond
  // the range of the result and stops at its maximum instead of overflowing in the conversion.
  for (const Case& c : {Case{1, 1.5f, 1, 2}, Case{1, 2.5f, 1, 2}, Case{1, 0.3f, 1, 1}, Case{1, 3.5f, 1, 4},
                        Case{nan, 1, 1, 1}, Case{-2, 1, 1, 1}, Case{1e30f, 1e10f, 1, std::numeric_limits<std::int64_t>::max()}})
    EXPECT_EQ(RewardRouter::EnergyAmount(c.s, c.ep, c.per_block), c.energy) << c.s << " " << c.ep;
}

TEST_F(RewardTest, FactorsAndProcApplyToTheirKinds) {
  float pending = 1;
  // Reading the pending factor uses it up: it is handed out once and falls back to 1, so one proc
  // raises one block.
  RevenueProcSkill::ConsumePendingHandler = [&] {
    const float p = pending;
    pending = 1;
    return p;
  };
  PrestigeEffects::Installed.gold_block_value_mult = [] { return 2.0f; };
  EventRunHooks::GoldBlockValueMultHandler = [] { return 1.5f; };
  SkillBuffs::SpecialBlockEffectMultiplierHandler = [] { return 2.0f; };
  CreditEconomy credit;
  // With no grid to listen to, the router is driven by direct calls to OnCellDestroyed.
  RewardRouter router(nullptr, &credit, nullptr, 10, 1);
  Recorder<int, int, BigDouble, BlockKind> paid(router.CreditAwarded);
  pending = 3;
  router.OnCellDestroyed(0, 0, 100, BlockKind::Normal);
  router.OnCellDestroyed(0, 0, 100, BlockKind::Normal);
  router.OnCellDestroyed(0, 0, 100, BlockKind::Gold);
  router.OnCellDestroyed(0, 0, 100, BlockKind::Exotic);  // no s, gp or gs
  ASSERT_EQ(paid.count(), 4u);
  // The first block takes the proc, 100 * 3. The second finds the factor back at 1 and pays the
  // plain 100.
  EXPECT_EQ(std::get<2>(paid.calls[0]), BigDouble(300));
  EXPECT_EQ(std::get<2>(paid.calls[1]), BigDouble(100));
  // The 10 is the router's gold multiplier, the 3 is the prestige factor 2 times the event factor
  // 1.5, and the last 2 is the skill buff.
  EXPECT_EQ(std::get<2>(paid.calls[2]), BigDouble(100 * 10 * 3 * 2));
  EXPECT_EQ(std::get<2>(paid.calls[3]), BigDouble(100));
}

// Deferred energy is announced at once, held by the router and paid as it is released: every
// held unit exactly once, never more than was held, the rest when the router detaches.
TEST_F(RewardTest, DeferredEnergyIsHeldAndPaidOnceAsItIsReleased) {
  EnergyEconomy energy;
  const auto e0 = PlayerData::Energy();
  std::vector<std::int64_t> deferred;
  // Returning true from this callback tells the router to hold the energy instead of paying it.
  // The per-block amount of 0 is raised to 1, so each block still gives a unit.
  RewardRouter router(nullptr, nullptr, &energy, 10, 0, [&](int, int, std::int64_t e) {
    deferred.push_back(e);
    return true;
  });
  EXPECT_EQ(router.EnergyPerBlock(), 1);
  EXPECT_EQ(router.GoldMultiplier(), 10);
  Recorder<int, int, std::int64_t> announced(router.EnergyAwarded);
  int detached = 0;
  router.Detached.Connect([&] { ++detached; });
  for (int i = 0; i < 4; ++i) router.OnCellDestroyed(2, i, 50, BlockKind::Energy);
  EXPECT_EQ(PlayerData::Energy(), e0);
  EXPECT_EQ(deferred, (std::vector<std::int64_t>{1, 1, 1, 1}));
  EXPECT_EQ(announced.count(), 4u);
  EXPECT_EQ(router.HeldEnergy(), 4);

  // A release pays the smaller of what is asked and what is held, and nothing for zero or less.
  // Asking 5 with 1 held pays 1, and the next request finds nothing left. The paid column adds up
  // to the 4 units held.
  struct Release {
    std::int64_t asked, paid, held_after;
  } releases[] = {{0, 0, 4}, {-3, 0, 4}, {1, 1, 3}, {2, 2, 1}, {5, 1, 0}, {1, 0, 0}};
  for (const Release& r : releases) {
    EXPECT_EQ(router.ReleaseHeldEnergy(r.asked), r.paid) << r.asked;
    EXPECT_EQ(router.HeldEnergy(), r.held_after) << r.asked;
  }
  EXPECT_EQ(PlayerData::Energy(), e0 + 4);

  // One more unit is held so that the first Detach has something to pay, which makes e0 + 5. The
  // second Detach must neither pay again nor raise the signal again.
  router.OnCellDestroyed(3, 3, 50, BlockKind::Energy);
  router.Detach();
  router.Detach();
  EXPECT_EQ(router.HeldEnergy(), 0);
  EXPECT_EQ(PlayerData::Energy(), e0 + 5);
  EXPECT_EQ(detached, 1);
}

// Without an economy nothing is held, since nothing could pay it later.
TEST_F(RewardTest, NoEconomyHoldsNoEnergy) {
  // The callback asks to defer here as well, so it is the missing economy that keeps the held
  // amount at 0.
  RewardRouter router(nullptr, nullptr, nullptr, 10, 1, [](int, int, std::int64_t) { return true; });
  router.OnCellDestroyed(0, 0, 50, BlockKind::Energy);
  EXPECT_EQ(router.HeldEnergy(), 0);
}

// Values that are not a positive number pay and announce nothing; the constructor floors its
// multipliers at 1; a detached router no longer listens.
TEST_F(RewardTest, RefusedValuesAndDetach) {
  CreditEconomy credit;
  RewardRouter router(grid.get(), &credit, nullptr, -4, 0);
  EXPECT_EQ(router.GoldMultiplier(), 1);
  Recorder<int, int, BigDouble, BlockKind> paid(router.CreditAwarded);
  // NaN needs its own case because every ordered comparison with it is false: a check written as
  // hp <= 0 would let it through.
  for (double hp : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) router.OnCellDestroyed(0, 0, hp, BlockKind::Normal);
  EXPECT_EQ(paid.count(), 0u);
  router.Detach();
  // This cell is a normal block worth 100, so a router that still listened would announce and pay
  // it.
  grid->ForceDestroy(0, 0);
  EXPECT_EQ(paid.count(), 0u);
  EXPECT_TRUE(PlayerData::Credits().IsZero());
}

}  // namespace
}  // namespace orv::test
