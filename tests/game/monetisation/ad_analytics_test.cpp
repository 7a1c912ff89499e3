// The ads' analytics events over the house-ad network: a load, a rewarded show and its close
// report, a paid impression and the floor optimiser's start, each with its fields.
#include <gtest/gtest.h>

#include "ads_fixture.h"
#include "game/analytics/analytics_controller.h"
#include "game/monetisation/ad_analytics.h"
#include "game/monetisation/ads_settings.h"
#include "services/analytics/analytics_service.h"

namespace orv::test {
namespace {

class AdAnalyticsTest : public AdsTest {
 protected:
  // Declared before the controller and the glue, which depend on it, because members are destroyed
  // in reverse order.
  analytics::RecordingAnalytics service;
  std::unique_ptr<AnalyticsController> analytics;
  std::unique_ptr<monetisation::AdAnalytics> glue;

  // Returns the first event of that name as a pointer into the recorded list, so it is used before
  // more events are recorded.
  const analytics::Event* Find(const std::string& name) const {
    for (const auto& e : service.events)
      if (e.name == name) return &e;
    return nullptr;
  }
  // Null means that the event has no such field, which lets the tests tell an absent field from a
  // zero.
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
  // The revenue of 0.012 for one impression is logged per thousand: 0.012 * 1000 = 12. std::get
  // throws if the field has another type, so the type is checked too.
  EXPECT_NEAR(std::get<double>(*P(*loaded, "ecpm")), 12.0, 1e-9);
  EXPECT_EQ(std::get<std::string>(*P(*loaded, "ad_slot")), "rv_default");
  EXPECT_EQ(P(*loaded, "post_bid_uplift"), nullptr) << "a base slot";

  ASSERT_TRUE(ads->ShowRewarded(ads::RewardedType::OfflineEarning, [](bool) {}));
  const auto* show = Find("ad_show");
  ASSERT_NE(show, nullptr);
  EXPECT_EQ(std::get<std::string>(*P(*show, "shown_as")), "rewarded");
  EXPECT_EQ(std::get<std::int64_t>(*P(*show, "ready_count")), 1);
  // The ad is closed just after its countdown has run out, so the close counts as rewarded.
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
  // The impression carries the revenue of the single ad, not the figure per thousand.
  EXPECT_NEAR(std::get<double>(*P(*impression, "value")), 0.012, 1e-9);
}

// The optimiser's start is logged once per start with the arm it started in, whether the
// analytics service settles before the start, after it, or the glue comes after the start.
TEST_F(AdAnalyticsTest, EachFloorOptimiserStartIsLoggedOnceTheServiceHasStarted) {
  enum class When { SettledBefore, SettledAfter, GlueAfterStart, ServiceFailed };
  struct Case {
    const char* name;
    When when;
    int optimised_pct;  // this install's bucket is 40
    std::size_t want;
    const char* arm;
    bool session_optimized;
  };
  // An install is in the optimised arm while its bucket is below the percentage: 40 is below 50
  // but not below 10, so that case is the control arm. There the optimiser still starts and is
  // logged, with session_optimized 0.
  const Case cases[] = {
      {"service ready before the start", When::SettledBefore, 50, 1, "optimised", true},
      {"service ready after the start", When::SettledAfter, 50, 1, "optimised", true},
      {"glue made after the optimiser was ready", When::GlueAfterStart, 50, 1, "optimised", true},
      {"the control arm starts it unoptimised", When::SettledBefore, 10, 1, "control", false},
      {"a failed service sends nothing", When::ServiceFailed, 50, 0, "", false},
  };
  for (const Case& c : cases) {
    service.events.clear();
    // The glue refers to both controllers and the ads hold a pointer to the optimiser, so they are
    // torn down in this order before the optimiser is replaced.
    glue.reset();
    ads.reset();
    optimiser = ads::HouseFloorOptimiser();  // a fresh process: not started yet
    monetisation::AdsRemoteConfig config;
    config.TestEnabled = true;
    config.TestOptimisedPct = c.optimised_pct;
    monetisation::AdsSettings::Configure(config);
    analytics = std::make_unique<AnalyticsController>(service, Prefs(), AnalyticsGlobals{}, [] { return std::int64_t{1}; });
    analytics->EnableDebugLogs = false;
    // In the other two cases the service has no result yet when the optimiser starts.
    if (c.when == When::SettledBefore) analytics->Init(true);
    if (c.when == When::ServiceFailed) analytics->Init(false);
    ads = std::make_unique<AdvertisementController>(net, [this] { return now; }, [this] { return now_ms(); });
    ads->SetFloorOptimiser(&optimiser);
    if (c.when != When::GlueAfterStart) glue = std::make_unique<monetisation::AdAnalytics>(*ads, *analytics);
    ads->Init();
    Run(2.2);
    ASSERT_TRUE(ads->OptimiserReady()) << c.name;
    // The optimiser is already running when this glue is made, so the glue cannot wait to hear of
    // the start and has to look for it.
    if (c.when == When::GlueAfterStart) {
      analytics->Init(true);
      glue = std::make_unique<monetisation::AdAnalytics>(*ads, *analytics);
    }
    if (c.when == When::SettledAfter) {
      EXPECT_EQ(Find("floor_opt_init"), nullptr) << c.name << ": waits for the service";
      analytics->Init(true);
    }
    Run(1);
    // Counting, not just finding, catches an event sent twice.
    std::size_t n = 0;
    for (const auto& e : service.events) n += e.name == "floor_opt_init";
    EXPECT_EQ(n, c.want) << c.name;
    const auto* e = Find("floor_opt_init");
    // Without an event there are no fields to check; the count above has already judged that.
    if (!e) continue;
    EXPECT_EQ(std::get<std::string>(*P(*e, "ad_test_group")), c.arm) << c.name;
    EXPECT_EQ(std::get<std::int64_t>(*P(*e, "session_optimized")), c.session_optimized ? 1 : 0) << c.name;
    EXPECT_EQ(std::get<std::string>(*P(*e, "floor_opt_uid")), "house") << c.name;
  }
}

}  // namespace
}  // namespace orv::test
