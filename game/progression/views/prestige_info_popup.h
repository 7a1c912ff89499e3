#pragma once
// The prestige confirmation popup: the credits of this prestige, the base reward, each multiplier
// that applies and the total, the next gain pack on offer, and the plain, ad-boosted and no-ads
// prestige buttons. With a target galaxy it confirms a travel with prestige.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/hook.h"
#include "engine/ui/controls.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::progression {

// One breakdown row of a reward popup: the heading on the left, the value on the right (the label
// returned); the supernova popup uses the same rows.
Ref<ui::Label> BreakdownRow(ui::kit::GroupElement list, const char* name, const char* key, GameObject** row_out = nullptr,
                            Ref<ui::Label>* header_out = nullptr, bool emphasised = false);

class PrestigeInfoPopup final : public gameui::Popup, public gameui::PopupInput<std::int32_t> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();

  // Store and ad seams, installed by the monetisation subsystem. Unset, a card's buy button stays
  // off and the ad never starts (the dialog then stays as it is).
  // Starts a rewarded ad; true when it started. Exactly one of the two actions runs afterwards.
  static inline Hook<bool(std::function<void()> on_reward, std::function<void()> on_give_up)> ShowRewardedAd{"PrestigeInfoPopup::ShowRewardedAd"};

  static constexpr const char* kStarterPack = "brasko.starterpack";
  static constexpr const char* kEpicPack = "brasko.epicpack";

  std::int32_t TravelToGalaxy = 0;  // below 1: a prestige in the current galaxy
  float ContentHeightClosed = 200;  // the panel's height without an offer card

  Ref<ui::Button> CloseButton, PrestigeButton, Prestige2xAdButton, NoAdsPrestigeButton, Offer2BuyButton, Offer3BuyButton;
  Ref<ui::Label> CreditsText, BaseRewardText, StarterMultText, EpicMultText, NoAdsMultText, SupernovaMultText,
      TotalMultText, TotalRewardText, SupernovaMultHeaderText, Prestige2xAdButtonText, Offer2PriceText, Offer3PriceText;
  Ref<GameObject> PrestigeRequirementText, NormalButtonsRoot, OffersRoot, Offer2, Offer3, SupernovaRow;
  Ref<ui::RectTransform> ContentTransform;
  // The breakdown's scrolled rows: they take what the panel loses on a short screen.
  Ref<ui::RectTransform> BreakdownList;
  float SupernovaRowHeight = 60;

  void SetInput(const std::int32_t& travel_to_galaxy) override { TravelToGalaxy = travel_to_galaxy; }
  void Init(Action on_complete) override;

  bool CanPrestigeNow() const;
  void Refresh();
  void RefreshBreakdown();
  void ApplyAdButtonLabel();
  void ApplyOffersLayout(bool visible);
  void SetSupernovaRow(bool on);
  void DoPrestige(float extra_multiplier);
  void Close();

  void OnPrestigeClicked();
  void OnPrestige2xClicked();
  void OnNoAdsPrestigeClicked();
  void OnCloseClicked() { Close(); }
  void Update() override;

  bool adPending() const { return ad_pending_; }
  float supernovaRowHeight() const { return supernova_row_height_; }
  bool wide() const { return wide_; }
  // The panel's width in the wide layout.
  static constexpr float kWideWidth = 1200;

 private:
  void LockForAd();
  void UnlockAfterAd();
  void WireButton(const Ref<ui::Button>& button, void (PrestigeInfoPopup::*handler)());
  // Sizes the panel for its rows, the supernova row and the offers when shown (through the
  // panel's fit, which lets the breakdown's height give way on a short screen).
  void ApplyPanelHeight();

  bool breakdown_dirty_ = false;
  bool last_can_prestige_ = false;
  bool ad_pending_ = false;
  float supernova_row_height_ = 0;
  bool offers_shown_ = false;
  // On a short wide screen: the breakdown on the left, the offers, note and buttons on the right.
  bool wide_ = false;
};

}  // namespace orv::progression
