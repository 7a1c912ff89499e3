#pragma once
// The ad ladder's confirmation: the rung the next boost ad pays and the one after, and a button
// that watches the ad (at once for a no-ads owner). The watch is counted and the earned rung, read
// before the count, goes to the opener once the popup has closed.
#include <functional>
#include <memory>

#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/monetisation/boost_ads.h"
#include "game/ui/popup.h"
#include "services/ads/rewarded_ads.h"
#include "services/ads/rewarded_ad_watch.h"

namespace orv::monetisation {

class AdInfoPopup final : public gameui::Popup {
 public:
  AdLadderKind Kind = AdLadderKind::CreditBoost;
  std::function<void(float earned)> OnRewarded;
  float SpeedMultiplier = 2;
  std::int32_t BoostMinutes = 5;
  Ref<ui::Label> TitleText, DescriptionText, MultiplierText, ButtonText;
  Ref<ui::Button> MainButton, CloseButton;

  static Template MakeTemplate();
  // Opens it on the factory's stack; false without a factory.
  static bool Show(AdLadderKind kind, std::function<void(float)> on_rewarded, float speed, std::int32_t minutes);

  void Init(Action on_complete) override;
  void Update() override;
  void OnHide() override;
  bool OnDarkImageClicked() override { return !locked_ && !closing_; }

  void OnMainButton();
  void OnCloseButton();
  void RefreshButton();
  bool locked() const { return locked_; }

 private:
  void Rewarded();
  void Lock(bool on);

  std::unique_ptr<ads::RewardedAdFlow> flow_;
  bool closing_ = false, locked_ = false;
  ads::RewardedAdWatch ad_watch_;
};

}  // namespace orv::monetisation
