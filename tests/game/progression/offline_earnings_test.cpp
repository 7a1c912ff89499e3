/*
 * Checks how time away from the game becomes credits: a last-seen stamp is placed before the
 * test's clock, TryResolve turns the gap into a grant, and Claim pays it into the wallet. Between
 * the two the grant waits under its own preferences key, so several tests drop the caches of
 * OfflineEarnings and PlayerData to stand for a restart that finds only stored data. Settings and
 * hooks are static, which is why the fixture resets them around each test. The last two tests feed
 * stored JSON and plain second counts straight to the reader and the formatter.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/localization/localization.h"
#include "game/progression/offline_earnings.h"
#include "tests/game/state/state_fixture.h"
#include "wire/save/saved_keys.h"

namespace orv::test {
namespace {

// Offline times are whole Unix seconds, while the fixture's clock counts milliseconds.
constexpr std::int64_t kNow = kNowMs / 1000;

class OfflineEarningsTest : public StateTest {
 protected:
  // Settings, hooks and the cached grant are static and outlive a test, so each one starts from
  // defaults with a flat income of 10 credits a second. Stage 2 is needed for a payout: the same
  // absence at stage 1 pays nothing, as a later test shows.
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

// The rows sit on both sides of each limit. 179 s is one short of the 180 s minimum, 4 h is
// exactly the cap and not yet marked capped, and 10 h (36000 s) is cut to 14400 s.
TEST_F(OfflineEarningsTest, AwayTimeAgainstTheMinimumAndTheCap) {
  struct Case { std::int64_t away; bool pays; std::int64_t effective; bool capped; };
  const Case cases[] = {
      {179, false, 0, false},
      {180, true, 180, false},
      {4 * 3600, true, 14400, false},
      {10 * 3600, true, 14400, true},
  };
  for (const auto& c : cases) {
    // A grant still pending from the row before would be added to this one, so it is thrown away
    // first.
    OfflineEarnings::DiscardPending();
    PlayerData::DropCache();
    LastSeen(kNow - c.away);
    OfflineGrant g;
    EXPECT_EQ(OfflineEarnings::TryResolve(kNow, g), c.pays) << c.away;
    EXPECT_EQ(g.EffectiveSeconds, c.effective) << c.away;
    EXPECT_EQ(g.Capped, c.capped) << c.away;
    // The count restarts from now whether or not it paid.
    EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), kNow) << c.away;
    // SecondsAway keeps the real absence even when the paid time is cut: the 10 h row reports
    // 36000 s away and 14400 s effective.
    if (c.pays) {
      EXPECT_EQ(g.SecondsAway, c.away);
      EXPECT_DOUBLE_EQ(g.CapHours, 4.0);
      // The efficiency is a float, so the expected value uses 0.1f too. A double 0.1 differs by
      // about 1.5e-9, more than EXPECT_DOUBLE_EQ lets through.
      EXPECT_DOUBLE_EQ(g.Amount.ToDouble(), 10.0 * static_cast<double>(c.effective) * 0.1f);
      EXPECT_DOUBLE_EQ(g.PerHour().ToDouble(), 3600.0 * 10.0 * 0.1f);
    }
  }
}

// Each row breaks one condition of a payout and leaves the others met. Even then the stamp must
// move to now, or the locked time would be paid for once the feature opens.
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
    // The hook stays installed after this iteration, so it captures the rate by value and not a
    // reference to a local.
    const double rate = c.rate;
    OfflineEarnings::Installed.income_per_second = [rate] { return BigDouble(rate); };
    OfflineGrant g;
    EXPECT_FALSE(OfflineEarnings::TryResolve(kNow, g)) << c.name;
    EXPECT_FALSE(OfflineEarnings::Pending().has_value()) << c.name;
    EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), kNow) << c.name;
  }
}

// Each negative setting ends at 0 and the ad multiplier of 0.5 rises to 1, so watching an ad can't
// pay less than a plain claim. A cap of 4.0001 h is 14400.36 s, which must come out as 14400 whole
// seconds.
TEST_F(OfflineEarningsTest, CapRoundsHalfToEvenAndSettingsClamp) {
  OfflineEarnings::SetSettings(true, 4.0001, -1, -5, 0.5, -2);
  EXPECT_EQ(OfflineEarnings::Efficiency, 0.0f);
  EXPECT_EQ(OfflineEarnings::MinSeconds, 0);
  EXPECT_EQ(OfflineEarnings::AdClaimMultiplier, 1.0f);
  EXPECT_EQ(OfflineEarnings::PlanetYieldRatio, 0.0f);
  // The clamp has just left the efficiency at 0, which would make the amount zero; the grant
  // asserted below needs a real one.
  OfflineEarnings::Efficiency = 1.0f;
  LastSeen(kNow - 36000);
  OfflineGrant g;
  ASSERT_TRUE(OfflineEarnings::TryResolve(kNow, g));
  EXPECT_EQ(g.EffectiveSeconds, 14400);
  EXPECT_EQ(g.AdMultiplier, 1.0f);
}

TEST_F(OfflineEarningsTest, AGrantLeftUnclaimedGrowsByTheTimeAwaySinceUpToTheCap) {
  // 10 credits a second at half efficiency: 18000 an hour, a 4 h cap.
  OfflineEarnings::SetSettings(true, 4.0, 0.5, 180, 2.0, 1.0 / 60.0);
  constexpr std::int64_t kHour = 3600;
  struct Case {
    const char* name;
    double hours_away;
    bool claimed;        // the first grant was claimed before the app was killed
    double hours_played;  // active play before the kill: stamped, never time away
    double hours_after;  // away again before the next launch
    double paid_hours;   // both claims together
    bool pays_again;     // the relaunch offers a grant
  };
  const Case cases[] = {
      {"claimed, then an hour away", 2, true, 1, 1, 3, true},
      {"claimed, each absence its own cap", 3, true, 1, 3, 6, true},
      {"unclaimed, then an hour away", 2, false, 1, 1, 3, true},
      // Back within the minimum: no welcome back; the grant waits as it was.
      {"unclaimed, then a minute away", 1, false, 0.5, 1.0 / 60, 1, false},
      {"unclaimed, the cap reached on the second absence", 3, false, 1, 3, 4, true},
      {"unclaimed, capped already", 5, false, 1, 2, 4, true},
      {"unclaimed, killed at once", 2, false, 0, 0, 2, false},
      {"claimed, back within the minimum", 2, true, 1, 1.0 / 60, 2, false},
  };
  for (const Case& c : cases) {
    // Each row needs a wallet at zero, because its last check compares the whole balance with what
    // this row paid.
    StoreRecord([](PlayerDataDto& d) { d.OnboardingStage = 2; });
    // The pending grant has a key of its own, so rewriting the player record does not remove it.
    Prefs().DeleteKey(OfflineEarnings::kPendingKey);
    OfflineEarnings::DropCache();
    PlayerData::DropCache();
    // Adding 0.5 before the cast rounds to the nearest second. A minute given as 1.0 / 60 h may
    // come out just under 60 s, and a bare cast would cut it to 59.
    const auto secs = [](double hours) { return static_cast<std::int64_t>(hours * kHour + 0.5); };
    LastSeen(kNow - secs(c.hours_away));
    OfflineGrant first;
    ASSERT_TRUE(OfflineEarnings::TryResolve(kNow, first)) << c.name;
    BigDouble paid;
    if (c.claimed) paid = OfflineEarnings::Claim(false, "plain");
    const std::int64_t played_until = kNow + secs(c.hours_played);
    PlayerData::StampOfflineLastSeen(played_until, false);
    if (c.hours_played > 0) PlayerData::Save();  // the controller's regular stamps
    // Killed: nothing in memory survives, only what was stored.
    OfflineEarnings::DropCache();
    PlayerData::DropCache();

    // Only the stretch after the last stamp counts as away. With 2 h away, 1 h played and 1 h
    // after, the relaunch is 7200 s past kNow but adds just 3600 s.
    const std::int64_t relaunch = played_until + secs(c.hours_after);
    OfflineGrant again;
    ASSERT_EQ(OfflineEarnings::TryResolve(relaunch, again), c.pays_again) << c.name;
    EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), relaunch) << c.name;
    // Only an unclaimed grant is merged with the new absence. The sum is kept uncut: 5 h and then
    // 2 h reads as 25200 s away, though 4 h are paid.
    if (c.pays_again && !c.claimed) {
      EXPECT_EQ(again.SecondsAway, secs(c.hours_away) + secs(c.hours_after)) << c.name;
      EXPECT_EQ(again.Capped, c.hours_away + c.hours_after > 4) << c.name;
      EXPECT_EQ(again.ComputedAtUnix, relaunch) << c.name;
    }
    // Claimed even when the relaunch offered nothing, since a waiting grant can still be paid: the
    // row with a minute away collects its first hour here, 3600 s at 5 credits.
    paid = paid + OfflineEarnings::Claim(false, "plain");
    EXPECT_EQ(paid, BigDouble(5.0 * static_cast<double>(secs(c.paid_hours)))) << c.name;
    EXPECT_EQ(PlayerData::Credits(), paid) << c.name;
  }
}

TEST_F(OfflineEarningsTest, AGrantLeftByAnEarlierRunWaitsForAnAbsenceOfTheMinimum) {
  OfflineEarnings::SetSettings(true, 4.0, 0.5, 180, 2.0, 1.0 / 60.0);  // 5 credits a second
  LastSeen(kNow - 3600);
  OfflineGrant first;
  ASSERT_TRUE(OfflineEarnings::TryResolve(kNow, first));
  const auto relaunch = [](std::int64_t at, OfflineGrant& g) {
    OfflineEarnings::DropCache();
    PlayerData::DropCache();
    return OfflineEarnings::TryResolve(at, g);
  };
  // Restarts 60 s and 179 s after the last stamp: no welcome back, the grant kept as it was.
  std::int64_t at = kNow;
  // Each restart moves the stamp, so the gaps don't add up. Together they make 239 s, past the
  // minimum of 180, yet neither brings an offer.
  for (std::int64_t gap : {60, 179}) {
    at += gap;
    OfflineGrant g;
    EXPECT_FALSE(relaunch(at, g)) << gap;
    EXPECT_EQ(PlayerData::OfflineLastSeenUnix(), at) << gap;
    ASSERT_TRUE(OfflineEarnings::Pending().has_value()) << gap;
    EXPECT_EQ(OfflineEarnings::Pending()->SecondsAway, 3600) << gap;
    EXPECT_EQ(OfflineEarnings::Pending()->Amount, first.Amount) << gap;
  }
  // An absence of the minimum offers it with that absence on top.
  at += 180;
  OfflineGrant g;
  ASSERT_TRUE(relaunch(at, g));
  // The 60 s and 179 s of the short restarts are not paid later: 3600 + 180 is 3780 s, or 18900
  // credits at 5 a second.
  EXPECT_EQ(g.SecondsAway, 3600 + 180);
  EXPECT_EQ(g.Amount, BigDouble(5.0 * (3600 + 180)));
  EXPECT_EQ(OfflineEarnings::Claim(false, "close"), g.Amount);
  EXPECT_EQ(PlayerData::Credits(), g.Amount);
}

TEST_F(OfflineEarningsTest, ClaimPaysThePendingGrantOnceAndAnnouncesIt) {
  LastSeen(kNow - 3600);
  OfflineGrant first;
  ASSERT_TRUE(OfflineEarnings::TryResolve(kNow, first));
  std::optional<BigDouble> announced;
  // Declared after the variable its lambda writes to, so the connection is cut before that
  // variable goes.
  auto conn = ScopedConnection(OfflineEarnings::Claimed.Connect(
      [&](const OfflineGrant&, const BigDouble& paid) { announced = paid; }));
  const BigDouble paid = OfflineEarnings::Claim(true, "ad");
  // An hour at 10 credits a second and 0.1 efficiency is 3600 credits, and the ad claim doubles it
  // to 7200.
  EXPECT_DOUBLE_EQ(paid.ToDouble(), 2.0 * first.Amount.ToDouble());
  ASSERT_TRUE(announced.has_value());
  EXPECT_DOUBLE_EQ(announced->ToDouble(), paid.ToDouble());
  EXPECT_DOUBLE_EQ(PlayerData::Credits().ToDouble(), paid.ToDouble());
  // Claimed grants are gone from the store and a second claim pays nothing.
  EXPECT_FALSE(store_->HasKey(OfflineEarnings::kPendingKey));
  // With the cache dropped, the second claim has to look in the store and can't be answered from
  // memory.
  OfflineEarnings::DropCache();
  EXPECT_TRUE(OfflineEarnings::Claim(false, "plain").IsZero());
  // Active play since the return is not offline time.
  OfflineGrant next;
  EXPECT_FALSE(OfflineEarnings::TryResolve(kNow + 60, next));
}

// Stored fields are brought into range on reading. Paid seconds can't pass the seconds away (600
// becomes 60), negatives become 0, and a multiplier that is absent or below one reads as 1.
TEST_F(OfflineEarningsTest, AStoredGrantIsHeldToWhatAReturnCanWrite) {
  struct Case {
    const char* what;
    const char* fields;  // beside an amount of 100
    std::int64_t away, effective;
    double cap_hours, multiplier;
    std::int32_t duration_level;
  } cases[] = {
      {"negative times", R"("SecondsAway":-5,"EffectiveSeconds":-3,"ComputedAtUnix":-9)", 0, 0, 0, 1, 0},
      {"more paid than away", R"("SecondsAway":60,"EffectiveSeconds":600)", 60, 60, 0, 1, 0},
      {"a negative cap", R"("SecondsAway":60,"CapHours":-3)", 60, 0, 0, 1, 0},
      {"a multiplier below one", R"("AdMultiplier":0.25,"DurationUpgradeLevel":-4)", 0, 0, 0, 1, 0},
      {"a grant as written", R"("SecondsAway":7200,"EffectiveSeconds":3600,"CapHours":1,"AdMultiplier":2,"DurationUpgradeLevel":3)",
       7200, 3600, 1, 2, 3},
  };
  for (const Case& c : cases) {
    Prefs().SetString(OfflineEarnings::kPendingKey,
                      std::string(R"({"Amount":{"mantissa":1,"exponent":2},)") + c.fields + "}");
    // Must follow the write, or Pending could still answer with the grant read for the row before.
    OfflineEarnings::DropCache();
    const auto& g = OfflineEarnings::Pending();
    ASSERT_TRUE(g.has_value()) << c.what;
    EXPECT_EQ(g->SecondsAway, c.away) << c.what;
    EXPECT_EQ(g->EffectiveSeconds, c.effective) << c.what;
    EXPECT_EQ(g->CapHours, c.cap_hours) << c.what;
    EXPECT_EQ(g->AdMultiplier, c.multiplier) << c.what;
    EXPECT_GE(g->ComputedAtUnix, 0) << c.what;
    EXPECT_EQ(g->DurationUpgradeLevel, c.duration_level) << c.what;
  }

  // An amount past what the wallet holds is held to the wallet's bound.
  Prefs().SetString(OfflineEarnings::kPendingKey,
                    R"({"Amount":{"mantissa":1.5,"exponent":636854775807},"SecondsAway":60,"EffectiveSeconds":60})");
  OfflineEarnings::DropCache();
  const auto& g = OfflineEarnings::Pending();
  ASSERT_TRUE(g.has_value());
  // Only the exponent is held to the bound; the mantissa comes through unchanged.
  EXPECT_EQ(g->Amount.exponent(), SavedBounds::kMaxCreditExponent);
  EXPECT_DOUBLE_EQ(g->Amount.mantissa(), 1.5);
}

TEST_F(OfflineEarningsTest, FormatAway) {
  Loc::SetResourceReader([](std::string_view name) -> std::optional<std::string> {
    if (name != "Localization/en") return std::nullopt;
    return std::string("Common.Time.Hours\t{0} h\nCommon.Time.Minutes\t{0} min\nCommon.Time.Seconds\t{0} s\n");
  });
  Loc::SetLanguage("en");
  struct Case { std::int64_t seconds; const char* text; };
  // Two units at most are shown, and the smaller is dropped below an hour: 7500 s is 2 h and 300
  // s, so 5 min, while 61 s is just 1 min. A negative time reads as 0 s.
  const Case cases[] = {{7500, "2 h 5 min"}, {14400, "4 h 0 min"}, {59, "59 s"}, {61, "1 min"}, {-3, "0 s"}};
  for (const auto& c : cases) EXPECT_EQ(OfflineEarnings::FormatAway(c.seconds), c.text);
  Loc::SetResourceReader(nullptr);
}

}  // namespace
}  // namespace orv::test
