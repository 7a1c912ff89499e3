#pragma once
// The reveal after a skill roll, a panel of the HUD reused for every roll: the rolled skill's name
// and description typed out, its icon fading in, then the claim button. A tap on the backdrop shows
// everything at once. While shown it counts as a full-screen overlay, so tutorial pointers hide.
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/ui/widgets/claim_reveal_panel.h"
#include "game/state/records.h"

namespace orv::skills {

class SkillClaimUI final : public widgets::ClaimRevealPanel {
 public:
  Ref<ui::Image> SkillImage;
  Ref<ui::CanvasGroup> SkillCanvasGroup;
  Ref<ui::Label> NameText, DescriptionText;

  void Open(SkillKind kind);
  void Skip() {
    Reveal.Skip();
    Apply();
  }

 protected:
  void Apply() override;
  void OnBackdrop() override { Skip(); }
};

// Builds the panel, hidden, over the HUD under `hud_root`.
SkillClaimUI* BuildSkillClaimUI(Transform* hud_root);

}  // namespace orv::skills
