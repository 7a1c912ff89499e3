/*
 * Holds one show's facts as plain values; the ad_show event reads the placement, price and
 * creative fields, and the ad_closed event reads the close, watch, click and revenue ones.
 */
#pragma once
// The record of one ad show, read by analytics and screen-time tracking.
#include <cstdint>
#include <string>

namespace orv::monetisation {

enum class AdShowMode { Rewarded = 0, RewardedSwap = 1, Interstitial = 2 };
enum class AdCloseType { Closed = 0, Lost = 1, DisplayFailed = 2 };

struct AdShowInfo {
  AdShowMode Mode = AdShowMode::Rewarded;
  std::string Placement, SlotCode, UnitId;
  double Ecpm = 0, BestRewardedEcpm = 0, BestInterEcpm = 0;
  std::int32_t ReadyCount = 0;
  std::string CreativeId, AdSource, DspName;
  std::int64_t StartedUtcMs = 0;
  AdCloseType CloseType = AdCloseType::Closed;
  std::int64_t WatchedMs = 0;
  bool Clicked = false;
  // Has meaning only while Clicked is true; the 0 here is otherwise just the default.
  std::int64_t ClickMs = 0;
  bool Rewarded = false;
  double Revenue = 0;
  std::string AdReviewCreativeId;
  std::int32_t ErrorCode = 0;
  float ClosedRealtime = 0;
  std::int64_t AfterMs = 0;
  std::string AfterEnd;

  // Returns string literals, so the pointer stays valid after the record is gone.
  const char* ShownAs() const {
    return Mode == AdShowMode::Rewarded ? "rewarded" : Mode == AdShowMode::RewardedSwap ? "rewarded_swap" : "interstitial";
  }
  // A value other than Closed or Lost reads as "display_failed", so a new close type needs its own
  // branch here.
  const char* CloseTypeName() const {
    return CloseType == AdCloseType::Closed ? "closed" : CloseType == AdCloseType::Lost ? "lost" : "display_failed";
  }
};

}  // namespace orv::monetisation
