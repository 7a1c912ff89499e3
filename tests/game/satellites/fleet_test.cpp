// The satellite fleet's logic over a small planet: agents following the equipped satellites,
// spacing and gliding, strikes that break cells through the grid, retries over a cleared planet.
#include <gtest/gtest.h>

#include "game/satellites/satellite_fleet.h"
#include "game/satellites/satellite_observatory.h"
#include "game/weapons/weapon_damage_attribution.h"
#include "tests/game/satellites/satellite_fixture.h"
#include "tests/support/flush_snapshots.h"

namespace orv::test {
namespace {

using namespace satellites;
using Sys = SatelliteSystem;

class FleetTest : public SatelliteTest {
 protected:
  void SetUp() override {
    SatelliteTest::SetUp();
    data.Satellites = {Sat("drill", "c0", ItemRarity::Common, 50), Sat("bomber", "c1", ItemRarity::Rare, 50),
                       Sat("nova", "c2", ItemRarity::Epic, 50)};
    data.Satellites[1].Weapon = SatelliteWeaponType::Bomber;
    data.Satellites[2].Weapon = SatelliteWeaponType::Nova;
    data.Constellations.clear();
    for (int i = 0; i < 3; ++i)
      data.Constellations.push_back(SmallConstellation("c" + std::to_string(i), {}, data.Satellites[i].Id, 0));
    data.OrbitGap = 2;
    Apply();
    Unlock(0);
    Sys::Data().UnlockedSlots = 3;
    for (const char* c : {"c0", "c1", "c2"}) BuyAll(c);
    Sys::Unequip("drill");  // the starter's claim: begin with nothing in orbit
    grid = GridWith(21, {});
    Fill(6);
    frame = run::PlanetFrame(grid.get(), 10.5f);
    fleet = std::make_unique<SatelliteFleet>(SatelliteFleet::Inputs{
        .config = Sys::Config(), .planet = &frame, .ship_dps = [] { return 100.0; }, .in_view = {}, .seed = 1});
    fleet->SetDiskRadiusCells(6);
    grid->CellDestroyed.Connect([this](int, int, double, BlockKind) { ++broken; });
  }
  // A disc of the given radius around the centre cell (10, 10).
  void Fill(int r) {
    std::vector<double> hp(21 * 21, 0.0);
    for (int y = 0; y < 21; ++y)
      for (int x = 0; x < 21; ++x)
        if (r >= 0 && (x - 10) * (x - 10) + (y - 10) * (y - 10) <= r * r) hp[static_cast<std::size_t>(x + y * 21)] = 30;
    SubtractiveRandom rng(1);
    grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  }
  void Run(float seconds, float dt = 1.0f / 30) {
    for (float t = 0; t < seconds; t += dt) fleet->Tick(dt);
  }
  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  std::unique_ptr<SatelliteFleet> fleet;
  int broken = 0;
};

TEST_F(FleetTest, AgentsFollowTheEquippedSatellitesAndSpreadEvenly) {
  fleet->RebuildAgents();
  EXPECT_EQ(fleet->AgentCount(), 0);
  ASSERT_TRUE(Sys::EquipAt("drill", 1, "manual"));
  fleet->RebuildAgents();
  ASSERT_EQ(fleet->AgentCount(), 1);
  EXPECT_FLOAT_EQ(fleet->Agents()[0].OffsetDeg, 0);
  fleet->Tick(0.01f);
  EXPECT_LT(fleet->Agents()[0].Scale, 0.1f);  // grows in from nothing
  // A higher slot is placed at once; the one in orbit keeps its place.
  ASSERT_TRUE(Sys::EquipAt("bomber", 2, "manual"));
  fleet->RebuildAgents();
  EXPECT_FLOAT_EQ(fleet->Agents()[0].OffsetDeg, 0);
  EXPECT_FLOAT_EQ(fleet->Agents()[1].OffsetDeg, 180);
  // A lower slot takes 0 and the others glide to their new spacing.
  ASSERT_TRUE(Sys::EquipAt("nova", 0, "manual"));
  fleet->RebuildAgents();
  ASSERT_EQ(fleet->AgentCount(), 3);
  EXPECT_EQ(fleet->Agents()[0].Definition->Id, "nova");
  EXPECT_FLOAT_EQ(fleet->Agents()[0].OffsetDeg, 0);
  EXPECT_FLOAT_EQ(fleet->Agents()[1].OffsetDeg, 0);  // still where it was
  Run(1.0f);
  EXPECT_NEAR(fleet->Agents()[1].OffsetDeg, 120, 1.5);
  EXPECT_NEAR(fleet->Agents()[2].OffsetDeg, 240, 1.5);
  EXPECT_FLOAT_EQ(fleet->Agents()[2].Scale, Sys::Config()->Data().SatelliteWorldScale);
  // Every satellite sits on the orbit: disc 6 + 1 + gap 2 cells of size 1.
  for (const auto& a : fleet->Agents())
    EXPECT_NEAR(std::hypot(a.Position.x, a.Position.y), 9.0f, 1e-3);
  Sys::Unequip("bomber");
  fleet->RebuildAgents();
  EXPECT_FALSE(fleet->HasAgentFor(2));
}

TEST_F(FleetTest, StrikesBreakCellsThroughTheGridAndCountEveryLandedHit) {
  for (const char* id : {"drill", "bomber", "nova"}) ASSERT_TRUE(Sys::Equip(id));
  fleet->RebuildAgents();
  int launches = 0, hits = 0;
  fleet->listener.launched = [&](const SatelliteAgent&) { ++launches; };
  fleet->listener.hit = [&](const SatelliteAgent&, std::size_t) { ++hits; };
  Run(12.0f);
  EXPECT_GE(launches, 3);
  EXPECT_GT(hits, 0);
  EXPECT_GT(broken, 0);  // 50 % of 100 DPS over a fire interval breaks 30-HP cells
  // Every HP the strikes took is the satellites', none the ship weapons' or the drones'.
  weapons::WeaponDamageAttribution::Flush();
  EXPECT_GT(weapons::WeaponDamageAttribution::FleetDamage(weapons::FleetSource::Satellites).ToDouble(), 30.0 * broken - 1e-6);
  EXPECT_DOUBLE_EQ(weapons::WeaponDamageAttribution::FleetDamage(weapons::FleetSource::Drones).ToDouble(), 0);
}

TEST_F(FleetTest, NothingMovesWithoutTimeAndAClearedPlanetOnlyRetries) {
  ASSERT_TRUE(Sys::Equip("drill"));
  fleet->RebuildAgents();
  const float phase = fleet->PhaseDeg();
  fleet->Tick(0);
  EXPECT_EQ(fleet->PhaseDeg(), phase);
  Fill(-1);  // nothing solid
  int launches = 0;
  fleet->listener.launched = [&](const SatelliteAgent&) { ++launches; };
  Run(5.0f);
  EXPECT_EQ(launches, 0);
  EXPECT_LE(fleet->Agents()[0].FireTimer, 0.5f);
}

TEST_F(FleetTest, AHitOnACellBrokenMeanwhileDealsNothing) {
  ASSERT_TRUE(Sys::Equip("drill"));
  fleet->RebuildAgents();
  std::vector<run::Cell> landed;
  fleet->listener.hit = [&](const SatelliteAgent& a, std::size_t i) { landed.push_back(a.Hits[i].Cell); };
  // Run until a strike is under way with hits still to come, then break those cells first.
  for (int i = 0; i < 600 && !fleet->Agents()[0].Playing(); ++i) fleet->Tick(1.0f / 60);
  const SatelliteAgent& a = fleet->Agents()[0];
  ASSERT_TRUE(a.Playing());
  std::vector<run::Cell> pending;
  for (std::size_t i = a.NextHit; i < a.Hits.size(); ++i) pending.push_back(a.Hits[i].Cell);
  ASSERT_FALSE(pending.empty());
  for (auto c : pending) grid->StampPoint(c.x, c.y, 1e9);
  landed.clear();
  Run(1.0f, 1.0f / 60);
  for (auto c : landed) EXPECT_TRUE(std::ranges::find(pending, c) == pending.end());
}

TEST_F(FleetTest, AKillAfterAnyFlushWhileTheFleetStrikesRestoresWithoutPayingTwice) {
  for (const char* id : {"drill", "bomber"}) ASSERT_TRUE(Sys::Equip(id));
  fleet->RebuildAgents();
  auto busy = [this] {
    for (const SatelliteAgent& a : fleet->Agents())
      if (a.Playing()) return true;
    return false;
  };
  for (int i = 0; i < 1200 && !busy(); ++i) fleet->Tick(1.0f / 60);
  ASSERT_TRUE(busy()) << "a strike under way";
  PlayerData::Save();
  SatelliteSave::ForceSave();
  auto owned = std::make_unique<FlushSnapshots>(*store_);
  FlushSnapshots* store = owned.get();
  SetPrefs(std::move(owned));
  store_ = store;

  // Twenty-five minutes on the observatory's clock, collected while the fleet keeps striking.
  const std::int64_t start = SatelliteObservatory::Now();
  clock::SetFakeUnixMillis((start + 25 * 60) * 1000);
  const std::int64_t before = Sys::Currency();
  const std::int64_t paid = SatelliteObservatory::Collect();
  ASSERT_GT(paid, 0);
  for (int i = 0; i < 120; ++i) fleet->Tick(1.0f / 60);
  ASSERT_FALSE(store->taken.empty());

  // Relaunched from what any of those flushes left: the units are paid exactly once, either in
  // the restored balance or by the next collection, never in both.
  const std::vector<MemoryPreferenceStore> snapshots = store->taken;
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    SetPrefs(std::make_unique<MemoryPreferenceStore>(snapshots[i]));
    SatelliteSave::DropCache();
    PlayerData::DropCache();
    const std::int64_t restored = Sys::Currency();
    EXPECT_TRUE(restored == before || restored == before + paid) << "flush " << i << ": " << restored;
    EXPECT_EQ(restored + SatelliteObservatory::Collect(), before + paid) << "flush " << i;
  }
  store_ = nullptr;
}

}  // namespace
}  // namespace orv::test
