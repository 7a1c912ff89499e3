#pragma once
// The post-bid cascade of one format: once a plain slot has loaded, the post-bid slot asks for an
// ad worth a set uplift more than the best loaded one, stepping the uplift down until one fills or
// the steps run out. After that it waits until a source loads again or beats the exhausted base.
#include <vector>

#include "game/monetisation/ad_slot.h"
#include "services/ads/ad_network.h"

namespace orv::monetisation {

class PostBidCascade {
 public:
  static constexpr const char* FloorKey = "jC7Fp";

  PostBidCascade(AdSlot* slot, std::vector<AdSlot*> sources, ads::AdNetwork* network)
      : slot_(slot), sources_(std::move(sources)), network_(network) {}

  bool Running() const { return step_ >= 0; }
  int Step() const { return step_; }
  double BaseRevenue() const { return base_revenue_; }
  double ExhaustedBase() const { return exhausted_base_; }
  AdSlot* Slot() const { return slot_; }

  void Evaluate();
  void OnLoaded();
  void OnSourceLoaded();
  void OnLoadFailed();
  void Reset();
  double BestSourceRevenue() const;

 private:
  void LoadStep();

  AdSlot* slot_;
  std::vector<AdSlot*> sources_;
  ads::AdNetwork* network_;
  double base_revenue_ = 0;
  int step_ = -1;
  bool rebase_wanted_ = false;
  double exhausted_base_ = 0;
};

}  // namespace orv::monetisation
