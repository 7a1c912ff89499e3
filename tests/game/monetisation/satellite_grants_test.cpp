// The store's satellite products as the purchase grant gives them: the packs' currency every
// time, the offers' flag, currency and gems once, all in the grant's one flush.
#include <gtest/gtest.h>

#include <string>

#include "game/seams/product_grants.h"
#include "game/satellites/satellite_save.h"
#include "tests/game/satellites/satellite_fixture.h"

namespace orv::test {
namespace {

using satellites::SatelliteSystem;

// Sets its own amounts, each different, so that a product paying another one's amount is caught.
class SatelliteGrantsTest : public SatelliteTest {
 protected:
  void SetUp() override {
    SatelliteTest::SetUp();
    data.SmallPackCurrency = 310;
    data.MediumPackCurrency = 760;
    data.LargePackCurrency = 1510;
    data.SatelliteOffer = {1000, 2, 0};
    data.LargeSatelliteOffer = {3000, 3, 1500};
    Apply();
    // The handles are kept in a member so that they last as long as the test.
    grants = SatelliteSystem::InstallProductGrants();
  }
  HookHandles grants;
};

TEST_F(SatelliteGrantsTest, EachProductPaysWhatItSaysAndOneTimeOffersPayOnce) {
  struct Case {
    const char* product;
    // What the first and the second purchase add to the balance. For the one-time offers the
    // second is 0.
    std::int64_t currency_first, currency_again;
    std::int64_t gems_first;
  };
  const Case cases[] = {
      {"brasko.satellitepacksmall", 310, 310, 0},
      {"brasko.satellitepackmedium", 760, 760, 0},
      {"brasko.satellitepacklarge", 1510, 1510, 0},
      {"brasko.satelliteoffer", 1000, 0, 0},
      {"brasko.largesatelliteoffer", 3000, 0, 1500},
  };
  for (const Case& c : cases) {
    // Balances are compared as differences, because the currency keeps adding up from one product
    // to the next.
    std::int64_t currency = SatelliteSystem::Currency();
    const std::int64_t gems = PlayerData::Gems();
    ASSERT_TRUE(ProductGrants::Grant(c.product)) << c.product;
    EXPECT_EQ(SatelliteSystem::Currency() - currency, c.currency_first) << c.product;
    EXPECT_EQ(PlayerData::Gems() - gems, c.gems_first) << c.product;
    currency = SatelliteSystem::Currency();
    // Granting an owned offer again still reports success; it just pays nothing more.
    ASSERT_TRUE(ProductGrants::Grant(c.product)) << c.product;
    EXPECT_EQ(SatelliteSystem::Currency() - currency, c.currency_again) << c.product << " bought again";
  }
  EXPECT_TRUE(PlayerData::HasSatelliteOffer());
  EXPECT_TRUE(PlayerData::HasLargeSatelliteOffer());
  EXPECT_FALSE(ProductGrants::OwnsOneTime("brasko.satellitepacksmall")) << "packs are consumables";
}

TEST_F(SatelliteGrantsTest, APackAndItsCurrencyReachTheStoreInTheGrantsFlush) {
  const int saves = store_->save_count();
  // The batch puts the purchase and its currency into one save, hence exactly one more than
  // before. A failed ASSERT in here leaves the lambda, not the test, so the checks below still
  // run.
  PlayerData::Batch([] { ASSERT_TRUE(ProductGrants::Grant("brasko.satellitepackmedium")); });
  EXPECT_EQ(store_->save_count(), saves + 1);
  // The next start reads the currency back from the store.
  satellites::SatelliteSave::DropCache();
  // With the cache dropped, 760 can come just from what the batch wrote.
  EXPECT_EQ(SatelliteSystem::Currency(), 760);
}

TEST_F(SatelliteGrantsTest, APackBoughtBeforeTheSatellitesAreSetUpPaysTheBuiltInAmount) {
  // Takes away the fixture's amounts, so the large pack falls back to the default of
  // SatelliteConfigData and not to 1510.
  SatelliteSystem::SetConfig(nullptr);
  ASSERT_TRUE(ProductGrants::Grant("brasko.satellitepacklarge"));
  EXPECT_EQ(SatelliteSystem::Currency(), satellites::SatelliteConfigData{}.LargePackCurrency);
  // A product that is no satellite pack yields 0 and not some pack's default.
  EXPECT_EQ(SatelliteSystem::PackCurrency("brasko.gem1"), 0);
}

}  // namespace
}  // namespace orv::test
