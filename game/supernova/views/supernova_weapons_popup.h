#pragma once
// The supernova weapons popup: five weapon cards, three on the top row and two below. A locked card
// offers its unlock at the price of the next unlock; an unlocked card shows its level and opens the
// weapon's upgrade ladder.
#include <functional>
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::supernova {

class SupernovaWeaponElementUI final : public Component {
 public:
  Ref<ui::Button> Button, UnlockButton;
  Ref<ui::Label> NameText, DescriptionText, LevelText, UnlockCostText;
  Ref<ui::Image> BackgroundImage;
  Color LockedColor, UnlockedColor;
  void Bind(AttackKind kind, std::function<void(AttackKind)> on_clicked);
  void Refresh();
  AttackKind kind() const { return kind_; }

 private:
  AttackKind kind_ = AttackKind::BlackHole;
  std::function<void(AttackKind)> on_clicked_;
  bool subscribed_ = false;
};

class SupernovaWeaponsPopup final : public gameui::Popup {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();
  static GameObject* BuildCard();
  Ref<ui::Button> CloseButton;
  Ref<Transform> TopRow, BottomRow;
  std::int32_t TopRowCount = 3;
  void Init(Action on_complete) override;
  const std::vector<Ref<SupernovaWeaponElementUI>>& Cards() const { return cards_; }

 private:
  std::vector<Ref<SupernovaWeaponElementUI>> cards_;
};

}  // namespace orv::supernova
