#pragma once
// One ad slot at run time: its unit, its state, the held ad and its retry back-off. The controller
// owns the slots and steps each once per second; cascades drive the post-bid slots.
#include <functional>
#include <optional>
#include <string>

#include "game/monetisation/ad_unit_catalog.h"
#include "services/ads/ad_network.h"

namespace orv::monetisation {

class AdSlot {
 public:
  enum class SlotState { Idle = 0, Loading = 1, Ready = 2, Showing = 3, Waiting = 4 };
  using LoadRequested = std::function<void(AdSlot&)>;

  AdSlot(const AdSlotDef& def, std::string unit_id, ads::AdNetwork* network, LoadRequested on_load_requested);

  const AdSlotDef& Def() const { return *def_; }
  const std::string& UnitId() const { return unit_id_; }
  SlotState State() const { return state_; }
  const std::optional<ads::AdInfo>& LoadedAd() const { return loaded_ad_; }
  int Failures() const { return failures_; }
  float RetryAt() const { return retry_at_; }

  bool Active = false;
  double FloorEcpm = 0;
  double Uplift = 0;
  bool Orchestrated = false;

  double Revenue() const;
  double Ecpm() const { return Revenue() * 1000.0; }
  bool HasUnit() const { return !unit_id_.empty(); }
  bool IsRewarded() const { return def_->Kind == AdFormatKind::Rewarded; }
  bool IsShowable() const;

  bool TrySetUnitId(const std::string& id);
  void Load();
  void SendLoad();
  void MarkLoading() { state_ = SlotState::Loading; }
  void Hold();
  void Release();
  void OnLoaded(const ads::AdInfo& ad);
  void OnLoadFailed(float now);
  float RetryDelay(int failures) const;
  void OnShowStarted() { state_ = SlotState::Showing; }
  void OnShowEnded();
  void RetryNowIfWaiting(float now);
  // One step; true when it sent a load.
  bool Tick(float now);

 private:
  bool ReloadUnlessPostBid();

  const AdSlotDef* def_;
  std::string unit_id_;
  ads::AdNetwork* network_;
  LoadRequested on_load_requested_;
  SlotState state_ = SlotState::Idle;
  std::optional<ads::AdInfo> loaded_ad_;
  int failures_ = 0;
  float retry_at_ = 0;
};

}  // namespace orv::monetisation
