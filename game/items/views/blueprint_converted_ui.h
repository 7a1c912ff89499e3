#pragma once
// The reveal after a blueprint craft, a panel over the HUD reused for every craft: the crafted
// item's name and main stat typed out, then its sub-stats and its picture fading in, then the claim
// button. Each tap on the backdrop finishes the running step at once; only the claim closes it.
// While shown it counts as a full-screen overlay, so tutorial pointers hide behind it.
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/items/item_catalog.h"
#include "game/ui/widgets/claim_reveal.h"

namespace orv::items {

class BlueprintConvertedUI final : public Component {
 public:
  Ref<ui::Image> ItemImage, BackgroundImage;
  Ref<ui::CanvasGroup> ItemCanvasGroup;
  Ref<ui::Label> NameText, DescriptionText, SubStatText;
  Ref<ui::Button> BackgroundButton, ClaimButton;
  widgets::ClaimReveal Reveal;

  // Ignored without a definition.
  void Open(const InventoryItemData* def);
  void Close();
  // A tap on the backdrop: the running phase at once, then the next.
  void SkipPhase() {
    Reveal.SkipPhase();
    Apply();
  }
  // One frame of unscaled time (Update passes the frame's).
  void Advance(float dt);
  bool Shown() const { return gameObject()->activeSelf(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override { Advance(Time::unscaledDeltaTime()); }

 private:
  void Apply();
  std::string sub_stats_;
  bool overlay_pushed_ = false;
};

// Builds the panel, hidden, on its own canvas over the HUD.
BlueprintConvertedUI* BuildBlueprintConvertedUI();

}  // namespace orv::items
