// The Shop tab's rules: gem boosters (spend, grant, one at a time per source, both at once), the
// rows hidden once owned, the products in order, the no-ads band locked only by a price on
// screen, and shortfall reports.
#include <gtest/gtest.h>

#include "../state/state_fixture.h"
#include "game/monetisation/boost_ads.h"
#include "game/monetisation/no_ads_pricing.h"
#include "game/monetisation/offer_kinds.h"
#include "game/monetisation/store_shop.h"

namespace orv {
namespace {

using monetisation::StoreShop;

// Counts the booster activations the shop reports. The report hook and the pricing state are
// static and outlive a test, so both are put back at each end of it.
class StoreShopTest : public test::StateTest {
 protected:
  void SetUp() override {
    StateTest::SetUp();
    NoAdsPricing::ResetForTests();
    // The hook captures this fixture, so TearDown has to clear it before the object is destroyed.
    monetisation::BoostActivation::Report = [this] { ++activations; };
  }
  void TearDown() override {
    monetisation::BoostActivation::Report = nullptr;
    NoAdsPricing::ResetForTests();
    StateTest::TearDown();
  }
  int activations = 0;
};

TEST_F(StoreShopTest, BoostersSpendGemsAndRunSideBySide) {
  // The gems trace the prices: 300 - 100 leaves 200, which is short of 250; 50 more make exactly
  // 250, and the second booster takes them to 0.
  PlayerData::AwardGems(300, "test");
  EXPECT_EQ(StoreShop::BuyBooster(StoreShop::Boost2), StoreShop::Buy::Bought);
  EXPECT_EQ(PlayerData::Gems(), 200);
  EXPECT_FLOAT_EQ(StoreShop::SecondsLeft(StoreShop::Boost2), 1200);
  // 200 gems would pay for another at 100, so this refusal comes from the running booster and not
  // from the balance.
  EXPECT_EQ(StoreShop::BuyBooster(StoreShop::Boost2), StoreShop::Buy::AlreadyRunning);
  EXPECT_EQ(StoreShop::BuyBooster(StoreShop::Boost5), StoreShop::Buy::NotEnoughGems) << "250 > 200";
  EXPECT_EQ(PlayerData::Gems(), 200) << "no spend";
  PlayerData::AwardGems(50, "test");
  EXPECT_EQ(StoreShop::BuyBooster(StoreShop::Boost5), StoreShop::Buy::Bought);
  EXPECT_EQ(PlayerData::Gems(), 0);
  EXPECT_FLOAT_EQ(PlayerData::TimedCreditBoostMultiplier(), 10.0f) << "x2 and x5 at the same time";
  // The two refused purchases reported nothing.
  EXPECT_EQ(activations, 2);
  // 301 s on, the x5 has run out while the x2, bought for 1200 s, still has 899 s left. The
  // multiplier falls from 10 to 2, not to 1.
  SetNowMs(test::kNowMs + 301'000);
  EXPECT_FLOAT_EQ(StoreShop::SecondsLeft(StoreShop::Boost5), 0);
  EXPECT_FLOAT_EQ(PlayerData::TimedCreditBoostMultiplier(), 2.0f);
}

TEST_F(StoreShopTest, OwnedProductsLeaveThePage) {
  auto rows = StoreShop::VisibleRows();
  EXPECT_TRUE(rows.lifetime && rows.no_ads && rows.starter && rows.epic && rows.multiplicative_hint);
  PlayerData::GrantPrestigeBoost2();
  rows = StoreShop::VisibleRows();
  EXPECT_FALSE(rows.starter);
  // The hint stays while one of the two packs is still for sale; it goes below, once the second is
  // owned as well.
  EXPECT_TRUE(rows.multiplicative_hint);
  PlayerData::GrantPrestigeBoost3();
  PlayerData::GrantNoAds();
  PlayerData::GrantLifetimeCreditBoost();
  rows = StoreShop::VisibleRows();
  EXPECT_FALSE(rows.epic || rows.multiplicative_hint || rows.no_ads || rows.lifetime);
}

TEST_F(StoreShopTest, ProductsComeInThePagesOrder) {
  const auto p = StoreShop::PaidProducts();
  // Has to be an ASSERT: the lines below index up to p[17], and a shorter list would be read past
  // its end.
  ASSERT_EQ(p.size(), 18u);
  EXPECT_EQ(p[0], "brasko.lifetimeboost");
  EXPECT_EQ(p[1], NoAdsPricing::ProductId());
  EXPECT_EQ(p[2], "brasko.starterpack");
  EXPECT_EQ(p[6], "brasko.tournamentoffer");
  EXPECT_EQ(p[7], "brasko.tournamentoffer2");
  EXPECT_EQ(p[8], "brasko.tournamentoffer3");
  EXPECT_EQ(p[14], "brasko.gem6");
  EXPECT_EQ(p[15], "brasko.satellitepacksmall");
  EXPECT_EQ(p[17], "brasko.satellitepacklarge");
}

TEST_F(StoreShopTest, TheNoAdsBandLocksOnlyOnAPriceOnScreen) {
  // The stub store has every product it is asked about, so availability can't be what keeps the
  // price unlocked.
  NoAdsPricing::StoreHas = [](const std::string&) { return std::optional<bool>(true); };
  NoAdsPricing::Configure(true, std::nullopt, std::nullopt, true, 1.0, "");
  NoAdsPricing::RecordAdLoaded(400);  // High
  // The first argument says whether the page is on screen, the second whether a price was written.
  // Each is tried alone before both, while the price is still unlocked; after the last call a
  // false answer could no longer be expected.
  StoreShop::NoAdsPriceWritten(false, true);
  EXPECT_FALSE(PlayerData::NoAdsPriceLocked()) << "the page is not on screen";
  StoreShop::NoAdsPriceWritten(true, false);
  EXPECT_FALSE(PlayerData::NoAdsPriceLocked()) << "\"Not available\" shows no price";
  StoreShop::NoAdsPriceWritten(true, true);
  EXPECT_TRUE(PlayerData::NoAdsPriceLocked());
}

TEST_F(StoreShopTest, ShortfallsAreReportedBelowTheCostOnly) {
  std::vector<std::string> sent;
  StoreShop::CurrencyShort = [&](const std::string& c, const std::string& sink, std::int64_t cost, std::int64_t bal) {
    // Joining the four arguments lets one comparison check the values and the number of reports
    // together.
    sent.push_back(c + "/" + sink + "/" + std::to_string(cost) + "/" + std::to_string(bal));
  };
  PlayerData::AwardGems(100, "test");
  // A balance equal to the cost is enough: 100 against 100 stays silent, 100 against 250 is
  // reported.
  StoreShop::ReportShortfall("store_boost", 100);
  StoreShop::ReportShortfall("store_boost", 250);
  EXPECT_EQ(sent, std::vector<std::string>{"gem/store_boost/250/100"});
}

// The tournament's rows follow its window; the tiers follow the climb; the review mode shows all.
TEST_F(StoreShopTest, TournamentRowsFollowTheWindowAndTheClimb) {
  // The inputs come first, then the expected rows. The tiers replace each other: a climb of 1
  // shows only the second, a climb of 2 only the third.
  struct Case {
    const char* name;
    bool window_open, show_everything;
    std::int32_t climb;
    bool offer, tier2, tier3;
  };
  const Case cases[] = {
      {"window closed", false, false, 1, false, false, false},
      {"open, nothing bought yet", true, false, 0, true, false, false},
      {"open after the first offer", true, false, 1, true, true, false},
      {"open after the second offer", true, false, 2, true, false, true},
      {"review mode with the window closed", false, true, 0, true, true, true},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so the handles go at the end of each case, while the c their hooks
    // refer to still exists.
    HookHandles held;
    held += monetisation::OfferHooks::TournamentOfferActive.Install([&c] { return c.window_open; });
    held += monetisation::OfferHooks::ShowEverything.Install([&c] { return c.show_everything; });
    PlayerData::RaiseTournamentOfferClimb(c.climb);
    const auto rows = StoreShop::VisibleTournamentRows();
    EXPECT_EQ(rows.offer, c.offer) << c.name;
    EXPECT_EQ(rows.tier2, c.tier2) << c.name;
    EXPECT_EQ(rows.tier3, c.tier3) << c.name;
    // The climb only rises: start every case afresh.
    PlayerData::DropCache();
    Prefs().DeleteAll();
  }
}

}  // namespace
}  // namespace orv
