#pragma once
// The first hour's player and its fixture: a fresh save played by a simple player through the real
// run driver at a raised time scale. The player buys the weapon levels and unlocks it can afford,
// claims what the visible buttons offer and prestiges as the onboarding chain leads it.
#include <gtest/gtest.h>

#include <functional>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "game/progression/battle_pass/battle_pass_system.h"
#include "game/progression/onboarding/onboarding_controller.h"
#include "game/progression/prestige_system.h"
#include "game/progression/prestige_upgrades.h"
#include "game/progression/quests/quest_system.h"
#include "game/progression/quests/quest_tracker.h"
#include "game/mining/sector_progress.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/weapons/ui/weapon_purchases.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::test {

using progression::BattlePassSystem;
using progression::OnboardingController;
using progression::QuestSystem;
using progression::QuestTracker;

// 2026-12-18 10:00:00 UTC.
constexpr std::int64_t kDayMs = 1797588000000LL;

class FirstHourTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    SetNowMs(kDayMs);
    QuestSystem::ResetForTests();
    QuestTracker::ResetForTests();
    OnboardingController::Reset();
    BattlePassSystem::DropCache();
  }
  void TearDown() override {
    Time::setTimeScale(1);
    OnboardingController::Reset();
    OnboardingController::Config = nullptr;
    BattlePassSystem::DropCache();
    BattlePassSystem::SetConfig(nullptr);
    QuestTracker::ResetForTests();
    QuestSystem::ResetForTests();
    DriverTest::TearDown();
  }

  // The shipped onboarding, battle pass and run configuration on a fresh save, the run driver
  // built and its first frame run.
  void StartFreshSave() {
    const std::string assets = ORV_SOURCE_DIR "/assets";
    static const progression::OnboardingConfig onboarding = progression::LoadOnboardingConfig(assets);
    OnboardingController::Config = &onboarding;
    auto pass = std::make_shared<progression::BattlePassConfig>(progression::LoadBattlePassConfig(assets));
    ASSERT_FALSE(pass->Tiers.empty());
    BattlePassSystem::SetConfig(pass);
    auto cfg = run::MiningGameConfig::Load(assets);
    ASSERT_TRUE(cfg->Progression) << "the progression loads its tuning with the run";
    auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
    d->SetConfig(cfg);
    QuestSystem::AchievementsEnabled = true;
    OnboardingController::EnsureInit();
    Frames(1);
  }

  // Plays up to `limit` simulated seconds at a raised time scale, the player looking at the screen
  // every simulated second: `before` runs ahead of each frame's look (false ends the play), `after`
  // once the frame's look is done. Returns the simulated seconds played.
  template <class Player>
  double Play(Player& player, const std::function<bool(double)>& before, const std::function<void(double)>& after,
              double limit = 3600) {
    // Weapons fire at most once per frame, so the simulated step (1/15 s) stays under the shortest
    // fire period of the first hour; longer steps drop shots and slow the later planets.
    const float scale = 4;
    const double dt = 1.0 / 60;
    Time::setTimeScale(scale);
    double played = 0, next_look = 0;
    while (played < limit && (!before || before(played))) {
      if (played >= next_look) {
        // A look at the screen every simulated second.
        next_look = played + 1;
        player.Act();
      }
      if (after) after(played);
      Frames(1, dt);
      played += dt * scale;
    }
    return played;
  }
};

// What a player does at one look at the screen: everything affordable on the weapon list, every
// claim the visible buttons offer, and a prestige once its points pay for the next general upgrade
// step (the onboarding chain's free reveal included). Prestiging stops once the first upgrade is
// bought, so the run then climbs the planets.
class Player {
 public:
  void Act() {
    BuyWeapons();
    ClaimQuests();
    ClaimBattlePass();
    if (!first_upgrade_bought()) {
      if (PrestigeUpgrades::VisibleCount() == 0 && PrestigeUpgrades::CanSummon()) {
        const std::int64_t before = PlayerData::Prestige();
        if (PrestigeUpgrades::TrySummon(OnboardingController::IsFreeGeneralSummonAvailable()))
          reveal_paid = before - PlayerData::Prestige();
      }
      if (PrestigeUpgrades::VisibleCount() > 0) PrestigeUpgrades::TryUpgrade(0);
      if (!first_upgrade_bought() && OnboardingController::IsTabVisible(gameui::TabIds::Prestige) &&
          PrestigeSystem::CanPrestige() &&
          (prestiges == 0 || PlayerData::Prestige() + PrestigeSystem::PrestigeGainPreview(1) >= NextStepCost())) {
        PrestigeSystem::PerformPrestige(1);
        ++prestiges;
      }
    }
  }
  static bool first_upgrade_bought() {
    return PrestigeUpgrades::DefCount() > 0 && PlayerData::GetPrestigeUpgradeLevel(0) > 0;
  }

  int prestiges = 0;
  std::int64_t reveal_paid = -1;
  int quest_claims = 0;
  int pass_claims = 0;

 private:
  // Points the next step towards the first upgrade's first level costs.
  static std::int64_t NextStepCost() {
    std::int64_t cost = PrestigeUpgrades::LevelCost(0, 0);
    if (PrestigeUpgrades::VisibleCount() == 0 && !OnboardingController::IsFreeGeneralSummonAvailable())
      cost += PrestigeUpgrades::SummonCost();
    return cost;
  }
  static void BuyWeapons() { weapons::BuyAffordableWeapons(); }
  void ClaimQuests() {
    if (!OnboardingController::IsQuestButtonVisible()) return;
    for (const std::string& id : QuestSystem::TodayDailyTaskIds())
      if (QuestSystem::GetDailyView(id).Claimable && QuestSystem::ClaimDaily(id)) ++quest_claims;
  }
  void ClaimBattlePass() {
    if (!OnboardingController::IsBattlePassButtonVisible()) return;
    for (int i = BattlePassSystem::FirstClaimableIndex(); i >= 0; i = BattlePassSystem::FirstClaimableIndex()) {
      if (!BattlePassSystem::TryClaim(i, false)) return;
      ++pass_claims;
    }
  }
};

}  // namespace orv::test
