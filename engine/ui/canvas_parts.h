#pragma once
// What an interface tree's rectangles see of its canvas, a floor below the canvas itself
// (canvas.h): the canvas as the queue of layout roots, and the components that shape the tree a
// canvas draws (canvas groups, rectangle masks, mask culls). The rectangles' cached nodes hold
// these, so the rectangle code reads them without the canvas.
#include <cstdint>
#include <vector>

#include "engine/render/renderer_component.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui {

class Canvas;

// The part of a canvas a rectangle asks for. Canvas is its one class (final), so a canvas is
// found by the class pointer it was added with, as GetComponentInParent<Canvas> finds it.
class CanvasBase : public RendererComponent {
 public:
  // The nearest canvas among `go` and its ancestors, inactive ones included.
  static CanvasBase* Over(const GameObject* go);
  // Only the subtree under `root` (a layout root: no layout group above it) is laid out again.
  void MarkLayoutRootDirty(RectTransform* root);

 private:
  CanvasBase() = default;
  // The outermost canvas over this one (itself when none is above): the one that lays out.
  CanvasBase* Top();

  // A root canvas's pending layout: the whole tree, or only the queued layout roots.
  bool layout_dirty_ = true;
  std::vector<Ref<RectTransform>> dirty_roots_;
  friend class Canvas;
};

namespace detail {
// Bumped when a canvas group is created or destroyed anywhere: cached chains of groups compare it.
void BumpGroupEpoch();
std::uint64_t GroupEpoch();
}  // namespace detail

// Fades a subtree and decides whether it takes part in interaction and raycasts.
class CanvasGroup final : public Component {
 public:
  CanvasGroup() {
    detail::BumpComponentEpoch();
    detail::BumpGroupEpoch();
  }
  ~CanvasGroup() override {
    detail::BumpComponentEpoch();
    detail::BumpGroupEpoch();
  }
  float alpha() const { return alpha_; }
  void setAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // Product of the alphas of the groups over an object.
  static float AlphaOf(const GameObject* go);
  static bool AllowsInteraction(const GameObject* go);
  static bool AllowsRaycasts(const GameObject* go);

 private:
  float alpha_ = 1.0f;
};

// The canvas groups over one object (its own first, then its ancestors'), kept by a control that
// asks every frame, so that a steady frame walks no parents. The list is looked up again after a
// reparent anywhere or a group created or destroyed anywhere; the groups' flags, alpha and
// enabled state are read when asked, so a change to them shows at once. Answers as the static
// CanvasGroup functions do.
class CanvasGroupChain {
 public:
  float AlphaOf(const GameObject* go) const;
  bool AllowsInteraction(const GameObject* go) const;
  bool AllowsRaycasts(const GameObject* go) const;
  // The groups found by the last lookup (tests).
  const std::vector<const CanvasGroup*>& groups() const { return groups_; }

 private:
  const std::vector<const CanvasGroup*>& Of(const GameObject* go) const;

  mutable const GameObject* of_ = nullptr;
  mutable std::uint64_t parent_epoch_ = 0, group_epoch_ = 0;
  mutable std::vector<const CanvasGroup*> groups_;
};

// Clips the graphics of its descendants to its rectangle (also for raycasts).
class RectMask final : public Component {
 public:
  RectMask() { detail::BumpComponentEpoch(); }
  ~RectMask() override { detail::BumpComponentEpoch(); }
  // Extra space removed from the clip rectangle on each side: left, bottom, right, top.
  Vec4 padding{};
  Rect ClipRect() const;
};

// Declares that an element's subtree draws only inside its rectangle grown by `margin` on every
// side (units of its own space). Under a mask, the whole subtree is skipped, neither drawn, hit
// nor read, while that box lies outside one of its masks: the rows of a long masked list cost
// nothing out of view. Content reaching past the box would vanish early near the mask's edges.
class MaskCull final : public Component {
 public:
  MaskCull() { detail::BumpComponentEpoch(); }
  ~MaskCull() override { detail::BumpComponentEpoch(); }
  float margin = 0;
};

}  // namespace orv::ui
