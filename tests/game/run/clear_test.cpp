// Clearing a planet end to end: grid, reward router and the credit economy on a fresh save.
#include <gtest/gtest.h>

#include "engine/platform/format.h"
#include "game/mining/reward_router.h"
#include "run_fixture.h"

namespace orv::test {
namespace {

class ClearTest : public RunTest {};

TEST_F(ClearTest, ClearingPlanetOnePaysItsTotalHp) {
  run::PlanetConfig cfg;
  run::MiningGrid grid(cfg.GridSize);
  run::BuildMainPlanet(grid, cfg, run::SectorProgress::Galaxy(), run::SectorProgress::Current(), true);
  CreditEconomy credit;
  EnergyEconomy energy;
  run::RewardRouter router(&grid, &credit, &energy, 10, 1);
  int cleared = 0;
  grid.AllCleared.Connect([&] { ++cleared; });
  BigDouble mined;
  grid.CellDestroyed.Connect([&](int, int, double hp, BlockKind) { mined += BigDouble(hp); });
  // Stamps of every size, including overkill and circles, in a fixed pattern.
  int step = 0;
  while (grid.SolidCount() > 0) {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        if (!grid.IsSolid(x, y)) continue;
        if (++step % 7 == 0) grid.StampCircle(x, y, 2, 3.5);
        else grid.StampPoint(x, y, 1.0 + (step % 5));
      }
  }
  EXPECT_EQ(cleared, 1);
  // Exactly the big-number sum of the cells' values, nothing floored or carried; that sum is the
  // planet HP to the last digits a big number keeps.
  EXPECT_EQ(PlayerData::Credits(), mined);
  EXPECT_EQ(PlayerData::CreditsThisPrestige(), mined);
  EXPECT_NEAR(PlayerData::Credits().ToDouble(), 10986.0, 10986.0 * 1e-14);
  EXPECT_EQ(Methods::NotateInt(PlayerData::Credits(), 2), Methods::NotateInt(BigDouble(10986), 2));
  EXPECT_EQ(fmt::Format(PlayerData::Credits().ToDouble(), "G15"), "10986");
}

}  // namespace
}  // namespace orv::test
