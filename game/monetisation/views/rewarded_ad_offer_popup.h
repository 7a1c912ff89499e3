#pragma once
// The flying pickup's claim: the reward, and an ad button that pays it after a rewarded ad (at
// once for a no-ads owner), with the day's claims left; once they are used up it counts down to
// the server's next UTC midnight and frees itself then.
#include <memory>

#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/monetisation/rewarded_offer.h"
#include "game/ui/popup.h"
#include "services/ads/rewarded_ads.h"
#include "services/ads/rewarded_ad_watch.h"

namespace orv::monetisation {

class RewardedAdOfferPopup final : public gameui::Popup {
 public:
  OfferReward Reward;
  RewardedAdOfferConfig Config;
  Ref<ui::Label> TitleText, RewardText, DescriptionText, AdButtonText;
  Ref<ui::Button> AdButton, CloseButton;

  // A claim of an event copy's reward (its gems or credits), raised once when it is granted: the
  // event pays it, as only the event knows its wallets.
  static inline Signal<const OfferReward&> EventRewardGranted;

  static Template MakeTemplate();
  // Opens the claim on the factory's stack (closing the open popup first); false without a factory.
  static bool Show(const OfferReward& reward, const RewardedAdOfferConfig& config);

  void Init(Action on_complete) override;
  void Update() override;
  void OnHide() override;
  bool OnDarkImageClicked() override { return !locked_ && closeOnClickDark; }

  bool granted() const { return granted_; }
  bool limit_reached() const { return limit_reached_; }
  void RefreshAdButton();
  void OnAdButton();

 private:
  std::int32_t Remaining() const;
  void Grant();
  void Close();
  void Lock(bool on);

  std::unique_ptr<ads::RewardedAdFlow> flow_;
  bool granted_ = false, closing_ = false, limit_reached_ = false, locked_ = false;
  std::int64_t last_reset_shown_ = -1;
  ads::RewardedAdWatch ad_watch_;
};

}  // namespace orv::monetisation
