/*
 * Drives the quest tracker through its inputs (frame ticks, cell events of a grid, credit and gem
 * awards, skill activations) and checks which metrics move. Most cases start the tracker without a
 * quest configuration, which shows that the counting does not depend on quests. Init comes first
 * in each case, and a grid is handed to OnPlanetBuilt before its events are expected to count. The
 * tracker, the metrics and the weapon attribution are static state, so the fixture resets them
 * around each case.
 */
#include <gtest/gtest.h>

#include "game/mining/mining_grid.h"
#include "game/weapons/weapon_damage_attribution.h"
#include "tests/game/progression/quests/quest_fixture.h"

namespace orv::test {
namespace {

using progression::QuestSystem;
using progression::QuestTracker;

class QuestFeedTest : public QuestTest {
 protected:
  void SetUp() override {
    QuestTest::SetUp();
    // The attribution counts are static, so a count left by another case would spoil the exact 5
    // expected below.
    weapons::WeaponDamageAttribution::Reset();
  }
  void TearDown() override {
    weapons::WeaponDamageAttribution::Reset();
    QuestTest::TearDown();
  }
};

TEST_F(QuestFeedTest, PlayTimeCountsWholeSecondsAndCarriesTheRest) {
  QuestTracker::Init(nullptr);
  // Three frames of 0.4 s sum to 0.4, 0.8 and 1.2, so the whole seconds read 0, 0 and 1.
  const double expected[] = {0, 0, 1};
  for (double e : expected) {
    QuestTracker::Tick(0.4f);
    EXPECT_EQ(Metrics::Get("today_playtime_sec"), e);
    EXPECT_EQ(Metrics::Get("lifetime_playtime_sec"), e);
  }
  // 1.2 less the counted second leaves 0.2; the comparison is loose because 0.4f is not exact.
  EXPECT_NEAR(QuestTracker::PlaytimeFraction(), 0.2, 1e-6);
  // Zero and negative frames count nothing; play time counts while suspended.
  QuestTracker::Suspended = true;
  QuestTracker::Tick(0);
  QuestTracker::Tick(-3);
  // The carried 0.2 and this 0.8 make the second whole second.
  QuestTracker::Tick(0.8f);
  EXPECT_EQ(Metrics::Get("lifetime_playtime_sec"), 2);
}

TEST_F(QuestFeedTest, TheMetricTickRunsWithoutAQuestConfiguration) {
  QuestTracker::Init(nullptr);
  // This tick runs before the listeners connect, so nothing it raises enters the counts below.
  QuestTracker::Tick(0.016f);
  Metrics::Add("today_blocks_destroyed", 4);
  Metrics::Add("lifetime_blocks_destroyed", 4);
  int changed = 0, rolled = 0;
  ScopedConnection a = Metrics::Changed.Connect([&] { ++changed; });
  ScopedConnection b = Metrics::DailyRolledOver.Connect([&] { ++rolled; });
  QuestTracker::Tick(0.016f);
  // Two Adds give one notice, because the change is announced by the tick and not by each Add.
  EXPECT_EQ(changed, 1);
  // Outside play mode the scheduler writes the deferred save at once.
  EXPECT_NE(Prefs().GetString(Metrics::kKey).find("lifetime_blocks_destroyed"), std::string::npos);
  // One day in milliseconds moves the clock to 10:00 on the 19th: the daily count falls to 0 and
  // the lifetime count stays 4.
  SetNowMs(kQuestDayMs + 86400000LL);
  QuestTracker::Tick(0.016f);
  EXPECT_EQ(rolled, 1);
  EXPECT_EQ(Metrics::Get("today_blocks_destroyed"), 0);
  EXPECT_EQ(Metrics::Get("lifetime_blocks_destroyed"), 4);
  EXPECT_EQ(QuestSystem::Config(), nullptr);
  // A later build that brings a configuration starts the quests then.
  QuestTracker::Init(SixPool());
  // Two fixed tasks and three drawn from the pool.
  EXPECT_EQ(QuestSystem::TodayDailyTaskIds().size(), 5u);
  EXPECT_TRUE(QuestSystem::GetDailyView("login").Claimable);
}

TEST_F(QuestFeedTest, DestroyedCellsFeedTheMetricsAndThePerWeaponCounts) {
  QuestTracker::Init(nullptr);
  run::MiningGrid grid(8);
  QuestTracker::OnPlanetBuilt(&grid);
  struct Case { BlockKind kind; bool suspended; };
  const Case cells[] = {
      {BlockKind::Normal, false}, {BlockKind::Gold, false}, {BlockKind::Exotic, false},
      {BlockKind::Explosive, true}, {BlockKind::Energy, true},
  };
  for (const Case& c : cells) {
    QuestTracker::Suspended = c.suspended;
    // The scope lasts for one pass of the loop, so the emit below it is credited to the Basic
    // attack.
    weapons::AttributionScope scope(AttackKind::Basic);
    grid.CellDestroyed.Emit(0, 0, 10.0, c.kind);
  }
  QuestTracker::Suspended = false;
  weapons::WeaponDamageAttribution::Flush();
  EXPECT_EQ(weapons::WeaponDamageAttribution::BlocksDestroyed(AttackKind::Basic), 5) << "forwarded while suspended";
  EXPECT_EQ(Metrics::Get("lifetime_blocks_destroyed"), 3);
  // Three cells at 10.0 each; the two destroyed while suspended add no damage here.
  EXPECT_EQ(Metrics::Get("today_damage_dealt"), 30);
  EXPECT_EQ(Metrics::Get("lifetime_gold_blocks"), 1);
  EXPECT_EQ(Metrics::Get("lifetime_explosive_blocks"), 0);
  // Normal and gold; the exotic block is no member.
  EXPECT_EQ(Metrics::Get("distinct_block_kinds_destroyed"), 2);

  // A new build moves the subscription: the old grid no longer counts.
  run::MiningGrid next(8);
  QuestTracker::OnPlanetBuilt(&next);
  grid.CellDestroyed.Emit(0, 0, 10.0, BlockKind::Normal);
  next.CellDestroyed.Emit(0, 0, 10.0, BlockKind::Normal);
  // Only the new grid's cell is added to the earlier 3; a subscription left on the old grid would
  // give 5.
  EXPECT_EQ(Metrics::Get("lifetime_blocks_destroyed"), 4);
}

TEST_F(QuestFeedTest, EconomyEventsAndTheSuspendedFlag) {
  QuestTracker::Init(nullptr);
  run::MiningGrid grid(4);
  QuestTracker::OnPlanetBuilt(&grid);
  PlayerData::Award(BigDouble(500.0));
  PlayerData::AwardGems(7, "test");
  QuestTracker::Suspended = true;
  // These 300 credits stay out of both the daily sum and the planet sum, while the 3 gems join the
  // earlier 7.
  PlayerData::Award(BigDouble(300.0));
  PlayerData::AwardGems(3, "test");
  QuestTracker::Suspended = false;
  EXPECT_EQ(Metrics::Get("today_credits_earned"), 500);
  EXPECT_EQ(Metrics::GetBig("max_credits_single_planet").ToDouble(), 500);
  EXPECT_EQ(Metrics::Get("lifetime_gems_earned"), 10) << "gems count while suspended";
  // The running planet sum restarts on every build; the mark keeps its best.
  QuestTracker::OnPlanetBuilt(&grid);
  PlayerData::Award(BigDouble(100.0));
  // Without the restart the planet sum would be 600 and would raise the mark.
  EXPECT_EQ(Metrics::GetBig("max_credits_single_planet").ToDouble(), 500);
  QuestTracker::OnPlanetCompleted();
  EXPECT_EQ(Metrics::Get("lifetime_planets_completed"), 1);
}

TEST_F(QuestFeedTest, StartingSeedsTheOwnedWeaponsAndNotesTheDay) {
  QuestTracker::Init(SixPool());
  // A lower bound, so the case does not depend on how many weapons a fresh save owns.
  EXPECT_GE(Metrics::Get("distinct_weapons_unlocked"), 1);
  EXPECT_EQ(Metrics::Get("today_login"), 1);
  EXPECT_EQ(Metrics::Get("distinct_days_played"), 1);
  // Once per process.
  QuestTracker::Init(SixPool());
  EXPECT_EQ(Metrics::Get("distinct_days_played"), 1);
  ::orv::SkillActivations::Activated.Emit();
  // Exactly 1 also shows that the second Init did not connect the tracker a second time.
  EXPECT_EQ(Metrics::Get("lifetime_skills_activated"), 1);
}

}  // namespace
}  // namespace orv::test
