#pragma once
// The rectangle of an interface element: anchors in the parent's rectangle, a pivot, a position
// of the pivot relative to the anchors and a size delta. It drives its object's local position
// (the pivot's place in the parent's space); moving the transform directly (a tween of the
// position) is read back as a new anchored position.
#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/ui/layout_math.h"

namespace orv::ui {

class Canvas;
class CanvasBase;
class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class RectMask;
class MaskCull;

namespace detail {
// Bumped whenever an interface component is created or destroyed: cached per-node component
// lists compare it.
void BumpComponentEpoch();
std::uint64_t ComponentEpoch();
// Also bumped when an element moves to another parent or is enabled: lookups that walk up the
// tree (the canvas of a graphic) are cached against it.
void BumpStructureEpoch();
std::uint64_t StructureEpoch();
// Bumped whenever any rectangle's size, anchors, pivot or parent may have changed.
std::uint64_t RectEpoch();
// Bumped when an element's children are added, removed or reordered, when it moves to another
// parent and when it wakes (children reordered before it woke were not reported).
void BumpTreeEpoch();
std::uint64_t TreeEpoch();
}  // namespace detail

class RectTransform final : public Component {
 public:
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform();
  ~RectTransform() override;

  Vec2 anchorMin() const { return spec_.anchor_min; }
  Vec2 anchorMax() const { return spec_.anchor_max; }
  Vec2 pivot() const { return spec_.pivot; }
  Vec2 sizeDelta() const { return spec_.size_delta; }
  Vec2 anchoredPosition() const;
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);
  void setSizeDelta(Vec2 v);
  void setAnchoredPosition(Vec2 v);

  Vec2 offsetMin() const;
  Vec2 offsetMax() const;
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);

  // The rectangle in its own space (origin at the pivot).
  Rect rect() const;
  Vec2 size() const { return rect().size(); }
  // The size along one axis becomes `size` with the current anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Anchors to one parent edge, `inset` from it, `size` along that axis.
  void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
  // Fills the parent (anchors 0..1, no offsets).
  void Stretch();

  // Corners bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vec3 out[4]) const;
  void GetWorldCorners(Vec3 out[4]) const;
  // The parent's rectangle, or an empty rectangle at the origin when the parent has none.
  Rect ParentRect() const;
  RectTransform* parentRect() const;
  // Nearest canvas among this object and its ancestors (defined with the canvas, canvas.cpp).
  Canvas* canvas() const;
  // Whether a point in this rectangle's space lies inside it (edges included).
  bool ContainsLocal(Vec2 p) const;

  // The rectangle on an object, added when missing.
  static RectTransform* On(GameObject* go);
  static RectTransform* Of(const Component* c) { return c ? c->GetComponent<RectTransform>() : nullptr; }

  // Writes the local position from the anchors; with `children` also every descendant rectangle,
  // for callers that changed a size.
  void Apply(bool children = false);
  // Queues this element's layout root for the canvas's next pass (sizes, anchors, children or
  // layout inputs changed): the outermost of the unbroken chain of ancestors with layout groups,
  // or the element itself. Elements outside that subtree keep their layout.
  void MarkLayoutDirty();
  RectTransform* LayoutRoot() const;
  // Its object is being destroyed: any layout root its change could reach goes with the
  // destroyed tree or is the one the tree's top queued when it was switched off (an object's
  // components are switched off before its children's), so its marks can be skipped.
  bool InTreeBeingDestroyed() const { return gameObject()->beingDestroyed(); }
  // Its object is switched off: no layout that runs reads it (a switched-off child takes no part
  // in its parent's) and switching it on queues its layout again, so its marks can be skipped as
  // well. The top of a tree being switched off still queues its parent's, from its OnDisable.
  bool SwitchedOff() const { return !gameObject()->activeInHierarchy(); }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnTransformParentChanged() override;
  void OnTransformChildrenChanged() override;

  // Layout passes set sizes of many elements and apply positions once at the end.
  static void BeginBatch();
  static void EndBatch();

  // The interface parts of this node and its child rectangles, cached for the per-frame walks.
  // Kept until the object's components or its children change (not on a change elsewhere).
  struct Node {
    std::uint32_t components_version = 0;  // of the object when its components were read
    std::uint32_t children_version = 0;    // of the object when its children were read
    std::uint32_t child_list_version = 0;  // of the object when its children were last compared
    std::vector<Graphic*> graphics;
    CanvasGroup* group = nullptr;
    RectMask* mask = nullptr;
    MaskCull* cull = nullptr;
    CanvasBase* canvas = nullptr;  // a Canvas
    std::vector<LayoutGroup*> layout_groups;
    ContentSizeFitter* fitter = nullptr;
    LayoutElement* layout_element = nullptr;
    std::vector<Transform*> child_transforms;
    std::vector<RectTransform*> child_rects;  // null for children without a rectangle
  };
  const Node& node() const;

 private:
  void Sync() const;   // reads back a local position moved from outside
  void Changed(bool size_changed);

  RectSpec spec_{};
  mutable Vec2 written_{};  // the local position last written
  mutable bool has_written_ = false;
  // Rectangles are cached until any size, anchor, pivot or parent changes anywhere.
  mutable std::uint64_t rect_epoch_ = 0;
  mutable Rect rect_cache_{};
  mutable Node node_;
  bool layout_root_queued_ = false;  // in the list of roots to lay out of...
  Ref<CanvasBase> layout_root_owner_;  // ...this canvas (it may since have moved to another)
  friend class Canvas;
  friend class CanvasBase;
};

// Creates an object with a rectangle under `parent` (a rectangle, or any transform).
GameObject* CreateUiObject(std::string name, Transform* parent = nullptr);

}  // namespace orv::ui
