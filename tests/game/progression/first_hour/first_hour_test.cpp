// A fresh save played for its first hour by a simple player through the real run driver at a raised
// time scale: it buys the weapon levels and unlocks it can afford, claims what the visible buttons
// offer and prestiges as the onboarding chain leads it, until it has met the first daily quest, the
// first general prestige upgrade and the first battle-pass tier. The minute of each is printed.
#include <gtest/gtest.h>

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
#include "game/run/sector_progress.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/weapons/ui/pick_hand_model.h"
#include "game/weapons/ui/unlock_row_model.h"
#include "game/weapons/ui/weapon_row_model.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::test {
namespace {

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
};

// The simulated minute something first happened, or none.
struct Moment {
  std::optional<double> minute;
  void Note(double played_seconds, bool now) {
    if (now && !minute) minute = played_seconds / 60;
  }
  std::string Text() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", minute.value_or(-1));
    return minute ? buf : "never";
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
  static void BuyWeapons() {
    if (weapons::UnlockRowModel::Visible() && weapons::UnlockRowModel::ButtonInteractable() &&
        !weapons::UnlockRowModel::EventSlotsFull()) {
      weapons::PickHandModel hand(3);
      if (hand.Bind())
        for (const auto& card : hand.Cards())
          if (card.interactable && hand.OnCardTapped(card.kind) == weapons::PickHandModel::Pick::Unlocked) break;
    }
    // The cheapest affordable level first, as long as any is affordable.
    for (;;) {
      std::optional<AttackKind> pick;
      BigDouble best;
      for (const AttackState& a : PlayerData::GetOwnedAttacksOrdered()) {
        weapons::WeaponRowModel row(a.Kind);
        if (!row.Affordable()) continue;
        if (!pick || row.NextCost() < best) {
          pick = a.Kind;
          best = row.NextCost();
        }
      }
      if (!pick || !weapons::WeaponRowModel(*pick).DoUpgrade().bought) return;
    }
  }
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

TEST_F(FirstHourTest, AFreshSaveMeetsTheFirstQuestPrestigeUpgradeAndPassTierWithinAnHour) {
  const std::string assets = ORV_SOURCE_DIR "/assets";
  static const progression::OnboardingConfig onboarding = progression::LoadOnboardingConfig(assets);
  OnboardingController::Config = &onboarding;
  auto pass = std::make_shared<progression::BattlePassConfig>(progression::LoadBattlePassConfig(assets));
  ASSERT_FALSE(pass->Tiers.empty());
  BattlePassSystem::SetConfig(pass);
  auto cfg = run::MiningGameConfig::Load(assets);
  ASSERT_TRUE(cfg->Quests);
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  d->SetConfig(cfg);
  QuestSystem::AchievementsEnabled = true;
  OnboardingController::EnsureInit();
  Frames(1);
  ASSERT_TRUE(QuestTracker::Inited());
  ASSERT_GT(PrestigeUpgrades::DefCount(), 0);
  const std::vector<std::string> today = QuestSystem::TodayDailyTaskIds();
  ASSERT_FALSE(today.empty());
  const progression::BattlePassTier first_tier = BattlePassSystem::Tiers().front();

  // Weapons fire at most once per frame, so the simulated step (1/15 s) stays under the shortest
  // fire period of the first hour; longer steps drop shots and slow the later planets.
  const float scale = 4;
  const double dt = 1.0 / 60;
  const double limit = 3600;
  Time::setTimeScale(scale);
  Player player;
  Moment first_daily, first_played_daily, prestige, upgrade, tier_reached, tier_claimed;
  std::string first_played_id;
  double played = 0, next_look = 0;
  int last_planet = 0;
  auto all_met = [&] { return first_played_daily.minute && upgrade.minute && tier_claimed.minute; };
  while (played < limit && !all_met()) {
    // The flags are read before the player acts, so a claim counts at the minute it was offered.
    bool any_daily = false, played_daily = false;
    for (const std::string& id : today) {
      const progression::DailyView v = QuestSystem::GetDailyView(id);
      const bool met = v.Claimable || v.Claimed;
      any_daily = any_daily || met;
      if (id == "login" || !met) continue;
      played_daily = true;
      if (first_played_id.empty()) first_played_id = id;
    }
    first_daily.Note(played, any_daily);
    first_played_daily.Note(played, played_daily);
    tier_reached.Note(played, BattlePassSystem::IsReached(first_tier));
    if (played >= next_look) {
      // A look at the screen every simulated second.
      next_look = played + 1;
      player.Act();
    }
    prestige.Note(played, player.prestiges > 0);
    upgrade.Note(played, Player::first_upgrade_bought());
    tier_claimed.Note(played, BattlePassSystem::IsClaimed(first_tier, false));
    if (run::SectorProgress::Current() != last_planet) {
      last_planet = run::SectorProgress::Current();
      std::printf("min %5.1f  planet %d  credits this prestige %s  prestige points %lld\n", played / 60, last_planet,
                  PlayerData::CreditsThisPrestige().ToString().c_str(), static_cast<long long>(PlayerData::Prestige()));
    }
    Frames(1, dt);
    played += dt * scale;
  }
  std::printf(
      "first daily claimable at minute %s, first daily met by play (%s) at %s, first prestige at %s, first general "
      "upgrade bought at %s, first pass tier reached at %s and claimed at %s (%d prestiges, %d quest claims, %d "
      "pass claims)\n",
      first_daily.Text().c_str(), first_played_id.c_str(), first_played_daily.Text().c_str(), prestige.Text().c_str(),
      upgrade.Text().c_str(), tier_reached.Text().c_str(), tier_claimed.Text().c_str(), player.prestiges,
      player.quest_claims, player.pass_claims);
  // Every moment is noted inside the hour's loop, so a noted one is within the first hour.
  EXPECT_EQ(first_daily.minute, 0.0) << "the check-in is offered on the first frame";
  EXPECT_TRUE(first_played_daily.minute) << "no daily quest of today's set was met by play within the hour";
  EXPECT_TRUE(prestige.minute) << "the prestige tab never offered a prestige within the hour";
  EXPECT_TRUE(upgrade.minute) << "the first general prestige upgrade was not bought within the hour";
  EXPECT_TRUE(tier_reached.minute) << "the first battle-pass tier was not reached within the hour";
  EXPECT_TRUE(tier_claimed.minute) << "the first battle-pass tier was not claimed within the hour";
  EXPECT_GT(player.quest_claims, 0);
  EXPECT_EQ(player.reveal_paid, 0) << "the first reveal is the onboarding chain's free one";
  EXPECT_GE(Metrics::Get("lifetime_playtime_sec"), played - 2) << "the run's play time follows the scaled clock";
}

}  // namespace
}  // namespace orv::test
