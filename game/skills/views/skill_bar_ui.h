#pragma once
// The HUD's skill bar: the energy bar with its readout and one button per equip slot. A button
// shows its skill's icon on a rarity-coloured plate, the cost after active reductions, a fill
// that drains while the skill runs (cyan) or cools (dark), a grey cost plate when it cannot be
// paid and a pulsing halo while an override discounts it. A filled slot fires its kind through
// the ship; an empty one opens the skills screen. Hidden until the skills feature unlocks.
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/skills/skill_bar_model.h"

namespace orv::widgets {
class TutorialUI;
}

namespace orv::skills {

class SkillBarUI final : public Component {
 public:
  struct SlotView {
    Ref<ui::Button> Button;
    Ref<ui::Image> Background, Icon, Overlay, Glow, CostPlate;
    Ref<ui::Label> Cost;
    Ref<GameObject> Empty;
    std::optional<SkillKind> shown_kind;
    Rarity shown_rarity = Rarity::Common;
    std::int64_t shown_cost = SkillSlotState::kNoCost;
  };

  SkillBarModel Model;
  Ref<GameObject> Content;  // shown exactly while unlocked
  Ref<ui::Image> EnergyFill;
  Ref<ui::Label> EnergyText;
  std::vector<SlotView> Slots;
  // Onboarding's pointer at the first slot until a skill was fired once.
  Ref<widgets::TutorialUI> ActivateTutorial;

  // Whether onboarding has revealed skills (unset: revealed) and the current sector.
  static inline Hook<bool()> SkillsRevealed{"SkillBarUI::SkillsRevealed"};
  static inline Hook<std::int32_t()> CurrentSector{"SkillBarUI::CurrentSector"};
  // While true (a page covers the run) the bar stays hidden.
  std::function<bool()> Covered;

  void Init(std::function<void()> open_skills_page);
  void OnEnable() override;
  void LateUpdate() override;
  bool Unlocked() const { return unlocked_; }
  // The energy bar brightens briefly when an energy mote lands.
  void OnEnergyArrived() { glow_until_ = time_ + 0.25f; }

 private:
  void ApplyUnlockState();
  void Refresh(float dt);
  void Show(SlotView& v, const SkillSlotState& s, float time);
  void Clicked(std::size_t slot);

  std::function<void()> open_skills_;
  bool unlocked_ = false;
  float time_ = 0;
  float glow_until_ = -1;
  float glow_ = 0;
};

// Builds the bar across the bottom of the HUD, above the tab bar (`bottom` canvas units up).
SkillBarUI* BuildSkillBar(Transform* hud_root, float bottom);

}  // namespace orv::skills
