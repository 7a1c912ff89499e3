#pragma once
// Runs the ad network for the game: the eleven slots, which of them are wanted, the one-second
// loading and retry step, the post-bid cascades, the choice of what to show (the best rewarded ad,
// or an interstitial standing in for it under the swap rule), the life of one show and its close
// report. Plain logic over an `ads::AdNetwork`, stepped once per frame with real time; it is also
// the game's rewarded-ad service, answering each started show once.
//
// With a floor-optimisation service set, the Control and Optimised test arms start it; in an
// optimised session of the Optimised arm the optimised slots are wanted and run in their format's
// floor track set, with the primary slot as backfill. Without one no session is optimised.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "game/monetisation/ad_show_info.h"
#include "game/monetisation/ad_slot.h"
#include "game/monetisation/ads_settings.h"
#include "game/monetisation/floor_track_set.h"
#include "game/monetisation/post_bid_cascade.h"
#include "services/ads/ad_network.h"
#include "services/ads/floor_optimiser.h"
#include "services/ads/rewarded_ads.h"

namespace orv::monetisation {

class AdvertisementController final : public ads::RewardedAdService {
 public:
  using RewardedType = ads::RewardedType;
  using Clock = std::function<double()>;      // real seconds since start-up
  using UtcClock = std::function<std::int64_t()>;  // wall-clock milliseconds

  static constexpr float CloseReportDelay = 60.0f;
  static constexpr float MediationStartDelay = 2.0f;
  static constexpr float RewardGraceSeconds = 2.0f;

  AdvertisementController(ads::AdNetwork& network, Clock now, UtcClock utc_ms = {});
  ~AdvertisementController() override;
  AdvertisementController(const AdvertisementController&) = delete;
  AdvertisementController& operator=(const AdvertisementController&) = delete;

  Signal<> OnInterstitialAdClosed, OnInterstitialAdFailedToDisplay, OnInterstitialAdShowRequested;
  Signal<> OnRewardedAdRewarded, OnRewardedAdClosed, OnRewardedAdLoaded, OnRewardedAdFailedToDisplay,
      OnRewardedAdShowRequested;
  Signal<ads::AdInfo> OnAdRevenuePaidEvent, OnAdLoadedEvent;
  Signal<AdShowInfo> OnAdShowStarted, OnAdCloseReported;
  // Once per paid reward: the user's lifetime ads watched rise by one.
  Signal<> LifetimeAdWatched;
  static inline Signal<bool> TrackingEnabled;
  static inline RewardedType LastRewardedAdType = RewardedType::None;

  // The application's id with the optimisation service (an operator's setting).
  static inline std::string FloorOptimiserAppId = "4817302956104728";
  Signal<> OnFloorOptimiserInitialized;

  // The optimisation service, set before Init (borrowed; none: no session is optimised).
  void SetFloorOptimiser(ads::FloorOptimiser* optimiser) { optimiser_ = optimiser; }
  // Loads the persisted settings, builds the slots and starts the network 2 s later.
  void Init();
  // The per-frame step; `touch_began` says a touch reached the game this frame.
  void Frame(bool touch_began = false);
  void SetAdDemand(bool no_ads_owned, bool interstitials_wanted);
  void RetryFloorUnitsNow();
  void RefreshSlots();
  void OnFocusRegained();
  void OnPauseOrQuit();

  AdSlot* SlotForUnit(const std::string& unit) const;
  AdSlot* SlotForCode(const std::string& code) const;
  const std::vector<std::unique_ptr<AdSlot>>& Slots() const { return slots_; }
  const PostBidCascade* RewardedPostBid() const { return rewarded_post_bid_.get(); }
  const PostBidCascade* InterPostBid() const { return inter_post_bid_.get(); }
  std::string PrimaryRewardedUnitId() const;
  AdTestArm TestArm() const { return arm_; }
  AdTestArm OptimiserInitArm() const { return optimiser_init_arm_; }
  bool OptimiserReady() const { return optimiser_ready_; }
  bool OptimiserSessionOptimized() const { return optimiser_session_optimized_; }
  const std::string& OptimiserNuid() const { return optimiser_nuid_; }
  const FloorTrackSet* RewardedTracks() const { return rewarded_tracks_.get(); }
  const FloorTrackSet* InterTracks() const { return inter_tracks_.get(); }
  bool MediationReady() const { return mediation_ready_; }

  bool IsShowingAd() const { return showing_.has_value(); }
  bool IsRewardedVideoLoaded() const override;
  bool IsInterstitialLoaded() const;
  void ShowRewardedVideo(RewardedType type);
  bool ShowInterstitial(const std::string& placement);
  // The rewarded-ad service's road: shows for `type` and answers `done` once: true at the paid
  // reward, false on a display failure or 2 s of real time after a close without one.
  bool ShowRewarded(RewardedType type, std::function<void(bool rewarded)> done) override;
  double LastAdClosedRealtime() const { return last_ad_closed_realtime_; }
  const std::optional<AdShowInfo>& Showing() const { return showing_; }
  const std::optional<AdShowInfo>& LastShown() const { return last_shown_; }

  struct ImpressionDescription {
    std::string placement, shown_as, slot_code;
  };
  ImpressionDescription DescribeImpression(const ads::AdInfo& ad) const;

 private:
  AdSlot* BestShowable(AdFormatKind kind, int& ready_count) const;
  AdSlot* PickRewardedCandidate(int& ready_count, AdSlot** best_rewarded, AdSlot** best_inter) const;
  bool Showable() const;
  std::string ResolveUnitId(const AdSlotDef& def) const;
  void RebuildUnitIndex();
  void ApplyBackToBackOff();
  void UpdateArm();
  bool IsWanted(const AdSlot& slot, bool inter_wanted) const;
  void StartMediation();
  void OnMediationReady();
  void RegisterCallbacks();
  void OnLoaded(const std::string& unit, const ads::AdInfo& ad);
  void OnLoadFailed(const std::string& unit, int code);
  void OnHidden(const std::string& unit, bool interstitial);
  void OnDisplayFailed(const std::string& unit, int code);
  void OnRewardReceived(const std::string& unit);
  void OnClicked(const std::string& unit);
  void OnRevenuePaid(const std::string& unit, const ads::AdInfo& ad);
  AdShowInfo* TrackedRecord(const std::string& unit);
  void BeginShow(AdSlot& slot, AdShowInfo record);
  void EndShow(AdSlot& slot, AdCloseType close, bool pay_reward, int error_code);
  void ReportClose(const char* after_end);
  void EvaluateCascade(AdFormatKind kind);
  void StartFloorOptimiser(AdTestArm arm);
  void OnFloorOptimiserReady(const ads::OptimiserConfig& config);
  bool Reporting() const {
    return optimiser_ && optimiser_started_ && (arm_ == AdTestArm::Control || arm_ == AdTestArm::Optimised);
  }
  void OnSlotLoadRequested(const AdSlot& slot);
  FloorTrackSet* TracksOf(const AdSlot& slot) const {
    return (slot.IsRewarded() ? rewarded_tracks_ : inter_tracks_).get();
  }
  void NextFrame(std::function<void()> fn) { next_frame_.push_back(std::move(fn)); }
  void Answer(bool rewarded);
  std::int64_t UtcMs() const;

  ads::AdNetwork& network_;
  Clock now_;
  UtcClock utc_ms_;
  std::vector<std::unique_ptr<AdSlot>> slots_;
  std::map<std::string, AdSlot*> slots_by_unit_;
  AdSlot* primary_rewarded_ = nullptr;
  AdSlot* primary_inter_ = nullptr;
  std::unique_ptr<PostBidCascade> rewarded_post_bid_, inter_post_bid_;
  std::unique_ptr<FloorTrackSet> rewarded_tracks_, inter_tracks_;
  ads::FloorOptimiser* optimiser_ = nullptr;
  bool optimiser_started_ = false, optimiser_optimized_ = false;
  AdTestArm optimiser_init_arm_ = AdTestArm::None;
  bool optimiser_ready_ = false, optimiser_session_optimized_ = false;
  std::string optimiser_nuid_;
  bool initialized_ = false, mediation_ready_ = false, mediation_started_ = false;
  bool demand_known_ = false, no_ads_owned_ = false, interstitials_wanted_ = false;
  bool rewarded_button_ad_shown_ = false;
  double mediation_start_at_ = 0;
  double next_tick_at_ = 0;
  AdTestArm arm_ = AdTestArm::None;
  Connection settings_changed_;

  std::optional<AdShowInfo> showing_, last_shown_, closing_;
  AdSlot* showing_slot_ = nullptr;
  double show_started_at_ = 0;
  std::int64_t frame_ = 0, show_start_frame_ = 0;
  double stray_touch_at_ = -1;
  std::map<std::string, std::string> review_creative_ids_;
  double last_ad_closed_realtime_ = -std::numeric_limits<double>::infinity();
  std::vector<std::function<void()>> next_frame_;

  // The pending answer of ShowRewarded and the show it belongs to.
  std::function<void(bool)> answer_;
  std::int64_t answer_show_ = 0, show_serial_ = 0, showing_serial_ = 0, closing_serial_ = 0;
  double answer_grace_until_ = -1;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orv::monetisation
