// The run driver: building the run, saving the planet in progress, completion and the next planet.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "driver_fixture.h"
#include "engine/platform/main_thread.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer_component.h"
#include "game/mining/owed_completion.h"
#include "game/progression/prestige_upgrades.h"
#include "game/seams/loadout_hooks.h"
#include "game/state/remote_gameplay_overrides.h"
#include "game/weapons/attack.h"
#include "game/weapons/attack_config.h"
#include "game/weapons/fx/area_weapon_fx.h"
#include "game/weapons/fx/line_weapon_fx.h"
#include "wire/save/saved_keys.h"

namespace orv::test {
namespace {

TEST_F(DriverTest, BuildsPlanetOneWithTheShipJustAboveTheRim) {
  int built = 0;
  ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++built; });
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
  BigDouble mined;
  d->Planet()->Grid()->CellDestroyed.Connect([&](int, int, double hp, BlockKind) { mined += BigDouble(hp); });
  BreakAllBut(d, 0);
  EXPECT_EQ(PlayerData::Credits(), mined);
  EXPECT_NEAR(mined.ToDouble(), 10986.0, 1e-9);
  EXPECT_EQ(completed_sector, std::vector<std::int32_t>{1});
  // Stored with the advance: the credits, the owed reward and sector 2, without waiting for the
  // scheduler.
  PlayerData::DropCache();
  run::SectorProgress::DropCache();
  EXPECT_EQ(PlayerData::Credits(), mined);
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

// The planet a build laid, as it stood when the build ended (before any weapon fired at it).
struct BuiltCells {
  std::vector<double> max_hp;
  std::vector<std::uint8_t> kind;
  std::int32_t galaxy = 0, planet = 0;
};

// What a build on the main thread alone makes of a planet.
BuiltCells PlanetOf(std::int32_t galaxy, std::int32_t planet) {
  run::MiningGrid g(run::PlanetConfig{}.GridSize);
  run::BuildMainPlanet(g, run::PlanetConfig{}, galaxy, planet, false);
  return {g.MaxHpArray(), g.KindArray(), galaxy, planet};
}

// The completion plays for seconds: the next planet's cells are made on a worker meanwhile and the
// build lays them. A planet changed before the build (here by hand, as a reset would) is built as
// that planet, whether or not its own cells were ready.
TEST_F(DriverTest, TheNextPlanetIsMadeAheadAndAChangedPlanetIsStillTheRightOne) {
  for (const bool change_first : {false, true}) {
    SCOPED_TRACE(change_first ? "planet changed before the build" : "the next planet");
    Engine::Reset();
    MakeCamera();
    run::SectorProgress::SetCurrent(4);
    std::vector<BuiltCells> built;
    run::PlanetMiningSetup::PlanetBuilt.Clear();
    ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer* r) {
      built.push_back({r->Grid()->MaxHpArray(), r->Grid()->KindArray(), run::SectorProgress::Galaxy(),
                       run::SectorProgress::Current()});
    });
    run::PlanetMiningSetup* d = StartDriver();
    ASSERT_EQ(built.size(), 1u);
    BreakAllBut(d, 0);
    ASSERT_TRUE(d->IsCompletionRunning());
    const run::PlanetRecipe next = run::PlanetRecipe::For(run::PlanetConfig{}, 1, 5);
    EXPECT_TRUE(d->CellsAhead().Holds(next));
    // The worker had the completion's seconds; on a loaded machine give it what it needs.
    for (int i = 0; i < 20000 && !d->CellsAhead().Made(next); ++i) {
      PumpMainThread();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(d->CellsAhead().Made(next));
    if (change_first) run::SectorProgress::SetCurrent(7);
    for (int i = 0; i < 600 && built.size() < 2; ++i) Frames(1);
    ASSERT_EQ(built.size(), 2u);
    const std::int32_t planet = change_first ? 7 : 5;
    EXPECT_EQ(built[1].planet, planet);
    const BuiltCells expected = PlanetOf(1, planet);
    EXPECT_EQ(built[1].max_hp, expected.max_hp);
    EXPECT_EQ(built[1].kind, expected.kind);
    if (!change_first) {
      EXPECT_TRUE(d->LastBuildMadeAhead());
    }
    EXPECT_FALSE(d->CellsAhead().Holds(next));
  }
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
  ScopedConnection built_link = run::PlanetMiningSetup::PlanetBuilt.Connect([&](run::PlanetRenderer*) { ++built; });
  ScopedConnection completed_link = run::PlanetMiningSetup::PlanetCompleted.Connect([&] { ++completed; });
  d->Rebuild();
  d->Rebuild();
  Frames(1);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(d->Planet()->Grid()->SolidCount(), 1313);
  BigDouble mined;
  d->Planet()->Grid()->CellDestroyed.Connect([&](int, int, double hp, BlockKind) { mined += BigDouble(hp); });
  BreakAllBut(d, 0);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(PlayerData::Credits(), mined);  // one router pays, however often the run was rebuilt
  EXPECT_NEAR(mined.ToDouble(), 10986.0, 1e-9);
  EXPECT_EQ(run::SectorProgress::Current(), 2);
}

// A rebuild's planet effects draw on the last planet's arc lines, at once or on the next frame:
// one pool of them lives, under the live planet's effects.
TEST_F(DriverTest, RebuildsHandTheArcLinesToTheNextPlanet) {
  run::PlanetMiningSetup* d = StartDriver();
  ASSERT_NE(d->BreakFx(), nullptr);
  LineRenderer* const first = d->BreakFx()->Arc(0).Line;
  ASSERT_NE(first, nullptr);
  const auto live_arc_lines = [] {
    int n = 0;
    for (RendererComponent* r : RendererComponent::All())
      if (r && r->gameObject() && !r->gameObject()->destroyPending() && r->gameObject()->name() == "IdleArc0") ++n;
    return n;
  };
  for (const bool next_frame : {false, true, false}) {
    SCOPED_TRACE(next_frame ? "requested" : "at once");
    if (next_frame) {
      d->RequestRebuild();
      Frames(1);
    } else {
      d->Rebuild();
    }
    Frames(1);
    ASSERT_NE(d->BreakFx(), nullptr);
    EXPECT_EQ(d->BreakFx()->Arc(0).Line, first);
    EXPECT_EQ(first->transform()->parent()->parent(), d->BreakFx()->transform());
    EXPECT_EQ(live_arc_lines(), 1);
  }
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

namespace orv::test {
namespace {

// Breaks `n` solid cells of the live planet from the rim inwards along the top row band and adds
// what each was worth to `sum`.
void BreakRim(run::PlanetMiningSetup* d, int n, BigDouble& sum) {
  run::MiningGrid* g = d->Planet()->Grid();
  auto link = ScopedConnection(g->CellDestroyed.Connect([&sum](int, int, double hp, BlockKind) { sum += BigDouble(hp); }));
  for (int i = 0; i < g->Size() * g->Size() && n > 0; ++i)
    if (g->IsSolid(i % g->Size(), i / g->Size()) && g->ForceDestroy(i % g->Size(), i / g->Size())) --n;
}

TEST_F(DriverTest, MinedCreditsKeepTheirFractionsAcrossARebuildAndARestart) {
  // Planet 10 of galaxy 1: rim cells are worth fractions of a credit more than a whole number.
  run::SectorProgress::SetCurrent(10);
  run::PlanetMiningSetup* d = StartDriver();
  BigDouble sum;
  BreakRim(d, 3, sum);
  EXPECT_EQ(PlayerData::Credits(), sum);
  EXPECT_NE(sum, sum.Floor()) << "the rim cells should pay a fraction";
  d->Rebuild();
  BreakRim(d, 5, sum);
  EXPECT_EQ(PlayerData::Credits(), sum);
  // A restart: the wallet comes back from the store, fraction and all.
  Frames(static_cast<int>(SaveScheduler::Interval * 60) + 5);
  d->SaveRunState();
  Engine::Reset();
  run::RunState::DropCache();
  PlayerData::DropCache();
  MakeCamera();
  d = StartDriver();
  EXPECT_EQ(PlayerData::Credits(), sum);
  BreakRim(d, 4, sum);
  EXPECT_EQ(PlayerData::Credits(), sum);
  EXPECT_NE(sum, sum.Floor());
}

TEST_F(DriverTest, TheBalanceAssetAndRemoteOverridesApplyAtEveryBuild) {
  auto cfg = std::make_shared<run::MiningGameConfig>();
  auto balance = std::make_shared<BalanceConfig>();
  balance->TierBaseCost = {20, 200, 1200};
  balance->TierBaseDamage = {2, 20, 120};
  cfg->Balance = balance;
  cfg->Economy.GemsPerAttackMilestone = 3;
  cfg->Economy.SkillBuyGemCost = 80;
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  d->SetConfig(cfg);
  Frames(1);
  auto laser_damage = [d] {
    for (const auto& w : d->Ship()->Logic().Attacks())
      if (auto* a = dynamic_cast<weapons::Attack*>(w.get()); a && a->Kind == AttackKind::Basic) return a->Damage();
    return 0.0;
  };
  ASSERT_GT(laser_damage(), 0.0);
  const double asset_damage = laser_damage();
  EXPECT_EQ(Balance::UnlockCost(1, 1), BigDouble(20));
  EXPECT_EQ(PlayerData::GemsPerAttackMilestone, 3);
  EXPECT_EQ(PlayerData::SkillBuyGemCost, 80);

  // The next app start fetches the server's answer before its first build; refused values leave
  // the asset's.
  RemoteGameplayOverrides::Reset();
  RemoteGameplayOverrides::Read(*ParseJson(R"({"success": true, "values": {
      "tier_base_cost": "50, 500", "tier_base_damage": [7], "level_cost_growth": 0.5,
      "gems_per_attack_milestone": 4, "gems_per_planet_complete": -1, "run_start_ramp_galaxy": 12}})"));
  EXPECT_TRUE(Logged("level_cost_growth=0.5 out of range")) << "no refusal logged";
  EXPECT_TRUE(Logged("gems_per_planet_complete=-1 out of range"));
  Balance::TierBaseCostTable = {1};  // a stale table: every build starts from the asset again
  d->Rebuild();
  EXPECT_EQ(Balance::UnlockCost(1, 1), BigDouble(50));
  EXPECT_EQ(Balance::UnlockCost(3, 1), BigDouble(1200));  // beyond the remote prefix: the asset's
  EXPECT_DOUBLE_EQ(laser_damage(), asset_damage * 7 / 2);
  EXPECT_DOUBLE_EQ(Balance::LevelCostGrowth, 1.1);
  EXPECT_EQ(Balance::RunStartRampGalaxy, 12);
  EXPECT_EQ(PlayerData::GemsPerAttackMilestone, 4);
  EXPECT_EQ(PlayerData::GemsPerPlanetComplete, 10);
  d->Rebuild();
  EXPECT_EQ(Balance::UnlockCost(1, 1), BigDouble(50)) << "the same values at every build";

  // Values landing after the first build of a session wait for the next one.
  RemoteGameplayOverrides::Read(*ParseJson(R"({"values": {"tier_base_cost": "90"}})"));
  EXPECT_TRUE(Logged("Config landed after gameplay boot"));
  d->Rebuild();
  EXPECT_EQ(Balance::UnlockCost(1, 1), BigDouble(50));
  RemoteGameplayOverrides::Reset();
  RemoteGameplayOverrides::Read(*ParseJson(R"({"values": {"tier_base_cost": "90", "level_cost_growth": 1.25}})"));
  d->Rebuild();
  EXPECT_EQ(Balance::UnlockCost(1, 1), BigDouble(90));
  EXPECT_EQ(Balance::LevelCost(1, 2, 1), BigDouble(112));  // floor(90 x 1.25)
}

TEST_F(DriverTest, ThePrestigeEnergyUpgradesRaiseTheCapAndRegenerationAtTheBuild) {
  // The shipped catalogue: "Bigger battery" adds 5 to 50 over ten levels, "Recharge" 0.1 to 1.0.
  auto cfg = std::make_shared<run::MiningGameConfig>();
  cfg->Progression = RunProgression::Load(std::string(ORV_SOURCE_DIR) + "/assets");
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  d->SetConfig(cfg);
  Frames(1);
  const std::int32_t battery = PrestigeUpgrades::FindIndex(PrestigeEffectId::EnergyMax);
  const std::int32_t recharge = PrestigeUpgrades::FindIndex(PrestigeEffectId::EnergyRegen);
  ASSERT_GE(battery, 0);
  ASSERT_GE(recharge, 0);
  EXPECT_EQ(PlayerData::MaxEnergy, 100);
  struct Case {
    std::int32_t level;
    std::int64_t cap;
    float regen;
  };
  // A stored level past the authored top (a hostile save) reads as the top.
  for (const Case c : {Case{1, 105, 1.1f}, {5, 125, 1.5f}, {10, 150, 2.0f}, {40, 150, 2.0f}, {0, 100, 1.0f}}) {
    PlayerData::SetPrestigeUpgradeLevel(battery, c.level);
    PlayerData::SetPrestigeUpgradeLevel(recharge, c.level);
    d->Rebuild();
    EXPECT_EQ(PlayerData::MaxEnergy, c.cap) << "level " << c.level;
    EXPECT_NEAR(PlayerData::EnergyRegenPerSecond, c.regen, 1e-5f) << "level " << c.level;
  }

  // The highest cap play gives: the gear at the bound its calculator holds, the battery at its top,
  // and the three best drones of the shipped catalogue (200 + 150 + 100, added by the drone system
  // after the build). A full tank there is within what a cloud save may hold.
  PlayerData::SetPrestigeUpgradeLevel(battery, 10);
  InventoryStats::MaxEnergyBonus = 1'000'000'000;
  d->Rebuild();
  EXPECT_EQ(PlayerData::MaxEnergy, 1'000'000'150);
  EXPECT_LE(PlayerData::MaxEnergy + 450, SavedBounds::kMaxEnergy);
  InventoryStats::Reset();
}

}  // namespace
}  // namespace orv::test
