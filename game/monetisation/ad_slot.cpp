/*
 * Runs one ad slot as a small state machine. Load moves it to Loading, and the network's answer
 * comes back through OnLoaded, which makes it Ready, or OnLoadFailed, which makes it Waiting with
 * a retry time. A show ends in Idle, from where Tick loads again. Post-bid slots are the
 * exception: Tick never starts their loads from Idle, so another caller must.
 */
#include "game/monetisation/ad_slot.h"

#include <algorithm>
#include <cmath>

namespace orv::monetisation {

AdSlot::AdSlot(const AdSlotDef& def, std::string unit_id, ads::AdNetwork* network, LoadRequested on_load_requested)
    : def_(&def), unit_id_(std::move(unit_id)), network_(network), on_load_requested_(std::move(on_load_requested)) {}

double AdSlot::Revenue() const {
  if (!loaded_ad_) return 0;
  const double r = loaded_ad_->revenue;
  return std::isfinite(r) && r > 0 ? r : 0;
}

bool AdSlot::IsShowable() const {
  return state_ == SlotState::Ready && network_ && network_->IsReady(unit_id_, def_->Kind);
}

// Refused while a load or show is under way, since its result would belong to the old unit. An
// accepted change drops the held ad and the failure count.
bool AdSlot::TrySetUnitId(const std::string& id) {
  if (id == unit_id_ || state_ == SlotState::Loading || state_ == SlotState::Showing) return false;
  unit_id_ = id;
  loaded_ad_.reset();
  state_ = SlotState::Idle;
  failures_ = 0;
  return true;
}

void AdSlot::Load() {
  if (!HasUnit() || state_ == SlotState::Loading || state_ == SlotState::Showing) return;
  // The state changes before the callback and the send, so a nested Load returns at once and an
  // immediate answer from the network is not overwritten.
  state_ = SlotState::Loading;
  if (on_load_requested_) on_load_requested_(*this);
  SendLoad();
}

void AdSlot::SendLoad() {
  if (network_) network_->Load(unit_id_, def_->Kind);
}

void AdSlot::Hold() {
  loaded_ad_.reset();
  state_ = SlotState::Waiting;
}

void AdSlot::Release() {
  if (state_ == SlotState::Showing) return;
  loaded_ad_.reset();
  state_ = SlotState::Idle;
}

void AdSlot::OnLoaded(const ads::AdInfo& ad) {
  loaded_ad_ = ad;
  state_ = SlotState::Ready;
  failures_ = 0;
}

void AdSlot::OnLoadFailed(float now) {
  loaded_ad_.reset();
  // No failure is counted and no retry time is set, so the slot rests until its next explicit
  // load.
  if (def_->Tier == AdSlotTier::PostBid) {
    state_ = SlotState::Idle;
    return;
  }
  // Stops at the largest int instead of overflowing.
  if (failures_ < 2147483647) ++failures_;
  state_ = SlotState::Waiting;
  retry_at_ = now + RetryDelay(failures_);
}

// Doubles the wait with each failure up to the maximum: 30 and 120 seconds give 30, 60, 120, 120.
// The exponent's cap of 10 keeps the shift in range, and raising the upper bound to at least the
// minimum keeps std::clamp's bounds in order.
float AdSlot::RetryDelay(int failures) const {
  const float min = def_->RetryMinSeconds;
  const int exponent = std::clamp(failures - 1, 0, 10);
  const float raw = min * static_cast<float>(1 << exponent);
  const float high = std::max(min, def_->RetryMaxSeconds);
  return std::clamp(raw, min, high);
}

void AdSlot::OnShowEnded() {
  loaded_ad_.reset();
  state_ = SlotState::Idle;
}

void AdSlot::RetryNowIfWaiting(float now) {
  // Only Floor slots skip their wait; the next Tick then loads, and a new failure starts again
  // from the shortest delay.
  if (state_ != SlotState::Waiting || def_->Tier != AdSlotTier::Floor) return;
  failures_ = 0;
  retry_at_ = now;
}

bool AdSlot::ReloadUnlessPostBid() {
  if (def_->Tier == AdSlotTier::PostBid) return false;
  Load();
  return true;
}

bool AdSlot::Tick(float now) {
  if (!Active || !HasUnit() || Orchestrated) return false;
  switch (state_) {
    case SlotState::Idle:
      return ReloadUnlessPostBid();
    case SlotState::Ready:
      if (IsShowable()) return false;
      // The network let the held ad expire.
      loaded_ad_.reset();
      state_ = SlotState::Idle;
      return ReloadUnlessPostBid();
    case SlotState::Waiting:
      if (now < retry_at_) return false;
      state_ = SlotState::Idle;
      Load();
      return true;
    default:
      // Loading and Showing end through the On... calls, not by time.
      return false;
  }
}

}  // namespace orv::monetisation
