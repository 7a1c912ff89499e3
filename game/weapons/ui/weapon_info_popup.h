#pragma once
// The weapon info popup of one kind: level, milestones, live damage and speed, its share of the
// ship's DPS and the accounted statistics, kept current while open (accounting bursts redraw once
// a frame). The values are WeaponInfoTexts' (weapon_info_logic.h).
#include <functional>

#include "engine/core/hook.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"
#include "game/weapons/ui/weapon_info_texts.h"

namespace orv::weapons {

class WeaponInfoPopup final : public gameui::Popup, public gameui::PopupInput<AttackKind> {
 public:
  static Template MakeTemplate();
  // The running ship (none outside a run).
  static inline Hook<const run::PlayerShip*()> ShipProvider{"WeaponInfoPopup::ShipProvider"};

  AttackKind Weapon = AttackKind::Basic;
  Ref<ui::Label> TitleText, DescriptionText, LevelText, StarsText, MilestoneMultText, NextMilestoneText, DamageText,
      AttackSpeedText, DpsShareText, LifetimeDamageText, BestHitText, BlocksDestroyedText, LifetimeDamageHeaderText, DamageHeaderText,
      FleetDamageText;
  Ref<ui::Button> CloseButton;

  void SetInput(const AttackKind& weapon) override { Weapon = weapon; }
  void Init(Action on_complete) override;
  void Refresh();
  void OnCloseClicked();
  void Update() override;
  int refreshCount() const { return refreshes_; }

 private:
  bool stats_dirty_ = false;
  int refreshes_ = 0;
};

}  // namespace orv::weapons
