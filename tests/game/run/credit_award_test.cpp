// Mined credits are the block value times the multipliers, paid as big numbers with nothing
// floored or carried; and planet cells add up to the planet HP without rounding.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"

#include "game/mining/credit_multiplier_sources.h"
#include "game/mining/reward_router.h"
#include "game/state/balance.h"
#include "run_fixture.h"

namespace orv::test {
namespace {

class CreditAwardTest : public RunTest {};

TEST_F(CreditAwardTest, PaidIsTheExactProductOfTheValueAndTheStack) {
  struct Stack {
    const char* name;
    std::int32_t galaxy;
    double prestige;  // credit multiplier of the prestige upgrades
    double flat;      // flat bonus of the prestige upgrades
    float items;      // mining-profit percent of the equipped items
    double stack;     // the resulting total multiplier
  };
  const Stack stacks[] = {
      {"neutral", 1, 1, 0, 0, 1},
      {"galaxy 3", 3, 1, 0, 0, 25},
      {"gear and prestige", 1, 2, 0, 60, 3.2},
      {"flat bonus and a stack of 2", 1, 2, 5, 0, 2},
  };
  const double values[] = {0.4, 1.0 / 3, 3.188, 19.53125, 58610.33, 1e17 + 0.5};
  for (const Stack& st : stacks) {
    ::orv::SectorProgressHooks::GalaxyHandler = [g = st.galaxy] { return g; };
    PrestigeEffects::Installed.credit_mult = [m = st.prestige] { return m; };
    PrestigeEffects::Installed.credit_flat = [f = st.flat] { return f; };
    InventoryItemStatCalculator::MiningProfitBonusHandler = [p = st.items] { return p; };
    ASSERT_DOUBLE_EQ(CreditEconomy::TotalCreditMultiplier(), st.stack) << st.name;
    PlayerData::DropCache();
    StoreRecord([](PlayerDataDto&) {});
    CreditEconomy credit;
    run::RewardRouter router(nullptr, &credit, nullptr, 10, 1);
    std::vector<BigDouble> announced;
    router.CreditAwarded.Connect([&](int, int, BigDouble v, BlockKind) { announced.push_back(v); });
    BigDouble expected;
    for (double v : values) {
      const BigDouble one = (BigDouble(v) + BigDouble(st.flat)) * BigDouble(CreditEconomy::TotalCreditMultiplier());
      router.OnCellDestroyed(0, 0, v, BlockKind::Normal);
      ASSERT_FALSE(announced.empty());
      EXPECT_EQ(announced.back(), one) << st.name << " " << v;
      expected += one;
    }
    EXPECT_EQ(announced.size(), std::size(values)) << st.name;
    EXPECT_EQ(PlayerData::Credits(), expected) << st.name;
    // The wallet keeps the fraction through its save.
    PlayerData::Save();
    PlayerData::DropCache();
    EXPECT_EQ(PlayerData::Credits(), expected) << st.name;
  }
}

// Inside a frame the stack is computed once; every change that moves it must still reach the
// payment that follows it.
TEST_F(CreditAwardTest, AChangeOfTheStackReachesTheNextPaymentInsideAFrame) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool next_frame;  // the second payment is made in the frame after the change
    double stack;     // the stack the second payment is paid under
  };
  const auto items60 = [] { InventoryItemStatCalculator::MiningProfitBonusHandler = [] { return 60.0f; }; };
  const Case cases[] = {
      {"a source signal", [&] { items60(); run::CreditMultiplierSources::Changed().Emit(); }, false, 1.6},
      {"a galaxy change", [] { ::orv::SectorProgressHooks::GalaxyHandler = [] { return 3; }; }, false, 25},
      {"no signal, the next frame", items60, true, 1.6},
  };
  for (const Case& c : cases) {
    InventoryItemStatCalculator::MiningProfitBonusHandler = nullptr;
    ::orv::SectorProgressHooks::GalaxyHandler = [] { return 1; };
    PlayerData::DropCache();
    StoreRecord([](PlayerDataDto&) {});
    CreditEconomy credit;
    run::RewardRouter router(nullptr, &credit, nullptr, 10, 1);
    std::vector<BigDouble> paid;
    router.CreditAwarded.Connect([&](int, int, BigDouble v, BlockKind) { paid.push_back(v); });
    int frame = 0;
    ScopedConnection in_frame = Engine::render.Connect([&] {
      ++frame;
      if (frame == 1) {
        router.OnCellDestroyed(0, 0, 2, BlockKind::Normal);
        c.change();
      }
      if (frame == (c.next_frame ? 2 : 1)) router.OnCellDestroyed(0, 0, 2, BlockKind::Normal);
    });
    Engine::Tick(1.0 / 60);
    Engine::Tick(1.0 / 60);
    ASSERT_EQ(paid.size(), 2u) << c.name;
    EXPECT_EQ(paid[0], BigDouble(2)) << c.name;
    EXPECT_EQ(paid[1], BigDouble(2) * BigDouble(c.stack)) << c.name;
  }
}

TEST_F(CreditAwardTest, GalaxyThreeRimBlockPaysItsShareNotAWholeNumber) {
  ::orv::SectorProgressHooks::GalaxyHandler = [] { return 3; };
  CreditEconomy credit;
  run::RewardRouter router(nullptr, &credit, nullptr, 10, 1);
  router.OnCellDestroyed(0, 0, 3.188, BlockKind::Normal);
  EXPECT_EQ(PlayerData::Credits(), BigDouble(3.188) * BigDouble(25));
  EXPECT_NEAR(PlayerData::Credits().ToDouble(), 79.7, 1e-9);
}

TEST_F(CreditAwardTest, AWalletOfWholeCreditsLoadsUnchanged) {
  StoreRecord([](PlayerDataDto& d) { d.Credits = BigDouble(58610); });
  PlayerData::DropCache();
  EXPECT_EQ(PlayerData::Credits(), BigDouble(58610));
  EXPECT_EQ(PlayerData::Credits().ToDouble(), 58610.0);
}

TEST_F(CreditAwardTest, PlanetCellsSumExactlyToThePlanetHp) {
  for (std::int32_t planet : {1, 2, 5, 9}) {
    std::int32_t radius = 0;
    BigDouble total;
    const auto hp = run::PlanetGenerator::Generate(1, planet, 128, radius, total);
    const double target = (Balance::PlanetTotalHp(planet) * BigDouble(Balance::GalaxyHealthMult(1))).ToDouble();
    double sum = 0;
    for (std::size_t i = hp.size(); i-- > 0;)  // in another order than the generator's
      if (hp[i] > 0) sum += hp[i];
    EXPECT_EQ(sum, target) << planet;
    EXPECT_EQ(total.ToDouble(), target) << planet;
  }
}

}  // namespace
}  // namespace orv::test
