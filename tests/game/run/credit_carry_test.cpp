// Credits of fractional block values are paid whole with the fraction carried, and planet cells
// add up to the planet HP without rounding.
#include <gtest/gtest.h>

#include "game/run/reward_router.h"
#include "game/state/balance.h"
#include "run_fixture.h"

namespace orv::test {
namespace {

class CreditCarryTest : public RunTest {};

TEST_F(CreditCarryTest, FractionsCarryToTheNextBlock) {
  CreditEconomy credit;
  run::RewardRouter router(nullptr, &credit, nullptr, 10, 1);
  std::vector<double> paid;
  router.CreditAwarded.Connect([&](int, int, BigDouble v, BlockKind) { paid.push_back(v.ToDouble()); });
  for (double v : {0.75, 0.75, 0.75, 0.75, 2.5, 0.5}) router.OnCellDestroyed(0, 0, v, BlockKind::Normal);
  EXPECT_EQ(paid, (std::vector<double>{1, 1, 1, 2, 1}));
  EXPECT_EQ(PlayerData::Credits(), BigDouble(6));
  // Past the range where a double has fractions, values pass unchanged.
  router.OnCellDestroyed(0, 0, 1e300, BlockKind::Normal);
  EXPECT_EQ(paid.back(), 1e300);
}

TEST_F(CreditCarryTest, PlanetCellsSumExactlyToThePlanetHp) {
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
