/*
 * Drives a reveal from the panel's events and frames, with overlay_pushed_ keeping the tutorial
 * overlay's pushes and pops in pairs.
 */
#include "game/ui/widgets/claim_reveal_panel.h"

#include "game/ui/widgets/pointers.h"

namespace orv::widgets {

void ClaimRevealPanel::Awake() {
  if (ui::Button* b = BackgroundButton.get()) Listen(b->onClick, [this] { OnBackdrop(); });
  if (ui::Button* b = ClaimButton.get()) Listen(b->onClick, [this] { Close(); });
}

void ClaimRevealPanel::OnEnable() {
  if (!overlay_pushed_) TutorialUI::PushFullScreenOverlay();
  overlay_pushed_ = true;
}

void ClaimRevealPanel::OnDisable() {
  if (overlay_pushed_) TutorialUI::PopFullScreenOverlay();
  overlay_pushed_ = false;
}

void ClaimRevealPanel::Close() {
  Reveal.Skip();
  gameObject()->SetActive(false);
}

void ClaimRevealPanel::Advance(float dt) {
  // Waits for the button object itself to be active, so a reveal already at its claim phase still
  // gets an Apply that can show it.
  if (Reveal.ClaimShown() && ClaimButton && ClaimButton->gameObject()->activeSelf()) return;
  Reveal.Advance(dt);
  Apply();
}

}  // namespace orv::widgets
