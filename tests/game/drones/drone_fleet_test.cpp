// The drone weapons' planning and damage, and the fleet beside the ship: agents per equipped
// drone, retries without a target, skipped hits, the pause, the damage credited to the drones, and
// the spends made while it strikes surviving a kill after any flush.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/platform/prefs.h"
#include "game/drones/drone_fleet.h"
#include "game/drones/drone_omnium.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/player_data.h"
#include "game/weapons/weapon_damage_attribution.h"
#include "tests/game/drones/drone_fixture.h"
#include "tests/support/flush_snapshots.h"

namespace orv::test {
namespace {

using drones::DroneDrillWeapon;
using drones::DroneFleet;
using drones::DroneNovaWeapon;
using drones::DroneStrikeHit;
using drones::DroneSystem;
using drones::DroneWeapon;

// A 15 x 15 grid of radius 7.5 around the origin: one world unit per cell, the centre cell (7, 7).
class DroneFleetTest : public DroneTest {
 protected:
  // Each tuple is a column, a row and the cell's HP; row 0 is at the bottom edge and row 7 passes
  // through the origin. The frame is assigned in place, so its address stays good, but it points
  // at the grid and has to be rebuilt with it.
  void Planet(std::initializer_list<std::tuple<int, int, double>> cells) {
    grid = GridWith(15, cells);
    frame = run::PlanetFrame(grid.get(), 7.5f, {0, 0});
  }
  // Splits the planned hits so that a test can check their order apart from their timing.
  static std::vector<run::Cell> CellsOf(const std::vector<DroneStrikeHit>& hits) {
    std::vector<run::Cell> out;
    for (const auto& h : hits) out.push_back(h.Cell);
    return out;
  }
  static std::vector<float> DelaysOf(const std::vector<DroneStrikeHit>& hits) {
    std::vector<float> out;
    for (const auto& h : hits) out.push_back(h.Delay);
    return out;
  }
  // The fleet keeps pointers to the fixture's catalogue and frame, while the ship's position and
  // DPS are captured by value and stay fixed for the whole test.
  std::unique_ptr<DroneFleet> Fleet(Vec2 ship, double dps = 100) {
    return std::make_unique<DroneFleet>(catalogue.get(), &frame,
                                        drones::FleetShip{[ship] { return ship; }, [] { return 2.0f; }, [dps] { return dps; }});
  }
  // Opens three slots, adds the drones not yet owned at level 1 and fills the slots from 0 in the
  // order given. Slots beyond the list keep what they held, and agents change only with the next
  // RebuildAgents.
  void Equip(std::initializer_list<const char*> ids) {
    Data().UnlockedDroneSlots = 3;
    int slot = 0;
    for (const char* id : ids) {
      if (!Data().GetOwnedDrone(id)) Own(id);
      DroneSystem::EquipAt(id, slot++);
    }
  }

  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
};

TEST_F(DroneFleetTest, DamagePerHitSharesOneIntervalNeverBelowOne) {
  drones::DroneBeamWeapon beam;  // 0.6 s
  struct Case {
    double dps;
    std::size_t hits;
    double expected;
  };
  // At 100 DPS one 0.6 s interval holds 60 damage: 20 each over three hits, and all 60 when the
  // hit count is zero, which is treated as one. 1 DPS over eight hits would be 0.075 and is raised
  // to 1; NaN and infinity also give 1.
  for (const Case& c : std::vector<Case>{{0, 3, 1}, {100, 0, 60}, {100, 3, 20}, {1, 8, 1}, {NAN, 2, 1}, {INFINITY, 1, 1}})
    EXPECT_NEAR(beam.GetDamagePerHit(c.dps, c.hits), c.expected, 1e-4) << c.dps << " " << c.hits;
}

TEST_F(DroneFleetTest, TargetBeyondTheRangeIsRefused) {
  Planet({{9, 0, 5}});
  run::Cell cell;
  const Vec2 origin = frame.CellCenterToWorld(0, 0);
  EXPECT_FALSE(DroneWeapon::TryAcquire(frame, origin, 8, cell));  // 9 cells away
  // A cell at exactly the range still counts: it lies 9 units away, so 8 refuses it and 9 accepts
  // it.
  ASSERT_TRUE(DroneWeapon::TryAcquire(frame, origin, 9, cell));
  EXPECT_EQ(cell, (run::Cell{9, 0}));
}

TEST_F(DroneFleetTest, DrillPiercesInwardThroughSolidCells) {
  Planet({{7, 0, 5}, {7, 3, 5}, {7, 5, 5}, {7, 9, 5}});
  DroneDrillWeapon drill;
  std::vector<DroneStrikeHit> hits;
  // The line starts at the struck cell and runs through the planet's centre to the far side. Empty
  // cells are passed over without ending it.
  drill.PlanFrom(frame, {7, 0}, frame.CellCenterToWorld(7, -2), hits);
  EXPECT_EQ(CellsOf(hits), (std::vector<run::Cell>{{7, 0}, {7, 3}, {7, 5}, {7, 9}}));
  const std::vector<float> delays = DelaysOf(hits);
  ASSERT_EQ(delays.size(), 4u);
  // The delay grows with the number of hits and not with the distance, so the gaps add nothing: 0,
  // 0.08, 0.16 and 0.24 s.
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(delays[i], 0.08f * static_cast<float>(i), 1e-6);
  // The pierce count stops the line.
  drill.PierceCount = 2;
  hits.clear();
  drill.PlanFrom(frame, {7, 0}, frame.CellCenterToWorld(7, -2), hits);
  EXPECT_EQ(hits.size(), 2u);
}

TEST_F(DroneFleetTest, DrillAtTheCentreCellFollowsTheShot) {
  Planet({{7, 7, 5}, {8, 7, 5}, {9, 7, 5}, {7, 8, 5}});
  DroneDrillWeapon drill;
  std::vector<DroneStrikeHit> hits;
  // From the centre cell there is no inward direction left to follow, so the line takes the
  // direction of the shot. The solid cell at (7, 8) lies off that line and is not hit.
  drill.PlanFrom(frame, {7, 7}, {-5, 0}, hits);  // shot from the left: the line runs right
  EXPECT_EQ(CellsOf(hits), (std::vector<run::Cell>{{7, 7}, {8, 7}, {9, 7}}));
}

TEST_F(DroneFleetTest, NovaSweepsRowsAndPausesOnEmptyRows) {
  Planet({{7, 0, 5}, {5, 0, 5}, {6, 2, 5}});
  DroneNovaWeapon nova;
  nova.Rows = 3;
  std::vector<DroneStrikeHit> hits;
  nova.PlanFrom(frame, {7, 0}, frame.CellCenterToWorld(7, -2), hits);
  // Within a row the struck column comes first and its neighbour after it; the rows then follow
  // inward.
  EXPECT_EQ(CellsOf(hits), (std::vector<run::Cell>{{7, 0}, {5, 0}, {6, 2}}));
  const std::vector<float> delays = DelaysOf(hits);
  ASSERT_EQ(delays.size(), 3u);
  EXPECT_NEAR(delays[0], 0.0f, 1e-6);
  EXPECT_NEAR(delays[1], 0.04f, 1e-6);
  // Two hits before it at 0.04 s each and two row changes at 0.1 s each put the last hit at 0.28
  // s.
  EXPECT_NEAR(delays[2], 0.08f + 0.1f + 0.1f, 1e-6);  // the empty middle row still pauses
  // With no rows to sweep the plan is empty, even though the struck cell is solid.
  nova.Rows = 0;
  hits.clear();
  nova.PlanFrom(frame, {7, 0}, {0, -9}, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(DroneFleetTest, OneAgentPerEquippedDrone) {
  Planet({{7, 0, 5}});
  auto fleet = Fleet({0, -9});
  int spawned = 0, removed = 0;
  fleet->on_spawn = [&](drones::DroneAgent&) { ++spawned; };
  fleet->on_remove = [&](drones::DroneAgent&) { ++removed; };
  Equip({"drone_common_1"});
  fleet->RebuildAgents(0);
  ASSERT_EQ(fleet->Agents().size(), 1u);
  // The address and the moved position are kept to show that a rebuild reuses the agent of a drone
  // that stays equipped. The pointer is not used after the drone is unequipped, because its agent
  // goes then.
  drones::DroneAgent* first = fleet->Agents()[0].get();
  first->Position = {3, -9};
  Equip({"drone_common_1", "drone_rare_1"});
  fleet->RebuildAgents(1);
  ASSERT_EQ(fleet->Agents().size(), 2u);
  EXPECT_EQ(fleet->Agents()[0].get(), first);
  EXPECT_EQ(first->Position, (Vec2{3, -9}));
  DroneSystem::Unequip("drone_common_1");
  fleet->RebuildAgents(2);
  ASSERT_EQ(fleet->Agents().size(), 1u);
  EXPECT_EQ(fleet->Agents()[0]->Definition->Id, "drone_rare_1");
  // Two spawns over three rebuilds: a kept agent is not announced again, and only the unequipped
  // one is removed.
  EXPECT_EQ(spawned, 2);
  EXPECT_EQ(removed, 1);
  // Without a catalogue nothing flies.
  DroneFleet none(nullptr, &frame, {});
  // The null catalogue is tested while a drone is still equipped, so the empty list can't be down
  // to having nothing to fly.
  none.RebuildAgents(0);
  EXPECT_TRUE(none.Agents().empty());
}

TEST_F(DroneFleetTest, StrikesBreakCellsUnderTheDronesOwnSource) {
  // The cell has far more HP than a strike deals, so it stays solid and the damage can be read
  // from what it lost.
  Planet({{7, 0, 1e9}});
  Equip({"drone_common_1"});
  auto fleet = Fleet({0, -9}, 1000);
  fleet->RebuildAgents(0);
  drones::DroneAgent& a = *fleet->Agents()[0];
  // Set down two cells from the target by hand, so the test doesn't wait for the drone to fly into
  // range.
  a.Position = frame.CellCenterToWorld(7, -2);
  ASSERT_TRUE(fleet->TryBeginStrike(a));
  EXPECT_NEAR(a.Strike.DamagePerHit, 0.6 * 1000 * 5 / 100, 1e-4);  // 5 % of the ship's DPS for 0.6 s
  // TryBeginStrike only plans the hits; this lands the one with no delay.
  a.PlayStrike(0);
  // Strikes are credited at a flush, so the totals below are right only after it.
  weapons::WeaponDamageAttribution::Flush();
  EXPECT_NEAR(grid->Hp(grid->Index(7, 0)), 1e9 - 30, 1e-3);
  EXPECT_NEAR(weapons::WeaponDamageAttribution::FleetDamage(weapons::FleetSource::Drones).ToDouble(), 30, 1e-4);
  // The ship's own attack must get none of the drones' damage.
  EXPECT_DOUBLE_EQ(weapons::WeaponDamageAttribution::Damage(AttackKind::Basic).ToDouble(), 0);
}

TEST_F(DroneFleetTest, TheSupernovaFleetFactorScalesTheShownAndTheDealtDamageAlike) {
  Planet({{7, 0, 1e9}});
  Equip({"drone_common_1"});
  // The handle keeps the factor installed until it is disconnected. Shown DPS goes from 50 to 200
  // and the single hit from 30 to 120, so a factor applied on only one side, or twice on either,
  // would fail.
  HookHandle factor = SupernovaEffectHooks::FleetDamageMultHandler.Install([] { return 4.0f; });
  EXPECT_NEAR(DroneSystem::GetEquippedDronesDps(1000), 4 * 50, 1e-6);  // 5 % of 1000, four times
  auto fleet = Fleet({0, -9}, 1000);
  fleet->RebuildAgents(0);
  drones::DroneAgent& a = *fleet->Agents()[0];
  a.Position = frame.CellCenterToWorld(7, -2);
  ASSERT_TRUE(fleet->TryBeginStrike(a));
  a.PlayStrike(0);
  weapons::WeaponDamageAttribution::Flush();
  EXPECT_NEAR(weapons::WeaponDamageAttribution::FleetDamage(weapons::FleetSource::Drones).ToDouble(), 4 * 30, 1e-4);
  factor.Disconnect();
  // With the hook gone the factor is 1 again, which also shows that the multiplied value isn't
  // kept.
  EXPECT_NEAR(DroneSystem::GetEquippedDronesDps(1000), 50, 1e-6);
}

TEST_F(DroneFleetTest, BrokenCellIsSkippedAndNoTargetRetriesSoon) {
  Planet({{7, 0, 5}});
  Equip({"drone_common_1"});
  auto fleet = Fleet({0, -9});
  fleet->RebuildAgents(0);
  drones::DroneAgent& a = *fleet->Agents()[0];
  a.Position = frame.CellCenterToWorld(7, -2);
  ASSERT_TRUE(fleet->TryBeginStrike(a));
  grid->ForceDestroy(7, 0);  // the ship got there first
  a.PlayStrike(0);
  // The only planned hit was skipped, and a strike with nothing left to land must end, or the
  // drone would never fire again.
  EXPECT_FALSE(a.Strike.IsPlaying);
  // Nothing solid left in range: the next attempt comes a quarter second later.
  a.FireTimer = 0;
  a.Tick(0.016f, 5);
  // The timer is set to the retry delay rather than lowered by the tick, and the delay is shorter
  // than the weapon's own interval.
  EXPECT_NEAR(a.FireTimer, 0.25f, 1e-6);
}

TEST_F(DroneFleetTest, PausedFleetFreezesAndResumesTheStrike) {
  // Three solid cells in the drill's line, hit at 0, 0.08 and 0.16 s, so two hits are still to
  // come when the pause begins.
  Planet({{7, 0, 1e9}, {7, 3, 1e9}, {7, 5, 1e9}});
  Equip({"drone_common_2"});  // a drill
  auto fleet = Fleet({0, -9});
  fleet->RebuildAgents(0);
  drones::DroneAgent& a = *fleet->Agents()[0];
  a.Position = frame.CellCenterToWorld(7, -2);
  ASSERT_TRUE(fleet->TryBeginStrike(a));
  a.PlayStrike(0);  // the first hit lands at once
  const Vec2 before = a.Position;
  const float elapsed = a.Strike.Elapsed();
  // The third argument is the pause. Half a second would cover both remaining hits, so an
  // untouched second cell shows that the strike's clock stood still.
  fleet->Tick(0.5f, 1, true);
  EXPECT_EQ(a.Position, before);
  EXPECT_EQ(a.Strike.Elapsed(), elapsed);
  EXPECT_TRUE(a.Strike.IsPlaying);
  EXPECT_DOUBLE_EQ(grid->Hp(grid->Index(7, 3)), 1e9);
  // At most 0.6 s of unpaused frames, well past the last hit at 0.16 s; the loop ends early once
  // the strike is over.
  for (int i = 0; i < 30 && a.Strike.IsPlaying; ++i) fleet->Tick(0.02f, 1 + 0.02f * static_cast<float>(i));
  EXPECT_LT(grid->Hp(grid->Index(7, 5)), 1e9);
}

TEST_F(DroneFleetTest, FlyingDronesStayOutOfRock) {
  // A wall of rock across the middle; drones around a ship below it never enter a solid cell.
  std::initializer_list<std::tuple<int, int, double>> wall = {{3, 6, 1e9}, {4, 6, 1e9}, {5, 6, 1e9}, {6, 6, 1e9},
                                                              {7, 6, 1e9}, {8, 6, 1e9}, {9, 6, 1e9}, {10, 6, 1e9}};
  // Row 6 is centred one unit below the origin, so the rock's lower edge is only 1.5 units above
  // the ship, close enough to matter to drones flying around it.
  Planet(wall);
  Equip({"drone_common_1", "drone_rare_1", "drone_epic_1"});
  auto fleet = Fleet({0, -3});
  fleet->RebuildAgents(0);
  for (int i = 0; i < 600; ++i) {
    fleet->Tick(1.0f / 60, static_cast<float>(i) / 60);
    // Checked after each of the 600 frames and not just at the end, because a drone could cross
    // the wall and come out again.
    for (const auto& a : fleet->Agents()) ASSERT_FALSE(a->WouldHitSolid(a->Position)) << i;
  }
  for (const auto& a : fleet->Agents()) {
    // Staying out of rock must not be won by flying off: after ten seconds the drones are still
    // near the ship and at full size.
    EXPECT_LT(Vec2::Distance(a->Position, {0, -3}), 5.0f);
    EXPECT_NEAR(a->Scale, catalogue->DroneWorldScale, 1e-6);
  }
}

TEST_F(DroneFleetTest, AKillAfterAnyFlushWhileTheFleetStrikesPaysEachSpendExactlyOnce) {
  // The HP is high enough for the cells to last through all the strikes, so the fleet has targets
  // to the end.
  Planet({{7, 0, 1e12}, {7, 3, 1e12}, {7, 5, 1e12}, {6, 1, 1e12}, {8, 1, 1e12}});
  Equip({"drone_common_1", "drone_common_2"});
  // Equip opened three slots; going back to two leaves one for TryUnlockNextSlot to buy.
  Data().UnlockedDroneSlots = 2;
  auto fleet = Fleet({0, -9}, 1000);
  fleet->RebuildAgents(0);
  for (auto& a : fleet->Agents()) a->Position = frame.CellCenterToWorld(7, -2);
  float now = 0;
  // Moves one clock forward through the whole test, so strikes begun before a spend continue after
  // it.
  auto strike = [&](int frames) {
    for (int i = 0; i < frames; ++i) fleet->Tick(1.0f / 60, now += 1.0f / 60);
  };
  auto busy = [&] {
    for (auto& a : fleet->Agents())
      if (a->Strike.IsPlaying) return true;
    return false;
  };
  // Waits up to ten seconds of frames for a strike to start, because the first spend has to happen
  // while one is under way.
  for (int i = 0; i < 600 && !busy(); ++i) strike(1);
  ASSERT_TRUE(busy()) << "a strike under way";
  PlayerData::AwardGems(100000, "test");
  Give(drones::SpaceOreType::Basalt, 500);
  Give(drones::SpaceOreType::Carbonite, 500);
  Give(drones::SpaceOreType::Ferrite, 500);
  // Both records are written before the recording store takes over, so the first state in `legal`
  // is also what the store holds.
  PlayerData::Save();
  drones::DroneMiningSave::ForceSave();
  auto owned = std::make_unique<FlushSnapshots>(*store_);
  // SetPrefs takes over ownership, so a plain pointer is kept to read the snapshots, and the
  // fixture's own pointer is moved to the new store.
  FlushSnapshots* store = owned.get();
  SetPrefs(std::move(owned));
  store_ = store;

  // What a relaunch can see: gems, tools, slots, omnium, ores and the collection's levels.
  using State = std::tuple<std::int64_t, int, int, int, int, std::vector<int>, std::vector<std::pair<std::string, int>>>;
  // Reads through the two save classes and not from variables of the test, so after their caches
  // are dropped the same lambda reports what a snapshot holds.
  auto state = [] {
    std::vector<int> ores;
    for (int i = 0; i < drones::kSpaceOreCount; ++i) ores.push_back(Data().GetOreCount(static_cast<drones::SpaceOreType>(i)));
    std::vector<std::pair<std::string, int>> owned_levels;
    for (const auto& d : Data().OwnedDrones) owned_levels.emplace_back(d.Id, d.Level);
    return State{PlayerData::Gems(), Data().DrillMissile, Data().NovaBeam, Data().UnlockedDroneSlots,
                 Data().GetOreCount(drones::SpaceOreType::Omnium), ores, owned_levels};
  };
  // Every spend, the fleet striking between them; the state after each is a legal resting point.
  std::vector<State> legal{state()};
  const std::vector<std::function<bool()>> spends = {
      [] { return DroneSystem::TryBuyTool(drones::DroneMiningToolType::DrillMissile); },
      [] { return DroneSystem::TryUnlockNextSlot(); },
      [] { return drones::DroneOmnium::TryExchangeGems(2); },
      [this] { return DroneSystem::TryUpgrade(Def("drone_common_1")); },
      [this] { return DroneSystem::TryCraft(Def("drone_common_3")); },
      [] { return DroneSystem::TryBuyTool(drones::DroneMiningToolType::NovaBeam); },
  };
  for (std::size_t i = 0; i < spends.size(); ++i) {
    // A spend that fails would change nothing and prove nothing, so each must succeed. The state
    // is recorded before the fleet moves on, and the 20 frames after it give strikes a chance to
    // cause flushes between spends.
    ASSERT_TRUE(spends[i]()) << "spend " << i;
    legal.push_back(state());
    strike(20);
  }
  // At least one flush per spend; with fewer the loop below would have too little to check.
  ASSERT_GE(store->taken.size(), spends.size());

  // Relaunched from what any flush left: each spend is either wholly there or wholly absent.
  const std::vector<MemoryPreferenceStore> snapshots = store->taken;
  for (std::size_t i = 0; i < snapshots.size(); ++i) {
    // The snapshots were copied out first, because installing one replaces the store that recorded
    // them.
    SetPrefs(std::make_unique<MemoryPreferenceStore>(snapshots[i]));
    // Both caches must go after the store is changed, or state() would report values still in
    // memory instead of the snapshot's.
    drones::DroneMiningSave::DropCache();
    PlayerData::DropCache();
    // A flush with the gems gone but the tool not yet owned, or the reverse, matches none of the
    // recorded states and fails.
    EXPECT_NE(std::find(legal.begin(), legal.end(), state()), legal.end()) << "flush " << i;
  }
  // The store this pointed at has been replaced, so the fixture must not reach it through the old
  // pointer.
  store_ = nullptr;
}

}  // namespace
}  // namespace orv::test
