#pragma once
// The small cards of gear: an owned item (rarity background, tinted icon, level and the equipped,
// checked and new marks) and a blueprint (the item it makes, its recipe progress, a badge). Every
// gear screen makes its cards with these builders and decides what the marks show and a tap does.
#include <functional>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/kit/kit.h"
#include "game/items/item_catalog.h"

namespace orv::ui {
class Button;
class Image;
class Label;
}  // namespace orv::ui

namespace orv::items {

inline constexpr float kItemCardSize = 150;

class ItemCardUI final : public Component {
 public:
  Signal<ItemCardUI*> OnButtonClicked;
  Ref<ui::Image> BackgroundImage, IconImage;
  Ref<ui::Label> LevelText;
  Ref<GameObject> EquippedMark, CheckMark, NewMark;
  Ref<ui::Button> Button;

  // Shows both; nothing changes when either is missing. Hides the new mark.
  void SetData(const InventoryItemData* def, const InventoryItemModel* item);
  void SetEquipped(bool on);
  void SetNew(bool on);
  void SetChecked(bool on);
  const InventoryItemData* Data() const { return data_; }
  const InventoryItemModel* Model() const { return model_ ? &*model_ : nullptr; }

 private:
  const InventoryItemData* data_ = nullptr;
  std::optional<InventoryItemModel> model_;
};

class BlueprintCardUI final : public Component {
 public:
  Signal<BlueprintCardUI*> OnButtonClicked;
  Ref<ui::Image> BackgroundImage, IconImage;
  Ref<ui::Label> ProgressText;
  Ref<GameObject> NewMark, CheckMark;
  Ref<ui::Button> Button;

  void SetBlueprint(const LegendaryBlueprintModel& bp, const InventoryItemData* produces, std::int32_t satisfied,
                    std::int32_t required);
  void SetNew(bool on);
  void SetChecked(bool on);
  const LegendaryBlueprintModel* Blueprint() const { return bp_ ? &*bp_ : nullptr; }
  const InventoryItemData* Produces() const { return produces_; }

 private:
  std::optional<LegendaryBlueprintModel> bp_;
  const InventoryItemData* produces_ = nullptr;
};

// A plain tappable area in one colour (a backdrop, an overlay): an image with a button, outside
// the kit's themed button tints.
ui::Button* MakeTapArea(ui::kit::Parent parent, Color color, const char* name);

// A card of `size` under `parent` (pivot at its centre).
ItemCardUI* BuildItemCard(ui::kit::Parent parent, float size = kItemCardSize);
BlueprintCardUI* BuildBlueprintCard(ui::kit::Parent parent, float size = kItemCardSize);

}  // namespace orv::items
