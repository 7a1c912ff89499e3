#pragma once
// The supernova popup: lifetime prestige points, the base dark-matter reward, the two packs'
// multipliers and their total, the reward, and the button that performs the supernova.
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"
#include "game/ui/popup_panel_fit.h"

namespace orv::monetisation {
class DarkMatterPackCardUI;
}

namespace orv::supernova {

class SupernovaInfoPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();
  Ref<ui::Button> CloseButton, SupernovaButton;
  Ref<ui::Label> LifetimePrestigeText, BaseRewardText, PackMultText, EpicPackMultText, TotalMultText, RewardText;
  Ref<GameObject> RequirementText;
  // The dark-matter pack on offer; the panel is BaseHeight tall without it.
  Ref<monetisation::DarkMatterPackCardUI> PackCard;
  Ref<ui::RectTransform> Panel;
  Ref<gameui::PopupPanelFit> Fit;
  float BaseHeight = 0;
  void Init(Action on_complete) override;
  void Refresh();
  void LayOut();
  void Update() override;
  void OnSupernovaClicked();
  void Close();

 private:
  float refresh_timer_ = 0;
};

}  // namespace orv::supernova
