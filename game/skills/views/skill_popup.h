#pragma once
// One skill's details: its icon on the rarity plate, name and rarity in the rarity colour, the
// description, the stat rows of its kind at its rarity and the equip button. Equipping with six
// skills equipped closes the popup and asks the skills screen to replace a slot instead.
#include <functional>
#include <vector>

#include "game/state/records.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::ui {
class Button;
class Image;
class Label;
}  // namespace orv::ui

namespace orv::skills {

class SkillPopup final : public gameui::Popup {
 public:
  static constexpr int kStatRows = 4;
  static Template MakeTemplate();
  // Through the popup service when there is one, else built under `fallback_parent` and shown.
  static SkillPopup* Open(SkillKind kind, Transform* fallback_parent, std::function<void()> on_equip_changed,
                          std::function<void(SkillKind)> on_replace);

  Ref<ui::Image> BackgroundImage, IconImage;
  Ref<ui::Label> NameText, RarityText, DescriptionText, EquipButtonText;
  std::vector<Ref<ui::Label>> StatHeaderTexts, StatValueTexts;
  Ref<ui::Button> EquipButton, CloseButton;
  Ref<Transform> PanelRoot;
  SkillKind Kind = SkillKind::BaseDamage;
  std::function<void()> EquipStateChanged;
  std::function<void(SkillKind)> ReplaceRequested;

  void Init(Action on_complete) override;
  void Refresh();
  void OnEquip();
  void OnClose();
  // A short wide (landscape) screen lays the panel out in two columns, the skill on the left and
  // its figures and button on the right; a short narrow one shrinks the panel to the height there is.
  void LateUpdate() override;
  bool wide() const { return wide_ == 1; }

 private:
  void CloseThen(Action after);
  void Lay(bool wide);

  struct Placement {
    Ref<ui::RectTransform> rect;
    Vec2 anchor_min, anchor_max, size_delta, position;
  };
  std::vector<Placement> tall_;  // as built, taken at the first switch
  int wide_ = -1;
};

}  // namespace orv::skills
