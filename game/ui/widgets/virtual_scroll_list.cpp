/*
 * Shows a long list through a small pool of row objects. SetCount sizes the content, fills the
 * pool and forces a layout; after that, scroll events call Relayout, which asks RowLayout for the
 * first index and gives pool row j the data index first + j. Init has to come before SetCount,
 * which can build nothing until the content is known. Changed gaps or row sizes take effect on the
 * content's height at the next SetCount.
 */
#include "game/ui/widgets/virtual_scroll_list.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/layout.h"

namespace orv::widgets {

void RowLayout::SetGaps(const std::vector<RowGap>* gaps) {
  gaps_.clear();
  if (!gaps) return;
  for (const RowGap& g : *gaps)
    if (g.height > 0 && g.before > 0) gaps_.push_back(g);
  // GapsAbove stops at the first gap past its row, so its sum is right only while the gaps are in
  // order.
  std::stable_sort(gaps_.begin(), gaps_.end(), [](const RowGap& a, const RowGap& b) { return a.before < b.before; });
}

float RowLayout::TotalGapHeight() const {
  float sum = 0;
  for (const RowGap& g : gaps_) sum += g.height;
  return sum;
}

float RowLayout::GapsAbove(int i) const {
  float sum = 0;
  for (const RowGap& g : gaps_) {
    if (g.before > i) break;
    sum += g.height;
  }
  return sum;
}

float RowLayout::RowTopOffset(int i) const { return TopPadding + Pitch() * static_cast<float>(i) + GapsAbove(i); }

float RowLayout::GapMarkerTopOffset(int before, float gap_height, float marker_height) const {
  // Centres the marker between two rows. With the default sizes, a gap of 40 before row 1 and a
  // marker of 20, row 0 ends at 158 and row 1 starts at 210, so the marker's top is 158 + 16 =
  // 174.
  return RowTopOffset(before) - Spacing - gap_height + (Spacing + gap_height - marker_height) / 2;
}

float RowLayout::ContentHeight(int count) const {
  if (count < 1) return 0;
  return TopPadding + BottomPadding + RowHeight * static_cast<float>(count) + Spacing * static_cast<float>(count - 1) +
         TotalGapHeight();
}

float RowLayout::WholeTopRowScroll(float scroll_y, int count, float max_scroll) const {
  float best = 0;  // the content's top
  for (int i = 1; i < count; ++i) {
    // Half the spacing above the row stays in view over it.
    const float at = RowTopOffset(i) - Spacing / 2;
    // Row tops only grow with the index, so no later row can fit either.
    if (at > max_scroll + 0.5f) break;
    if (std::abs(at - scroll_y) < std::abs(best - scroll_y)) best = at;
  }
  return best;
}

int RowLayout::Capacity(float viewport_height) const {
  const float h = viewport_height <= 1 ? 800.0f : viewport_height;
  const float pitch = Pitch();
  // A pitch of nothing would ask for endless rows; one row per unit of height is already plenty.
  const int visible = pitch > 0 ? static_cast<int>(std::ceil(h / pitch)) : static_cast<int>(std::ceil(h));
  // The extra row covers a viewport that cuts through a row at both ends. By default, a height of
  // 800 over a pitch of 162 gives 5 + 1 + 4 = 10.
  return visible + 1 + 2 * std::max(0, BufferRows);
}

int RowLayout::FirstIndex(float scroll_y, int count, int pool_size) const {
  const float pitch = Pitch();
  int first = pitch > 0 ? static_cast<int>(std::floor((scroll_y - TopPadding) / pitch)) - BufferRows : 0;
  if (first < 0) return 0;
  // Near the end the pool stops at the last full set: 40 rows and a pool of 10 give at most 30, so
  // the last pool row holds index 39.
  return std::min(first, std::max(0, count - pool_size));
}

void VirtualScrollList::Init(Bind bind) {
  bind_ = std::move(bind);
  listener_.Disconnect();
  ScrollView* sv = scrollRect ? scrollRect : GetComponent<ScrollView>();
  scroll_ = sv;
  if (!sv) return;
  content_ = sv->content();
  viewport_ = sv->ViewRect();
  // Rows are placed by arithmetic: a layout group or size fitter on the content (a kit list's
  // column) would move them and resize the content behind the list's back.
  if (RectTransform* c = content_.get()) {
    for (auto* g : c->gameObject()->GetComponents<ui::LayoutGroup>()) g->setEnabled(false);
    if (auto* f = c->gameObject()->GetComponent<ui::ContentSizeFitter>()) f->setEnabled(false);
  }
  listener_ = sv->onValueChanged.Connect(this, [this](Vec2) { Relayout(false); });
}

void VirtualScrollList::OnDestroy() { listener_.Disconnect(); }

int VirtualScrollList::Capacity() const {
  RectTransform* vp = viewport_.get();
  return layout.Capacity(vp ? vp->rect().height : 0);
}

void VirtualScrollList::SetCount(int count) {
  count_ = std::max(0, count);
  RectTransform* content = content_.get();
  if (!content || !rowTemplate) return;
  // Hanging the content from its top edge lets Relayout read anchoredPosition().y as the distance
  // scrolled, and makes a new height grow downwards.
  content->setAnchors({0, 1}, {1, 1});
  content->setPivot({0.5f, 1});
  const Vec2 size = content->sizeDelta();
  content->setSizeDelta({size.x, layout.ContentHeight(count_)});
  // The pool must be filled before Relayout, which takes the pool's size for the first index and
  // never adds rows itself.
  EnsurePool();
  first_bound_ = -1;
  Relayout(true);
}

void VirtualScrollList::EnsurePool() {
  RectTransform* content = content_.get();
  if (!content) return;
  // Rows someone else destroyed are dropped, so the pool never hands out a dead row.
  std::erase_if(pool_, [](const Ref<RectTransform>& r) { return !r; });
  const int target = std::min(count_, Capacity());
  while (static_cast<int>(pool_.size()) < target) {
    GameObject* row = Instantiate(rowTemplate, content->transform());
    // Without this exit, a template that yields no row would keep the loop running forever.
    if (!row) break;
    pool_.emplace_back(RectTransform::On(row));
  }
  // The pool does not shrink: surplus rows are switched off and wait for a larger count.
  for (int j = 0; j < static_cast<int>(pool_.size()); ++j) {
    GameObject* go = pool_[static_cast<std::size_t>(j)]->gameObject();
    const bool on = j < target;
    if (go->activeSelf() != on) go->SetActive(on);
  }
}

void VirtualScrollList::Place(RectTransform* row, int index) const {
  row->setPivot({0.5f, 1});
  if (layout.RowWidth > 0) {
    row->setAnchors({0.5f, 1}, {0.5f, 1});
    row->setSizeDelta({layout.RowWidth, layout.RowHeight});
  } else {
    row->setAnchors({0, 1}, {1, 1});
    row->setSizeDelta({0, layout.RowHeight});
  }
  // Offsets count downwards while the interface's y axis points up, hence the minus sign.
  row->setAnchoredPosition({0, -layout.RowTopOffset(index)});
}

void VirtualScrollList::Relayout(bool force) {
  RectTransform* content = content_.get();
  if (!content || !bind_) return;
  if (count_ == 0) {
    for (auto& r : pool_)
      if (r && r->gameObject()->activeSelf()) r->gameObject()->SetActive(false);
    return;
  }
  const int first = layout.FirstIndex(content->anchoredPosition().y, count_, poolSize());
  // Scrolling within one row leaves the rows alone, since they move with the content. Once the
  // first index changes, every pool row gets a new index, so the bind callback must set all that a
  // row shows or old content remains.
  if (!force && first == first_bound_) return;
  first_bound_ = first;
  ++relayouts_;
  for (int j = 0; j < poolSize(); ++j) {
    RectTransform* row = pool_[static_cast<std::size_t>(j)].get();
    if (!row) continue;
    const int d = first + j;
    GameObject* go = row->gameObject();
    if (d < count_) {
      if (!go->activeSelf()) go->SetActive(true);
      Place(row, d);
      bind_(row, d);
    } else if (go->activeSelf()) {
      go->SetActive(false);
    }
  }
}

// Uses the indices of the last layout, so it suits changed data under an unchanged count.
void VirtualScrollList::Refresh() {
  if (count_ <= 0 || !bind_) return;
  for (int j = 0; j < poolSize(); ++j) {
    RectTransform* row = pool_[static_cast<std::size_t>(j)].get();
    const int d = first_bound_ + j;
    if (row && d >= 0 && d < count_ && row->gameObject()->activeSelf()) bind_(row, d);
  }
}

}  // namespace orv::widgets
