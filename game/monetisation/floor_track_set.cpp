/*
 * Runs the loading of one ad format over several slots: the backfill at index 0 loads plainly, the
 * optimised ones first ask the optimiser for a floor. Start picks the tracks and sends the first
 * requests; after that, load results, TickTimers and CheckExpired move things on, mostly through
 * ContinueLoading, which chooses the next track. The per-track vectors share the index of tracks_.
 * A generation counter, raised by each start and stop, tells late insight answers from current
 * ones.
 */
#include "game/monetisation/floor_track_set.h"

#include <algorithm>
#include <memory>

#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "game/monetisation/post_bid_cascade.h"

namespace orv::monetisation {

using S = AdSlot::SlotState;

FloorTrackSet::FloorTrackSet(bool rewarded, AdSlot* backfill, std::vector<AdSlot*> optimised, ads::AdNetwork* network,
                             ads::FloorOptimiser* optimiser, Clock now)
    : rewarded_(rewarded),
      backfill_(backfill),
      optimized_(std::move(optimised)),
      network_(network),
      optimiser_(optimiser),
      now_(std::move(now)) {}

FloorTrackSet::~FloorTrackSet() { ++*generation_; }

bool FloorTrackSet::HasOptimizedUnits() const {
  return std::any_of(optimized_.begin(), optimized_.end(), [](const AdSlot* s) { return s && s->HasUnit(); });
}

// -1 means the slot is not one of the tracks; the load handlers use it to ignore results of other
// slots.
int FloorTrackSet::TrackOf(const AdSlot* slot) const {
  for (std::size_t i = 0; i < tracks_.size(); ++i)
    if (tracks_[i] == slot) return static_cast<int>(i);
  return -1;
}

// Does nothing while running, or without a backfill, an optimiser and at least one optimised slot
// that has a unit.
void FloorTrackSet::Start() {
  if (running_ || !backfill_ || !optimiser_) return;
  std::vector<AdSlot*> tracks{backfill_};
  for (AdSlot* s : optimized_)
    if (s && s->HasUnit()) tracks.push_back(s);
  if (tracks.size() < 2) return;
  tracks_ = std::move(tracks);
  const std::size_t n = tracks_.size();
  insights_.assign(n, std::nullopt);
  delay_ends_.assign(n, 0);
  insight_retry_at_.assign(n, -1);
  request_sent_.assign(n, false);
  for (AdSlot* t : tracks_) t->Orchestrated = true;
  cooldown_ends_.clear();
  force_second_track_at_ = -1;
  running_ = true;
  first_response_ = false;
  // Cuts off insight answers still on their way from an earlier run; must come before the first
  // Load below, which captures the new number.
  ++*generation_;
  const double now = now_();
  if (backfill_->State() == S::Waiting) backfill_->Release();
  Load(1);
  const double timeout = optimiser_->FirstResponseTimeout(Format());
  // Needs a third track, as the time-out brings in track 2. A time-out of 0 or less sets no timer.
  if (timeout > 0 && n > 2) force_second_track_at_ = now + timeout;
  if (backfill_->State() != S::Idle) return;
  // 0 loads the backfill at once and a positive delay holds it that long. A negative one leaves it
  // idle until an optimised answer, the first-response time-out or another ContinueLoading loads
  // it.
  const double d = optimiser_->BackfillTrackDelay();
  if (d == 0) Load(0);
  else if (d > 0) Wait(0, now + d);
}

void FloorTrackSet::Wait(std::size_t track, double until) {
  AdSlot* t = tracks_[track];
  if (t->State() != S::Waiting) t->Hold();
  delay_ends_[track] = until;
}

void FloorTrackSet::Load(std::size_t track) {
  if (!running_ || track >= tracks_.size()) return;
  AdSlot* t = tracks_[track];
  // Callers may ask freely: a track that is loading, waiting or ready is left as it is.
  if (!t->Active || !t->HasUnit() || t->State() != S::Idle) return;
  if (track == 0) {
    t->Load();
    return;
  }
  // Marked before the insight is asked for: OnInsights drops an answer for a slot that isn't
  // Loading, even one given inside the call, and ContinueLoading reads this state to keep other
  // optimised tracks back.
  t->MarkLoading();
  request_sent_[track] = false;
  std::weak_ptr<int> alive = generation_;
  const int generation = *generation_;
  optimiser_->RequestInsights(Format(), insights_[track],
                              [this, alive, generation, track, t](std::optional<ads::FloorInsight> insight) {
                                const auto g = alive.lock();
                                if (!g || *g != generation) return;  // stopped, restarted or gone
                                OnInsights(track, t, insight);
                              });
}

// The slot may have moved on while the optimiser was thinking, so the answer counts only if the
// same slot is still loading on this track and has no request out.
void FloorTrackSet::OnInsights(std::size_t track, AdSlot* slot, std::optional<ads::FloorInsight> insight) {
  if (!running_ || track >= tracks_.size() || tracks_[track] != slot || slot->State() != S::Loading ||
      request_sent_[track])
    return;
  if (!slot->Active) {
    slot->Release();
    return;
  }
  if (!insight) {
    // The slot stays Loading until the retry time, which keeps the other optimised tracks waiting;
    // TickTimers then releases it and continues.
    insight_retry_at_[track] = now_() + optimiser_->RetryDelay(insights_[track], slot->UnitId());
    return;
  }
  insights_[track] = insight;
  optimiser_->ReportExternalRequest(Format(), slot->UnitId(), *insight, -1);
  const double floor = insight->floor_cpm;
  // A negative floor means none: the slot gets 0 and the log says so.
  slot->FloorEcpm = floor >= 0 ? floor : 0;
  if (network_) {
    network_->SetExtraParameter(slot->UnitId(), "disable_auto_retries", "true");
    network_->SetExtraParameter(slot->UnitId(), PostBidCascade::FloorKey, floor >= 0 ? fmt::ToInvariant(floor) : "");
  }
  // Set before SendLoad, so a result reported from within the call can clear it again. From here
  // on Stop leaves the slot loading.
  request_sent_[track] = true;
  log::Info("Ads", "floor track " + slot->Def().Code + ": floor " + (floor >= 0 ? "$" + fmt::ToInvariant(floor) : "none"));
  slot->SendLoad();
}

void FloorTrackSet::OnLoaded(AdSlot* slot) {
  if (!running_) return;
  const int i = TrackOf(slot);
  if (i < 0) return;
  request_sent_[static_cast<std::size_t>(i)] = false;
  // A filled request ends the series; the next one for this track is asked for without a previous
  // insight.
  insights_[static_cast<std::size_t>(i)].reset();
  if (i > 0) ContinueOptimized();
}

void FloorTrackSet::OnLoadFailed(AdSlot* slot) {
  if (!running_) return;
  const int i = TrackOf(slot);
  if (i < 0) return;
  const auto k = static_cast<std::size_t>(i);
  request_sent_[k] = false;
  // The insight stays for the next request: the service proposes the one after it.
  slot->Hold();
  // Uses the insight that has just failed, so it must still be in place here.
  delay_ends_[k] = now_() + optimiser_->RetryDelay(insights_[k], slot->UnitId());
  if (i > 0) ContinueOptimized();
}

// Reached by a success and a failure alike, but never for the backfill. Cooldowns are kept in a
// list because two optimised tracks can be loading after the time-out, and each answer adds its
// own.
void FloorTrackSet::ContinueOptimized() {
  first_response_ = true;
  Load(0);
  cooldown_ends_.push_back(now_() + optimiser_->GlobalTrackCooldown());
}

void FloorTrackSet::ContinueLoading() {
  if (!running_) return;
  Load(0);
  // Only optimised tracks wait for the cooldowns; the backfill was tried above regardless.
  if (!cooldown_ends_.empty()) return;
  for (std::size_t i = 1; i < tracks_.size(); ++i)
    if (tracks_[i]->State() == S::Loading) return;
  // The lowest idle index wins, so track 2 gets its turn only when track 1 is not idle.
  for (std::size_t i = 1; i < tracks_.size(); ++i)
    if (tracks_[i]->State() == S::Idle) {
      Load(i);
      return;
    }
}

void FloorTrackSet::TickTimers(double now) {
  if (!running_) return;
  // running_ is checked on each round, so a Stop reached from inside a load ends the loop.
  for (std::size_t i = 0; i < tracks_.size() && running_; ++i) {
    AdSlot* t = tracks_[i];
    if (t->State() == S::Waiting && now >= delay_ends_[i]) {
      t->Release();
      ContinueLoading();
    }
    if (insight_retry_at_[i] >= 0 && now >= insight_retry_at_[i]) {
      insight_retry_at_[i] = -1;
      // A slot whose request has gone out meanwhile keeps loading; only one still without an
      // insight is released.
      if (t->State() == S::Loading && !request_sent_[i]) t->Release();
      ContinueLoading();
    }
  }
  if (!cooldown_ends_.empty()) {
    // Loading resumes when the last cooldown has ended: with ends at 100 and 103, a tick at 101
    // removes the first and still waits.
    std::erase_if(cooldown_ends_, [now](double end) { return end <= now; });
    if (cooldown_ends_.empty()) ContinueLoading();
  }
  // Fires once, and only matters if no optimised track has answered. Load(2) doesn't look at track
  // 1, so this is where two optimised tracks may load together.
  if (force_second_track_at_ >= 0 && now >= force_second_track_at_) {
    force_second_track_at_ = -1;
    if (first_response_) return;
    first_response_ = true;
    if (tracks_.size() > 2) Load(2);
    if (optimiser_->BackfillTrackDelay() < 0) Load(0);
  }
}

// Frees tracks that still say Ready but can no longer be shown, then lets loading go on; without
// it they would hold their place and never be requested again.
void FloorTrackSet::CheckExpired() {
  if (!running_) return;
  bool changed = false;
  for (AdSlot* t : tracks_)
    if (t->State() == S::Ready && !t->IsShowable()) {
      t->Release();
      changed = true;
    }
  if (changed) ContinueLoading();
}

void FloorTrackSet::Stop() {
  if (!running_) return;
  running_ = false;
  ++*generation_;
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    AdSlot* t = tracks_[i];
    t->Orchestrated = false;
    // A load already sent to the network is left to finish under the slot's own control; only
    // holds and slots still waiting for an insight are released.
    if (t->State() == S::Waiting || (t->State() == S::Loading && !request_sent_[i])) t->Release();
  }
  cooldown_ends_.clear();
  force_second_track_at_ = -1;
}

}  // namespace orv::monetisation
