/*
 * Runs whole prestiges and galaxy travels against real player and sector state and checks what is
 * paid, what is cleared and in which order. The fixture starts each test with 1e6 credits, a
 * second weapon and planet 5, a state worth 35 points. PerformPrestige pays first and then resets
 * weapons and progress, while the LastPrestige values describe the run that just ended.
 * PrestigeSystem::Installed holds static hooks that tests replace, so it is emptied around each
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/progression/prestige_system.h"
#include "tests/game/run/run_fixture.h"

namespace orv::test {
namespace {

class PrestigeResetTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // With no config the built-in gain curve applies, and the expected 35 and 285 points rest on
    // it.
    PrestigeSystem::Config = nullptr;
    PrestigeSystem::Installed = {};
    PlayerData::Award(BigDouble(1e6));
    ASSERT_TRUE(PlayerData::TryUnlock(AttackKind::RotatingStar));
    run::SectorProgress::SetCurrent(5);
  }
  void TearDown() override {
    // Hooks set by a test capture its local variables by reference, so they must not stay
    // installed after the test has ended.
    PrestigeSystem::Installed = {};
    RunTest::TearDown();
  }
  // Keeps the order of the owned list, so comparing the result checks both which weapons are owned
  // and their order.
  static std::vector<AttackKind> Owned() {
    std::vector<AttackKind> kinds;
    for (const auto& s : PlayerData::GetOwnedAttacksOrdered()) kinds.push_back(s.Kind);
    return kinds;
  }
};

TEST_F(PrestigeResetTest, PaidPrestigeEndsOnPlanetOneWithTheLaserAndThePoints) {
  ASSERT_TRUE(PrestigeSystem::CanPrestige());
  ASSERT_EQ(Owned().size(), 2u);
  EXPECT_EQ(PrestigeSystem::PrestigeGainPreview(1.0f), 35);

  PrestigeSystem::PerformPrestige(1.0f);

  EXPECT_EQ(PlayerData::Prestige(), 35);
  EXPECT_TRUE(PlayerData::Credits().IsZero());
  EXPECT_TRUE(PlayerData::CreditsThisPrestige().IsZero());
  EXPECT_EQ(Owned(), std::vector<AttackKind>{AttackKind::Basic});
  EXPECT_EQ(run::SectorProgress::Current(), 1);
  EXPECT_EQ(run::SectorProgress::Galaxy(), 1);
  // Standing on planet 5 means 4 planets were completed, and that record outlives the return to
  // planet 1.
  EXPECT_EQ(run::SectorProgress::BestCompletedIn(1), 4);
  // The balance is already zero here, so this amount has to be captured before the credits are
  // cleared.
  EXPECT_DOUBLE_EQ(PrestigeSystem::LastPrestigeCredits().ToDouble(), 1e6);
  EXPECT_TRUE(PrestigeSystem::LastPrestigeWasFirst());
  EXPECT_FALSE(PrestigeSystem::LastPrestigeWasAdBoosted());
  EXPECT_FALSE(PrestigeSystem::LastPrestigeWasUnpaidTravel());
  // Nothing earned since: the next preview is 0, not the minimum.
  EXPECT_EQ(PrestigeSystem::PrestigeGainPreview(1.0f), 0);
}

// If the process dies between the two steps, the player keeps the points and the old credits. With
// the reset first, the same moment would lose the credits and pay nothing for them.
TEST_F(PrestigeResetTest, PointsAreStoredBeforeAnythingIsReset) {
  std::vector<std::string> order;
  Json credits_when_awarded;
  Recorder<std::int64_t> awarded(PlayerData::PrestigePointsAwarded);
  auto c1 = ScopedConnection(PlayerData::PrestigePointsAwarded.Connect([&](std::int64_t) {
    order.push_back("points");
    // What a process killed at this moment would load: the points and the old credits.
    const Json stored = StoredJson();
    EXPECT_EQ(stored["Prestige"], 35);
    credits_when_awarded = stored["CreditsThisPrestige"];
    EXPECT_EQ(run::SectorProgress::Current(), 5);
  }));
  auto c2 = ScopedConnection(PlayerData::AttacksReset.Connect([&] { order.push_back("weapons"); }));
  PrestigeSystem::Installed.rebuild_run = [&] {
    order.push_back("rebuild");
    // The rebuild hook must run after the sector reset, or it would set up the run for planet 5.
    EXPECT_EQ(run::SectorProgress::Current(), 1);
  };
  auto c3 = ScopedConnection(PrestigeSystem::PrestigePerformed.Connect([&] { order.push_back("performed"); }));

  PrestigeSystem::PerformPrestige(1.0f);

  EXPECT_EQ(order, (std::vector<std::string>{"points", "weapons", "rebuild", "performed"}));
  EXPECT_EQ(awarded.count(), 1u);
  // The stored credits changed after the award, which shows that the snapshot taken in the handler
  // still held the old amount.
  EXPECT_NE(StoredJson()["CreditsThisPrestige"], credits_when_awarded);
}

TEST_F(PrestigeResetTest, TravelIsRefusedOrUnpaid) {
  // Travel to a locked galaxy or the current one does nothing.
  EXPECT_FALSE(PrestigeSystem::TravelToGalaxy(1, 1.0f));
  EXPECT_FALSE(PrestigeSystem::TravelToGalaxy(2, 1.0f));
  EXPECT_EQ(run::SectorProgress::Current(), 5);
  EXPECT_EQ(Owned().size(), 2u);

  ASSERT_TRUE(run::SectorProgress::UnlockGalaxy(2));
  run::SectorProgress::SetCurrent(2);
  // Planet 2 is too early for a paid prestige, so the travel below goes through without points,
  // although the 1e6 credits would be worth 35.
  EXPECT_FALSE(PrestigeSystem::CanPrestige());
  ASSERT_TRUE(PrestigeSystem::TravelToGalaxy(2, 3.0f));
  EXPECT_EQ(PlayerData::Prestige(), 0);
  EXPECT_TRUE(PrestigeSystem::LastPrestigeWasUnpaidTravel());
  EXPECT_FALSE(PrestigeSystem::LastPrestigeWasAdBoosted());  // unpaid travel ignores the boost
  EXPECT_EQ(run::SectorProgress::Galaxy(), 2);
  EXPECT_EQ(run::SectorProgress::Current(), 1);
  EXPECT_EQ(Owned(), std::vector<AttackKind>{AttackKind::Basic});
}

TEST_F(PrestigeResetTest, RatingPromptFollowsTheUnboostedGain) {
  std::vector<std::int32_t> prompts;
  RateUs::OnTryShow = [&](std::int32_t trigger) { prompts.push_back(trigger); };
  // 35 points boosted x12 reaches 420 but the unboosted 35 stays below the prompt's threshold.
  PrestigeSystem::Installed.supernova_gain_mult = [] { return 1.0; };
  PrestigeSystem::PerformPrestige(12.0f);
  // The gain is 35 x 12 = 420. The boost reaches the points but not the value that decides on the
  // prompt.
  EXPECT_EQ(PlayerData::Prestige(), 420);
  EXPECT_TRUE(PrestigeSystem::LastPrestigeWasAdBoosted());
  EXPECT_TRUE(prompts.empty());

  PlayerData::Award(BigDouble(1e12));
  run::SectorProgress::SetCurrent(3);
  PrestigeSystem::PerformPrestige(1.0f);
  // 1e12 credits give floor(10 x 5e9^0.15) = 285, added to the 420 already held. Unboosted, 285 is
  // enough for the prompt, so its threshold lies above 35 and no higher than 285.
  EXPECT_EQ(PlayerData::Prestige(), 420 + 285);
  EXPECT_EQ(prompts, std::vector<std::int32_t>{static_cast<std::int32_t>(RateUsTrigger::PrestigeGain)});
}

}  // namespace
}  // namespace orv::test
