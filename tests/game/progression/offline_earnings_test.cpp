#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/localization/localization.h"
#include "game/progression/offline_earnings.h"
#include "tests/game/state/state_fixture.h"

namespace orv::test {
namespace {

constexpr std::int64_t kNow = kNowMs / 1000;

class OfflineEarningsTest : public StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    OfflineEarnings::ResetToDefaults();
    OfflineEarnings::Installed = {};
    OfflineEarnings::Installed.income_per_second = [] { return BigDouble(10.0); };
    OfflineEarnings::DropCache();
    PlayerData::SetOnboardingStage(2);
  }
  void TearDown() override {
    OfflineEarnings::Installed = {};
    OfflineEarnings::DropCache();
    StateTest::TearDown();
  }
  static void LastSeen(std::int64_t unix) { PlayerData::DebugSetOfflineLastSeen(unix); }
};

TEST_F(OfflineEarningsTest, AwayTimeAgainstTheMinimumAndTheCap) {
  struct Case { std::int64_t away; bool pays; std::int64_t effective; bool capped; };
  const Case cases[] = {
      {179, false, 0, false},
      {180, true, 180, false},
      {4 * 3600, true, 14400, false},
      {10 * 3600, true, 14400, true},
  };
  for (const auto& c : cases) {
    OfflineEarnings::DiscardPending();
    PlayerData::DropCache();
    LastSeen(kNow - c.away);
    OfflineGrant g;
    EXPECT_EQ(OfflineEarnings::TryResolve(kNow, g), c.pays) << c.away;
    EXPECT_EQ(g.EffectiveSeconds, c.effective) << c.away;
    EXPECT_EQ(g.Capped, c.capped) << c.away;
    // The count restarts from now whether or not it paid.
    EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), kNow) << c.away;
    if (c.pays) {
      EXPECT_EQ(g.SecondsAway, c.away);
      EXPECT_DOUBLE_EQ(g.CapHours, 4.0);
      EXPECT_DOUBLE_EQ(g.Amount.ToDouble(), 10.0 * static_cast<double>(c.effective) * 0.1f);
      EXPECT_DOUBLE_EQ(g.PerHour().ToDouble(), 3600.0 * 10.0 * 0.1f);
    }
  }
}

TEST_F(OfflineEarningsTest, NothingIsPaidWhileLockedOrWithoutIncome) {
  struct Case { const char* name; std::int64_t last_seen; std::int32_t stage; double rate; bool enabled; };
  const Case cases[] = {
      {"first launch", 0, 2, 10, true},
      {"before the prestige reveal", kNow - 36000, 1, 10, true},
      {"no income", kNow - 36000, 2, 0, true},
      {"switched off", kNow - 36000, 2, 10, false},
  };
  for (const auto& c : cases) {
    // A fresh save per case: the onboarding stage never goes back.
    store_->DeleteAll();
    PlayerData::DropCache();
    OfflineEarnings::DropCache();
    LastSeen(c.last_seen);
    PlayerData::SetOnboardingStage(c.stage);
    OfflineEarnings::Enabled = c.enabled;
    const double rate = c.rate;
    OfflineEarnings::Installed.income_per_second = [rate] { return BigDouble(rate); };
    OfflineGrant g;
    EXPECT_FALSE(OfflineEarnings::TryResolve(kNow, g)) << c.name;
    EXPECT_FALSE(OfflineEarnings::Pending().has_value()) << c.name;
    EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), kNow) << c.name;
  }
}

TEST_F(OfflineEarningsTest, CapRoundsHalfToEvenAndSettingsClamp) {
  OfflineEarnings::SetSettings(true, 4.0001, -1, -5, 0.5, -2);
  EXPECT_EQ(OfflineEarnings::Efficiency, 0.0f);
  EXPECT_EQ(OfflineEarnings::MinSeconds, 0);
  EXPECT_EQ(OfflineEarnings::AdClaimMultiplier, 1.0f);
  EXPECT_EQ(OfflineEarnings::PlanetYieldRatio, 0.0f);
  OfflineEarnings::Efficiency = 1.0f;
  LastSeen(kNow - 36000);
  OfflineGrant g;
  ASSERT_TRUE(OfflineEarnings::TryResolve(kNow, g));
  EXPECT_EQ(g.EffectiveSeconds, 14400);
  EXPECT_EQ(g.AdMultiplier, 1.0f);
}

TEST_F(OfflineEarningsTest, PendingGrantSurvivesARestartWhileTheStampMovesOn) {
  LastSeen(kNow - 3600);
  OfflineGrant first;
  ASSERT_TRUE(OfflineEarnings::TryResolve(kNow, first));

  // The app is killed with the grant unclaimed and played for an hour before that.
  PlayerData::StampOfflineLastSeen(kNow + 3600, true);
  OfflineEarnings::DropCache();
  PlayerData::DropCache();

  OfflineGrant again;
  ASSERT_TRUE(OfflineEarnings::TryResolve(kNow + 7200, again));
  EXPECT_EQ(again.SecondsAway, first.SecondsAway);
  EXPECT_DOUBLE_EQ(again.Amount.ToDouble(), first.Amount.ToDouble());
  EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), kNow + 7200);

  std::optional<BigDouble> announced;
  auto conn = ScopedConnection(OfflineEarnings::Claimed.Connect(
      [&](const OfflineGrant&, const BigDouble& paid) { announced = paid; }));
  const BigDouble paid = OfflineEarnings::Claim(true, "ad");
  EXPECT_DOUBLE_EQ(paid.ToDouble(), 2.0 * first.Amount.ToDouble());
  ASSERT_TRUE(announced.has_value());
  EXPECT_DOUBLE_EQ(announced->ToDouble(), paid.ToDouble());
  EXPECT_DOUBLE_EQ(PlayerData::Credits().ToDouble(), paid.ToDouble());
  // Claimed grants are gone from the store and a second claim pays nothing.
  EXPECT_FALSE(store_->HasKey(OfflineEarnings::kPendingKey));
  OfflineEarnings::DropCache();
  EXPECT_TRUE(OfflineEarnings::Claim(false, "plain").IsZero());
  // Active play since the return is not offline time.
  OfflineGrant next;
  EXPECT_FALSE(OfflineEarnings::TryResolve(kNow + 7200 + 60, next));
}

TEST_F(OfflineEarningsTest, FormatAway) {
  Loc::SetResourceReader([](std::string_view name) -> std::optional<std::string> {
    if (name != "Localization/en") return std::nullopt;
    return std::string("Common.Time.Hours\t{0} h\nCommon.Time.Minutes\t{0} min\nCommon.Time.Seconds\t{0} s\n");
  });
  Loc::SetLanguage("en");
  struct Case { std::int64_t seconds; const char* text; };
  const Case cases[] = {{7500, "2 h 5 min"}, {14400, "4 h 0 min"}, {59, "59 s"}, {61, "1 min"}, {-3, "0 s"}};
  for (const auto& c : cases) EXPECT_EQ(OfflineEarnings::FormatAway(c.seconds), c.text);
  Loc::SetResourceReader(nullptr);
}

}  // namespace
}  // namespace orv::test
