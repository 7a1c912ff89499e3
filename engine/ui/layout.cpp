/*
 * Sizes and places the children of layout groups one axis at a time. For each axis a rebuild first
 * walks the tree from the leaves up, so that groups can sum up what their children ask for, then
 * from the root down, so that fitters and groups hand out real sizes. The horizontal axis finishes
 * completely before the vertical one starts, because a height may depend on the final width. The
 * size queries for groups, graphics and layout elements meet in one function, which both walks
 * rely on.
 */
#include "engine/ui/layout.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace orv::ui {
namespace {

float PaddingAlong(const Padding& p, Axis axis) {
  return axis == Axis::Horizontal ? p.left + p.right : p.top + p.bottom;
}

// Accepts null, so an optional component such as a node's fitter can be passed without a check.
bool Enabled(const Component* c) { return c && c->isActiveAndEnabled(); }

// Lists parents before their children and drops an inactive object with its whole subtree. Rebuild
// depends on this order: read forwards it is top-down, read backwards it is bottom-up.
void CollectActive(RectTransform* rt, std::vector<RectTransform*>& out) {
  if (!rt->gameObject()->activeInHierarchy()) return;
  out.push_back(rt);
  for (RectTransform* c : rt->node().child_rects)
    if (c) CollectActive(c, out);
}

}  // namespace

void LayoutElement::Changed() {
  if (auto* rt = GetComponent<RectTransform>()) LayoutRebuilder::MarkForRebuild(rt);
}

void LayoutGroup::SetDirty() {
  if (auto* rt = GetComponent<RectTransform>()) rt->MarkLayoutDirty();
}

std::vector<RectTransform*> LayoutGroup::Children() const {
  std::vector<RectTransform*> out;
  const RectTransform* self = GetComponent<RectTransform>();
  if (!self) return out;
  for (RectTransform* rt : self->node().child_rects) {
    if (!rt || !rt->gameObject()->activeInHierarchy()) continue;
    // An element switched off no longer hides its child from the group, even with ignoreLayout
    // set.
    if (LayoutElement* le = rt->node().layout_element; le && le->enabled() && le->ignoreLayout) continue;
    out.push_back(rt);
  }
  return out;
}

// Pins the child to the left or top edge on one axis and leaves its other axis alone, so the two
// passes don't disturb each other.
void LayoutGroup::PlaceChild(RectTransform* child, Axis axis, float pos, float size, bool set_size) const {
  // Read before the anchors move: a stretched child's size follows from its anchors, and would be
  // lost once they are collapsed.
  const float current = AxisValue(child->rect().size(), axis);
  if (!set_size) size = current;
  Vec2 amin = child->anchorMin(), amax = child->anchorMax();
  const float a = axis == Axis::Horizontal ? 0.0f : 1.0f;
  SetAxisValue(amin, axis, a);
  SetAxisValue(amax, axis, a);
  if (amin != child->anchorMin() || amax != child->anchorMax()) child->setAnchors(amin, amax);
  // With both anchors at the same point on this axis, the size delta is the size itself, so it is
  // written even when the child keeps its current size.
  Vec2 d = child->sizeDelta();
  SetAxisValue(d, axis, size);
  child->setSizeDelta(d);
  Vec2 p = child->anchoredPosition();
  const Vec2 pivot = child->pivot();
  if (axis == Axis::Horizontal) {
    // The position is that of the pivot. With left padding 10, pos 20, size 100 and pivot 0.5, x
    // is 80.
    p.x = padding.left + pos + size * pivot.x;
  } else {
    // Offsets count down from the top while y grows upwards, hence the sign and the inverted
    // pivot. Top padding 10, pos 20, size 40 and pivot 0.25 give -(10 + 20 + 30) = -60.
    p.y = -(padding.top + pos + size * (1.0f - pivot.y));
  }
  child->setAnchoredPosition(p);
}

// ---- linear groups ------------------------------------------------------------------------------

void LinearLayoutGroup::CalculateInput(Axis axis) {
  const auto kids = Children();
  std::vector<LayoutSizes> sizes;
  std::vector<float> current;
  for (RectTransform* k : kids) {
    sizes.push_back(LayoutInputOf(k, axis));
    current.push_back(AxisValue(k->rect().size(), axis));
  }
  const bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
  const bool expand = axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
  computed_[static_cast<int>(axis)] =
      GroupSizes(sizes, current, axis == main_, spacing, PaddingAlong(padding, axis), control, expand);
}

void LinearLayoutGroup::SetLayout(Axis axis) {
  auto kids = Children();
  // Reversed before the sizes are gathered, so that sizes, spans and children share one index
  // below.
  if (reverseArrangement && axis == main_) std::reverse(kids.begin(), kids.end());
  std::vector<LayoutSizes> sizes;
  std::vector<float> current;
  for (RectTransform* k : kids) {
    sizes.push_back(LayoutInputOf(k, axis));
    current.push_back(AxisValue(k->rect().size(), axis));
  }
  const bool control = axis == Axis::Horizontal ? childControlWidth : childControlHeight;
  const bool expand = axis == Axis::Horizontal ? childForceExpandWidth : childForceExpandHeight;
  AxisRules rules;
  rules.inner = AxisValue(GetComponent<RectTransform>()->rect().size(), axis) - PaddingAlong(padding, axis);
  rules.spacing = spacing;
  rules.align = AlignmentFraction(childAlignment, axis);
  rules.control = control;
  rules.expand = expand;
  const auto spans = axis == main_ ? LayoutMainAxis(sizes, current, rules) : LayoutCrossAxis(sizes, current, rules);
  for (std::size_t i = 0; i < kids.size(); ++i) PlaceChild(kids[i], axis, spans[i].pos, spans[i].size, control);
}

// ---- grid ---------------------------------------------------------------------------------------

GridRules GridLayoutGroup::Rules() const {
  GridRules r;
  r.cell = cellSize;
  r.spacing = spacing;
  r.start_corner = startCorner;
  r.start_axis = startAxis;
  r.alignment = childAlignment;
  r.constraint = constraint;
  r.constraint_count = constraintCount;
  return r;
}

void GridLayoutGroup::CalculateInput(Axis axis) {
  const int n = static_cast<int>(Children().size());
  const Vec2 size = GetComponent<RectTransform>()->rect().size();
  // In the vertical pass the width has already been set by the horizontal one, so the cells are
  // arranged for the final width.
  const Vec2 inner{size.x - PaddingAlong(padding, Axis::Horizontal), size.y - PaddingAlong(padding, Axis::Vertical)};
  computed_[static_cast<int>(axis)] = GridSizes(Rules(), n, axis, PaddingAlong(padding, axis), inner);
}

void GridLayoutGroup::SetLayout(Axis axis) {
  const auto kids = Children();
  const Vec2 size = GetComponent<RectTransform>()->rect().size();
  const Vec2 inner{size.x - PaddingAlong(padding, Axis::Horizontal), size.y - PaddingAlong(padding, Axis::Vertical)};
  const auto cells = GridCellOffsets(Rules(), static_cast<int>(kids.size()), inner);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    // The cell size is imposed whatever the child asks for.
    PlaceChild(kids[i], axis, AxisValue(cells[i], axis), AxisValue(cellSize, axis), true);
  }
}

// ---- fitter -------------------------------------------------------------------------------------

void ContentSizeFitter::SetDirty() {
  if (auto* rt = GetComponent<RectTransform>()) rt->MarkLayoutDirty();
}

void ContentSizeFitter::SetLayout(Axis axis) {
  const Fit fit = axis == Axis::Horizontal ? horizontalFit : verticalFit;
  if (fit == Fit::Unconstrained) return;
  RectTransform* rt = GetComponent<RectTransform>();
  // Reads the group results on the same object, so the bottom-up walk for this axis must have run
  // first.
  const LayoutSizes s = LayoutInputOf(rt, axis);
  rt->SetSizeWithCurrentAnchors(axis, fit == Fit::MinSize ? s.min : s.preferred);
}

// ---- inputs and passes --------------------------------------------------------------------------

LayoutSizes LayoutInputOf(RectTransform* rt, Axis axis) {
  LayoutSizes s{0, 0, 0};
  const RectTransform::Node& node = rt->node();
  bool from_group = false;
  // Several enabled groups combine by the largest value of each field. Any enabled group also
  // silences the object's graphics.
  for (LayoutGroup* g : node.layout_groups) {
    if (!Enabled(g)) continue;
    const LayoutSizes c = g->Computed(axis);
    s.min = std::max(s.min, c.min);
    s.preferred = std::max(s.preferred, c.preferred);
    s.flexible = std::max(s.flexible, c.flexible);
    from_group = true;
  }
  if (!from_group) {
    for (Graphic* gr : node.graphics) {
      if (!Enabled(gr)) continue;
      const LayoutSizes c = gr->LayoutInput(axis);
      s.min = std::max(s.min, c.min);
      // A negative value means no opinion; a label, for instance, returns -1 for flexible and
      // leaves it at 0.
      if (c.preferred >= 0) s.preferred = std::max(s.preferred, c.preferred);
      if (c.flexible >= 0) s.flexible = std::max(s.flexible, c.flexible);
    }
  }
  // The element replaces values instead of raising them, so it can also shrink them. A group's
  // preferred 200 with preferredWidth 120 becomes 120, but with minWidth 150 as well the last step
  // lifts it to 150.
  if (LayoutElement* le = node.layout_element; le && le->enabled()) {
    const bool h = axis == Axis::Horizontal;
    if (const float v = h ? le->minWidth : le->minHeight; v >= 0) s.min = v;
    if (const float v = h ? le->preferredWidth : le->preferredHeight; v >= 0) s.preferred = v;
    if (const float v = h ? le->flexibleWidth : le->flexibleHeight; v >= 0) s.flexible = v;
  }
  s.preferred = std::max(s.preferred, s.min);
  return s;
}

void LayoutRebuilder::MarkForRebuild(RectTransform* rt) {
  if (!rt || rt->InTreeBeingDestroyed() || rt->SwitchedOff()) return;
  const RectTransform::Node& node = rt->node();
  // A change matters only if this object takes part in layout itself or its parent has a group
  // that places it; others are skipped to spare a rebuild.
  bool relevant = !node.layout_groups.empty() || node.fitter || node.layout_element;
  if (!relevant) {
    if (RectTransform* p = rt->parentRect()) relevant = !p->node().layout_groups.empty();
  }
  if (relevant) rt->MarkLayoutDirty();
}

void LayoutRebuilder::Rebuild(RectTransform* root) {
  if (!root) return;
  std::vector<RectTransform*> all;
  CollectActive(root, all);
  RectTransform::BeginBatch();
  for (Axis axis : {Axis::Horizontal, Axis::Vertical}) {
    // Backwards, so a nested group has its totals ready before its parent's group asks for them.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      for (LayoutGroup* g : (*it)->node().layout_groups)
        if (Enabled(g)) g->CalculateInput(axis);
    }
    for (RectTransform* rt : all) {
      const RectTransform::Node& node = rt->node();
      // The fitter goes before the groups on the same object, which then share out the fitted size
      // and not the old one.
      if (ContentSizeFitter* f = node.fitter; Enabled(f)) f->SetLayout(axis);
      for (LayoutGroup* g : node.layout_groups)
        if (Enabled(g)) g->SetLayout(axis);
    }
  }
  RectTransform::EndBatch();
  // Counted once per rebuild, not once per axis.
  for (RectTransform* rt : all)
    for (LayoutGroup* g : rt->node().layout_groups)
      if (Enabled(g)) ++g->passes_;
  root->Apply(true);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* rt) { Rebuild(rt); }

}  // namespace orv::ui
