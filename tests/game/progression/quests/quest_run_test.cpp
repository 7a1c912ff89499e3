// A fresh save in the mining run at a raised time scale: the day's check-in can be claimed at once
// and mining reaches the first block-count quest within the first minutes.
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "game/progression/quests/quest_system.h"
#include "game/progression/quests/quest_tracker.h"
#include "tests/game/run/driver_fixture.h"

namespace orv::test {
namespace {

using progression::QuestSystem;
using progression::QuestTracker;

// The base here is the run driver's fixture and not QuestTest, so the quest system and the tracker
// are reset by hand on both sides of the test.
class QuestRunTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    QuestSystem::ResetForTests();
    QuestTracker::ResetForTests();
  }
  void TearDown() override {
    // The time scale is global and would speed up later tests if it stayed at 4.
    Time::setTimeScale(1);
    QuestTracker::ResetForTests();
    QuestSystem::ResetForTests();
    DriverTest::TearDown();
  }
};

TEST_F(QuestRunTest, AFreshSaveMeetsItsFirstQuestsWithinMinutes) {
  auto* d = GameObject::Create("PlanetMiningSetup")->AddComponent<run::PlanetMiningSetup>();
  auto cfg = run::MiningGameConfig::Load(ORV_SOURCE_DIR "/assets");
  ASSERT_TRUE(cfg->Progression) << "the progression loads its tuning with the run";
  d->SetConfig(cfg);
  // Claims and views of achievements are refused while this switch is off.
  QuestSystem::AchievementsEnabled = true;
  Frames(1);
  ASSERT_TRUE(QuestTracker::Inited());
  EXPECT_TRUE(QuestSystem::GetDailyView("login").Claimable) << "the check-in is there on the first frame";
  ASSERT_TRUE(QuestSystem::ClaimDaily("login"));

  const progression::AchievementDef* blocks = QuestSystem::Config()->FindAchievement("blocks");
  ASSERT_NE(blocks, nullptr);
  Time::setTimeScale(4);
  double played = 0;
  const double dt = 1.0 / 30;
  // The 600 simulated seconds bound the loop if the tier is never met: at 4/30 s a frame that is
  // about 4500 frames.
  while (played < 600 && !QuestSystem::GetAchievementView(blocks).Claimable) {
    Frames(1, dt);
    // The factor must match the time scale set above.
    played += dt * 4;
  }
  EXPECT_TRUE(QuestSystem::GetAchievementView(blocks).Claimable) << Metrics::Get("lifetime_blocks_destroyed");
  EXPECT_LT(played, 180) << "simulated seconds to the first block-count tier";
  // Play time is counted in whole seconds with the rest carried, so it may trail the simulated
  // time a little.
  EXPECT_GE(Metrics::Get("lifetime_playtime_sec"), played - 2);
  EXPECT_TRUE(QuestSystem::ClaimAchievement("blocks"));
}

}  // namespace
}  // namespace orv::test
