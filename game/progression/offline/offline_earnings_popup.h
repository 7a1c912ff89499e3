#pragma once
// The welcome-back popup: how long the player was paid for while away, what the mines earned and
// the rate per hour. Collect pays the grant times its ad multiplier after a rewarded ad (at once
// for a no-ads owner); the plain claim pays the amount as it stands. Its own controls have no
// way out without claiming.
#include <memory>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/progression/offline_earnings.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"
#include "services/ads/rewarded_ads.h"
#include "services/ads/rewarded_ad_watch.h"

namespace orv::progression {

class OfflineEarningsPopup final : public gameui::Popup, public gameui::PopupInput<OfflineGrant> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static constexpr const char* HighlightOpen = "<color=#E5F36B>";
  static constexpr const char* HighlightClose = "</color>";

  static inline bool IsOpen = false;
  static inline Signal<> Closed;
  // Whether the player owns the no-ads product; none installed reads as not owned.
  static inline Hook<bool()> OwnsNoAds{"OfflineEarningsPopup::OwnsNoAds"};

  static Template MakeTemplate();
  // Opens the popup for `grant` through the factory (queued opens call this); false when the
  // factory or the template is missing.
  static bool Show(const OfflineGrant& grant, Action on_complete = {}, bool close_existing = false);

  Ref<ui::Label> TitleText, DescriptionText, RateText, CollectButtonText;
  Ref<ui::Button> CollectButton, CloseButton;
  Ref<ui::Image> CollectButtonImage;
  // The ad mark before the collect label, hidden for a no-ads owner.
  Ref<GameObject> CollectAdMark;
  OfflineGrant Grant;

  void Awake() override;
  void SetInput(const OfflineGrant& grant) override { Grant = grant; }
  void Init(Action on_complete) override;
  void Update() override;
  bool OnDarkImageClicked() override { return false; }
  void OnHide() override;
  void OnDestroy() override;

  void Refresh();
  void RefreshCollectButton();
  void OnCollectClicked();
  void OnCloseClicked();
  void ClaimAndClose(bool doubled, const std::string& claim_type);
  void Close();
  bool closing() const { return closing_; }
  bool adPending() const { return ad_flow_ && ad_flow_->Pending(); }

  static std::string FormatAway(std::int64_t seconds) { return OfflineEarnings::FormatAway(seconds); }
  static std::string FormatMult(float m);

 private:
  bool Ready() const;
  void LockForAd();
  void DropAdFlow();

  std::unique_ptr<ads::RewardedAdFlow> ad_flow_;
  ads::RewardedAdWatch ad_watch_;
  bool closing_ = false;
  bool has_factory_ = false;
};

}  // namespace orv::progression
