// The asteroid event's own analytics events where its purchases happen: a fleet upgrade bought
// or short of event gems, and a store product granted through the event's shop.
#include <gtest/gtest.h>

#include <memory>

#include "game/analytics/analytics_events.h"
#include "game/events/asteroid/screens/asteroid_demo.h"
#include "game/events/asteroid/screens/asteroid_screen_models.h"
#include "game/events/asteroid/screens/asteroid_screens.h"
#include "game/localization/localization.h"
#include "game/seams/product_grants.h"
#include "game/state/balance.h"
#include "tests/game/analytics/game_analytics_fixture.h"

namespace orv::events {
namespace {

// Attach holds the raw pointer of the base fixture's c for code that logs with no controller in
// hand. SetUp therefore attaches after the base has made c, and TearDown detaches first, so
// nothing logs through it while the demo goes and no pointer outlasts the controller.
class AsteroidAnalyticsTest : public GameAnalyticsTest {
 protected:
  void SetUp() override {
    GameAnalyticsTest::SetUp();
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    Balance::ResetToDefaults();
    AnalyticsEvents::Attach(c.get());
  }
  void TearDown() override {
    AnalyticsEvents::Attach(nullptr);
    demo.reset();
    GameAnalyticsTest::TearDown();
  }
  std::unique_ptr<AsteroidDemo> demo;
};

TEST_F(AsteroidAnalyticsTest, AnUpgradeBoughtOrShortOfGemsIsReported) {
  demo = std::make_unique<AsteroidDemo>(AsteroidDemo::Options{});
  AsteroidRun& run = demo->event().run();
  for (const bool affordable : {true, false}) {
    SCOPED_TRACE(affordable);
    const struct {
      // Inside the loop this c hides the fixture's controller of the same name; c.bought is the
      // outcome expected of the pass.
      bool bought;
    } c{affordable};
    // Both passes share one run, so the affordable one must come first: the second spends the
    // whole balance, which is why its report ends in balance=0.
    if (!affordable) {
      ASSERT_TRUE(run.gems.TrySpend(run.gems.Balance(), "test"));
    }
    const std::string key = demo->event().state().RunKey();
    ASSERT_FALSE(key.empty());
    const std::vector<UpgradeRowView> rows = AsteroidScreenModels::Upgrades(run, demo->event().state().Solo());
    // Ship rows are passed over because the row's index is cast to an upgrade kind below, and
    // maxed rows because they have nothing left to buy.
    auto row = std::find_if(rows.begin(), rows.end(), [](const UpgradeRowView& r) { return !r.ship && !r.maxed; });
    ASSERT_NE(row, rows.end());
    const auto kind = static_cast<AsteroidUpgradeKind>(row->index);
    // The price is read before Buy, since a purchase moves NextCost on to the following level. The
    // level is read after it, as the event reports the level reached.
    const std::int64_t cost = run.upgrades.NextCost(kind);
    // Emptying the gems and reading the rows may log too; after this, a non-empty list can only
    // come from Buy.
    service.events.clear();
    EXPECT_EQ(AsteroidScreenModels::Buy(run, *row), c.bought);
    ASSERT_FALSE(service.events.empty());
    if (c.bought) {
      EXPECT_EQ(Last().name, "asteroid_upgrade_bought");
      EXPECT_EQ(Own(Last()), (std::vector<std::string>{"event_key=" + key,
                                                       std::string("upgrade=") + AsteroidUpgradeKindName(kind),
                                                       "level=" + std::to_string(run.upgrades.Level(kind))}));
    } else {
      EXPECT_EQ(Last().name, "currency_short");
      EXPECT_EQ(Own(Last()), (std::vector<std::string>{"currency=asteroid_gem", "sink=asteroid_upgrade",
                                                       "cost=" + std::to_string(cost), "balance=0"}));
    }
  }
}

TEST_F(AsteroidAnalyticsTest, AStoreProductIsGrantedThroughTheShopAndReported) {
  demo = std::make_unique<AsteroidDemo>(AsteroidDemo::Options{});
  // The grant handler lasts as long as these handles do: once they are cleared below, the same
  // product is refused.
  HookHandles grants = AsteroidScreens::InstallProductGrants(demo->event());
  AsteroidRun& run = demo->event().run();
  const std::int64_t before = run.gems.Balance();
  service.events.clear();
  ASSERT_TRUE(ProductGrants::Grant(AsteroidShop::kPackSmall));
  EXPECT_EQ(run.gems.Balance(), before + 150) << "the joined window's run takes it at once";
  ASSERT_FALSE(service.events.empty());
  EXPECT_EQ(Last().name, "asteroid_bundle_granted");
  EXPECT_EQ(Own(Last()), (std::vector<std::string>{"event_key=" + demo->event().state().RunKey(),
                                                   std::string("product_id=") + AsteroidShop::kPackSmall}));
  grants.Clear();
  EXPECT_FALSE(ProductGrants::Grant(AsteroidShop::kPackSmall)) << "no grant without its owner";
}

}  // namespace
}  // namespace orv::events
