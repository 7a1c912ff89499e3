#pragma once
// What every rewarded-ad button follows: whether its offer needs no ad (the no-ads product), has
// an ad to show or waits for one. A screen asks each frame, so its button turns from "Loading..."
// into the offer the frame an ad becomes showable (and back when it goes), whether or not the
// service raised its notice for it: a network can report a load before it can show it, and an ad
// shown elsewhere goes without any notice.
#include <optional>

namespace orv::ads {

enum class RewardedAdButtonPhase { Waiting, AdReady, NoAdNeeded };

class RewardedAdWatch {
 public:
  static RewardedAdButtonPhase PhaseOf(bool owns_no_ads, bool ad_showable) {
    if (owns_no_ads) return RewardedAdButtonPhase::NoAdNeeded;
    return ad_showable ? RewardedAdButtonPhase::AdReady : RewardedAdButtonPhase::Waiting;
  }
  // True when the phase differs from the last call's; the first call answers true.
  bool Changed(bool owns_no_ads, bool ad_showable) {
    const RewardedAdButtonPhase now = PhaseOf(owns_no_ads, ad_showable);
    if (last_ && *last_ == now) return false;
    last_ = now;
    return true;
  }

 private:
  std::optional<RewardedAdButtonPhase> last_;
};

}  // namespace orv::ads
