// The run driver: building the run, saving the planet in progress, completion and the next planet.
#include <gtest/gtest.h>

#include <cmath>

#include "driver_fixture.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/effects_area_weapons.h"
#include "game/weapons/effects_line_weapons.h"
#include "game/run/owed_completion.h"
#include "game/weapons/attack.h"

namespace orv::test {
namespace {

TEST_F(DriverTest, BuildsPlanetOneWithTheShipJustAboveTheRim) {
  int built = 0;
  run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++built; });
  run::PlanetMiningSetup* d = StartDriver();
  ASSERT_NE(d->Planet(), nullptr);
  ASSERT_NE(d->Ship(), nullptr);
  EXPECT_EQ(built, 1);
  EXPECT_EQ(d->Planet()->gameObject()->name(), "Orvantis");
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), 1313);
  EXPECT_TRUE(Logged("Galaxy 1 Planet 1: radius 20 cells, 1313 solid cells"));
  // Spawned at x = 0, one cell beyond the disc plus the spawn offset (before the first frame moved it).
  run::MiningGameConfig cfg;
  const float cell = 2 * cfg.Planet.WorldRadius / cfg.Planet.GridSize;
  EXPECT_NEAR(d->Ship()->Logic().Position().y, 0.5f + cell * 21, 0.1f);
  // The galaxy palette colours the planet, not the white default.
  run::PlanetColorSet set;
  ASSERT_TRUE(cfg.Planet.GalaxyPalettes.empty() || cfg.Planet.TryGetColorSet(1, 1, set));
  EXPECT_NE(d->Follow(), nullptr);
  EXPECT_EQ(run::CameraFollow::Active, d->Follow());
}

TEST_F(DriverTest, MinedCellsReachTheRunSaveInTheWalletsFlushAndComeBack) {
  run::PlanetMiningSetup* d = StartDriver();
  run::MiningGrid* g = d->Planet()->Grid();
  int broken = 0;
  for (int i = 0; i < g->Size() * g->Size() && broken < 40; ++i)
    if (g->IsSolid(i % g->Size(), i / g->Size()) && g->ForceDestroy(i % g->Size(), i / g->Size())) ++broken;
  EXPECT_TRUE(d->RunSavePending());
  EXPECT_FALSE(Prefs().HasKey(run::RunState::kKey));
  // The scheduler writes after its interval, the run save and the credits together.
  Frames(static_cast<int>(SaveScheduler::Interval * 60) + 5);
  EXPECT_FALSE(d->RunSavePending());
  ASSERT_TRUE(Prefs().HasKey(run::RunState::kKey));
  const BigDouble credits = PlayerData::Credits();
  EXPECT_GT(credits, BigDouble::Zero());

  // A restart: the same holes and the ship where it was.
  const Vec2 pose = d->Ship()->Logic().Position();
  const int solid = d->Planet()->Grid()->SolidCount();
  EXPECT_LE(solid, 1313 - broken);
  d->SaveRunState();
  Engine::Reset();
  run::RunState::DropCache();
  PlayerData::DropCache();
  log_lines.clear();
  MakeCamera();
  run::PlanetMiningSetup* again = StartDriver();
  EXPECT_EQ(again->Planet()->Grid()->SolidCount(), solid);
  EXPECT_TRUE(Logged("solid remaining.")) << "no restore line";
  EXPECT_NEAR(again->Ship()->Logic().Position().x, pose.x, 0.1f);
  EXPECT_NEAR(again->Ship()->Logic().Position().y, pose.y, 0.1f);
  EXPECT_EQ(PlayerData::Credits(), credits);
}

TEST_F(DriverTest, PausingSavesAtOnce) {
  run::PlanetMiningSetup* d = StartDriver();
  d->Planet()->Grid()->ForceDestroy(64, 64 + 20);
  d->OnApplicationPause(false);
  EXPECT_FALSE(Prefs().HasKey(run::RunState::kKey));
  d->OnApplicationPause(true);
  EXPECT_TRUE(run::RunState::HasStateFor(1, 1));
}

TEST_F(DriverTest, ClearingPlanetOneOwesItsRewardAdvancesAndArrivesOnPlanetTwo) {
  run::PlanetMiningSetup* d = StartDriver();
  std::vector<std::int32_t> completed_sector;
  run::PlanetMiningSetup::PlanetCompleted.Connect([&] { completed_sector.push_back(run::SectorProgress::Current()); });
  run::PlanetCompletionHooks::Closed close;
  run::PlanetCompletionHooks::ShowPopup = [&](std::int32_t g, std::int32_t p, bool first, auto closed) {
    EXPECT_EQ(g, 1);
    EXPECT_EQ(p, 1);
    EXPECT_TRUE(first);
    close = std::move(closed);
  };
  const std::int64_t gems = PlayerData::Gems();
  BreakAllBut(d, 0);
  EXPECT_EQ(PlayerData::Credits(), BigDouble(10986));
  EXPECT_EQ(completed_sector, std::vector<std::int32_t>{1});
  // Stored with the advance: the credits, the owed reward and sector 2, without waiting for the
  // scheduler.
  PlayerData::DropCache();
  run::SectorProgress::DropCache();
  EXPECT_EQ(PlayerData::Credits(), BigDouble(10986));
  EXPECT_TRUE(d->IsCompletionRunning());
  EXPECT_EQ(run::SectorProgress::Current(), 2);
  EXPECT_FALSE(Prefs().HasKey(run::RunState::kKey));
  ASSERT_TRUE(run::OwedCompletion::Pending().has_value());
  EXPECT_TRUE(d->Ship()->Logic().IsCruising());
  EXPECT_TRUE(d->Follow()->InFinale());
  // A second clear during the sequence is ignored; nothing is saved while it runs.
  d->Planet()->Grid()->AllCleared.Emit();
  EXPECT_EQ(completed_sector.size(), 1u);
  d->SaveRunState();
  EXPECT_FALSE(Prefs().HasKey(run::RunState::kKey));

  // The descent, then the popup: the reward waits for it to close.
  Frames(static_cast<int>(2.4 * 60) + 3);
  ASSERT_TRUE(close);
  EXPECT_EQ(PlayerData::Gems(), gems);
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 0);
  close();
  EXPECT_EQ(PlayerData::Gems(), gems + PlayerData::GemsPerPlanetComplete);
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 1);
  EXPECT_FALSE(run::OwedCompletion::Pending().has_value());
  // The completion ends in the next frame; planet 2 is built in the frame after it.
  Frames(1);
  EXPECT_EQ(d->Planet(), nullptr);
  EXPECT_TRUE(d->RebuildPending());
  Frames(1);

  // Planet 2, the ship arriving from beyond the view along the departure heading.
  EXPECT_FALSE(d->IsCompletionRunning());
  ASSERT_NE(d->Planet(), nullptr);
  EXPECT_TRUE(Logged("Galaxy 1 Planet 2:"));
  const run::PlayerShip& ship = d->Ship()->Logic();
  EXPECT_TRUE(ship.IsArrivalCruise());
  const Vec2 p = ship.Position(), h = ship.Heading();
  EXPECT_GT(std::sqrt(p.x * p.x + p.y * p.y), 4.0f);
  EXPECT_LT(p.x * h.x + p.y * h.y, 0.0f);  // flying toward the centre
  EXPECT_FALSE(d->Follow()->InFinale());
}

TEST_F(DriverTest, ARewardWhosePopupNeverClosedIsGrantedAtTheNextStart) {
  run::PlanetMiningSetup* d = StartDriver();
  run::PlanetCompletionHooks::ShowPopup = [](std::int32_t, std::int32_t, bool, auto) {};
  const std::int64_t gems = PlayerData::Gems();
  BreakAllBut(d, 0);
  Frames(200);
  EXPECT_TRUE(d->IsCompletionRunning());
  EXPECT_EQ(PlayerData::Gems(), gems);
  // Quit mid-popup; the next start grants it once.
  Engine::Reset();
  MakeCamera();
  StartDriver();
  EXPECT_EQ(PlayerData::Gems(), gems + PlayerData::GemsPerPlanetComplete);
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 1);
  EXPECT_EQ(run::SectorProgress::Current(), 2);
  EXPECT_FALSE(run::OwedCompletion::Grant());
  EXPECT_EQ(PlayerData::Gems(), gems + PlayerData::GemsPerPlanetComplete);
}

TEST_F(DriverTest, OwedRecordsAreOutsideInput) {
  struct Case {
    const char* text;
    bool pending;
  };
  for (const Case& c : {Case{"not json", false}, Case{R"({"Galaxy":1,"Planet":0,"FirstClear":true})", false},
                        Case{R"({"Galaxy":-3,"Planet":4,"FirstClear":true})", true}}) {
    Prefs().SetString(run::OwedCompletion::kKey, c.text);
    EXPECT_EQ(run::OwedCompletion::Pending().has_value(), c.pending) << c.text;
    EXPECT_EQ(run::OwedCompletion::Grant(), c.pending) << c.text;
    EXPECT_FALSE(Prefs().HasKey(run::OwedCompletion::kKey));
  }
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 4);  // galaxy -3 read as 1
}

TEST_F(DriverTest, RepeatedClearsOfAPlanetPayNoSecondReward) {
  run::SectorProgress::SetBest(1, 3);
  const std::int64_t gems = PlayerData::Gems();
  run::OwedCompletion::Owe(1, 2, false);
  EXPECT_TRUE(run::OwedCompletion::Grant());
  run::OwedCompletion::Owe(1, 3, true);  // first by its flag, but already recorded
  EXPECT_TRUE(run::OwedCompletion::Grant());
  EXPECT_EQ(PlayerData::Gems(), gems);
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 3);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST_F(DriverTest, RebuildsRenewTheirSubscriptionsWithoutDoublingThem) {
  run::PlanetMiningSetup* d = StartDriver();
  int built = 0, completed = 0;
  run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++built; });
  run::PlanetMiningSetup::PlanetCompleted.Connect([&] { ++completed; });
  d->Rebuild();
  d->Rebuild();
  Frames(1);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), 1313);
  BreakAllBut(d, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(PlayerData::Credits(), BigDouble(10986));
  EXPECT_EQ(run::SectorProgress::Current(), 2);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST_F(DriverTest, TheLiveShipTakesUnlockedWeaponsAndNewLevels) {
  run::PlanetMiningSetup* d = StartDriver();
  const auto& attacks = d->Ship()->Logic().Attacks();
  ASSERT_EQ(attacks.size(), 1u);
  auto* laser = dynamic_cast<weapons::Attack*>(attacks[0].get());
  ASSERT_NE(laser, nullptr);
  PlayerData::Award(BigDouble(1e12));
  ASSERT_TRUE(PlayerData::TryUpgrade(AttackKind::Basic));
  EXPECT_EQ(laser->Level, PlayerData::GetAttackState(AttackKind::Basic).Level);
  EXPECT_EQ(laser->Level, 2);
  // A kind the state does not own is ignored; an unlocked one joins the ship once.
  PlayerData::AttackUnlocked.Emit(AttackKind::DrillLance);
  EXPECT_EQ(attacks.size(), 1u);
  ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::DrillLance));
  EXPECT_EQ(attacks.size(), 2u);
  PlayerData::AttackUnlocked.Emit(AttackKind::DrillLance);
  EXPECT_EQ(attacks.size(), 2u);
}

TEST_F(DriverTest, EveryWeaponOfTheShipGetsItsLook) {
  run::PlanetMiningSetup* d = StartDriver();
  run::ShipView* ship = d->Ship();
  ASSERT_NE(ship->GetComponent<weapons::LineWeaponFx>(), nullptr) << "the laser's beam";
  EXPECT_EQ(ship->GetComponent<weapons::AreaWeaponFx>(), nullptr);
  weapons::AttackLoadoutConfig loadout;
  ship->AddWeapon(weapons::BuildAndAddAttack(loadout, ship->Logic(), AttackState{AttackKind::ChainArc, true, 2, 1}));
  ASSERT_NE(ship->GetComponent<weapons::AreaWeaponFx>(), nullptr) << "an area kind draws through the area view";
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST_F(DriverTest, AConfigurationWithoutALoadoutBuildsNothing) {
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  auto cfg = std::make_shared<run::MiningGameConfig>();
  cfg->Attacks = nullptr;
  d->SetConfig(cfg);
  Frames(2);
  EXPECT_EQ(d->Planet(), nullptr);
  EXPECT_EQ(d->Ship(), nullptr);
  EXPECT_TRUE(Logged("MiningGameConfig 'PlanetMiningSetup': the 'Attacks' sub-config slot is not assigned."));
  d->SaveRunState();  // nothing to save, nothing breaks
  EXPECT_FALSE(Prefs().HasKey(run::RunState::kKey));
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

TEST_F(DriverTest, ClearingPlanetSevenOffersTheRatingPromptAfterThePopup) {
  for (std::int32_t planet : {6, 7}) {
    run::SectorProgress::SetCurrent(planet);
    std::vector<std::int32_t> offered;
    RateUs::OnTryShow = [&](std::int32_t trigger) { offered.push_back(trigger); };
    run::PlanetCompletionHooks::Closed close;
    run::PlanetCompletionHooks::ShowPopup = [&](std::int32_t, std::int32_t, bool, auto closed) { close = closed; };
    run::PlanetMiningSetup* d = StartDriver();
    BreakAllBut(d, 0);
    Frames(160);
    EXPECT_TRUE(offered.empty()) << planet;
    ASSERT_TRUE(close);
    close();
    Frames(2);
    EXPECT_EQ(offered, planet == 7 ? std::vector<std::int32_t>{4} : std::vector<std::int32_t>{}) << planet;
    RateUs::OnTryShow = nullptr;
    Engine::Reset();
    MakeCamera();
  }
}

}  // namespace
}  // namespace orv::test
