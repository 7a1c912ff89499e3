#pragma once
// The choice between the two options of an evolution tier: two cards, each with the option's name,
// what it does and a live preview of the weapon in that build, side by side and cutting together.
// The choice is final, so the popup closes only by its confirm button; a refused choice says why.
#include <array>

#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/state/records.h"
#include "game/supernova/exotic/views/exotic_preview_stage.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::exotic {

class ExoticEvolutionPopup final : public gameui::Popup,
                                   public gameui::PopupInput<AttackKind, std::int32_t> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();
  struct Card {
    Ref<ui::Button> Button;
    Ref<ui::RawImage> Preview;
    Ref<ui::Label> NameText, DescriptionText;
    Ref<GameObject> SelectedFrame;
  };

  AttackKind Weapon = AttackKind::GravityClaw;
  std::int32_t Tier = 0;
  Ref<ui::Button> ConfirmButton;
  Ref<ui::Label> TitleText, WeaponNameText, HintText;
  std::array<Card, 2> Cards;

  void SetInput(const AttackKind& weapon, const std::int32_t& tier) override {
    Weapon = weapon;
    Tier = tier;
  }
  void Init(Action on_complete) override;
  void OnDestroy() override;

  void Select(std::int32_t option);
  // Chooses the selected option; false (with the reason shown) when it is refused.
  bool Confirm();
  std::int32_t Selected() const { return selected_; }
  ExoticPreviewStage* Stage(int i) const { return stages_[static_cast<std::size_t>(i)].get(); }

 private:
  std::int32_t selected_ = 0;
  std::array<Ref<ExoticPreviewStage>, 2> stages_;
};

}  // namespace orv::exotic
