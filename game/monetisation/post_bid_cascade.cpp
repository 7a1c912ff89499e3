/*
 * Runs one slot through a list of price floors set above the best loaded source. Evaluate starts a
 * run, LoadStep sets the floor and loads, and OnLoaded ends the run while OnLoadFailed moves it
 * on. step_ is -1 when idle, so the owner must report each load result, or Evaluate keeps seeing
 * an open run and starts no other.
 */
#include "game/monetisation/post_bid_cascade.h"

#include <cmath>

#include "engine/platform/format.h"
#include "engine/platform/log.h"
#include "game/monetisation/ads_settings.h"

namespace orv::monetisation {

using S = AdSlot::SlotState;

double PostBidCascade::BestSourceRevenue() const {
  double best = 0;
  for (const AdSlot* s : sources_)
    if (s->Active && s->State() == S::Ready && s->Revenue() > best) best = s->Revenue();
  return best;
}

void PostBidCascade::Evaluate() {
  if (!slot_->Active || !slot_->HasUnit() || slot_->State() == S::Ready || slot_->State() == S::Showing) return;
  const double best = BestSourceRevenue();
  if (best <= 0) return;
  if (!Running()) {
    // After every step failed on a base, only a strictly better source starts again.
    if (best <= exhausted_base_) return;
    base_revenue_ = best;
    step_ = 0;
    rebase_wanted_ = false;
    LoadStep();
    return;
  }
  // The running load keeps its floor; the new base is taken only when that load fails.
  if (best > base_revenue_) rebase_wanted_ = true;
}

void PostBidCascade::LoadStep() {
  const auto& uplifts = AdsSettings::PostBidUplifts();
  if (step_ < 0 || step_ >= static_cast<int>(uplifts.size())) {
    step_ = -1;
    return;
  }
  const double uplift = uplifts[static_cast<std::size_t>(step_)];
  // Revenue is per impression and the floor per thousand: 0.01 with an uplift of 0.5 gives 15.
  const double floor = base_revenue_ * (1 + uplift) * 1000.0;
  const std::string floor_text = fmt::Format(floor, "0.######");
  slot_->FloorEcpm = floor;
  slot_->Uplift = uplift;
  if (network_) {
    network_->SetExtraParameter(slot_->UnitId(), "disable_auto_retries", "true");
    network_->SetExtraParameter(slot_->UnitId(), FloorKey, floor_text);
  }
  log::Info("Ads", "post-bid " + slot_->Def().Code + ": step " + std::to_string(step_ + 1) + "/" +
                       std::to_string(uplifts.size()) + " floor $" + floor_text + " (+" +
                       std::to_string(static_cast<int>(std::lround(uplift * 100))) + "% over $" +
                       fmt::Format(base_revenue_ * 1000.0, "0.##") + ")");
  slot_->Load();
}

void PostBidCascade::OnLoaded() {
  if (!Running()) return;
  step_ = -1;
  rebase_wanted_ = false;
}

void PostBidCascade::OnSourceLoaded() {
  // Cleared first, so even a source worth no more than the exhausted base can restart the cascade.
  exhausted_base_ = 0;
  Evaluate();
}

void PostBidCascade::OnLoadFailed() {
  if (!Running()) return;
  if (rebase_wanted_) {
    rebase_wanted_ = false;
    const double best = BestSourceRevenue();
    if (best > 0) {
      base_revenue_ = best;
      step_ = 0;
      LoadStep();
      return;
    }
  }
  ++step_;
  if (step_ < static_cast<int>(AdsSettings::PostBidUplifts().size())) {
    LoadStep();
    return;
  }
  exhausted_base_ = base_revenue_;
  step_ = -1;
}

void PostBidCascade::Reset() {
  rebase_wanted_ = false;
  step_ = -1;
  exhausted_base_ = 0;
}

}  // namespace orv::monetisation
