// The terraform store: bundles and Terra Gem packs granted to the running window's run, or
// carried to the next entry when none runs; only its own five ids.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/events/terraform/terraform_shop.h"
#include "terraform_test_fixture.h"

namespace orv::events {
namespace {

// The fixture builds a shop over the economy and state prepared by TerraformRunTest, with host
// callbacks that read and write fixture members. A test therefore changes the event window by
// assigning `running`, and sees main gems in `main_gems` and events in `tracked`. Grant handles a
// purchase; with an empty running key it leaves a carried grant in the state, which
// ApplyCarriedGrants pays out once the state's run matches the running window.
class TerraformShopTest : public TerraformRunTest {
 protected:
  void SetUp() override {
    TerraformRunTest::SetUp();
    shop = std::make_unique<TerraformShop>(
        *economy, TerraformShop::Host{.running_key = [this] { return running; },
                                      .award_gems = [this](std::int64_t n, const std::string&) { main_gems += n; },
                                      .track = [this](const TerraformTracked& t) { tracked.push_back(t); }});
  }
  void TearDown() override {
    // The shop was built on the base fixture's economy, so it goes before the base tears down.
    shop.reset();
    TerraformRunTest::TearDown();
  }

  std::unique_ptr<TerraformShop> shop;
  std::string running = "w1";
  std::int64_t main_gems = 0;
};

TEST_F(TerraformShopTest, TheDeluxeOfferDuringTheEvent) {
  ASSERT_TRUE(shop->Grant(TerraformShop::kBundleA));
  ASSERT_TRUE(shop->Grant(TerraformShop::kBundleB));
  EXPECT_EQ(main_gems, 100 + 700);
  EXPECT_TRUE(state->HasBundle(true));
  EXPECT_EQ(economy->Gems(), 300 + 2100) << "bought Terra Gems are not multiplied";
  EXPECT_DOUBLE_EQ(economy->PopMultiplier(), 10);
  EXPECT_DOUBLE_EQ(economy->GemIncomeMultiplier(), 3);
  // A second deluxe offer adds its Terra Gems again; the multipliers do not stack.
  ASSERT_TRUE(shop->Grant(TerraformShop::kBundleB));
  // With the income multiplier of 3 already active, a multiplied second grant would add 6300
  // instead of 2100.
  EXPECT_EQ(economy->Gems(), 300 + 2100 * 2);
  EXPECT_DOUBLE_EQ(economy->PopMultiplier(), 10);
  EXPECT_EQ(tracked.back().event, "bundle_granted");
}

TEST_F(TerraformShopTest, PurchasesWithNoEventRunningWaitForTheNextRun) {
  running.clear();
  ASSERT_TRUE(shop->Grant(TerraformShop::kPackMedium));
  ASSERT_TRUE(shop->Grant(TerraformShop::kBundleA));
  EXPECT_EQ(main_gems, 100) << "a bundle's gems are paid at purchase";
  EXPECT_EQ(economy->Gems(), 0);
  // Bundle ownership waits for a run, unlike the main gems already paid above.
  EXPECT_FALSE(state->HasBundle(false));

  running = "w2";
  // The run must carry the running key before grants are applied, or they stay carried.
  state->StartRunFor("w2", config);
  shop->ApplyCarriedGrants();
  EXPECT_EQ(economy->Gems(), 1000 + 300);
  EXPECT_TRUE(state->HasBundle(false));
  EXPECT_EQ(main_gems, 100) << "not paid again";
  shop->ApplyCarriedGrants();
  EXPECT_EQ(economy->Gems(), 1300) << "granted once";
}

TEST_F(TerraformShopTest, CarriedGrantsWaitForTheirWindowsRun) {
  running.clear();
  ASSERT_TRUE(shop->Grant(TerraformShop::kPackSmall));
  running = "w2";  // the run is still w1's
  shop->ApplyCarriedGrants();
  EXPECT_EQ(economy->Gems(), 0);
  // A key mismatch postpones the grant without dropping it.
  EXPECT_EQ(state->CarriedGrantCount(), 1);
}

TEST_F(TerraformShopTest, APurchaseStartsTheRunningWindowsRun) {
  running = "w2";
  // No StartRunFor call precedes this, so Grant itself must move the state from w1 to w2.
  ASSERT_TRUE(shop->Grant(TerraformShop::kPackLarge));
  EXPECT_EQ(state->RunKey(), "w2");
  EXPECT_EQ(economy->Gems(), 6000);
  EXPECT_EQ(economy->Wallet(), BigDouble(7)) << "a fresh run on planet 1";
}

TEST_F(TerraformShopTest, OnlyItsOwnIdsExactly) {
  for (const char* id : {"brasko.TerraformOffer", "brasko.terraformgems4", "", "brasko.exoplanetoffer"}) {
    EXPECT_FALSE(TerraformShop::IsShopProduct(id)) << id;
    EXPECT_FALSE(shop->Grant(id)) << id;
  }
  // A refused id leaves both balances and the tracking untouched.
  EXPECT_EQ(economy->Gems(), 0);
  EXPECT_EQ(main_gems, 0);
  EXPECT_TRUE(tracked.empty());
}

}  // namespace
}  // namespace orv::events
