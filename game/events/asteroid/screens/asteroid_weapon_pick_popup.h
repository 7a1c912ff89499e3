#pragma once
// The pick of a new weapon for a ship with a free slot: one card per offered weapon (the offer is
// kept in the run until a weapon is unlocked) and, once per offer, a reroll, after a rewarded ad
// or at once for a player who owns no-ads. The cards' state is fixed when they are bound; while an
// ad runs nothing can be tapped and the backdrop does not close the popup.
#include <memory>

#include "game/events/asteroid/screens/asteroid_popup.h"
#include "services/ads/rewarded_ads.h"
#include "services/ads/rewarded_ad_watch.h"

namespace orv::events {

class AsteroidWeaponPickPopup final : public AsteroidPopup, public gameui::PopupInput<std::int32_t> {
 public:
  static Template MakeTemplate();

  Ref<ui::Button> RerollButton;
  Ref<ui::Label> RerollText;
  std::int32_t Ship = 0;

  using EventPopup::SetInput;
  void SetInput(const std::int32_t& ship) override { Ship = ship; }
  void Init(Action on_complete) override;
  void Update() override;
  void Render() override {}
  void Bind();
  void OnCardClicked(std::size_t card);
  void OnRerollClicked();
  void OnHide() override;
  void OnDestroy() override;
  bool AdPending() const { return ad_pending_; }
  const WeaponPickView& Shown() const { return shown_; }

 private:
  void RefreshReroll();
  void Lock(bool on);
  void Reroll(bool rewarded);
  WeaponPickView shown_;
  std::unique_ptr<ads::RewardedAdFlow> ad_;
  ads::RewardedAdWatch ad_watch_;
  bool ad_pending_ = false;
  bool close_on_dark_ = true;
};

}  // namespace orv::events
