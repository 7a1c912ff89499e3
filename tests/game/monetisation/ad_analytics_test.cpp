// The ads' analytics events over the house-ad network: a load, a rewarded show and its close
// report, and a paid impression, each with its fields.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "game/analytics/analytics_controller.h"
#include "game/monetisation/ad_analytics.h"
#include "services/analytics/analytics_service.h"

namespace orv::test {
namespace {

class AdAnalyticsTest : public AdsTest {
 protected:
  analytics::RecordingAnalytics service;
  std::unique_ptr<AnalyticsController> analytics;
  std::unique_ptr<monetisation::AdAnalytics> glue;

  const analytics::Event* Find(const std::string& name) const {
    for (const auto& e : service.events)
      if (e.name == name) return &e;
    return nullptr;
  }
  static const analytics::ParamValue* P(const analytics::Event& e, const std::string& name) {
    for (const auto& p : e.params)
      if (p.name == name) return &p.value;
    return nullptr;
  }
};

TEST_F(AdAnalyticsTest, LoadsShowsClosesAndImpressionsAreLogged) {
  Script("rv_default", 0.012);
  analytics = std::make_unique<AnalyticsController>(service, Prefs(), AnalyticsGlobals{}, [] { return std::int64_t{1}; });
  analytics->EnableDebugLogs = false;
  analytics->Init(true);
  Start();
  glue = std::make_unique<monetisation::AdAnalytics>(*ads, *analytics);
  Run(1);
  const auto* loaded = Find("ad_loaded");
  ASSERT_NE(loaded, nullptr);
  EXPECT_NEAR(std::get<double>(*P(*loaded, "ecpm")), 12.0, 1e-9);
  EXPECT_EQ(std::get<std::string>(*P(*loaded, "ad_slot")), "rv_default");
  EXPECT_EQ(P(*loaded, "post_bid_uplift"), nullptr) << "a base slot";

  ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [](bool) {}));
  const auto* show = Find("ad_show");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(std::get<std::string>(*P(*show, "shown_as")), "rewarded");
  EXPECT_EQ(std::get<std::int64_t>(*P(*show, "ready_count")), 1);
  Run(net.rewarded_countdown + 0.2);
  net.Close();
  Run(61);
  const auto* closed = Find("ad_closed");
  ASSERT_NE(closed, nullptr);
  EXPECT_EQ(std::get<std::string>(*P(*closed, "close_type")), "closed");
  EXPECT_EQ(std::get<std::int64_t>(*P(*closed, "rewarded")), 1);
  EXPECT_EQ(P(*closed, "error_code"), nullptr);
  EXPECT_EQ(P(*closed, "click_ms"), nullptr);
  const auto* impression = Find("ad_impression");
  ASSERT_NE(impression, nullptr);
  EXPECT_EQ(std::get<std::string>(*P(*impression, "currency")), "USD");
  EXPECT_NEAR(std::get<double>(*P(*impression, "value")), 0.012, 1e-9);
}

}  // namespace
}  // namespace orv::test
