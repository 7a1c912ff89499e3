#pragma once
// The floor tracks of one format in an optimised session: the optimisation service proposes a
// floor for each request of the optimised slots, and the set paces those requests against the
// format's primary slot, which serves as backfill (track 0). Only one optimised track loads at a
// time, a global cooldown follows each optimised answer, and the first-response time-out brings
// in the second optimised track. While running, the tracks are Orchestrated: the slot step leaves
// them alone. Times are real seconds since start-up.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "game/monetisation/ad_slot.h"
#include "services/ads/ad_network.h"
#include "services/ads/floor_optimiser.h"

namespace orv::monetisation {

class FloorTrackSet {
 public:
  using Clock = std::function<double()>;

  FloorTrackSet(bool rewarded, AdSlot* backfill, std::vector<AdSlot*> optimised, ads::AdNetwork* network,
                ads::FloorOptimiser* optimiser, Clock now);
  ~FloorTrackSet();
  FloorTrackSet(const FloorTrackSet&) = delete;
  FloorTrackSet& operator=(const FloorTrackSet&) = delete;

  void Start();
  void Stop();
  bool Running() const { return running_; }
  bool HasOptimizedUnits() const;
  void TickTimers(double now);
  void CheckExpired();
  void OnLoaded(AdSlot* slot);
  void OnLoadFailed(AdSlot* slot);
  void ContinueLoading();

  const std::vector<AdSlot*>& Tracks() const { return tracks_; }
  bool FirstOptimizedResponseReceived() const { return first_response_; }
  std::size_t PendingCooldowns() const { return cooldown_ends_.size(); }

 private:
  int TrackOf(const AdSlot* slot) const;
  void Wait(std::size_t track, double until);
  void Load(std::size_t track);
  void OnInsights(std::size_t track, AdSlot* slot, std::optional<ads::FloorInsight> insight);
  void ContinueOptimized();
  ads::AdFormat Format() const { return rewarded_ ? ads::AdFormat::Rewarded : ads::AdFormat::Interstitial; }

  bool rewarded_;
  AdSlot* backfill_;
  std::vector<AdSlot*> optimized_;
  ads::AdNetwork* network_;
  ads::FloorOptimiser* optimiser_;
  Clock now_;
  std::vector<AdSlot*> tracks_;
  std::vector<std::optional<ads::FloorInsight>> insights_;
  std::vector<double> delay_ends_, insight_retry_at_;
  std::vector<bool> request_sent_;
  std::vector<double> cooldown_ends_;
  bool running_ = false;
  bool first_response_ = false;
  double force_second_track_at_ = -1;
  // Answers for a stopped set or a destroyed one are dropped: each start is a new generation.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace orv::monetisation
