/*
 * Feeds the main game's happenings into GameAnalytics: the constructor subscribes to signals and
 * fills tracking hooks, and the handlers read what an event needs of the player's state as it
 * happens. Signal connections gather in subs_ and hook installs in hooks_, and both end with the
 * object. The QuestSystem::Track callbacks and game_.progress are plain assignments, so the
 * destructor clears them by hand. Registered contributors are run once, during construction, so
 * one registered later isn't heard by an object that already exists.
 */
#include "game/analytics/hooks/main_game_tracking.h"

#include "game/analytics/analytics_ids.h"
#include "game/items/blueprint_system.h"
#include "game/items/chest_controller.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/offline_earnings.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_system.h"
#include "game/progression/quests/quest_system.h"
#include "game/mining/sector_progress.h"
#include "game/seams/live_planet_hooks.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/hud/tab_bar_ui.h"

namespace orv {

using progression::OnboardingController;

namespace {
// Built on first use, so registration objects at namespace scope in other source files can add to
// it whatever the order of static initialisation.
std::vector<MainGameTracking::Contributor>& Contributors() {
  static std::vector<MainGameTracking::Contributor> contributors;
  return contributors;
}
}  // namespace

void MainGameTracking::Register(Contributor contributor) { Contributors().push_back(std::move(contributor)); }

GameAnalytics::Progress MainGameTracking::ReadProgress() {
  GameAnalytics::Progress p;
  p.stage = PlayerData::OnboardingStage();
  p.skip_steps = OnboardingController::DevSkipOnboarding();
  auto add = [&p](bool on, const char* feature) {
    if (on) p.revealed.emplace_back(feature);
  };
  add(PlayerData::OnboardingDronesRevealed(), "drones");
  add(PlayerData::OnboardingTournamentRevealed(), "tournament");
  add(PlayerData::OnboardingBattlePassRevealed(), "battle_pass");
  add(PlayerData::OnboardingQuestsRevealed(), "daily_quests");
  // The section also counts without the onboarding chest from stage 5 on, once a chest has been
  // opened: stage 5 with 0 opened adds nothing, with 1 it does.
  add(PlayerData::OnboardingInvChestOpened() || (p.stage >= 5 && Metrics::Get("lifetime_chests_opened") > 0),
      "inventory_section");
  add(run::SectorProgress::HighestUnlockedGalaxy() > 1, "galaxy");
  // The hook may have no answer installed, so it is tested before the call; unanswered counts as
  // not revealed.
  const auto& satellites = OnboardingController::Installed.satellites_unlocked;
  add(satellites && satellites(), "satellites");
  return p;
}

std::string MainGameTracking::WeaponLevels() {
  std::vector<std::pair<std::int32_t, std::int32_t>> owned;
  for (const AttackState& a : PlayerData::GetOwnedAttacksOrdered())
    owned.emplace_back(static_cast<std::int32_t>(a.Kind), a.Level);
  return AnalyticsIds::WeaponLevels(owned);
}

MainGameTracking::MainGameTracking(GameAnalytics& game) : game_(game) {
  game_.progress = &ReadProgress;
  auto catch_up = [this] { game_.CatchUpProgress(ReadProgress()); };

  // GameplayStarted comes before the catch-up, because progress is reported only once gameplay has
  // started; the other way round, the first planet's catch-up would be lost.
  subs_.push_back(LivePlanetHooks::Built.Connect([this, catch_up](const LivePlanet&) {
    game_.GameplayStarted();
    catch_up();
  }));
  // Raised before the sector advances: the cleared planet is still the current one.
  subs_.push_back(LivePlanetHooks::Completed.Connect([this] {
    const std::int32_t g = run::SectorProgress::Galaxy();
    // With a best of 7, clearing planet 8 is a first clear and clearing 5 is not. Read after the
    // advance, a replay of 7 would look like 8 and pass as a first clear.
    game_.PlanetCompleted({PlayerData::EquippedSkillCount(),
                           run::SectorProgress::Current() > run::SectorProgress::BestCompletedIn(g), WeaponLevels()});
  }));
  // An unlock can be what makes ReadProgress list "galaxy", so the catch-up runs here too, after
  // the unlock's own event.
  subs_.push_back(LivePlanetHooks::GalaxyUnlocked.Connect([this, catch_up](std::int32_t galaxy) {
    game_.GalaxyUnlocked(galaxy);
    catch_up();
  }));
  subs_.push_back(gameui::TabBarUI::TabChanged.Connect([this](gameui::TabIds tab) {
    if (tab == gameui::TabIds::Shop) game_.FeatureUsed("store_open");
  }));
  subs_.push_back(items::ChestController::Opened.Connect(
      [this](ChestType type, const std::string& source, const std::vector<items::ChestRewardEntry>& rewards,
             std::int32_t gem_cost) {
        std::vector<GameAnalytics::ChestEntry> entries;
        // Rewards without Data are kept with rarity 0, so they still count as entries of the
        // chest.
        for (const auto& r : rewards)
          entries.push_back({r.Data != nullptr, r.IsBlueprint, r.Data ? static_cast<std::int32_t>(r.Data->Rarity) : 0});
        game_.ChestOpened(static_cast<std::int32_t>(type), source, entries, gem_cost, PlayerData::PendingChestCount());
      }));
  subs_.push_back(items::BlueprintSystem::Crafted.Connect([this](const std::string& id) { game_.BlueprintCrafted(id); }));
  // The connections are moved out of the returned vector into subs_, which ties them to this
  // object instead of to that temporary.
  for (const Contributor& contributor : Contributors())
    for (ScopedConnection& c : contributor(game_)) subs_.push_back(std::move(c));

  hooks_ += PrestigeSystem::Installed.track_prestige.Install([this](std::int64_t gained, std::int32_t planet,
                                                                     std::int32_t galaxy) {
    game_.PrestigeCompleted(gained, planet, galaxy, WeaponLevels());
  });
  hooks_ += PrestigeSystem::Installed.track_travel.Install(
      [this](std::int32_t from, std::int32_t to, bool paid) { game_.GalaxyTravel(from, to, paid); });
  hooks_ += OfflineEarnings::Installed.track_claim.Install(
      [this](const OfflineGrant& grant, const BigDouble& paid, bool doubled, const std::string& claim_type) {
        // Filled by position, so the order must follow OfflineClaim's fields; the two upgrade
        // levels have the same type, and swapping them would still compile.
        game_.OfflineEarningClaimed({grant.SecondsAway, grant.Capped, paid.ToDouble(), doubled, claim_type,
                                     grant.DurationUpgradeLevel, grant.IncomeUpgradeLevel});
      });
  hooks_ += OnboardingController::Installed.track_skipped.Install([this] { game_.OnboardingSkipped(); });
  hooks_ += progression::BattlePassSystem::Installed.feature_used.Install(
      [this](const std::string& feature) { game_.FeatureUsed(feature); });
  // Track holds one callback per event, so assigning here replaces whatever was set before.
  progression::QuestSystem::Track.daily_quest_claimed = [this](const std::string& id, std::int32_t claimed) {
    game_.DailyQuestClaimed(id, claimed);
  };
  progression::QuestSystem::Track.feature_used = [this](const std::string& f) { game_.FeatureUsed(f); };
}

MainGameTracking::~MainGameTracking() {
  // The Track callbacks capture this object and must not outlive it. The reset clears every
  // callback whoever set it, so destroy the old tracker before building the next.
  progression::QuestSystem::Track = {};
  game_.progress = nullptr;
}

}  // namespace orv
