// The main game's events raised where they happen: each case is a player action (or the signal or
// tracking hook its feature raises for it) and the events it must send, with their own parameters.
#include <gtest/gtest.h>

#include <functional>

#include "game/analytics/analytics_ids.h"
#include "game/analytics/hooks/main_game_tracking.h"
#include "game/items/blueprint_system.h"
#include "game/items/chest_controller.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_system.h"
#include "game/progression/quests/quest_system.h"
#include "game/mining/sector_progress.h"
#include "game/run/views/planet_mining_setup.h"
#include "game/supernova/exotic/exotic_system.h"
#include "game/supernova/supernova_system.h"
#include "game/hud/tab_bar_ui.h"
#include "game_analytics_fixture.h"

namespace orv {
namespace {

using progression::OnboardingController;
using Events = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The base fixture supplies g, the analytics object under test, and service, which collects the
// events it sends. This class adds a MainGameTracking built on g, so a test drives the game
// through its setters, signals and installed hooks and then reads what reached service. Time moves
// when a test assigns playtime. Steps are written as rows that Check runs in sequence through
// After. Some of the state touched is static, so SetUp and TearDown drop the sector cache, and
// TearDown also empties the onboarding hooks, before the next test starts.
class MainGameTrackingTest : public GameAnalyticsTest {
 protected:
  // The base SetUp has to come first because the lines after it dereference g.
  void SetUp() override {
    GameAnalyticsTest::SetUp();
    run::SectorProgress::DropCache();
    // The lambda reads the field at the time of the call, so a test that assigns playtime changes
    // the time for the next event without installing the hook again.
    g->playtime_sec = [this] { return playtime; };
    g->lifetime_planets_completed = [] { return Metrics::Get("lifetime_planets_completed"); };
    // Built last, once g has its figures and the cached sector progress is gone, so the tracking
    // starts from this test's state.
    tracking = std::make_unique<MainGameTracking>(*g);
  }
  // Undoes SetUp from the newest object back: the tracking was built on *g, so it goes before the
  // base TearDown runs. The onboarding hooks are emptied afterwards, because a test may have left
  // its own dev_skip in them.
  void TearDown() override {
    tracking.reset();
    OnboardingController::Installed = {};
    run::SectorProgress::DropCache();
    GameAnalyticsTest::TearDown();
  }
  // What an action sent: every event's name and own parameters.
  Events After(const std::function<void()>& action) {
    // The start is kept as an index, since the vector may reallocate while the action appends to
    // it. An action must not clear service.events: the loop would then start past the new events
    // and miss them.
    const std::size_t from = service.events.size();
    action();
    Events out;
    for (std::size_t i = from; i < service.events.size(); ++i)
      out.emplace_back(service.events[i].name, Own(service.events[i]));
    return out;
  }
  // One row of a test: a label printed on failure, the action to run, and the exact events it must
  // send in order. An empty expected list asserts that the action sends nothing.
  struct Case {
    const char* what;
    std::function<void()> action;
    Events expected;
  };
  // Rows run in order on the same game state, so a row may depend on those above it and moving one
  // can change its result. The expected values are computed while the table is being built, before
  // the first action runs.
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(After(c.action), c.expected) << c.what;
  }
  // Static, so that a row can name it directly as its action without capturing the fixture.
  static void Built() { LivePlanetHooks::Built.Emit(LivePlanet{}); }

  std::int64_t playtime = 0;
  std::unique_ptr<MainGameTracking> tracking;
};

TEST_F(MainGameTrackingTest, OnboardingStepsAndRevealsAreCaughtUpInOrderOnceGameplayStarted) {
  // The steps reported so far decide what a row sends: after stage 1, a jump to 4 sends steps 2, 3
  // and 4, and a later 9 sends just 5 and 6, because 6 is the last step. The final row repeats the
  // build signal to show that nothing is sent twice.
  Check({
      {"before the first build nothing is reported", [] { PlayerData::SetOnboardingStage(0); }, {}},
      {"the first build reports the fresh install's first step", Built,
       {{"onboarding_step", {"step_index=0", "step_name=gameplay_started"}}}},
      {"one stage", [] { PlayerData::SetOnboardingStage(1); },
       {{"onboarding_step", {"step_index=1", "step_name=boost_revealed"}}}},
      {"a jump reports every step between", [] { PlayerData::SetOnboardingStage(4); },
       {{"onboarding_step", {"step_index=2", "step_name=prestige_revealed"}},
        {"onboarding_step", {"step_index=3", "step_name=first_planet_done"}},
        {"onboarding_step", {"step_index=4", "step_name=skills_revealed"}}}},
      {"a reveal flag", [] { PlayerData::SetOnboardingQuestsRevealed(); },
       {{"feature_revealed", {"feature=daily_quests", "reveal_order=1"}}}},
      {"a stage past the last step stops at it", [] { PlayerData::SetOnboardingStage(9); },
       {{"onboarding_step", {"step_index=5", "step_name=inventory_revealed"}},
        {"onboarding_step", {"step_index=6", "step_name=completed"}}}},
      {"a galaxy unlocked by a clear, then its reveal",
       [] {
         // The unlock is stored before the signal goes out. The reveal takes order 2 because
         // daily_quests has already taken 1.
         run::SectorProgress::UnlockGalaxy(2);
         run::PlanetMiningSetup::GalaxyUnlocked.Emit(2);
       },
       {{"galaxy_unlocked", {"unlocked_galaxy=2"}}, {"feature_revealed", {"feature=galaxy", "reveal_order=2"}}}},
      {"a later build reports nothing new", Built, {}},
  });
}

TEST_F(MainGameTrackingTest, AnInstallThatProgressedBeforeIsNotReportedBackwardsAndTheSkipFlagKeepsOnlyReveals) {
  // Both calls come before the first build, so stage 3 and the drones reveal become the starting
  // point. That is why the next stage sends step 4 alone.
  PlayerData::SetOnboardingStage(3);
  PlayerData::SetOnboardingDronesRevealed();
  Check({
      {"the state at the first build counts as reported", Built, {}},
      {"the next step", [] { PlayerData::SetOnboardingStage(4); },
       {{"onboarding_step", {"step_index=4", "step_name=skills_revealed"}}}},
  });
  // With the flag on, stage 6 passes without steps 5 and 6, while the reveal still goes out. Its
  // order is 2 because the drones revealed before the build count as the first.
  OnboardingController::Installed.dev_skip = [] { return true; };
  Check({{"skipped: reveals, no steps",
          [] {
            PlayerData::SetOnboardingStage(6);
            PlayerData::SetOnboardingBattlePassRevealed();
          },
          {{"feature_revealed", {"feature=battle_pass", "reveal_order=2"}}}}});
  // The skip is recorded while the flag is still on. Turning the flag off then must not bring back
  // the steps that were held: stage 7 would otherwise have 5 and 6 to catch up on.
  OnboardingController::Installed.track_skipped();
  OnboardingController::Installed.dev_skip = [] { return false; };
  Check({{"a skipped onboarding is never reported afterwards", [] { PlayerData::SetOnboardingStage(7); }, {}}});
}

TEST_F(MainGameTrackingTest, PlanetsPrestigesAndTravelCarryTheirCountersAndGlobals) {
  // Must be set before the first build: with 4 planets already completed, the one being mined is
  // number 5.
  Metrics::Add("lifetime_planets_completed", 4);
  Built();
  // Drops what the build itself sent, such as the first onboarding step.
  service.events.clear();
  playtime = 100;
  GameTracking::SkillActivated();
  GameTracking::SkillActivated();
  playtime = 160;
  // The build happened at playtime 0 and the clear at 160, hence a duration of 160 seconds. Both
  // skill activations fall within that planet.
  Check({
      {"a first clear", [] { run::PlanetMiningSetup::PlanetCompleted.Emit(); },
       {{"planet_completed",
         {"planet_duration_sec=160", "skill_activations=2", "skills_equipped=0", "is_first_clear=1",
          std::string("weapon_levels=") + MainGameTracking::WeaponLevels()}}}},
  });
  EXPECT_EQ(Global(Last(), "planet_global_index"), 5) << "seeded from the planets completed before";
  playtime = 400;
  // With no earlier prestige the interval runs from 0, giving 400 seconds. The activation count is
  // 0 because the clear has already used up the two activations. An earlier step of this test took
  // first_use_order 1, so the prestige gets 2.
  Check({
      {"a prestige",
       [] { PrestigeSystem::Installed.track_prestige(1234, 7, 1); },
       {{"feature_first_use", {"feature=prestige", "first_use_order=2"}},
        {"prestige_completed",
         {"prestige_number=1", "sec_since_last_prestige=400", "prestige_gained=1234",
          std::string("weapon_levels=") + MainGameTracking::WeaponLevels(), "skill_activations=0"}}}},
  });
  // The event's own planet and galaxy win over the global parameters of the same names.
  EXPECT_EQ(Global(Last(), "planet_index"), 7);
  EXPECT_EQ(Global(Last(), "galaxy_index"), 1);
  EXPECT_EQ(Global(Last(), "prestige_count"), 0) << "the count before the prestige";
  // The clear carried 5, the number of the planet just finished, and events after it carry 6.
  EXPECT_EQ(Global(Last(), "planet_global_index"), 6);
  playtime = 430;
  // Gives galaxy 1 a stored best, so the clear in the next table is no longer a first one and
  // sends is_first_clear=0.
  run::SectorProgress::SetBest(1, 99);
  // The prestige at 400 restarted the planet's timer, so a clear at 430 reports 30 seconds even
  // though no new build was signalled.
  Check({
      {"travel", [] { PrestigeSystem::Installed.track_travel(1, 2, true); },
       {{"galaxy_travel", {"from_galaxy=1", "to_galaxy=2", "with_prestige=1"}}}},
      {"a planet cleared before, timed from the prestige", [] { run::PlanetMiningSetup::PlanetCompleted.Emit(); },
       {{"planet_completed",
         {"planet_duration_sec=30", "skill_activations=0", "skills_equipped=0", "is_first_clear=0",
          std::string("weapon_levels=") + MainGameTracking::WeaponLevels()}}}},
  });
  EXPECT_EQ(Global(Last(), "prestige_count"), 1) << "later events carry the new count";
}

TEST_F(MainGameTrackingTest, RewardsClaimedAndOpenedAreReportedWithTheirFeatureFirst) {
  OfflineGrant grant;
  grant.SecondsAway = 7200;
  grant.Capped = true;
  grant.DurationUpgradeLevel = 2;
  grant.IncomeUpgradeLevel = 3;
  // The entries below hold plain pointers to these locals, which therefore have to outlive every
  // chest row. The first keeps its default rarity, which is counted as common.
  items::InventoryItemData common, epic, legendary;
  epic.Rarity = ItemRarity::Epic;
  legendary.Rarity = ItemRarity::Legendary;
  auto entry = [](const items::InventoryItemData* d, bool blueprint) {
    items::ChestRewardEntry e;
    e.Data = d;
    e.IsBlueprint = blueprint;
    return e;
  };
  // Four items, yet the separate counts add up to three: one common, one epic and one blueprint.
  // The legendary item has no count of its own and shows only in best_rarity.
  const std::vector<items::ChestRewardEntry> mixed = {entry(&common, false), entry(&epic, false),
                                                      entry(&legendary, false), entry(&legendary, true)};
  // A blueprint is left out of the rarity counts but still raises best_rarity, so epic_count is 0
  // here while the best is legendary.
  const std::vector<items::ChestRewardEntry> blueprints = {entry(&legendary, true), entry(&epic, true)};
  // An entry without a definition adds to items_count and nothing else, not even blueprint_count
  // when it is marked as a blueprint.
  const std::vector<items::ChestRewardEntry> unknown = {entry(nullptr, false), entry(nullptr, true)};
  // The returned action keeps a reference to the caller's vector and runs later, inside Check.
  // Pass a named vector, because a temporary would be destroyed before the row runs.
  auto chest = [](const std::vector<items::ChestRewardEntry>& loot, const char* source, int cost) {
    return [&loot, source, cost] { items::ChestController::Opened.Emit(ChestType::Large, source, loot, cost); };
  };
  const std::string large = "chest_type=" + AnalyticsIds::Chest(static_cast<int>(ChestType::Large));
  // The event feature_first_use precedes a feature's own event once and its order runs on across
  // features, from 1 for offline earnings to 6 for the battle pass. The complete_all row has none
  // because the login row already used that feature. In the same way chest_number counts 1, 2, 3
  // over the three chests.
  Check({
      {"offline earnings doubled by an ad",
       [&] { OfflineEarnings::Installed.track_claim(grant, BigDouble(5000.0), true, "ad"); },
       {{"feature_first_use", {"feature=offline_earnings", "first_use_order=1"}},
        {"offline_earning_claimed",
         {"seconds_away=7200", "capped=1", "amount=5000", "ad_doubled=1", "claim_type=ad", "duration_upgrade_level=2",
          "income_upgrade_level=3"}}}},
      {"a daily quest", [] { progression::QuestSystem::Track.daily_quest_claimed("login", 1); },
       {{"feature_first_use", {"feature=daily_quest_claim", "first_use_order=2"}},
        {"daily_quest_claimed", {"task_id=login", "claimed_today=1"}}}},
      {"the complete-all bonus", [] { progression::QuestSystem::Track.daily_quest_claimed("complete_all", 4); },
       {{"daily_quest_claimed", {"task_id=complete_all", "claimed_today=4"}}}},
      {"a bought chest of mixed loot", chest(mixed, "store_gems", 300),
       {{"feature_first_use", {"feature=chest_open", "first_use_order=3"}},
        {"chest_opened",
         {large, "source=store_gems", "chest_number=1", "gem_cost=300", "items_count=4", "common_count=1",
          "rare_count=0", "epic_count=1", "blueprint_count=1", "best_rarity=" + AnalyticsIds::Rarity(3),
          "queued_after=0"}}}},
      {"blueprints only", chest(blueprints, "planet_complete", 0),
       {{"chest_opened",
         {large, "source=planet_complete", "chest_number=2", "gem_cost=0", "items_count=2", "common_count=0",
          "rare_count=0", "epic_count=0", "blueprint_count=2", "best_rarity=" + AnalyticsIds::Rarity(3),
          "queued_after=0"}}}},
      {"no definitions", chest(unknown, "daily_free", 0),
       {{"chest_opened",
         {large, "source=daily_free", "chest_number=3", "gem_cost=0", "items_count=2", "common_count=0",
          "rare_count=0", "epic_count=0", "blueprint_count=0", "best_rarity=unknown", "queued_after=0"}}}},
      {"a blueprint crafted", [] { items::BlueprintSystem::Crafted.Emit("nova_hull"); },
       {{"feature_first_use", {"feature=blueprint_craft", "first_use_order=4"}},
        {"blueprint_crafted", {"item_id=nova_hull"}}}},
      {"the shop tab", [] { gameui::TabBarUI::TabChanged.Emit(gameui::TabIds::Shop); },
       {{"feature_first_use", {"feature=store_open", "first_use_order=5"}}}},
      {"another tab", [] { gameui::TabBarUI::TabChanged.Emit(gameui::TabIds::Drones); }, {}},
      {"the battle pass opened", [] { progression::BattlePassSystem::Installed.feature_used("battle_pass_open"); },
       {{"feature_first_use", {"feature=battle_pass_open", "first_use_order=6"}}}},
  });
}

TEST_F(MainGameTrackingTest, ExoticStarsAreReportedOnePerStarAndEvolutionsWithTheirChoice) {
  const AttackKind kind = ExoticSystem::CurrentWeapon();
  const std::string weapon = "weapon_id=" + AnalyticsIds::Weapon(static_cast<int>(kind));
  // These strings are read before the rows run. The rows raise signals without granting anything,
  // and the test relies on the shard count and multiplier staying as they were.
  const std::string shards = "shards=" + std::to_string(ExoticSystem::Shards(kind));
  const std::string week = "week_weapon_id=" + AnalyticsIds::Weapon(static_cast<int>(kind));
  const std::string pack = "pack_multiplier=" + fmt::ToInvariant(ExoticSystem::PackMultiplier());
  Check({
      {"two stars from one gain",
       [kind] {
         ExoticSystem::StarGained.Emit(kind, 1);
         ExoticSystem::StarGained.Emit(kind, 2);
       },
       {{"exotic_star_gained", {weapon, "star=1", shards, week, pack}},
        {"exotic_star_gained", {weapon, "star=2", shards, week, pack}}}},
      {"an evolution", [kind] { ExoticSystem::EvolutionChosen.Emit(kind, 3, 2); },
       {{"exotic_evolution_chosen", {weapon, "star=3", "option=2"}}}},
      {"a shard pack", [kind] { ExoticSystem::PackGranted.Emit("large_shard_pack", 400, kind); },
       {{"exotic_pack_purchased", {"pack_id=large_shard_pack", "shards_paid=400", weapon, pack}}}},
  });
}

TEST_F(MainGameTrackingTest, ADarkMatterPackGrantIsReportedWithWhatItPaid) {
  const std::string pack = "pack_multiplier=" + fmt::ToInvariant(SupernovaSystem::PackMultiplier());
  const std::string count = "supernova_count=" + std::to_string(PlayerData::SupernovaCount());
  Check({
      {"the pack", [] { SupernovaSystem::PackGranted.Emit(false, 1200); },
       {{"dark_matter_pack_purchased", {"pack_id=dark_matter_pack", "dark_matter_paid=1200", pack, count}}}},
  });
  // Granted through the supernova system, the multiplier sent is the one the pack now gives.
  const Events events = After([] { SupernovaSystem::GrantPack(true); });
  // The expected multiplier is read here, after GrantPack has returned, so it is the new value.
  // Reading it before the grant, as pack was, would give the old one.
  EXPECT_EQ(events, (Events{{"dark_matter_pack_purchased",
                             {"pack_id=epic_dark_matter_pack", "dark_matter_paid=0",
                              "pack_multiplier=" + fmt::ToInvariant(SupernovaSystem::PackMultiplier()), count}}}));
  // Without this check, the comparison above would also hold if the grant had changed nothing.
  EXPECT_GT(SupernovaSystem::PackMultiplier(), 1);
}

TEST_F(MainGameTrackingTest, AnUnboundedOfflineAmountIsSentAsTheLargestDouble) {
  OfflineGrant grant;
  const auto events = After([&] {
    // The amount is 1e400, beyond the range of a double, which ends near 1.8e308.
    OfflineEarnings::Installed.track_claim(grant, BigDouble::FromParts(1.0, 400), false, "free");
  });
  // Two events are expected, the feature's first use and then the claim. This is an assertion
  // because the next line indexes the second event, whose third parameter is the amount.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].second[2], "amount=" + fmt::ToInvariant(std::numeric_limits<double>::max()));
}

TEST_F(MainGameTrackingTest, ReleasingTheTrackingLeavesTheHooksFreeAndTheEventsUnsent) {
  // Destroying the object must both empty the hooks it installed and stop it from hearing signals.
  // The two checks below cover the hooks and the emitted clear covers the signals.
  tracking.reset();
  EXPECT_FALSE(PrestigeSystem::Installed.track_prestige);
  EXPECT_FALSE(progression::QuestSystem::Track.daily_quest_claimed);
  EXPECT_TRUE(After([] { run::PlanetMiningSetup::PlanetCompleted.Emit(); }).empty());
  // Stored in the fixture's own pointer, so TearDown releases this second instance like the first.
  tracking = std::make_unique<MainGameTracking>(*g);
  EXPECT_TRUE(PrestigeSystem::Installed.track_prestige) << "a later owner installs again";
}

}  // namespace
}  // namespace orv
