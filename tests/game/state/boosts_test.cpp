// Timed credit boosts, product flags, ad ladders, offers shown today and no-ads pricing.
#include <gtest/gtest.h>

#include "game/events/asteroid/asteroid_ads.h"
#include "game/events/solar/solar_ads.h"
#include "state_fixture.h"

namespace orv::test {
namespace {

// Runs the boost, product, ad ladder, offer and no-ads calls of PlayerData against the fake clock
// and the in-memory store. Times are whole seconds counted from kNowMs, so the expected ends stay
// small numbers.
class BoostTest : public StateTest {
 protected:
  // Sets the clock to an absolute offset from kNowMs and does not advance it, so At(50) after
  // At(100) moves time back.
  void At(std::int64_t seconds) { SetNowMs(kNowMs + seconds * 1000); }
  // Reads the raw record, so an expired boost that is not yet pruned still answers. The result
  // counts from kNowMs, not from the current fake time, and is -1 when no entry has that source.
  std::int64_t ExpiryOf(const std::string& source) {
    for (const auto& b : PlayerData::Record().TimedCreditBoosts)
      if (b.Source == source) return (b.ExpiryUnixMs - kNowMs) / 1000;
    return -1;
  }
};

TEST_F(BoostTest, PlainGrantRunsUntilTheLaterEnd) {
  Recorder<> changed(PlayerData::BoostChanged);
  PlayerData::GrantTimedCreditBoost(2.0f, 600, "gem_boost_2");
  At(100);
  // 100 + 600 = 700 is later than the first end of 600, so the end moves. The time left is not
  // added up: that would give 1200.
  PlayerData::GrantTimedCreditBoost(2.0f, 600, "gem_boost_2");
  EXPECT_EQ(ExpiryOf("gem_boost_2"), 700);
  At(50);
  // This grant would end at 50 + 10 = 60.
  PlayerData::GrantTimedCreditBoost(3.0f, 10, "gem_boost_2");  // earlier end: multiplier only
  EXPECT_EQ(ExpiryOf("gem_boost_2"), 700);
  EXPECT_FLOAT_EQ(PlayerData::TimedCreditBoostMultiplier(), 3.0f);
  EXPECT_EQ(PlayerData::Record().TimedCreditBoosts.size(), 1u);
  // The third grant counts too, because a changed multiplier is a change even when the end stays.
  EXPECT_EQ(changed.count(), 3u);
  // Ignored grants.
  PlayerData::GrantTimedCreditBoost(1.0f, 600, "gem_boost_5");
  // A multiplier of 1 or a duration of 0 adds no entry and raises no event.
  PlayerData::GrantTimedCreditBoost(5.0f, 0, "gem_boost_5");
  EXPECT_EQ(changed.count(), 3u);
}

TEST_F(BoostTest, StackingGrantsAddTimeUpToTheCapFromNow) {
  struct Step {
    std::int64_t at;
    std::int64_t want_expiry;
  };
  // Each grant adds 300 s to the running end, limited to now + 900. At 30 the sum would be 900 +
  // 300 = 1200, so the cap cuts it to 30 + 900 = 930.
  const std::vector<Step> steps = {{0, 300}, {10, 600}, {20, 900}, {30, 930}};
  for (const auto& s : steps) {
    At(s.at);
    PlayerData::GrantTimedCreditBoostStacking(2.0f, 300, 900, "ad", 0.0f);
    EXPECT_EQ(ExpiryOf("ad"), s.want_expiry) << "at " << s.at;
  }
  // After the boost ran out, a grant starts from now.
  At(2000);
  // The old end of 930 is in the past and is not built on: 2000 + 300 = 2300. A cap of 0 sets no
  // limit.
  PlayerData::GrantTimedCreditBoostStacking(2.0f, 300, 0, "ad", 1.5f);
  EXPECT_EQ(ExpiryOf("ad"), 2300);
  EXPECT_FLOAT_EQ(PlayerData::RunningBoost("ad")->CreditMultiplier, 1.5f);
}

TEST_F(BoostTest, ExpiredBoostsCountForNothingUntilPruned) {
  PlayerData::GrantTimedCreditBoost(2.0f, 60, "gem_boost_2");
  PlayerData::GrantTimedCreditBoostStacking(3.0f, 60, 0, "ad", 4.0f);
  At(30);
  // The ad boost brings its credit multiplier 4, not its speed multiplier 3: 2 x 4 = 8.
  EXPECT_FLOAT_EQ(PlayerData::TimedCreditBoostMultiplier(), 8.0f);
  EXPECT_FLOAT_EQ(PlayerData::BoostSecondsRemainingFor("ad"), 30.0f);
  // The end itself is outside the boost: at exactly 60 s it no longer counts.
  At(60);  // expiry reached
  EXPECT_FLOAT_EQ(PlayerData::TimedCreditBoostMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(PlayerData::AdSpeedBoostMultiplier(), 1.0f);
  EXPECT_EQ(PlayerData::BoostSecondsRemainingFor("ad"), 0.0f);
  EXPECT_FALSE(PlayerData::RunningBoost("gem_boost_2"));
  // Reading multipliers does not remove entries; both stay in the record until TickBoosts runs.
  EXPECT_EQ(PlayerData::Record().TimedCreditBoosts.size(), 2u);
  Recorder<> changed(PlayerData::BoostChanged);
  // Both entries go in one tick with one event, and the next tick finds nothing and stays silent.
  PlayerData::TickBoosts();
  EXPECT_TRUE(PlayerData::Record().TimedCreditBoosts.empty());
  EXPECT_EQ(changed.count(), 1u);
  PlayerData::TickBoosts();
  EXPECT_EQ(changed.count(), 1u);
}

TEST_F(BoostTest, EndRemovesEverySourceEntry) {
  PlayerData::GrantTimedCreditBoost(2.0f, 60, "gem_boost_5");
  Recorder<> changed(PlayerData::BoostChanged);
  // Ending a source that has no entry is not a change, so listeners hear nothing.
  PlayerData::EndTimedBoost("solar_ad");
  EXPECT_EQ(changed.count(), 0u);
  PlayerData::EndTimedBoost("gem_boost_5");
  EXPECT_EQ(changed.count(), 1u);
  EXPECT_TRUE(PlayerData::Record().TimedCreditBoosts.empty());
}

TEST_F(BoostTest, CreditAndSpeedMultipliers) {
  // An ad boost with credit multiplier 0 speeds the ship but does not change credits.
  PlayerData::GrantTimedCreditBoostStacking(2.0f, 60, 0, "ad", 0.0f);
  EXPECT_FLOAT_EQ(PlayerData::TimedCreditBoostMultiplier(), 1.0f);
  EXPECT_FLOAT_EQ(PlayerData::AdSpeedBoostMultiplier(), 2.0f);
  // The solar boost counts only inside the event.
  PlayerData::GrantTimedCreditBoostStacking(3.0f, 60, 0, "solar_ad", 5.0f);
  EXPECT_FLOAT_EQ(PlayerData::TimedCreditBoostMultiplier(), 1.0f);
  // The 5x of the solar ad shows up in this separate multiplier and leaves the one above at 1.
  EXPECT_FLOAT_EQ(PlayerData::EventAdCreditBoostMultiplier(), 5.0f);
  PlayerData::GrantLifetimeCreditBoost();
  // The lifetime boost gives the whole 2x here, since the ad boost is neutral for credits and the
  // solar one is left out.
  EXPECT_FLOAT_EQ(PlayerData::CreditBoostMultiplier(), 2.0f);
  // No-ads doubles the speed outside the event even without an ad boost.
  PlayerData::EndTimedBoost("ad");
  PlayerData::GrantNoAds();
  EXPECT_FLOAT_EQ(PlayerData::AdSpeedBoostMultiplier(), 2.0f);
  PlayerData::EnterEventEconomy(std::make_shared<WeaponEconomy>(), 1, 10, nullptr);
  // Inside the event the speed comes from the solar ad alone: 3, not 3 x 2 for no-ads.
  EXPECT_FLOAT_EQ(PlayerData::AdSpeedBoostMultiplier(), 3.0f);
  PlayerData::EndTimedBoost("solar_ad");
  // No-ads is still owned, yet gives no speed inside the event.
  EXPECT_FLOAT_EQ(PlayerData::AdSpeedBoostMultiplier(), 1.0f);
}

TEST_F(BoostTest, ProductGrantsAreOnce) {
  Recorder<> changed(PlayerData::BoostChanged);
  EXPECT_TRUE(PlayerData::GrantDroneMiningOffer());
  EXPECT_FALSE(PlayerData::GrantDroneMiningOffer());
  EXPECT_TRUE(PlayerData::GrantLargeSatelliteOffer());
  PlayerData::GrantNoAds();
  PlayerData::GrantNoAds();
  // Five calls give three events, one for each product; the repeats are silent.
  EXPECT_EQ(changed.count(), 3u);
  EXPECT_TRUE(PlayerData::HasDroneMiningOffer());
  // The large satellite offer has its own flag and does not set the plain one.
  EXPECT_FALSE(PlayerData::HasSatelliteOffer());
}

TEST_F(BoostTest, PrestigeGainMultiplier) {
  EXPECT_FLOAT_EQ(PlayerData::PrestigeGainMultiplier(), 1.0f);
  PlayerData::GrantPrestigeBoost3();
  PlayerData::GrantNoAds();
  // The two factors multiply: 3 for the boost and 2 for no-ads. The second boost below doubles
  // that to 12.
  EXPECT_FLOAT_EQ(PlayerData::PrestigeGainMultiplier(), 6.0f);
  PlayerData::GrantPrestigeBoost2();
  EXPECT_FLOAT_EQ(PlayerData::PrestigeGainMultiplier(), 12.0f);
}

TEST_F(BoostTest, AdLadders) {
  PlayerData::AddAdLadderWatch(AdLadderKind::CreditBoost);
  PlayerData::AddAdLadderWatch(AdLadderKind::CreditBoost);
  PlayerData::AddAdLadderWatch(AdLadderKind::Prestige);
  const int saves = store_->save_count();
  PlayerData::AddAdLadderWatch(events::solar::kBoostLadder);
  // A watch on the solar ladder leaves this store unwritten.
  EXPECT_EQ(store_->save_count(), saves);
  EXPECT_EQ(PlayerData::GetAdLadderWatches(AdLadderKind::CreditBoost), 2);
  EXPECT_EQ(PlayerData::GetAdLadderWatches(AdLadderKind::Prestige), 1);
  EXPECT_EQ(PlayerData::GetAdLadderWatches(events::asteroid::kBoostLadder), 0);
}

TEST_F(BoostTest, OffersShownTodayFollowTheLocalDay) {
  // 2024-03-10 is day 738954 counted from 0001-01-01.
  EXPECT_EQ(PlayerData::LocalDayNumber(), 738954);
  clock::SetFakeLocalOffsetSeconds(13 * 3600);  // already the 11th locally
  EXPECT_EQ(PlayerData::LocalDayNumber(), 738955);
  clock::SetFakeLocalOffsetSeconds(0);

  EXPECT_FALSE(PlayerData::WasOfferShownToday(9));
  PlayerData::MarkOfferShownToday(9);
  const auto& days = PlayerData::Record().OfferShownDay;
  ASSERT_EQ(days.size(), 10u);
  // Marking index 9 grows the list to ten places. The nine before it hold 0, which reads as not
  // shown today.
  EXPECT_EQ(std::count(days.begin(), days.end(), 0), 9);
  EXPECT_TRUE(PlayerData::WasOfferShownToday(9));
  EXPECT_FALSE(PlayerData::WasOfferShownToday(3));
  EXPECT_FALSE(PlayerData::WasOfferShownToday(-1));
  const int saves = store_->save_count();
  // A second mark on the same day changes nothing, so it must not cost a save.
  PlayerData::MarkOfferShownToday(9);
  EXPECT_EQ(store_->save_count(), saves);
  SetNowMs(kNowMs + 86400000LL);
  EXPECT_FALSE(PlayerData::WasOfferShownToday(9));
}

TEST_F(BoostTest, NoAdsPricingIsFixedOnce) {
  // An unknown band is refused whole, so the first value stays at -1 and a later valid record can
  // still set it.
  EXPECT_FALSE(PlayerData::RecordNoAdsEcpm(12.0, 2.0, NoAdsEcpmBand::Unknown));
  EXPECT_EQ(PlayerData::NoAdsFirstEcpm(), -1.0);
  EXPECT_TRUE(PlayerData::RecordNoAdsEcpm(12.0, 2.0, NoAdsEcpmBand::High));
  // The first accepted record wins; value, divisor and band all stay as they were.
  EXPECT_FALSE(PlayerData::RecordNoAdsEcpm(3.0, 1.0, NoAdsEcpmBand::Low));
  EXPECT_EQ(PlayerData::NoAdsFirstEcpm(), 12.0);
  EXPECT_EQ(PlayerData::NoAdsEcpmDivisor(), 2.0);
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::High);
  PlayerData::LockNoAdsPrice(NoAdsEcpmBand::Mid);
  // The first lock wins as well. The locked band is kept apart from the recorded one: Mid here,
  // while the record says High.
  PlayerData::LockNoAdsPrice(NoAdsEcpmBand::Low);
  EXPECT_TRUE(PlayerData::NoAdsPriceLocked());
  EXPECT_EQ(PlayerData::NoAdsPriceBand(), NoAdsEcpmBand::Mid);
}

}  // namespace
}  // namespace orv::test
