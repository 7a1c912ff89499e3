// A fresh save played for its first hour by a simple player through the real run driver at a raised
// time scale, until it has met the first daily quest, the first general prestige upgrade and the
// first battle-pass tier. The minute of each is printed.
#include "first_hour_player.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace orv::test {
namespace {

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

TEST_F(FirstHourTest, AFreshSaveMeetsTheFirstQuestPrestigeUpgradeAndPassTierWithinAnHour) {
  ASSERT_NO_FATAL_FAILURE(StartFreshSave());
  ASSERT_TRUE(QuestTracker::Inited());
  ASSERT_GT(PrestigeUpgrades::DefCount(), 0);
  const std::vector<std::string> today = QuestSystem::TodayDailyTaskIds();
  ASSERT_FALSE(today.empty());
  const progression::BattlePassTier first_tier = BattlePassSystem::Tiers().front();

  Player player;
  Moment first_daily, first_played_daily, prestige, upgrade, tier_reached, tier_claimed;
  std::string first_played_id;
  int last_planet = 0;
  auto all_met = [&] { return first_played_daily.minute && upgrade.minute && tier_claimed.minute; };
  const double played = Play(
      player,
      [&](double played) {
        if (all_met()) return false;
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
        return true;
      },
      [&](double played) {
        prestige.Note(played, player.prestiges > 0);
        upgrade.Note(played, Player::first_upgrade_bought());
        tier_claimed.Note(played, BattlePassSystem::IsClaimed(first_tier, false));
        if (run::SectorProgress::Current() != last_planet) {
          last_planet = run::SectorProgress::Current();
          std::printf("min %5.1f  planet %d  credits this prestige %s  prestige points %lld\n", played / 60,
                      last_planet, PlayerData::CreditsThisPrestige().ToString().c_str(),
                      static_cast<long long>(PlayerData::Prestige()));
        }
      });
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
