#pragma once
// The credit multiplier breakdown on screen: the HUD's info button and the popup listing each
// factor of the credit multiplier on its own row with the total, kept current while it is open.
#include <memory>
#include <vector>

#include "engine/core/game_object.h"
#include "game/shell/credit_multiplier_breakdown.h"
#include "game/ui/popup.h"
#include "game/ui/popup_kind.h"

namespace orv::gameui {
class GamePopupController;
}

namespace orv {

namespace ui {
class Button;
class Label;
}  // namespace ui

class CrMultiplierInfoPopup final : public gameui::Popup {
 public:
  // The popup's tree (the factory's template).
  static Template MakeTemplate();
  // The factory's template, where none is installed; the canvas keeps it.
  static void InstallTemplate(gameui::GamePopupController& popups);
  static const gameui::PopupKind Kind;

  Ref<ui::Label> TitleText;
  // One heading and one value label per row, in the breakdown's order.
  std::vector<Ref<ui::Label>> HeaderTexts, ValueTexts;
  Ref<ui::Button> CloseButton;

  void Init(Action on_complete) override;
  // Writes every value label afresh.
  void Refresh();
  void OnCloseClicked();
  int refreshCount() const { return model_ ? model_->refreshCount() : 0; }

  void OnDestroy() override;

 private:
  std::unique_ptr<CreditMultiplierViewModel> model_;
};

// The HUD's info button: opens the breakdown, or inside a mode with a boost info of its own
// (ModeBoostInfos) that mode's popup.
class CRMultipliersInfoButtonUI final : public Component {
 public:
  Ref<ui::Button> Button;

  // Makes Open the button's only listener; nothing without a button.
  void Init();
  void Open();
};

}  // namespace orv
