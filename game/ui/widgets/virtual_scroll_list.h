#pragma once
// A long vertical list of equal rows that makes only as many row objects as fit on screen plus a
// margin. RowLayout is the arithmetic (row tops, gaps, the first bound index); VirtualScrollList
// is the component on a scroll view that moves and re-binds the pooled rows as it scrolls.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/scroll_view.h"

namespace orv::widgets {

using ui::Canvas;
using ui::CanvasGroup;
using ui::RectTransform;
using ui::RenderMode;
using ui::ScrollView;

struct RowGap {
  int before = 0;  // sits between rows before - 1 and before
  float height = 0;
};

class RowLayout {
 public:
  float RowHeight = 150;
  float RowWidth = 250;  // <= 0 stretches rows to the content's width
  float Spacing = 12;
  float TopPadding = 8;
  float BottomPadding = 8;
  int BufferRows = 2;

  float Pitch() const { return RowHeight + Spacing; }
  // Keeps gaps above the first row and of a positive height, sorted by index.
  void SetGaps(const std::vector<RowGap>* gaps);
  const std::vector<RowGap>& gaps() const { return gaps_; }
  float TotalGapHeight() const;
  // Gaps whose index is <= i (a gap before row k also moves row k).
  float GapsAbove(int i) const;
  float RowTopOffset(int i) const;
  float GapMarkerTopOffset(int before, float gap_height, float marker_height) const;
  float ContentHeight(int count) const;
  // Pooled rows for a viewport of `viewport_height` (0 or less: not laid out yet, 800).
  int Capacity(float viewport_height) const;
  // The data index of pool row 0 with the content scrolled to `scroll_y`.
  int FirstIndex(float scroll_y, int count, int pool_size) const;
  // The scroll nearest `scroll_y` (at most `max_scroll`) whose top row shows whole: the viewport's
  // top edge in the space above a row, never through one.
  float WholeTopRowScroll(float scroll_y, int count, float max_scroll) const;

 private:
  std::vector<RowGap> gaps_;
};

class VirtualScrollList final : public Component {
 public:
  using Bind = std::function<void(RectTransform* row, int index)>;

  RowLayout layout;
  // Builds one row under the content (the row template).
  Template rowTemplate;
  // The scroll view whose content holds the rows; the one on this object when not set.
  ScrollView* scrollRect = nullptr;

  // Keeps the callback and listens to the scroll view (once, however often it is called).
  void Init(Bind bind);
  void SetCount(int count);
  void SetGaps(const std::vector<RowGap>* gaps) { layout.SetGaps(gaps); }
  // Binds every shown row again without moving it.
  void Refresh();
  float RowTopOffset(int i) const { return layout.RowTopOffset(i); }
  float GapMarkerTopOffset(int before, float gap_height, float marker_height) const {
    return layout.GapMarkerTopOffset(before, gap_height, marker_height);
  }

  int count() const { return count_; }
  int firstBound() const { return first_bound_; }
  int poolSize() const { return static_cast<int>(pool_.size()); }
  RectTransform* poolRow(int j) const { return pool_[static_cast<std::size_t>(j)].get(); }
  // Layouts that re-placed rows (tests and benchmarks).
  int relayouts() const { return relayouts_; }

  void OnDestroy() override;

 private:
  void EnsurePool();
  void Relayout(bool force);
  void Place(RectTransform* row, int index) const;
  int Capacity() const;

  Bind bind_;
  Ref<ScrollView> scroll_;
  Ref<RectTransform> content_, viewport_;
  Connection listener_;
  std::vector<Ref<RectTransform>> pool_;
  int count_ = 0;
  int first_bound_ = -1;
  int relayouts_ = 0;
};

}  // namespace orv::widgets
