/*
 * Lays one flat index range, items first and blueprints after, into rows of cards on a recycling
 * scroll list, and maps points back to indices. Init wires the list to BindRow and must come
 * before SetCounts, which without a list only stores the counts. SetCounts solves the columns from
 * the view's width and sets the row count; BindRow then makes, places and binds the cards. The
 * point lookups repeat BindRow's centred geometry, so a change to one must be made in the other.
 */
#include "game/items/views/virtual_inventory_grid.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/scroll_view.h"

namespace orv::items {

int GridLayout::Columns(float width) const {
  if (FixedColumns >= 1) return FixedColumns;
  const float pitch = Cell + Spacing;
  if (pitch <= 0 || width <= 1) return 1;
  // n cards need n pitches less one spacing, hence the added spacing. With the defaults, a width
  // of 632 gives 624 / 156 = 4 columns and 631 gives 3; the small term keeps an exact fit from
  // rounding down.
  const int c = static_cast<int>(std::floor((width - 2 * PadSide + Spacing + 0.001f) / pitch));
  return std::clamp(c, 1, kMaxFlexibleColumns);
}

VirtualInventoryGrid* VirtualInventoryGrid::Attach(GameObject* scroll_view) {
  if (!scroll_view) return nullptr;
  if (auto* g = scroll_view->GetComponent<VirtualInventoryGrid>()) return g;
  return scroll_view->AddComponent<VirtualInventoryGrid>();
}

void VirtualInventoryGrid::Init(ItemCreated item_created, BlueprintCreated blueprint_created, BindItem bind_item,
                                BindBlueprint bind_bp) {
  item_created_ = std::move(item_created);
  blueprint_created_ = std::move(blueprint_created);
  bind_item_ = std::move(bind_item);
  bind_bp_ = std::move(bind_bp);
  auto* list = gameObject()->GetComponent<widgets::VirtualScrollList>();
  if (!list) list = gameObject()->AddComponent<widgets::VirtualScrollList>();
  list_ = list;
  // The sizes are copied here, so set the grid's layout before Init; a later change would not
  // reach the list's rows.
  list->layout.RowHeight = layout.Cell;
  list->layout.Spacing = layout.Spacing;
  list->layout.RowWidth = 0;
  list->layout.TopPadding = layout.Spacing;
  list->layout.BottomPadding = layout.Spacing * 2;
  list->layout.BufferRows = 1;
  list->rowTemplate = [] { return ui::CreateUiObject("GridRow"); };
  list->Init([this](ui::RectTransform* row, int index) { BindRow(row, index); });
}

// Finds a recycled row's cards by the row's identity, adding an empty set for a new row. Adding a
// row can move the others, so don't keep the reference across calls.
std::vector<VirtualInventoryGrid::Slot>& VirtualInventoryGrid::SlotsOf(ui::RectTransform* row) {
  for (auto& [r, slots] : rows_)
    if (r.get() == row) return slots;
  rows_.emplace_back(Ref<ui::RectTransform>(row), std::vector<Slot>{});
  return rows_.back().second;
}

void VirtualInventoryGrid::BindRow(ui::RectTransform* row, int index) {
  auto& slots = SlotsOf(row);
  const float cell = layout.Cell, pitch = layout.Cell + layout.Spacing;
  // Centred: the columns' block sits in the middle of the row.
  const float block = static_cast<float>(columns_) * cell + static_cast<float>(columns_ - 1) * layout.Spacing;
  for (int c = 0; c < columns_; ++c) {
    if (c >= static_cast<int>(slots.size())) slots.emplace_back();
    Slot& s = slots[static_cast<std::size_t>(c)];
    // With 4 columns, 8 items and 3 blueprints, row 2 column 1 is flat 9, which is blueprint 1.
    // Flat 11 is past the end, so both of its cards are hidden.
    const int flat = index * columns_ + c;
    const bool is_item = flat < items_;
    const bool is_bp = !is_item && flat < items_ + blueprints_;
    const Vec2 pos{-block / 2 + cell / 2 + static_cast<float>(c) * pitch, -cell / 2};
    if (is_item && !s.item) {
      s.item = BuildItemCard(row->gameObject(), cell);
      ++cards_made_;
      if (item_created_) item_created_(s.item.get());
    }
    if (is_bp && !s.blueprint) {
      s.blueprint = BuildBlueprintCard(row->gameObject(), cell);
      ++cards_made_;
      if (blueprint_created_) blueprint_created_(s.blueprint.get());
    }
    if (ItemCardUI* card = s.item.get()) {
      if (card->gameObject()->activeSelf() != is_item) card->gameObject()->SetActive(is_item);
      if (is_item) {
        auto* r = ui::RectTransform::On(card->gameObject());
        r->setAnchors({0.5f, 1}, {0.5f, 1});
        // Placed again on each bind, because a new column count shifts the centred block under
        // cards that already exist.
        r->setAnchoredPosition(pos);
        if (bind_item_) bind_item_(card, flat);
      }
    }
    if (BlueprintCardUI* card = s.blueprint.get()) {
      if (card->gameObject()->activeSelf() != is_bp) card->gameObject()->SetActive(is_bp);
      if (is_bp) {
        auto* r = ui::RectTransform::On(card->gameObject());
        r->setAnchors({0.5f, 1}, {0.5f, 1});
        r->setAnchoredPosition(pos);
        if (bind_bp_) bind_bp_(card, flat - items_);
      }
    }
  }
  // Columns dropped by a narrower layout.
  for (std::size_t c = static_cast<std::size_t>(columns_); c < slots.size(); ++c) {
    if (slots[c].item) slots[c].item->gameObject()->SetActive(false);
    if (slots[c].blueprint) slots[c].blueprint->gameObject()->SetActive(false);
  }
}

float VirtualInventoryGrid::BlockLeft() const {
  const float width = ViewWidth() > 0 ? ViewWidth() : 720;
  const float block = static_cast<float>(columns_) * layout.Cell + static_cast<float>(columns_ - 1) * layout.Spacing;
  return (width - block) / 2;
}

int VirtualInventoryGrid::NearestIndexAt(float x, float y_down) const {
  const widgets::VirtualScrollList* list = list_.get();
  if (!list || Count() == 0 || columns_ < 1) return -1;
  const float pitch = layout.Cell + layout.Spacing;
  const int rows = layout.Rows(Count(), columns_);
  // Rounds to the nearest card centre. At width 720 with 4 columns the block starts at 56, so x =
  // 300 gives 174 / 156, column 1.
  const int col = std::clamp(static_cast<int>(std::nearbyint((x - BlockLeft() - layout.Cell / 2) / pitch)), 0, columns_ - 1);
  const int row = std::clamp(
      static_cast<int>(std::nearbyint((y_down - list->layout.TopPadding - layout.Cell / 2) / pitch)), 0, rows - 1);
  // A short last row snaps to its last card: with 10 cards in 4 columns, row 2 column 3 would be
  // 11 and becomes 9.
  return std::min(col + row * columns_, Count() - 1);
}

float VirtualInventoryGrid::ViewWidth() const {
  const widgets::VirtualScrollList* list = list_.get();
  if (!list) return 0;
  ui::ScrollView* sv = list->scrollRect ? list->scrollRect : gameObject()->GetComponent<ui::ScrollView>();
  return sv && sv->ViewRect() ? sv->ViewRect()->rect().width : 0;
}

void VirtualInventoryGrid::SetCounts(int items, int blueprints) {
  items_ = std::max(0, items);
  blueprints_ = std::max(0, blueprints);
  widgets::VirtualScrollList* list = list_.get();
  if (!list) return;
  // Stores the measured width, even 0, not the 720 fallback, so LateUpdate notices when the real
  // width arrives.
  solved_width_ = ViewWidth();
  columns_ = layout.Columns(solved_width_ > 1 ? solved_width_ : 720);
  // The columns must be settled first, since binding rows reads them.
  list->SetCount(layout.Rows(Count(), columns_));
}

void VirtualInventoryGrid::LateUpdate() {
  if (!list_) return;
  const float w = ViewWidth();
  if (w > 1 && std::abs(w - solved_width_) > 0.5f) SetCounts(items_, blueprints_);
}

void VirtualInventoryGrid::Refresh() {
  if (auto* list = list_.get()) list->Refresh();
}

int VirtualInventoryGrid::IndexAt(float x, float y_down) const {
  const widgets::VirtualScrollList* list = list_.get();
  if (!list || Count() == 0) return -1;
  const float pitch = layout.Cell + layout.Spacing;
  const float row_f = (y_down - list->layout.TopPadding) / pitch;
  // Tested before the cast, which would truncate -0.4 to row 0.
  if (row_f < 0) return -1;
  const int row = static_cast<int>(row_f);
  // The cell fills 140 / 156 of the pitch, about 0.897; a larger fraction lies in the gap between
  // rows.
  if (row_f - static_cast<float>(row) > layout.Cell / pitch) return -1;
  const float col_f = (x - BlockLeft()) / pitch;
  if (col_f < 0) return -1;
  const int col = static_cast<int>(col_f);
  if (col >= columns_ || col_f - static_cast<float>(col) > layout.Cell / pitch) return -1;
  const int flat = row * columns_ + col;
  return flat < Count() ? flat : -1;
}

}  // namespace orv::items
