#pragma once
// The supernova popup: lifetime prestige points, the base dark-matter reward, the two packs'
// multipliers and their total, the reward, and the button that performs the supernova.
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::supernova {

class SupernovaInfoPopup final : public gameui::Popup {
 public:
  static Template MakeTemplate();
  Ref<ui::Button> CloseButton, SupernovaButton;
  Ref<ui::Label> LifetimePrestigeText, BaseRewardText, PackMultText, EpicPackMultText, TotalMultText, RewardText;
  Ref<GameObject> RequirementText;
  void Init(Action on_complete) override;
  void Refresh();
  void Update() override;
  void OnSupernovaClicked();
  void Close();

 private:
  float refresh_timer_ = 0;
};

}  // namespace orv::supernova
