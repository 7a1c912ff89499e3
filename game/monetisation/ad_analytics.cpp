/*
 * Turns the ad controller's signals into analytics events. The constructor does all the work: it
 * connects one lambda to each signal, and each lambda builds a parameter list and passes it to
 * LogEvent. The connections live in subs_, so they end with this object. The lambdas hold plain
 * pointers to the controller and the analytics service, so both must outlive it. An optimiser
 * start takes a longer path, waiting for the analytics service's own start before it is logged.
 */
#include "game/monetisation/ad_analytics.h"

#include <algorithm>

#include "game/analytics/analytics_controller.h"
#include "game/analytics/analytics_ids.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/advertisement_controller.h"

namespace orv::monetisation {

namespace {
// A text of 100 bytes passes whole; one of 101 loses its last byte.
std::string Cut(const std::string& s) { return s.size() > 100 ? s.substr(0, 100) : s; }
}  // namespace

AdAnalytics::AdAnalytics(AdvertisementController& ads, AnalyticsController& analytics) {
  AdvertisementController* a = &ads;
  AnalyticsController* an = &analytics;
  subs_.emplace_back(ads.OnAdRevenuePaidEvent.Connect([a, an](ads::AdInfo ad) {
    // Written as a negated test so that NaN is dropped along with zero and negative revenue.
    if (!(ad.revenue > 0)) return;
    const auto d = a->DescribeImpression(ad);
    AnalyticsParams p{{"ad_platform", std::string(kPlatform)},
                      {"ad_source", AnalyticsIds::AdSource(ad.network_name)},
                      {"ad_unit_name", Cut(ad.unit_id)},
                      {"ad_format", Cut(ad.format)},
                      {"value", ad.revenue},
                      {"currency", std::string("USD")},
                      {"game_ad_placement", d.placement},
                      {"shown_as", d.shown_as},
                      {"ad_slot", d.slot_code}};
    an->LogEvent("ad_impression", &p);
  }));
  subs_.emplace_back(ads.OnAdShowStarted.Connect([an](AdShowInfo s) {
    AnalyticsParams p{{"game_ad_placement", s.Placement},   {"shown_as", std::string(s.ShownAs())},
                      {"ad_slot", s.SlotCode},              {"ecpm", s.Ecpm},
                      {"best_rewarded_ecpm", s.BestRewardedEcpm}, {"best_inter_ecpm", s.BestInterEcpm},
                      {"ready_count", s.ReadyCount},        {"creative_id", Cut(s.CreativeId)},
                      {"ad_source", s.AdSource},            {"dsp_name", Cut(s.DspName)}};
    an->LogEvent("ad_show", &p);
  }));
  subs_.emplace_back(ads.OnAdCloseReported.Connect([an](AdShowInfo s) {
    AnalyticsParams p{{"close_type", std::string(s.CloseTypeName())},
                      {"watched_ms", s.WatchedMs},
                      {"clicked", s.Clicked},
                      {"rewarded", s.Rewarded},
                      {"revenue", s.Revenue},
                      {"ad_review_creative_id", Cut(s.AdReviewCreativeId)},
                      {"after_ms", s.AfterMs},
                      {"after_end", s.AfterEnd}};
    // Sent only for a clicked show, so a missing click_ms means no click, while 0 would read as an
    // instant one.
    if (s.Clicked) p.emplace_back("click_ms", s.ClickMs);
    if (s.CloseType == AdCloseType::DisplayFailed) p.emplace_back("error_code", s.ErrorCode);
    an->LogEvent("ad_closed", &p);
  }));
  // Each optimiser start is one event, sent once the analytics service has settled (nothing when
  // it failed); the figures are the ones at the start, not at the send.
  auto optimiser_started = [a, an] {
    // These three are copied into the callback by value, because it may run much later, when the
    // controller could already report other figures.
    const std::string arm = AdTestGroup::Name(a->OptimiserInitArm());
    const bool optimised = a->OptimiserSessionOptimized();
    const std::string uid = Cut(a->OptimiserNuid());
    an->SubscribeSdkInit([an, arm, optimised, uid](bool ready) {
      if (!ready) return;
      AnalyticsParams p{{"ad_test_group", arm}, {"session_optimized", optimised}, {"floor_opt_uid", uid}};
      an->LogEvent("floor_opt_init", &p);
    });
  };
  subs_.emplace_back(ads.OnFloorOptimiserInitialized.Connect(optimiser_started));
  // Covers an optimiser that was ready before this object existed, whose signal the connection
  // above could not catch.
  if (ads.OptimiserReady()) optimiser_started();
  subs_.emplace_back(ads.OnAdLoadedEvent.Connect([a, an](ads::AdInfo ad) {
    // Revenue is per impression and eCPM per thousand, so 0.004 becomes 4. A negative or NaN
    // revenue becomes 0, because std::max keeps its first argument when the comparison is false.
    AnalyticsParams p{{"ecpm", std::max(0.0, ad.revenue) * 1000.0},
                      {"revenue_precision", ad.revenue_precision.empty() ? std::string("undefined") : ad.revenue_precision},
                      {"ad_format", Cut(ad.format)},
                      {"ad_source", AnalyticsIds::AdSource(ad.network_name)}};
    // A unit that belongs to no slot gives null; the load is still logged, with an empty ad_slot
    // and no floor.
    const AdSlot* slot = a->SlotForUnit(ad.unit_id);
    p.emplace_back("ad_slot", slot ? slot->Def().Code : std::string());
    // A post-bid slot reports both its floor and the uplift, an optimised slot only its floor, and
    // the other tiers neither.
    if (slot && slot->Def().Tier == AdSlotTier::PostBid) {
      p.emplace_back("post_bid_floor_ecpm", slot->FloorEcpm);
      p.emplace_back("post_bid_uplift", slot->Uplift);
    } else if (slot && slot->Def().Tier == AdSlotTier::Optimised) {
      p.emplace_back("post_bid_floor_ecpm", slot->FloorEcpm);
    }
    an->LogEvent("ad_loaded", &p);
  }));
}

}  // namespace orv::monetisation
