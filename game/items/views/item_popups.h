#pragma once
// The gear popups: the drop rates of a chest kind, one owned item's info (equip, upgrade), the
// salvage that levels an item by consuming other gear of its slot, and the blueprint craft.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/kit/kit.h"
#include "game/items/inventory_listing.h"
#include "game/items/item_catalog.h"
#include "game/ui/game_popup_controller.h"
#include "game/ui/popup.h"

namespace orv::ui {
class Button;
class Image;
class Label;
}  // namespace orv::ui

namespace orv::items {

class VirtualInventoryGrid;
class ItemCardUI;
class GridQuickSelectView;

class ChestRatesInfoPopup final : public gameui::Popup, public gameui::PopupInput<ChestType> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static void Open(gameui::GamePopupController& popups, ChestType chest, Action on_complete, bool close_existing);
  static Template MakeTemplate();
  Ref<ui::Label> TitleText;
  std::vector<Ref<ui::Label>> RateTexts;  // one per rarity
  ChestType Chest = ChestType::Small;
  void SetInput(const ChestType& chest) override { Chest = chest; }
  void Init(Action on_complete) override;
};

class ItemInfoPopup final : public gameui::Popup {
 public:
  static Template MakeTemplate();
  // Opens over what is open: the factory's stack, the item's definition and the owned item.
  static void Open(const InventoryItemData* def, const InventoryItemModel& item);

  Ref<ui::Image> BackgroundImage, IconImage;
  Ref<ui::Label> ItemNameText, RarityText, LevelText, MainStatText, SubStatText, EquipButtonText, UpgradeButtonText;
  Ref<ui::Button> EquipButton, UpgradeButton;
  const InventoryItemData* ItemData = nullptr;
  std::optional<InventoryItemModel> ItemModel;

  void Init(Action on_complete) override;
  void Refresh();
  void OnEquip();
  void OnUpgrade();
};

class ItemSalvagePopup final : public gameui::Popup {
 public:
  static Template MakeTemplate();
  static void Open(const InventoryItemData* def, const InventoryItemModel& target, std::function<void()> on_state_changed);

  Ref<ui::Image> TargetBackgroundImage, TargetIconImage, XPFill;
  Ref<ui::Label> TargetNameText, LevelText, MainStatText, XPText, UpgradeButtonText;
  Ref<ui::Button> UpgradeButton;
  Ref<VirtualInventoryGrid> Grid;
  Ref<GridQuickSelectView> QuickSelect;  // long-press drag picking over the grid
  std::vector<Ref<ui::Button>> RarityOptions;  // All, then one per rarity
  const InventoryItemData* TargetData = nullptr;
  std::optional<InventoryItemModel> TargetModel;
  std::function<void()> OnStateChanged;

  void Init(Action on_complete) override;
  void OnHide() override;
  // Flat index: items first, then blueprints.
  bool IsSelectable(int flat) const;
  bool IsSelected(int flat) const;
  void Toggle(int flat);
  // The drag's run: the covered range flips against the picks it began with, the rest goes back.
  void OnDragStarted(int anchor);
  void OnDragRange(int anchor, int current);
  void OnDragEnded();
  void OnRarityOption(int option);  // 0 = all
  void OnUpgrade();
  std::int32_t PreviewLevel() const { return preview_level_; }
  std::int32_t PreviewXP() const { return preview_xp_; }
  std::int32_t PickedCount() const { return static_cast<std::int32_t>(selected_.size() + selected_bps_.size()); }
  const InventoryListing& Fodder() const { return fodder_; }

 private:
  void List();
  void Recompute();
  void RefreshTexts();
  std::optional<ItemRarity> RarityAt(int flat) const;
  bool SetSelected(int flat, bool on);
  bool TapsSuppressed() const;
  InventoryListing fodder_;
  std::optional<std::vector<bool>> drag_baseline_;
  std::set<std::string> selected_, selected_bps_;
  std::int32_t preview_level_ = 1, preview_xp_ = 0;
};

class BlueprintInfoPopup final : public gameui::Popup,
                                 public gameui::PopupInput<LegendaryBlueprintModel, std::function<void(InventoryItemModel)>> {
 public:
  // Its template's id and how it opens.
  static const gameui::PopupKind Kind;
  static void Open(gameui::GamePopupController& popups, LegendaryBlueprintModel blueprint,
                   std::function<void(InventoryItemModel)> on_crafted, Action on_complete, bool close_existing);
  static Template MakeTemplate();
  struct Slot {
    Ref<ItemCardUI> card;
    Ref<GameObject> empty;
    std::string RequiredItemId;
    const InventoryItemData* RequiredData = nullptr;
    std::string AssignedId;
  };

  Ref<ui::Image> TargetBackgroundImage, TargetIconImage;
  Ref<ui::Label> TargetNameText, TargetStatText, TargetSubStatText, RequiredCountText;
  Ref<ui::Button> GetButton, AutoFillButton;
  Ref<GameObject> SlotContainer;
  Ref<VirtualInventoryGrid> Grid;
  std::optional<LegendaryBlueprintModel> Blueprint;
  std::function<void(InventoryItemModel)> OnCrafted;

  void SetInput(const LegendaryBlueprintModel& bp, const std::function<void(InventoryItemModel)>& on_crafted) override {
    Blueprint = bp;
    OnCrafted = on_crafted;
  }
  void Init(Action on_complete) override;
  void OnHide() override;
  void OnIngredient(const std::string& instance_id, const std::string& item_id);
  void OnSlot(int index);
  void AutoFill();
  void Craft();
  const std::vector<Slot>& Slots() const { return slots_; }
  const std::vector<ListedItem>& Ingredients() const { return ingredients_; }

 private:
  void BuildSlots();
  void ListIngredients(const std::string& only_item_id = {});
  void RefreshSlot(Slot& s);
  void RefreshButtons();
  bool Assigned(const std::string& instance_id) const;
  std::vector<Slot> slots_;
  std::vector<ListedItem> ingredients_;
  std::int32_t required_ = 0;
  int picking_ = -1;
};

// Sets the factory's templates of the popups it opens by kind (the drop rates, the craft).
// The chest rates and blueprint templates, held by the caller's handles (the feature entry).
[[nodiscard]] HookHandles InstallItemPopups(gameui::GamePopupController& popups);
// Installs them where none is, kept by the canvas: screens built without the feature list.
void InstallItemPopupTemplates(gameui::GamePopupController& popups);

}  // namespace orv::items
