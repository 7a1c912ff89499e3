#pragma once
// A scrolling grid of gear cards that makes only the rows in view: one flat list, all items
// first and then all blueprints, laid out in rows of as many cards as the width holds (at most
// four). Rows are the shared recycled-row list's; each row carries one item card and one
// blueprint card per column and shows the one its index needs. The owner keeps the data and binds
// cards on request.
#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "game/items/views/item_card.h"
#include "game/ui/widgets/virtual_scroll_list.h"

namespace orv::items {

struct GridLayout {
  static constexpr int kMaxFlexibleColumns = 4;
  float Cell = 140;
  float Spacing = 16;
  float PadSide = 12;
  int FixedColumns = 0;  // 0: from the width
  int Columns(float width) const;
  int Rows(int total, int columns) const { return columns < 1 || total <= 0 ? 0 : (total + columns - 1) / columns; }
};

class VirtualInventoryGrid final : public Component {
 public:
  using BindItem = std::function<void(ItemCardUI*, int item_index)>;
  using BindBlueprint = std::function<void(BlueprintCardUI*, int blueprint_index)>;
  using ItemCreated = std::function<void(ItemCardUI*)>;
  using BlueprintCreated = std::function<void(BlueprintCardUI*)>;

  GridLayout layout;

  // The grid on this scroll view's object (added when missing).
  static VirtualInventoryGrid* Attach(GameObject* scroll_view);
  void Init(ItemCreated item_created, BlueprintCreated blueprint_created, BindItem bind_item, BindBlueprint bind_bp);
  // Negative counts are 0; lays out and binds the rows in view.
  void SetCounts(int items, int blueprints);
  // Lays the columns out again when the view's width changed (a page built before its first
  // layout, a rotation).
  void LateUpdate() override;
  // Binds every shown card again.
  void Refresh();
  // The flat index under a point in the content's space (x from its left, y down from its top);
  // -1 outside every card.
  int IndexAt(float x, float y_down) const;
  // The card nearest that point, a point outside the grid snapping to its edge; -1 when empty.
  int NearestIndexAt(float x, float y_down) const;

  int Count() const { return items_ + blueprints_; }
  int ItemCount() const { return items_; }
  int Columns() const { return columns_; }
  widgets::VirtualScrollList* List() const { return list_.get(); }
  // Cards made so far (they are reused, never more than the rows in view need).
  int CardsMade() const { return cards_made_; }

 private:
  struct Slot {
    Ref<ItemCardUI> item;
    Ref<BlueprintCardUI> blueprint;
  };
  void BindRow(ui::RectTransform* row, int index);
  std::vector<Slot>& SlotsOf(ui::RectTransform* row);

  Ref<widgets::VirtualScrollList> list_;
  ItemCreated item_created_;
  BlueprintCreated blueprint_created_;
  BindItem bind_item_;
  BindBlueprint bind_bp_;
  float ViewWidth() const;
  float BlockLeft() const;
  int items_ = 0, blueprints_ = 0, columns_ = 1, cards_made_ = 0;
  float solved_width_ = -1;
  std::vector<std::pair<Ref<ui::RectTransform>, std::vector<Slot>>> rows_;
};

}  // namespace orv::items
