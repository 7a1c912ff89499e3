#pragma once
// One weapon's meta-upgrades: a row per upgrade with its name, description, before-and-after
// effect and its price or state, following every purchase and change of the prestige points.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/sprite_factory.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::widgets {
class TutorialUI;
}

namespace orv::progression {

class WeaponUpgradeInfoElementUI final : public Component {
 public:
  Ref<ui::Button> UpgradeButton;
  Ref<ui::Label> NameText, DescriptionText, EffectText, CostText;
  Ref<GameObject> LockedOverlay;
  Ref<ui::Image> ButtonImage, BackgroundImage;
  SpritePtr UpgradedFrameSprite, LockedBackgroundSprite, UnlockedBackgroundSprite;
  Ref<widgets::TutorialUI> UpgradeTutorial;

  void Bind(AttackKind kind, std::int32_t index);
  static std::string DescriptionKey(AttackKind kind, std::int32_t param);
  void Refresh();
  void RefreshButtonInteractable();
  void OnBuyClicked();
  void OnBuyShortTap();
  std::int32_t index() const { return index_; }

 private:
  AttackKind kind_ = AttackKind::Basic;
  std::int32_t index_ = 0;
  SpritePtr button_default_sprite_;
  Color background_color_{1, 1, 1, 1};
  bool bound_ = false;
};

class WeaponUpgradeInfoPopup final : public gameui::Popup, public gameui::PopupInput<AttackKind> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static Template MakeTemplate();

  AttackKind Weapon = AttackKind::Basic;
  Ref<ui::Button> CloseButton;
  Ref<ui::Label> TitleText;
  Ref<Transform> ElementsParent;
  Template ElementPrefab;  // one row

  void SetInput(const AttackKind& weapon) override { Weapon = weapon; }
  void Init(Action on_complete) override;
  void BuildList();
  void OnCloseClicked();
  const std::vector<Ref<WeaponUpgradeInfoElementUI>>& rows() const { return spawned_; }

 private:
  std::vector<Ref<WeaponUpgradeInfoElementUI>> spawned_;
};

}  // namespace orv::progression
