#pragma once
// Automatic layout: groups that place their children in a row, a column or a grid, fitters that
// size an element to its content, and per-element overrides. A canvas runs one layout pass over
// its tree when something changed (widths first, bottom-up then top-down, then heights, so that
// wrapped text knows its width before it reports its height).
#include <vector>

#include "engine/ui/layout_math.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui {

// Overrides of an element's layout input; negative values leave the element's own.
class LayoutElement final : public Component {
 public:
  LayoutElement() { detail::BumpComponentEpoch(); }
  ~LayoutElement() override { detail::BumpComponentEpoch(); }
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  void Changed();
};

class LayoutGroup : public Component {
 public:
  LayoutGroup() { detail::BumpComponentEpoch(); }
  ~LayoutGroup() override { detail::BumpComponentEpoch(); }
  Padding padding;
  Alignment childAlignment = Alignment::UpperLeft;
  void SetDirty();
  // The group's own input along an axis (computed by the last pass).
  LayoutSizes Computed(Axis axis) const { return computed_[static_cast<int>(axis)]; }

  // Layout passes that placed this group's children (tests and benchmarks).
  int passes() const { return passes_; }

  // Layout pass steps.
  virtual void CalculateInput(Axis axis) = 0;
  virtual void SetLayout(Axis axis) = 0;

  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
  void OnTransformChildrenChanged() override { SetDirty(); }

 protected:
  // Children that take part: active, with a rectangle, not ignoring layout.
  std::vector<RectTransform*> Children() const;
  // Places a child along one axis: `pos` from the inner start edge (left, or top), `size` when set.
  void PlaceChild(RectTransform* child, Axis axis, float pos, float size, bool set_size) const;
  LayoutSizes computed_[2];

 private:
  friend class LayoutRebuilder;
  int passes_ = 0;
};

// Shared by the horizontal and vertical groups.
class LinearLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  void CalculateInput(Axis axis) override;
  void SetLayout(Axis axis) override;

 protected:
  explicit LinearLayoutGroup(Axis main) : main_(main) {}

 private:
  Axis main_;
};

class HorizontalLayoutGroup final : public LinearLayoutGroup {
 public:
  HorizontalLayoutGroup() : LinearLayoutGroup(Axis::Horizontal) {}
};

class VerticalLayoutGroup final : public LinearLayoutGroup {
 public:
  VerticalLayoutGroup() : LinearLayoutGroup(Axis::Vertical) {}
};

class GridLayoutGroup final : public LayoutGroup {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  GridConstraint constraint = GridConstraint::Flexible;
  int constraintCount = 2;

  void CalculateInput(Axis axis) override;
  void SetLayout(Axis axis) override;

 private:
  GridRules Rules() const;
};

// Sizes its own rectangle to its content's minimum or preferred size along each axis.
class ContentSizeFitter final : public Component {
 public:
  ContentSizeFitter() { detail::BumpComponentEpoch(); }
  ~ContentSizeFitter() override { detail::BumpComponentEpoch(); }
  enum class Fit { Unconstrained, MinSize, PreferredSize };
  Fit horizontalFit = Fit::Unconstrained;
  Fit verticalFit = Fit::Unconstrained;
  void SetDirty();
  void SetLayout(Axis axis);
  void OnEnable() override { SetDirty(); }
  void OnDisable() override { SetDirty(); }
};

// Layout input of an element: its group, graphics and layout element combined.
LayoutSizes LayoutInputOf(RectTransform* rt, Axis axis);

class LayoutRebuilder {
 public:
  // Marks the canvas of `rt` when the element takes part in a layout (it, or its parent, has a
  // group or a fitter).
  static void MarkForRebuild(RectTransform* rt);
  // Runs the layout pass of the subtree under `rt` now.
  static void ForceRebuildLayoutImmediate(RectTransform* rt);
  // The pass itself (canvases call it).
  static void Rebuild(RectTransform* root);
};

}  // namespace orv::ui
