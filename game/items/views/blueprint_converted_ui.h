#pragma once
// The reveal after a blueprint craft, a panel over the HUD reused for every craft: the crafted
// item's name and main stat typed out, then its sub-stats and its picture fading in, then the claim
// button. Each tap on the backdrop finishes the running step at once; only the claim closes it.
// While shown it counts as a full-screen overlay, so tutorial pointers hide behind it.
#include "engine/core/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "game/items/item_catalog.h"
#include "game/ui/widgets/claim_reveal_panel.h"

namespace orv::items {

class BlueprintConvertedUI final : public widgets::ClaimRevealPanel {
 public:
  Ref<ui::Image> ItemImage, BackgroundImage;
  Ref<ui::CanvasGroup> ItemCanvasGroup;
  Ref<ui::Label> NameText, DescriptionText, SubStatText;

  // Ignored without a definition.
  void Open(const InventoryItemData* def);
  // A tap on the backdrop: the running phase at once, then the next.
  void SkipPhase() {
    Reveal.SkipPhase();
    Apply();
  }
  bool Shown() const { return gameObject()->activeSelf(); }

 protected:
  void Apply() override;
  void OnBackdrop() override { SkipPhase(); }

 private:
  std::string sub_stats_;
};

// Builds the panel, hidden, on its own canvas over the HUD.
BlueprintConvertedUI* BuildBlueprintConvertedUI();

}  // namespace orv::items
