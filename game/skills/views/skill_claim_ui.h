#pragma once
// The reveal after a skill roll, a panel of the HUD reused for every roll: the rolled skill's name
// and description typed out, its icon fading in, then the claim button. A tap on the backdrop shows
// everything at once. While shown it counts as a full-screen overlay, so tutorial pointers hide.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/ui/widgets/claim_reveal.h"
#include "game/state/records.h"

namespace orv::skills {

class SkillClaimUI final : public Component {
 public:
  Ref<ui::Image> SkillImage;
  Ref<ui::CanvasGroup> SkillCanvasGroup;
  Ref<ui::Label> NameText, DescriptionText;
  Ref<ui::Button> BackgroundButton, ClaimButton;
  widgets::ClaimReveal Reveal;

  void Open(SkillKind kind);
  void Close();
  void Skip() { Reveal.Skip(); Apply(); }
  // One frame of unscaled time (Update passes the frame's).
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Advance(Time::unscaledDeltaTime()); }

 private:
  void Apply();
  bool overlay_pushed_ = false;
};

// Builds the panel, hidden, over the HUD under `hud_root`.
SkillClaimUI* BuildSkillClaimUI(Transform* hud_root);

}  // namespace orv::skills
