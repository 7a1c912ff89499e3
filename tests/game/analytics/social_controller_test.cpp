// The social network's glue: impressions with revenue, purchases as add-to-cart, and nothing sent
// before the service is up; resumes activate the app.
#include <gtest/gtest.h>

#include "game/analytics/social_controller.h"
#include "game/analytics/tracking_controller.h"

namespace orv {
namespace {

class SocialControllerTest : public ::testing::Test {
 protected:
  // The switch is static and outlives the fixture, so a test that turns it off must not leave it
  // off for the next.
  void TearDown() override { SocialController::AdImpressionEnabled = true; }
  social::StandInSocialNetwork net;
  Signal<bool> tracking;
  Signal<ads::AdInfo> revenue;
  // Declared last because it is built from the network and the two signals above; it is also
  // destroyed first, while they still exist.
  SocialController c{net, tracking, revenue};
  static ads::AdInfo Ad(double r) {
    ads::AdInfo a;
    a.revenue = r;
    return a;
  }
};

TEST_F(SocialControllerTest, ImpressionsCarryTheirRevenueAndPurchasesTheirPrice) {
  // Purchases arrive through a static signal of the tracking controller, not through one handed to
  // the constructor. This one and the revenue after it come too early and are not queued: neither
  // appears among the events counted later.
  TrackingController::PurchaseCompleted.Emit("brasko.gem1", "EUR", 0.99, "t1");
  revenue.Emit(Ad(0.004));
  EXPECT_TRUE(net.events.empty()) << "nothing before the service is initialised";

  tracking.Emit(false);  // whatever the flag
  ASSERT_TRUE(net.IsInitialized());
  revenue.Emit(Ad(0.004));
  // An impression without revenue is not sent, so the two events are the 0.004 impression and
  // purchase t2.
  revenue.Emit(Ad(0));
  TrackingController::PurchaseCompleted.Emit("brasko.gem1", "EUR", 0.99, "t2");
  ASSERT_EQ(net.events.size(), 2u);
  EXPECT_EQ(net.events[0].name, "AdImpression");
  EXPECT_EQ(net.events[0].value_to_sum, 0.004f);
  // The first parameter is the currency: USD for ad revenue, the purchase's own for a purchase.
  EXPECT_EQ(net.events[0].params[0].second, "USD");
  EXPECT_EQ(net.events[1].name, social::kAddedToCartEvent);
  EXPECT_EQ(net.events[1].value_to_sum, 0.99f);
  EXPECT_EQ(net.events[1].params[0].second, "EUR");

  SocialController::AdImpressionEnabled = false;
  revenue.Emit(Ad(0.5));
  TrackingController::PurchaseCompleted.Emit("brasko.gem2", "EUR", 1.99, "t3");
  ASSERT_EQ(net.events.size(), 3u) << "impressions off, purchases still sent";
  EXPECT_EQ(net.events[2].name, social::kAddedToCartEvent);
}

TEST_F(SocialControllerTest, AFailedStartIsRetriedAndResumesActivateTheApp) {
  // Makes the network refuse to start, so the tracking signal leaves the service down.
  net.initializes = false;
  tracking.Emit(true);
  EXPECT_FALSE(net.IsInitialized());
  net.initializes = true;
  // A resume first retries the failed start and then activates the app, all within the one call.
  c.OnResume();
  EXPECT_TRUE(net.IsInitialized());
  EXPECT_EQ(net.activations, 1);
  c.OnResume();
  tracking.Emit(true);
  // One activation from the first resume, one from the second and one from the tracking signal,
  // which activates the app again when the service is already up.
  EXPECT_EQ(net.activations, 3);
}

}  // namespace
}  // namespace orv
