#pragma once
// The full-screen panel on which opened chests are shown: the closed chest, one large card per
// tap, the chest's rewards in a grid, further queued chests one after another (or all at once),
// and a scrolling summary of every chest shown. The loot is granted before the panel starts.
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/events.h"
#include "game/items/chest_opening_flow.h"
#include "game/items/views/item_card.h"

namespace orv::ui {
class Button;
class Label;
class ScrollView;
}  // namespace orv::ui

namespace orv::items {

// A tap on the summary closes the panel; a drag only scrolls it.
class ScrollTapClose final : public Component, public ui::PointerDownHandler, public ui::PointerClickHandler {
 public:
  Signal<> Tapped;
  void OnPointerDown(ui::PointerEventData&) override { dragged_ = false; }
  void OnPointerClick(ui::PointerEventData& e) override;
  void NoteDrag() { dragged_ = true; }

 private:
  bool dragged_ = false;
};

// Where the reveal's parts sit on a canvas of `canvas` units, each as a position from its anchor:
// the title from the top centre, the chest, its counter and the large card from the centre, the
// tap hint, "or" and the open-all button from the bottom centre. Portrait stacks them down the
// middle; a landscape canvas is too short for that, so the chest goes left with the tap hint under
// it, and the card with "or" and the button right, under the title. The card's name and rarity sit from the centre too:
// over the card in portrait (the button stands under it), under it in landscape.
struct ChestOpeningPlacement {
  Vec2 title, chest, count, card, hint, or_text, open_all, name;
  Vec2 grid_hint;  // the tap hint under a chest's grid, which stands in the middle
};
ChestOpeningPlacement PlaceChestOpening(Vec2 canvas);

class ChestOpeningUI final : public Component {
 public:
  static constexpr float kCardPopDuration = 0.25f;
  static constexpr float kGridStagger = 0.08f;

  Signal<> Closed;
  Ref<ui::Button> BackgroundButton, OpenAllButton;
  Ref<ui::Label> TitleText, TapHintText, OrText, RemainingCountText;
  // The large card's item: its name over its rarity, in the rarity's colour.
  Ref<ui::Label> RewardNameText;
  Ref<GameObject> ChestClosed, ChestOpen, ChestRoot, RemainingCountRoot, RewardsContainer, SummaryRoot;
  Ref<ItemCardUI> CenterCard;
  Ref<BlueprintCardUI> CenterBlueprintCard;
  Ref<ui::ScrollView> RewardsScroll;

  void Begin(ChestType type, std::vector<ChestRewardEntry> rewards, ChestBatchProvider next);
  void OnTap();
  void OnOpenAll();
  const ChestOpeningFlow& Flow() const { return flow_; }
  int GridCards() const { return static_cast<int>(grid_cards_.size()); }
  bool Animating() const;

  void OnDestroy() override;
  // Places the reveal's parts for the canvas's shape when it changes.
  void LateUpdate() override;

 private:
  void StartChest();
  void ShowTapHint(const char* key, bool under_grid = false);
  void ShowCenter(const ChestRewardEntry& reward);
  void ShowGrid(const std::vector<ChestRewardEntry>& rewards, GameObject* parent, int columns, bool summary);
  void ClearGrid();
  void HideRevealParts();
  void ShowSummary();
  void Close();
  void Apply(ChestOpeningFlow::Step step);

  ChestOpeningFlow flow_;
  std::vector<Ref<GameObject>> grid_cards_;
  std::vector<anim::Tween> tweens_;
  int drawn_ = -1;  // the chest kind drawn
  Vec2 placed_for_{-1, -1};
  bool hint_under_grid_ = false;
};

// The panel, hidden, on its own canvas over the HUD.
ChestOpeningUI* BuildChestOpeningUI();

}  // namespace orv::items
