#pragma once
// The weapon pick popup: the saved hand of unowned weapon kinds as cards, the once-per-hand reroll
// and the unlock of the picked card. Its rules are PickHandModel's (pick_popup_logic.h).
#include <functional>
#include <vector>

#include "engine/core/hook.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"
#include "game/weapons/ui/pick_hand_model.h"
#include "services/ads/rewarded_ad_watch.h"

namespace orv::weapons {

class AttackSelectPopup final : public gameui::Popup {
 public:
  static constexpr const char* kRerollAdIcon = "<sprite=13>";  // the icon set's play glyph
  static Template MakeTemplate(int cards = 3);

  // The reroll's ad path; without one installed the button waits on "Common.Loading". The ad
  // answers true when it rewarded. The button follows RewardedAdReady frame by frame.
  static inline Hook<bool()> OwnsNoAds{"AttackSelectPopup::OwnsNoAds"};
  static inline Hook<bool()> RewardedAdReady{"AttackSelectPopup::RewardedAdReady"};
  static inline Hook<bool(std::function<void(bool rewarded)>)> ShowRewardedAd{"AttackSelectPopup::ShowRewardedAd"};

  Ref<ui::Label> TitleText;
  struct CardView {
    Ref<GameObject> Root;
    Ref<ui::Button> Button;
    Ref<ui::Label> NameText;
  };
  std::vector<CardView> Cards;
  Ref<ui::Button> RerollButton;
  Ref<ui::Label> RerollButtonText;

  void Init(Action on_complete) override;
  void Update() override;
  bool OnDarkImageClicked() override { return model_.CloseOnBackdrop() && closeOnClickDark; }
  void Close();
  void Reroll();
  const PickHandModel& model() const { return model_; }

 private:
  void BindCards();
  void RefreshRerollButton();
  void OnRerollClicked();
  PickHandModel model_{3};
  ads::RewardedAdWatch ad_watch_;
};

}  // namespace orv::weapons
