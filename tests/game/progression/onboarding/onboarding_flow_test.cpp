/*
 * Drives OnboardingController through a player's first planets and first prestige, and checks the
 * stage, the reveals, the pointers and the prestige chain. Mined shares and planet clears move a
 * stored stage forward, and the visibility questions are answered from the stage as read, which a
 * skip turns into Completed. Most tests call the controller directly with a small grid; others go
 * through EnsureInit and the run's signals, or through the scene's install. Controller,
 * configuration and save caches are static, so tables of cases clear the store and drop the caches
 * before a row that needs a lower stage.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/onboarding/onboarding_install.h"
#include "game/progression/prestige_system.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/seams/live_planet_hooks.h"
#include "game/weapons/ui/weapon_row_view.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {
namespace {

using progression::OnboardingConfig;
using progression::OnboardingController;
using progression::PrestigeChainStep;
using progression::Stage;
using gameui::TabIds;

// Gives each test a controller with no hooks and no configuration, a grid it can break cell by
// cell, and a count of how often Changed was raised.
class OnboardingTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    OnboardingController::Reset();
    OnboardingController::Installed = {};
    // Without a configuration the built-in shares apply; the rows below that set none expect steps
    // at 30, 70, 50 and 10 percent.
    OnboardingController::Config = nullptr;
    PrestigeSystem::Config = nullptr;
    changes_ = OnboardingController::Changed.Connect([this] { ++changes; });
  }
  void TearDown() override {
    // Disconnected first, so nothing raised during the teardown reaches the counter.
    changes_ = Connection{};
    OnboardingController::Reset();
    OnboardingController::Installed = {};
    // Tests point these at their own locals, so the pointers have to be cleared before another
    // test reads them.
    OnboardingController::Config = nullptr;
    PrestigeSystem::Config = nullptr;
    RunTest::TearDown();
  }

  // A planet of `solid` cells of 1 HP on a 10-wide grid, watched as the run's planet.
  run::MiningGrid& Planet(int solid) {
    auto g = std::make_unique<run::MiningGrid>(10);
    std::vector<double> hp(100, 0.0);
    // Cells are filled row by row from the top left, and the rest keep 0 HP and count as empty.
    // Planet(50) is thus five full rows, and its shares are taken of 50 cells, not 100.
    for (int i = 0; i < solid; ++i) hp[static_cast<std::size_t>(i)] = 1;
    // A fixed seed gives the same grid on each run.
    SubtractiveRandom rng(1);
    g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    // The fixture keeps the grid alive after this method returns, because the controller is handed
    // only a raw pointer.
    grid_ = std::move(g);
    OnboardingController::OnPlanetBuilt(grid_.get());
    next_ = 0;
    return *grid_;
  }
  // Goes on where the last call stopped, in the order Planet filled the cells: cell 37 is column
  // 7, row 3. Breaking more cells than are solid would run into empty ones and no longer match the
  // expected share.
  void Break(int n) {
    for (int i = 0; i < n; ++i, ++next_) grid_->ForceDestroy(next_ % 10, next_ / 10);
  }
  // The stored stage never goes back, so a test that wants a lower one has to clear the store and
  // drop the cache first.
  static void StartAt(Stage s) { PlayerData::SetOnboardingStage(static_cast<std::int32_t>(s)); }

  int changes = 0;
  ScopedConnection changes_;
  std::unique_ptr<run::MiningGrid> grid_;
  int next_ = 0;
};

TEST_F(OnboardingTest, MiningMovesTheStageAtItsShares) {
  // Boost and prestige share the 10 percent mark here, so a single cell passes both.
  const OnboardingConfig same_share{10, 10, 50, 10};
  struct Case {
    const char* name;
    Stage start;
    // The planet has 100 solid cells, so this count is also the percentage mined.
    int broken;  // of 100 cells
    Stage expected;
    // Counts how often Changed is raised, not how many stages are passed: the shared mark takes
    // two steps with one signal.
    int changes;
    const OnboardingConfig* config = nullptr;
  };
  const Case cases[] = {
      {"29 % leaves a fresh player fresh", Stage::Fresh, 29, Stage::Fresh, 0},
      {"the cell reaching 30 % reveals the boost", Stage::Fresh, 30, Stage::BoostRevealed, 1},
      {"70 % reveals prestige", Stage::Fresh, 70, Stage::PrestigeRevealed, 2},
      {"prestige revealed waits for the clear", Stage::PrestigeRevealed, 99, Stage::PrestigeRevealed, 0},
      {"49 % of the second planet", Stage::FirstPlanetDone, 49, Stage::FirstPlanetDone, 0},
      {"50 % of the second planet reveals skills", Stage::FirstPlanetDone, 50, Stage::SkillsRevealed, 1},
      {"skills revealed waits for the clear", Stage::SkillsRevealed, 99, Stage::SkillsRevealed, 0},
      {"10 % of the third planet completes", Stage::InventoryRevealed, 10, Stage::Completed, 1},
      {"one cell can take two steps", Stage::Fresh, 10, Stage::PrestigeRevealed, 1, &same_share},
  };
  for (const Case& c : cases) {
    store_->DeleteAll();
    PlayerData::DropCache();
    OnboardingController::Config = c.config;
    StartAt(c.start);
    Planet(100);
    // Zeroed after the stage and the planet are set up, so only the breaks are counted.
    changes = 0;
    Break(c.broken);
    EXPECT_EQ(OnboardingController::CurrentStage(), c.expected) << c.name;
    EXPECT_EQ(changes, c.changes) << c.name;
    // Once completed there is nothing left to reveal by mining, so the controller stops watching
    // the grid.
    EXPECT_EQ(OnboardingController::Watching(), c.expected != Stage::Completed) << c.name;
  }
}

TEST_F(OnboardingTest, ARestoredPlanetCountsFromWhereItWasRebuilt) {
  // Half the planet was mined before the restart: the share counts from the 50 cells left.
  Planet(50);
  Break(14);
  EXPECT_EQ(OnboardingController::CurrentStage(), Stage::Fresh);
  // 14 of the 50 cells is 0.28, just short of the boost's 0.30. The next cell makes 15 of 50 and
  // reaches it.
  EXPECT_NEAR(OnboardingController::MinedFraction(), 0.28, 1e-6);
  Break(1);
  EXPECT_EQ(OnboardingController::CurrentStage(), Stage::BoostRevealed);
}

// A clear moves the stage on whatever mining has done before it. The fresh player passes boost and
// prestige on the way to 100 cells, and the clear then adds FirstPlanetDone. On the second planet
// mining reveals the skills at half, and the clear moves on to the inventory.
TEST_F(OnboardingTest, ClearingPlanetsAndTheFirstChest) {
  struct Case {
    const char* name;
    Stage start;
    int broken;
    Stage expected;
    bool chest_skipped;
  };
  const Case cases[] = {
      {"first planet cleared", Stage::PrestigeRevealed, 100, Stage::FirstPlanetDone, true},
      {"first planet cleared by a fresh player", Stage::Fresh, 100, Stage::FirstPlanetDone, true},
      {"second planet passes skills to the inventory", Stage::FirstPlanetDone, 100, Stage::InventoryRevealed, false},
      {"a clear below the completing share", Stage::InventoryRevealed, 5, Stage::InventoryRevealed, false},
      {"completed stays", Stage::Completed, 100, Stage::Completed, false},
  };
  for (const Case& c : cases) {
    store_->DeleteAll();
    PlayerData::DropCache();
    StartAt(c.start);
    Planet(100);
    Break(c.broken);
    // The clear arrives by a call of its own, also in the row where only 5 cells were broken.
    OnboardingController::OnPlanetCompleted();
    EXPECT_EQ(OnboardingController::CurrentStage(), c.expected) << c.name;
    EXPECT_EQ(OnboardingController::PlanetChestSuppressed(), c.chest_skipped) << c.name;
    // Asking with PlanetChestSuppressed leaves the flag up, while consuming it answers once and
    // lowers it.
    EXPECT_EQ(OnboardingController::ConsumePlanetChestSuppression(), c.chest_skipped) << c.name;
    EXPECT_FALSE(OnboardingController::ConsumePlanetChestSuppression()) << c.name << ": consumed once";
  }
  // The next clear's chest is granted again.
  store_->DeleteAll();
  PlayerData::DropCache();
  StartAt(Stage::PrestigeRevealed);
  Planet(10);
  OnboardingController::OnPlanetCompleted();
  ASSERT_TRUE(OnboardingController::PlanetChestSuppressed());
  // The flag from the first clear is deliberately left unconsumed, so it has to be the second
  // clear that lowers it.
  Planet(10);
  OnboardingController::OnPlanetCompleted();
  EXPECT_FALSE(OnboardingController::PlanetChestSuppressed());
}

TEST_F(OnboardingTest, PlanetRevealsAndWhatTheTabsShow) {
  struct Case {
    std::int32_t sector;
    bool tournament, battle_pass, drones;
  };
  // The sector reveals one feature after the other: the tournament by 3, the battle pass by 5, the
  // drones by 10. Sector 2 shows that none of them comes early.
  for (const Case& c : {Case{2, false, false, false}, Case{3, true, false, false}, Case{5, true, true, false},
                        Case{10, true, true, true}}) {
    store_->DeleteAll();
    PlayerData::DropCache();
    // The sector has a cache apart from the player data, and both must go or the row would still
    // see the last row's sector.
    run::SectorProgress::DropCache();
    run::SectorProgress::SetCurrent(c.sector);
    // Building a planet is the moment the controller looks at the sector, so the sector has to be
    // set before it.
    Planet(10);
    EXPECT_EQ(OnboardingController::IsTournamentButtonVisible(), c.tournament) << c.sector;
    EXPECT_EQ(OnboardingController::IsBattlePassButtonVisible(), c.battle_pass) << c.sector;
    EXPECT_EQ(OnboardingController::IsDronesFeatureRevealed(), c.drones) << c.sector;
    EXPECT_EQ(OnboardingController::IsTabVisible(TabIds::Drones), c.drones) << c.sector;
  }

  struct TabCase {
    Stage stage;
    bool boost, shop_prestige, inventory, skills;
  };
  // FirstPlanetDone repeats the row before it on purpose: clearing the first planet opens no tab,
  // and the inventory waits for the skills stage.
  for (const TabCase& c : {TabCase{Stage::Fresh, false, false, false, false},
                           TabCase{Stage::BoostRevealed, true, false, false, false},
                           TabCase{Stage::PrestigeRevealed, true, true, false, false},
                           TabCase{Stage::FirstPlanetDone, true, true, false, false},
                           TabCase{Stage::SkillsRevealed, true, true, true, true},
                           TabCase{Stage::Completed, true, true, true, true}}) {
    store_->DeleteAll();
    PlayerData::DropCache();
    StartAt(c.stage);
    const int s = static_cast<int>(c.stage);
    EXPECT_EQ(OnboardingController::IsBoostVisible(), c.boost) << s;
    EXPECT_EQ(OnboardingController::IsTabVisible(TabIds::Shop), c.shop_prestige) << s;
    EXPECT_EQ(OnboardingController::IsTabVisible(TabIds::Prestige), c.shop_prestige) << s;
    EXPECT_EQ(OnboardingController::IsTabVisible(TabIds::Inventory), c.inventory) << s;
    EXPECT_EQ(OnboardingController::IsSkillsFeatureRevealed(), c.skills) << s;
    EXPECT_TRUE(OnboardingController::IsTabVisible(TabIds::Mine)) << s;
    // With no skills page closed in this save, just the completed stage shows the quests.
    EXPECT_EQ(OnboardingController::IsQuestButtonVisible(), c.stage == Stage::Completed) << s;
  }
}

TEST_F(OnboardingTest, EachStageOnTheFollowedPathPointsOnlyAtItsOwnTarget) {
  // The HUD's pointers (tab hints as the HUD derives them) for a player who followed every
  // earlier pointer: the stage that reveals a tab points at it, the skills stage at the skills,
  // the inventory stage at the chest button, nothing else.
  struct Case {
    Stage stage;
    bool prestige_tab, inventory_tab, chest_button, skills_buy, skill_activate;
  } cases[] = {
      {Stage::Fresh, false, false, false, false, false},
      {Stage::BoostRevealed, false, false, false, false, false},
      {Stage::PrestigeRevealed, true, false, false, false, false},
      {Stage::FirstPlanetDone, false, false, false, false, false},
      {Stage::SkillsRevealed, false, true, false, true, false},
      {Stage::InventoryRevealed, false, false, true, false, false},
      {Stage::Completed, false, false, false, false, false},
  };
  // A tab gets a hint while it is visible and was never opened, and none at all once onboarding is
  // skipped.
  auto tab_hint = [](TabIds t) {
    return !OnboardingController::Skipped() && OnboardingController::IsTabVisible(t) &&
           !PlayerData::HasOpenedTab(static_cast<std::int32_t>(t));
  };
  for (const Case& c : cases) {
    store_->DeleteAll();
    PlayerData::DropCache();
    // Setting the stage alone would leave the earlier tabs unopened. At FirstPlanetDone the
    // prestige tab would then still be hinted, and the row expects no pointer there.
    OnboardingController::SeedFollowedPathTo(c.stage);
    const int s = static_cast<int>(c.stage);
    EXPECT_EQ(OnboardingController::CurrentStage(), c.stage) << s;
    EXPECT_EQ(tab_hint(TabIds::Prestige) || OnboardingController::ShouldPointPrestigeTab(), c.prestige_tab) << s;
    // One column covers both pointers, since either of them leads the player to the same tab.
    EXPECT_EQ(OnboardingController::ShouldPointSkillsTab() || OnboardingController::ShouldPointInventoryTab(), c.inventory_tab) << s;
    EXPECT_EQ(OnboardingController::ShouldPointChestButton(), c.chest_button) << s;
    EXPECT_EQ(OnboardingController::ShouldPointSkillsBuy(), c.skills_buy) << s;
    EXPECT_EQ(OnboardingController::ShouldPointSkillActivate(), c.skill_activate) << s;
    // The equip and satellite pointers belong to no stage by itself, so they must stay off in all
    // seven rows.
    EXPECT_FALSE(OnboardingController::ShouldPointSkillsEquipBest()) << s;
    EXPECT_FALSE(OnboardingController::ShouldPointInventoryEquipBest()) << s;
    EXPECT_FALSE(tab_hint(TabIds::Drones) || OnboardingController::ShouldPointSatellites()) << s;
  }
}

TEST_F(OnboardingTest, ScreenEventsSetTheirFlagsOnceAndPointOn) {
  StartAt(Stage::InventoryRevealed);
  EXPECT_TRUE(OnboardingController::ShouldPointChestButton());
  EXPECT_FALSE(OnboardingController::ShouldPointInventoryTab());
  OnboardingController::NotifyChestOpeningClosed();
  // The second call finds the flag already set and must not raise Changed again, or each closing
  // would refresh the screens.
  OnboardingController::NotifyChestOpeningClosed();
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(OnboardingController::ShouldPointChestButton());
  // The chest has to be opened before there is gear to equip, so closing it is what hands the
  // pointer from the chest button to the tab.
  EXPECT_TRUE(OnboardingController::ShouldPointInventoryTab());
  OnboardingController::NotifyInventoryEquipBestPressed();
  EXPECT_FALSE(OnboardingController::ShouldPointInventoryEquipBest());

  // The skills tutorial: free roll, equip, activate.
  EXPECT_TRUE(OnboardingController::ShouldPointSkillsBuy());
  EXPECT_TRUE(OnboardingController::IsFreeSummonAvailable());
  // Using the free roll both withdraws it and moves the pointer on to equipping.
  OnboardingController::MarkFreeSummonUsed();
  EXPECT_FALSE(OnboardingController::IsFreeSummonAvailable());
  EXPECT_TRUE(OnboardingController::ShouldPointSkillsEquipBest());
  EXPECT_FALSE(OnboardingController::ShouldPointSkillActivate());
  // Written straight to the player data, in place of the press on the skills page that would
  // normally set it.
  PlayerData::SetOnboardingSkillEquipDone();
  EXPECT_TRUE(OnboardingController::ShouldPointSkillActivate());
  // Equipping already finishes the tutorial, even though the pointer at the activate button stays
  // until a skill is fired.
  EXPECT_TRUE(OnboardingController::IsSkillsTutorialDone());
  OnboardingController::NotifySkillActivated();
  EXPECT_FALSE(OnboardingController::ShouldPointSkillActivate());

  // Closing the skills page reveals the quests from the skills stage on.
  OnboardingController::NotifySkillsPageClosed();
  // The stage is still InventoryRevealed, so it is the closed page and not the stage that shows
  // the quests here.
  EXPECT_TRUE(OnboardingController::IsQuestButtonVisible());
}

TEST_F(OnboardingTest, ALaterGalaxyReadsAsCompleted) {
  Prefs().SetInt(run::SectorProgress::kGalaxyKey, 2);
  // The galaxy was written behind the back of SectorProgress, so its cache has to go before the
  // new value can be read.
  run::SectorProgress::DropCache();
  ASSERT_EQ(run::SectorProgress::Galaxy(), 2);
  EXPECT_TRUE(OnboardingController::Skipped());
  EXPECT_EQ(OnboardingController::CurrentStage(), Stage::Completed);
  // The skip changes how the stage is read and not what is saved.
  EXPECT_EQ(PlayerData::OnboardingStage(), 0) << "the stored stage stays";
  EXPECT_TRUE(OnboardingController::IsTabVisible(TabIds::Shop));
  EXPECT_TRUE(OnboardingController::IsTabVisible(TabIds::Prestige));
  EXPECT_FALSE(OnboardingController::IsFreeSummonAvailable());
  EXPECT_FALSE(OnboardingController::ShouldPointChestButton());
  EXPECT_FALSE(OnboardingController::ShouldPointSkillsTab());
  // Nothing is watched while skipped.
  Planet(100);
  EXPECT_FALSE(OnboardingController::Watching());
}

// Every stored stage under each way of skipping: a skip reads as completed whatever is stored,
// and the reveals follow the stage read, not the stored one.
TEST_F(OnboardingTest, EachSkipReadsAsCompletedOverEveryStoredStage) {
  enum class Skip { None, LaterGalaxy, DevFlag, ShowEverything };
  // The stored stage only moves on, so it is the outer loop.
  for (int stored = 0; stored <= 6; ++stored) {
    StartAt(static_cast<Stage>(stored));
    ASSERT_EQ(PlayerData::OnboardingStage(), stored);
    for (Skip skip : {Skip::None, Skip::LaterGalaxy, Skip::DevFlag, Skip::ShowEverything}) {
      // Written for each row and not just for the later galaxy, so that the galaxy of one row does
      // not make the next read as skipped.
      Prefs().SetInt(run::SectorProgress::kGalaxyKey, skip == Skip::LaterGalaxy ? 2 : 1);
      run::SectorProgress::DropCache();
      OnboardingController::Installed.dev_skip = [skip] { return skip == Skip::DevFlag; };
      OnboardingController::Installed.show_everything = [skip] { return skip == Skip::ShowEverything; };
      const Stage read = skip == Skip::None ? static_cast<Stage>(stored) : Stage::Completed;
      const std::string s = "stored " + std::to_string(stored) + ", skip " + std::to_string(static_cast<int>(skip));
      EXPECT_EQ(OnboardingController::CurrentStage(), read) << s;
      // The reveals compare stages by order, so the order of the enum's values matters and a new
      // stage has to be put in at its proper place.
      EXPECT_EQ(OnboardingController::IsBoostVisible(), read >= Stage::BoostRevealed) << s;
      EXPECT_EQ(OnboardingController::IsSkillsFeatureRevealed(), read >= Stage::SkillsRevealed) << s;
      EXPECT_EQ(OnboardingController::IsTabVisible(TabIds::Prestige), read >= Stage::PrestigeRevealed) << s;
    }
  }
  Prefs().SetInt(run::SectorProgress::kGalaxyKey, 1);
  run::SectorProgress::DropCache();
}

// EnsureInit is expected to write the flags into the save, unlike the other skips, which only
// change what is read. It also reports the skip once.
TEST_F(OnboardingTest, ShowEverythingWritesEverythingCompleted) {
  OnboardingController::Installed.show_everything = [] { return true; };
  int skipped = 0;
  OnboardingController::Installed.track_skipped = [&] { ++skipped; };
  OnboardingController::EnsureInit();
  // Removed before the checks, so nothing below can be answered by the hook in place of the stored
  // flags.
  OnboardingController::Installed.show_everything = nullptr;
  EXPECT_EQ(skipped, 1);
  EXPECT_EQ(PlayerData::OnboardingStage(), 6);
  EXPECT_TRUE(PlayerData::OnboardingQuestsRevealed());
  EXPECT_TRUE(PlayerData::OnboardingTournamentRevealed());
  EXPECT_TRUE(PlayerData::OnboardingBattlePassRevealed());
  EXPECT_TRUE(PlayerData::OnboardingDronesRevealed());
  EXPECT_TRUE(PlayerData::OnboardingInvChestOpened());
  EXPECT_TRUE(PlayerData::OnboardingPrestigeChainDone());
  EXPECT_FALSE(PlayerData::OnboardingFreeSummonUsed()) << "the free roll is left as it was";
}

// The prestige chain over a catalogue of `general` general upgrades and weapon sets for `weapons`.
PrestigeConfig Catalogue(int general, std::vector<std::int32_t> weapons, int slots = 3) {
  PrestigeConfig cfg;
  // The chain asks how many upgrades and slots there are, so default entries are enough.
  cfg.GeneralUpgrades.resize(static_cast<std::size_t>(general));
  for (std::int32_t kind : weapons) {
    PrestigeConfig::WeaponUpgradeSet set;
    set.Weapon = kind;
    set.Upgrades.resize(static_cast<std::size_t>(slots));
    cfg.WeaponUpgrades.push_back(set);
  }
  return cfg;
}

TEST_F(OnboardingTest, ThePrestigeChainWalksItsSteps) {
  // PrestigeSystem keeps just a pointer to this, so it has to stay in scope for as long as the
  // chain is read.
  const PrestigeConfig cfg = Catalogue(3, {0, 1});
  PrestigeSystem::Config = &cfg;
  EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), PrestigeChainStep::None) << "not started";
  // The chain needs its start flag: with a full catalogue in place the step was still None on the
  // line before.
  PlayerData::SetOnboardingPrestigeChainStarted();
  const auto laser = static_cast<AttackKind>(OnboardingController::PrestigeChainWeapon());
  ASSERT_EQ(laser, AttackKind::Basic);

  EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), PrestigeChainStep::RevealUpgrade);
  EXPECT_TRUE(OnboardingController::IsFreeGeneralSummonAvailable());
  EXPECT_TRUE(OnboardingController::ShouldPointPrestigeTab());
  // Each step is worked out from saved progress and not counted on its own. One unlock leads to
  // buying, one level to the weapon unlock, one weapon unlock to the slot, and a bought slot ends
  // the chain.
  PlayerData::IncrementPrestigeUpgradeUnlockCount();
  EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), PrestigeChainStep::BuyUpgrade);
  EXPECT_TRUE(OnboardingController::ShouldPointPrestigeUpgradeRow());
  PlayerData::SetPrestigeUpgradeLevel(0, 1);
  EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), PrestigeChainStep::UnlockWeapon);
  EXPECT_TRUE(OnboardingController::IsFreeWeaponSummonAvailable());
  EXPECT_TRUE(OnboardingController::ShouldPointWeaponUpgradesButton());
  PlayerData::IncrementWeaponMetaUnlockCount();
  EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), PrestigeChainStep::BuyWeaponSlot);
  EXPECT_TRUE(OnboardingController::ShouldPointPrestigeWeaponCard(0));
  // Only the first slot of the chain's own weapon is pointed at; its second slot and the other
  // weapon's card stay bare.
  EXPECT_TRUE(OnboardingController::ShouldPointPrestigeWeaponSlot(0, 0));
  EXPECT_FALSE(OnboardingController::ShouldPointPrestigeWeaponSlot(0, 1));
  EXPECT_FALSE(OnboardingController::ShouldPointPrestigeWeaponCard(1));
  PlayerData::SetWeaponBoughtCount(laser, 1);
  changes = 0;
  // With no step left, this stores the chain as done and raises Changed once. The counter was
  // zeroed just before, so the earlier steps don't count.
  OnboardingController::RefreshPrestigeChainDone();
  EXPECT_TRUE(PlayerData::OnboardingPrestigeChainDone());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(OnboardingController::IsPrestigeChainActive());
}

// A step that the catalogue gives no target for is passed over, as a pointer at nothing would hold
// the player there for good. Without general upgrades the chain opens at the weapon unlock, and
// without any catalogue there is no step at all.
TEST_F(OnboardingTest, AChainStepWhoseTargetCannotExistCountsAsDone) {
  struct Case {
    const char* name;
    std::optional<PrestigeConfig> cfg;
    PrestigeChainStep first;
  };
  const Case cases[] = {
      {"no catalogue at all", std::nullopt, PrestigeChainStep::None},
      {"no general upgrades", Catalogue(0, {0}), PrestigeChainStep::UnlockWeapon},
      {"no weapon sets", Catalogue(2, {}), PrestigeChainStep::RevealUpgrade},
      {"no set for the chain weapon", Catalogue(0, {1, 2}), PrestigeChainStep::UnlockWeapon},
      {"a chain weapon set without slots", Catalogue(0, {0}, 0), PrestigeChainStep::UnlockWeapon},
  };
  for (const Case& c : cases) {
    store_->DeleteAll();
    PlayerData::DropCache();
    // Points into the table of cases, so the pointer is cleared again before the table goes out of
    // scope.
    PrestigeSystem::Config = c.cfg ? &*c.cfg : nullptr;
    PlayerData::SetOnboardingPrestigeChainStarted();
    EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), c.first) << c.name;
    // Walk whatever steps the catalogue allows; the chain must end.
    PlayerData::IncrementPrestigeUpgradeUnlockCount();
    // The progress of all four steps is written in every row, including steps the catalogue does
    // not have, and each row must still end in None.
    PlayerData::SetPrestigeUpgradeLevel(0, 1);
    PlayerData::IncrementWeaponMetaUnlockCount();
    PlayerData::SetWeaponBoughtCount(AttackKind::Basic, 1);
    EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), PrestigeChainStep::None) << c.name;
    OnboardingController::RefreshPrestigeChainDone();
    EXPECT_TRUE(PlayerData::OnboardingPrestigeChainDone()) << c.name;
  }
  PrestigeSystem::Config = nullptr;
}

TEST_F(OnboardingTest, TheDeveloperSkipHoldsTheChainBack) {
  // An empty catalogue leaves no step, which would normally count as finished. That makes it the
  // hardest case for the skip, which must keep the done flag from being stored.
  const PrestigeConfig cfg = Catalogue(0, {});
  PrestigeSystem::Config = &cfg;
  OnboardingController::Installed.dev_skip = [] { return true; };
  PlayerData::SetOnboardingPrestigeChainStarted();
  EXPECT_EQ(OnboardingController::CurrentPrestigeChainStep(), PrestigeChainStep::None);
  OnboardingController::RefreshPrestigeChainDone();
  EXPECT_FALSE(PlayerData::OnboardingPrestigeChainDone()) << "the skip is not a finished chain";
  EXPECT_TRUE(OnboardingController::Skipped());
}

TEST_F(OnboardingTest, TheRunsEventsDriveItAfterInit) {
  // From here on the controller listens to the run's signals, so the clear below is emitted by the
  // run and not passed to the controller by hand.
  OnboardingController::EnsureInit();
  StartAt(Stage::PrestigeRevealed);
  Planet(10);
  Break(10);
  run::PlanetMiningSetup::PlanetCompleted.Emit();
  EXPECT_EQ(OnboardingController::CurrentStage(), Stage::FirstPlanetDone);
  // Leaving galaxy 1 makes every screen refresh: onboarding now reads as completed.
  changes = 0;
  // Unlocking and travelling together must give one refresh, so the expected count would catch a
  // signal raised for both.
  run::SectorProgress::UnlockGalaxy(2);
  run::SectorProgress::TravelTo(2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(OnboardingController::CurrentStage(), Stage::Completed);
}

TEST_F(OnboardingTest, TheShippedSharesLoadAndOddOnesFallBack) {
  // Reads the real asset file, so changing a shipped share means changing the number here as well.
  const OnboardingConfig shipped = progression::LoadOnboardingConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  EXPECT_FLOAT_EQ(shipped.BoostRevealPercent, 30);
  EXPECT_FLOAT_EQ(shipped.PrestigeRevealPercent, 70);
  EXPECT_FLOAT_EQ(shipped.SkillsRevealPercent, 50);
  EXPECT_FLOAT_EQ(shipped.CompletePercent, 10);
  // The boost shows before prestige on the same planet.
  EXPECT_LT(shipped.BoostRevealPercent, shipped.PrestigeRevealPercent);

  const std::string dir = std::string(ORV_BINARY_DIR) + "/onboarding_config_test";
  std::filesystem::create_directories(dir + "/progression");
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded. A share of 150 percent could never be reached and falls back to 30, while the valid 5
  // beside it is kept: each value is judged alone.
  std::ofstream(dir + "/progression/onboarding.json") << R"({"BoostRevealPercent": 150, "CompletePercent": 5})";
  const OnboardingConfig odd = progression::LoadOnboardingConfig(dir);
  EXPECT_FLOAT_EQ(odd.BoostRevealPercent, 30);
  EXPECT_FLOAT_EQ(odd.CompletePercent, 5);
  // A folder without the file gives the built-in shares and no failure.
  EXPECT_FLOAT_EQ(progression::LoadOnboardingConfig(dir + "/missing").PrestigeRevealPercent, 70);
}

// The scene's install answers the weapon list's onboarding questions and takes them back with its
// handles, so a second scene never finds the first one's answers.
TEST_F(OnboardingTest, TheSceneInstallAnswersTheWeaponListAndItsHandlesTakeTheAnswersBack) {
  features::GameplayParts::ShellServices shell;
  shell.skip_onboarding = [] { return true; };
  StartAt(Stage::PrestigeRevealed);
  {
    // The answers last as long as these handles, so the inner block stands for the life of one
    // scene.
    HookHandles held = progression::InstallOnboardingAndOffline(nullptr, nullptr, shell);
    ASSERT_TRUE(weapons::WeaponRowView::OnboardingSkipped.Installed());
    ASSERT_TRUE(weapons::WeaponListPage::OnboardingStage.Installed());
    EXPECT_TRUE(weapons::WeaponRowView::OnboardingSkipped());
    // Compared with the controller's own reading and not with the stored stage, since the list
    // must follow whatever the controller reports.
    EXPECT_EQ(weapons::WeaponListPage::OnboardingStage(), static_cast<int>(OnboardingController::CurrentStage()));
  }
  // Without the call brackets this asks whether a handler is installed; it does not call one.
  EXPECT_FALSE(weapons::WeaponRowView::OnboardingSkipped);
  EXPECT_FALSE(weapons::WeaponListPage::OnboardingStage);
}

// The run reaches onboarding through the floor: the planet it announces, and at start-up the planet
// already standing. With nothing installed no planet is watched.
TEST_F(OnboardingTest, HearsThePlanetThroughTheRunsSeam) {
  struct Case {
    const char* name;
    bool standing_at_init;  // the run answers the current planet before onboarding starts
    bool announced;         // the run announces the planet after onboarding started
    float fraction;         // after 3 of 10 cells break
    Stage expected;
  };
  const Case cases[] = {
      {"no run installed: nothing watched", false, false, 0.0f, Stage::Fresh},
      {"a planet standing at start-up is watched", true, false, 0.3f, Stage::BoostRevealed},
      {"an announced planet is watched", false, true, 0.3f, Stage::BoostRevealed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnboardingController::Reset();
    StartAt(Stage::Fresh);
    // Built by hand because Planet would tell the controller directly, and this test is about the
    // planet reaching it through the hooks.
    auto grid = std::make_unique<run::MiningGrid>(10);
    std::vector<double> hp(100, 0.0);
    for (int i = 0; i < 10; ++i) hp[static_cast<std::size_t>(i)] = 1;
    SubtractiveRandom rng(1);
    grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    // Stays empty in rows without a standing planet. Declared after the grid, so the handler that
    // refers to the grid is taken back before the grid is destroyed.
    HookHandle current;
    if (c.standing_at_init)
      current = LivePlanetHooks::CurrentHandler.Install([g = grid.get()] { return LivePlanet{g, nullptr}; });
    // Start-up is when the controller asks for the planet already standing, so the handler must be
    // in place before this and the announcement must come after it.
    OnboardingController::EnsureInit();
    if (c.announced) LivePlanetHooks::Built.Emit(LivePlanet{grid.get(), nullptr});
    for (int x = 0; x < 3; ++x) grid->ForceDestroy(x, 0);
    // Three of ten solid cells make 0.3, just enough for the boost. With no planet heard of, the
    // same breaks leave the share at 0.
    EXPECT_FLOAT_EQ(static_cast<float>(OnboardingController::MinedFraction()), c.fraction);
    EXPECT_EQ(OnboardingController::CurrentStage(), c.expected);
    // Ends the watch while the grid still exists, since the grid belongs to this iteration.
    OnboardingController::Reset();
  }
}

}  // namespace
}  // namespace orv::test
