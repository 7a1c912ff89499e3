#pragma once
// A panel that plays a typed reveal to its claim button: the reveal advanced each frame on
// unscaled time, the backdrop's tap handed to the panel, the claim closing it, and one full-screen
// overlay held for the tutorial pointers while it shows. A panel draws the reveal in Apply.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/controls.h"
#include "game/ui/widgets/claim_reveal.h"

namespace orv::widgets {

class ClaimRevealPanel : public Component {
 public:
  Ref<ui::Button> BackgroundButton, ClaimButton;
  ClaimReveal Reveal;

  void Close();
  // One frame of unscaled time (Update passes the frame's).
  void Advance(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Advance(Time::unscaledDeltaTime()); }

 protected:
  // Shows the reveal's present state.
  virtual void Apply() = 0;
  // A tap on the backdrop.
  virtual void OnBackdrop() = 0;

 private:
  bool overlay_pushed_ = false;
};

}  // namespace orv::widgets
