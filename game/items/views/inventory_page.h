#pragma once
// The Inventory tab: a sub-tab selector (Gear and Skills), three equip slots, the slot-type tabs
// over a recycled grid of the owned gear of that slot followed by its blueprints, Equip best, the
// new marks and type badges, the first-chest hint and the focus mode in which a tap equips.
//
// The Skills sub-tab is a seam: its page comes from `InventoryPage::SkillsPage`, which the skills
// feature sets to a builder of its page (a new object carrying a `gameui::TabPageBase`); while it
// is unset the sub-tab shows "coming soon". The built page is placed in the sub-tab's area,
// initialised once, and told `OnPageShown` / `OnPageHidden` as the sub-tab opens and closes.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/hook.h"
#include "game/items/inventory_listing.h"
#include "game/hud/tab_bar_ui.h"

namespace orv::ui {
class Button;
class Image;
class Label;
}  // namespace orv::ui

namespace orv::items {

class VirtualInventoryGrid;
class ItemCardUI;
class BlueprintCardUI;

enum class InventoryPageTab : std::int32_t { Inventory = 0, Skills = 1 };

class ItemEquipSlotUI final : public Component {
 public:
  InventoryItemType SlotType = InventoryItemType::Hull;
  Ref<ui::Image> BackgroundImage, IconImage;
  Ref<ui::Label> LevelText, TypeLabelText;
  Ref<GameObject> EmptyState, FilledState;
  Ref<ui::Button> Button;
  void SetData(const InventoryItemData* def, const InventoryItemModel* item);
  bool IsEmpty() const { return !model_; }
  const InventoryItemData* Data() const { return data_; }
  const InventoryItemModel* Model() const { return model_ ? &*model_ : nullptr; }

 private:
  const InventoryItemData* data_ = nullptr;
  std::optional<InventoryItemModel> model_;
};

// The portrait row under the slots, in the page's units: the three type tabs from the left
// margin and Equip best against the right one. A page too narrow for their built widths (a tall
// phone's canvas) narrows all four alike so they keep a gap between them.
struct TypeRowPlacement {
  float tab_width = 138, tab_step = 146, best_width = 190;
};
TypeRowPlacement PlaceTypeRow(float page_width);

class InventoryPage final : public gameui::TabPageBase {
 public:
  // The skills page's builder, set by the skills feature; unset, the sub-tab shows "coming soon".
  static inline Hook<GameObject*()> SkillsPage{"InventoryPage::SkillsPage"};

  static GameObject* Build();

  Ref<GameObject> InventoryRoot, SkillsRoot, SkillsComingSoon, NoChestsText, FocusOverlay, EquipBestPointer;
  Ref<ui::Button> InventoryTabButton, SkillsTabButton, EquipBestButton;
  std::vector<Ref<ItemEquipSlotUI>> EquipSlots;
  std::vector<Ref<ui::Button>> TypeTabs;
  std::vector<Ref<GameObject>> TypeBadges;
  Ref<VirtualInventoryGrid> Grid;

  void Init(GameController* controller) override;
  void OnPageShown() override;
  void OnPageHidden() override;
  void OnDestroy() override;
  // A landscape screen leaves too little height for slots above the grid: they move beside it.
  void LateUpdate() override;

  void SelectSubTab(InventoryPageTab tab);
  void OpenSkillsSubTab() { SelectSubTab(InventoryPageTab::Skills); }
  bool IsSkillsSubTab() const { return sub_tab_ == InventoryPageTab::Skills; }
  void SelectType(InventoryItemType type);
  void OnSlotClicked(ItemEquipSlotUI* slot);
  void OnItemTapped(ItemCardUI* card);
  void OnBlueprintTapped(BlueprintCardUI* card);
  void OnEquipBest();
  void CancelFocus();

  bool FocusMode() const { return focus_; }
  InventoryItemType FilterType() const { return filter_; }
  const InventoryListing& Listed() const { return listing_; }
  gameui::TabPageBase* SkillsPageShown() const;

 private:
  void ShowSubTab(InventoryPageTab tab);
  void ShowInventorySection();
  void RefreshAll();
  void ListGrid();
  void RefreshSlots();
  void RefreshBadges();
  void RefreshTabs();
  void Acknowledge(std::optional<InventoryItemType> type);
  void EndFocus();
  void EnsureSkillsPage();
  bool IsNew(const std::string& key) const;

  GameController* controller_ = nullptr;
  InventoryListing listing_;
  std::set<std::string> session_new_;
  InventoryItemType filter_ = InventoryItemType::Hull;
  InventoryPageTab sub_tab_ = InventoryPageTab::Inventory;
  bool focus_ = false;
  int wide_ = -1;  // the layout applied: -1 none yet, 0 portrait, 1 side by side
  float laid_width_ = -1;  // the page width it was applied at
  Ref<GameObject> skills_page_;
  Connection inventory_link_;
};

}  // namespace orv::items
