// No-ads pricing: the band of the first primary rewarded eCPM, the remote rule over it, a forced
// band that turns with each launch, and the lock the first price on screen sets for good.
#include <gtest/gtest.h>

#include <cmath>

#include "../state/state_fixture.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/seams/product_grants.h"
#include "game/progression/prestige_system.h"

namespace orv {
namespace {

// NoAdsPricing is reached through statics, which outlive a single test, so the reset runs both
// before and after each one; settings or hooks assigned in one test would otherwise still be there
// in the next.
class NoAdsPricingTest : public test::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    NoAdsPricing::ResetForTests();
  }
  void TearDown() override {
    NoAdsPricing::ResetForTests();
    StateTest::TearDown();
  }
  // Turns the rule on with no thresholds given, which leaves the defaults of 50 and 300. The
  // divisor is 2, and the callers vary only the forced band and whether the low price may be used.
  static void On(std::string_view forced = "", bool low_price = true) {
    NoAdsPricing::Configure(true, std::nullopt, std::nullopt, low_price, 2.0, forced);
  }
  static void StoreSellsEverything() {
    NoAdsPricing::StoreHas = [](const std::string&) { return std::optional<bool>(true); };
  }
};

TEST_F(NoAdsPricingTest, TheFirstEcpmBandsThePlayerAtTheThresholds) {
  On();
  // Each threshold belongs to the band above it: 49.99 is Low but 50 is Mid, and 299.99 is Mid but
  // 300 is High.
  const std::pair<double, NoAdsEcpmBand> cases[] = {{49.99, NoAdsEcpmBand::Low},
                                                     {50, NoAdsEcpmBand::Mid},
                                                     {299.99, NoAdsEcpmBand::Mid},
                                                     {300, NoAdsEcpmBand::High}};
  for (const auto& [ecpm, band] : cases) EXPECT_EQ(NoAdsPricing::BandFor(ecpm), band) << ecpm;

  NoAdsPricing::TrackingConsent = [] { return true; };
  NoAdsPricing::RecordAdLoaded(120);  // banded as 60 with consent and divisor 2
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Mid);
  // The eCPM is stored as it came, 120 and not 60, with its divisor beside it, so the banded
  // figure can still be worked out later.
  EXPECT_EQ(PlayerData::NoAdsFirstEcpm(), 120);
  EXPECT_EQ(PlayerData::NoAdsEcpmDivisor(), 2);
  NoAdsPricing::RecordAdLoaded(10);  // the first one holds
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Mid);
}

TEST_F(NoAdsPricingTest, AnEcpmBeforeTheFirstConfigurationIsBandedWithTheConfiguredThresholds) {
  // Before Configure there are no thresholds to band with, so the value is held and the band stays
  // Unknown. By the defaults 90 would be Mid; Low proves that the configured 100 was used.
  NoAdsPricing::RecordAdLoaded(90);
  NoAdsPricing::RecordAdLoaded(10);
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Unknown);
  NoAdsPricing::Configure(true, 100, 200, true, std::nullopt, "");
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Low) << "90 under a low max of 100";
}

// Only a load of the primary rewarded unit is fed, at its revenue per impression x 1000.
TEST_F(NoAdsPricingTest, OnlyThePrimaryRewardedUnitsLoadsBandThePlayer) {
  On();
  struct Case {
    const char* unit;
    // Each row breaks one condition. A revenue of 0.5 would be an eCPM of 500 and so High if the
    // unit were accepted. NaN compares false with everything, so a check for revenue at or below
    // zero would not stop it.
    double revenue;
  } ignored[] = {{"inter_main", 0.5}, {"", 0.5}, {"rv_primary", 0}, {"rv_primary", -1}, {"rv_primary", std::nan("")}};
  for (const Case& c : ignored) {
    NoAdsPricing::OnAdLoaded(c.unit, "rv_primary", c.revenue);
    EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Unknown) << c.unit << " " << c.revenue;
  }
  // The two empty names are equal, so comparing them is not enough: a load has to be refused while
  // the primary unit is empty.
  NoAdsPricing::OnAdLoaded("", "", 0.5);
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Unknown) << "no primary unit yet";
  NoAdsPricing::OnAdLoaded("rv_primary", "rv_primary", 0.3);  // eCPM 300
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::High);
}

TEST_F(NoAdsPricingTest, InvertedThresholdsKeepTheDefaults) {
  // A low maximum of 400 over a high minimum of 100 would put 100 to 400 in both bands. The pair
  // is dropped as a whole, so neither value is taken.
  NoAdsPricing::Configure(true, 400, 100, true, std::nullopt, "");
  EXPECT_EQ(NoAdsPricing::settings().low_max_ecpm, 50);
  EXPECT_EQ(NoAdsPricing::settings().high_min_ecpm, 300);
}

TEST_F(NoAdsPricingTest, TheRuleAndTheStoreDecideTheProductOffered) {
  StoreSellsEverything();
  NoAdsPricing::Configure(false, std::nullopt, std::nullopt, true, std::nullopt, "");
  NoAdsPricing::RecordAdLoaded(10);
  EXPECT_EQ(PlayerData::NoAdsEcpmBand(), NoAdsEcpmBand::Low) << "banded even with the rule off";
  EXPECT_EQ(NoAdsPricing::ProductId(), "brasko.noads");
  On("", false);
  EXPECT_EQ(NoAdsPricing::RulePriceBand(), NoAdsEcpmBand::Mid) << "Low priced as Mid without the low price";
  EXPECT_EQ(NoAdsPricing::ProductId(), "brasko.noads");
  EXPECT_TRUE(NoAdsPricing::ShowsCustomPrice());
  // No new ad is recorded here. The stored band has been Low all along; allowing the low price is
  // enough to change the product.
  On();
  EXPECT_EQ(NoAdsPricing::ProductId(), "brasko.noads_low");
  // A band whose product the store lacks falls back to the default.
  NoAdsPricing::StoreHas = [](const std::string& id) { return std::optional<bool>(id == "brasko.noads"); };
  EXPECT_EQ(NoAdsPricing::ProductId(), "brasko.noads");
}

TEST_F(NoAdsPricingTest, TheFirstPriceOnScreenLocksTheBandForGood) {
  StoreSellsEverything();
  NoAdsPricing::Configure(false, std::nullopt, std::nullopt, true, std::nullopt, "");
  // 500 is in the High band, yet with the rule off the price on screen is the default one. That
  // shown price is what gets locked, not the band of the eCPM.
  NoAdsPricing::RecordAdLoaded(500);
  NoAdsPricing::OnPriceShown();
  EXPECT_TRUE(PlayerData::NoAdsPriceLocked());
  On();  // the rule would now say High
  EXPECT_EQ(NoAdsPricing::ProductId(), "brasko.noads");
}

TEST_F(NoAdsPricingTest, NothingLocksWhileTheStoreIsDownOrABandIsForced) {
  NoAdsPricing::RecordAdLoaded(500);
  On();
  NoAdsPricing::OnPriceShown();  // no store
  EXPECT_FALSE(PlayerData::NoAdsPriceLocked());
  StoreSellsEverything();
  // With the store now answering, the forced band is the only thing left to hold the lock back. A
  // lock taken here would outlast the forced setting.
  On("mid");
  NoAdsPricing::OnPriceShown();
  EXPECT_FALSE(PlayerData::NoAdsPriceLocked());
}

TEST_F(NoAdsPricingTest, AForcedListTurnsWithEachLaunchAndOneBadEntryCancelsIt) {
  StoreSellsEverything();
  std::vector<std::string> offered;
  for (int launch = 0; launch < 3; ++launch) {
    NoAdsPricing::ResetForTests();  // a new process; the launch counter is in the store
    StoreSellsEverything();
    // Spaces and letter case do not matter. With two entries the third launch wraps round to the
    // first, which gives low, high, low.
    On(" Low , HIGH");
    offered.push_back(NoAdsPricing::ProductId());
  }
  EXPECT_EQ(offered, (std::vector<std::string>{"brasko.noads_low", "brasko.noads_high", "brasko.noads_low"}));
  // The valid "low" is thrown away together with the unknown entry; the list is not cut down to
  // its good part.
  On("low, cheap");
  EXPECT_EQ(NoAdsPricing::settings().override_band, NoAdsEcpmBand::Unknown);
  On("   ");
  EXPECT_EQ(NoAdsPricing::settings().override_band, NoAdsEcpmBand::Unknown);
}

TEST_F(NoAdsPricingTest, ProductGrantsGiveOneTimeProductsOnceAndConsumablesEveryTime) {
  const HookHandles prestige = PrestigeSystem::InstallProductGrants();
  struct Case {
    const char* product;
    std::int64_t gems_after_two;
  };
  const Case cases[] = {{"brasko.gem1", 200},     {"brasko.gem6", 11000},       {"brasko.starterpack", 150},
                        {"brasko.epicpack", 750}, {"brasko.smallchestoffer", 1000}, {"brasko.noads_low", 0}};
  for (const Case& c : cases) {
    // Cache and stored prefs both go, or gems and ownership left by one product would count
    // towards the next.
    PlayerData::DropCache();
    Prefs().DeleteAll();
    EXPECT_TRUE(ProductGrants::Grant(c.product));
    // Granting a one-time product again still returns true; only the gems show that nothing was
    // added.
    EXPECT_TRUE(ProductGrants::Grant(c.product));
    EXPECT_EQ(PlayerData::Gems(), c.gems_after_two) << c.product;
  }
  // These checks read the state left by the last row, brasko.noads_low, so that row must stay
  // last. Owning one no-ads product counts as owning its other price variants.
  EXPECT_TRUE(PlayerData::HasNoAds());
  EXPECT_TRUE(ProductGrants::OwnsOneTime("brasko.noads"));
  EXPECT_TRUE(ProductGrants::OwnsOneTime("brasko.noads_high"));
  EXPECT_FALSE(ProductGrants::OwnsOneTime("brasko.gem1"));
  EXPECT_FALSE(ProductGrants::Grant("brasko.unknown"));

  PlayerData::DropCache();
  Prefs().DeleteAll();
  ASSERT_TRUE(ProductGrants::Grant("brasko.tournamentoffer"));
  EXPECT_EQ(PlayerData::TournamentOfferClimb(), 1);
  // The first tier's 2 tournament chests and 5 large ones.
  EXPECT_EQ(PlayerData::PendingChestCount(), 7);
  // The third tier granted out of turn leaves the climb at 1, so the second tier is still the next
  // on offer.
  ASSERT_TRUE(ProductGrants::Grant("brasko.tournamentoffer3"));
  EXPECT_EQ(PlayerData::TournamentOfferClimb(), 1);
}

}  // namespace
}  // namespace orv
