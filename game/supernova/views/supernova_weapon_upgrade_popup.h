#pragma once
// The upgrade ladder of one supernova weapon: six rungs bought strictly in order, each naming the
// parameter its step sets (before and after) and the damage step it brings.
#include <vector>

#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::supernova {

class SupernovaWeaponUpgradeElementUI final : public Component {
 public:
  Ref<ui::Button> UpgradeButton;
  Ref<ui::Label> NameText, DescriptionText, CostText;
  Ref<GameObject> LockedOverlay;
  Ref<ui::Image> BackgroundImage;
  Color LockedColor, UnlockedColor, BoughtColor;
  void Bind(AttackKind kind, std::int32_t index);
  void Refresh();

 private:
  AttackKind kind_ = AttackKind::BlackHole;
  std::int32_t index_ = 0;
  bool subscribed_ = false;
};

class SupernovaWeaponUpgradePopup final : public gameui::Popup, public gameui::PopupInput<AttackKind> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();
  static GameObject* BuildRow();
  AttackKind Weapon = AttackKind::BlackHole;
  Ref<ui::Button> CloseButton;
  Ref<ui::Label> TitleText, DescriptionText;
  Ref<Transform> ElementsParent;
  void SetInput(const AttackKind& weapon) override { Weapon = weapon; }
  void Init(Action on_complete) override;
  const std::vector<Ref<SupernovaWeaponUpgradeElementUI>>& Rows() const { return rows_; }

 private:
  std::vector<Ref<SupernovaWeaponUpgradeElementUI>> rows_;
};

}  // namespace orv::supernova
