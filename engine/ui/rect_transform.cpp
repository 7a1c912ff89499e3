/*
 * Keeps an element's RectSpec and its Transform in step, and tells the canvas when a layout has to
 * run again. A setter first calls Sync to take in moves made directly on the Transform, then edits
 * the spec and calls Changed, which drops cached rectangles, has Apply write the new local
 * position and, for size changes, marks the layout root. Global epoch counters make caches stale:
 * a reader compares the value it remembered with the current one. node() caches an object's
 * interface components and child rectangles, and both the downward placing and the upward search
 * for a layout root read it.
 */
#include "engine/ui/rect_transform.h"

#include <type_traits>
#include <unordered_map>

#include "engine/ui/canvas_parts.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout.h"

namespace orv::ui {
namespace {
int g_batch = 0;
std::uint64_t g_component_epoch = 1;
// One counter serves all elements: a size change anywhere makes each cached rectangle stale,
// because a rectangle can depend on any ancestor.
std::uint64_t g_rect_epoch = 1;
std::uint64_t g_structure_epoch = 1;
std::uint64_t g_tree_epoch = 1;
}  // namespace

namespace detail {
// Counts as a structure change too, so a cache that watches only the structure epoch still notices
// components coming and going.
void BumpComponentEpoch() {
  ++g_component_epoch;
  ++g_structure_epoch;
}
std::uint64_t ComponentEpoch() { return g_component_epoch; }
void BumpStructureEpoch() { ++g_structure_epoch; }
std::uint64_t StructureEpoch() { return g_structure_epoch; }
std::uint64_t RectEpoch() { return g_rect_epoch; }
void BumpTreeEpoch() { ++g_tree_epoch; }
std::uint64_t TreeEpoch() { return g_tree_epoch; }
}  // namespace detail

// Rectangles go stale as well, since children resolve against a default Rect while their parent
// has no RectTransform.
RectTransform::RectTransform() {
  detail::BumpComponentEpoch();
  ++g_rect_epoch;
}

RectTransform::~RectTransform() {
  detail::BumpComponentEpoch();
  ++g_rect_epoch;
}

namespace {
// What a component is to the interface's tree. It follows from the class a component was made
// as, so each class is cast once: a failed dynamic_cast walks the class tree and compares type
// names, and a node is read again whenever a component of its object comes or goes.
enum class NodeRole : std::uint8_t { None, Graphic, Group, Mask, Cull, LayoutGroup, LayoutElement, Fitter, Canvas };

// The first match decides, so the order of the tests matters for a class that would pass more than
// one.
NodeRole CastRole(Component* c) {
  if (dynamic_cast<Graphic*>(c)) return NodeRole::Graphic;
  if (dynamic_cast<CanvasGroup*>(c)) return NodeRole::Group;
  if (dynamic_cast<RectMask*>(c)) return NodeRole::Mask;
  if (dynamic_cast<MaskCull*>(c)) return NodeRole::Cull;
  if (dynamic_cast<LayoutGroup*>(c)) return NodeRole::LayoutGroup;
  if (dynamic_cast<LayoutElement*>(c)) return NodeRole::LayoutElement;
  if (dynamic_cast<ContentSizeFitter*>(c)) return NodeRole::Fitter;
  if (dynamic_cast<CanvasBase*>(c)) return NodeRole::Canvas;
  return NodeRole::None;
}

NodeRole RoleOf(Component* c) {
  const void* made_as = c->componentClass();
  // Without a class key there is nothing to remember the answer under, so such a component is cast
  // on each call.
  if (!made_as) return CastRole(c);
  static std::unordered_map<const void*, NodeRole> roles;  // main thread only, as the tree
  if (auto it = roles.find(made_as); it != roles.end()) return it->second;
  const NodeRole role = CastRole(c);
  // None is stored as well, so a class that plays no part here also pays for the failed casts
  // once.
  roles.emplace(made_as, role);
  return role;
}
}  // namespace

// Checks from cheap to costly: version numbers first, then the child list itself, and only then a
// rebuild. The reference points into this element's cache, and a later call may rewrite it.
const RectTransform::Node& RectTransform::node() const {
  GameObject* go = gameObject();
  Transform* t = transform();
  // The object's own attachment made its version at least 1, so a node never read is stale.
  const bool components_stale = node_.components_version != go->componentsVersion();
  // Nothing joined, left, moved or changed its components since the last read: most reads.
  if (!components_stale && node_.child_list_version == go->childListVersion()) return node_;
  // Recorded before the comparison, so a list change that leaves the same children in the same
  // order costs one walk and the next read returns early.
  node_.child_list_version = go->childListVersion();
  const bool kids_changed = node_.children_version != go->childrenVersion();
  const int n = t->childCount();
  bool children_stale = components_stale || kids_changed || static_cast<int>(node_.child_transforms.size()) != n;
  // Comparing position by position also catches a reorder, which leaves the count alone.
  for (int i = 0; i < n && !children_stale; ++i) children_stale = node_.child_transforms[i] != t->GetChild(i);
  if (!children_stale) return node_;
  // A change among the children alone leaves the object's own component lists as they are.
  if (components_stale) {
    node_.graphics.clear();
    node_.group = nullptr;
    node_.mask = nullptr;
    node_.cull = nullptr;
    node_.canvas = nullptr;
    node_.layout_groups.clear();
    node_.fitter = nullptr;
    node_.layout_element = nullptr;
    for (int i = 0; i < go->componentCount(); ++i) {
      Component* c = go->GetComponentAt(i);
      if (!c) continue;
      // Of the single roles, the first component holding one keeps it.
      const auto first = [c](auto*& slot) {
        // The static_cast relies on RoleOf having already matched the class for this slot.
        if (!slot) slot = static_cast<std::remove_reference_t<decltype(slot)>>(c);
      };
      switch (RoleOf(c)) {
        case NodeRole::Graphic: node_.graphics.push_back(static_cast<Graphic*>(c)); break;
        case NodeRole::LayoutGroup: node_.layout_groups.push_back(static_cast<LayoutGroup*>(c)); break;
        case NodeRole::Group: first(node_.group); break;
        case NodeRole::Mask: first(node_.mask); break;
        case NodeRole::Cull: first(node_.cull); break;
        case NodeRole::LayoutElement: first(node_.layout_element); break;
        case NodeRole::Fitter: first(node_.fitter); break;
        case NodeRole::Canvas: first(node_.canvas); break;
        case NodeRole::None: break;
      }
    }
  }
  // While no child left and no child's components changed, children still in the list keep their
  // looked-up rectangle (a child added or moved under a long list costs one lookup, not one per child).
  std::vector<Transform*> old_t;
  std::vector<RectTransform*> old_r;
  // When a child's components may have changed, a remembered rectangle could be gone or newly
  // added, so nothing is carried over and each child is looked up again.
  if (!kids_changed) {
    old_t.swap(node_.child_transforms);
    old_r.swap(node_.child_rects);
  }
  node_.components_version = go->componentsVersion();
  node_.children_version = go->childrenVersion();
  node_.child_transforms.resize(n);
  node_.child_rects.resize(n);
  std::size_t j = 0;
  for (int i = 0; i < n; ++i) {
    Transform* c = t->GetChild(i);
    node_.child_transforms[i] = c;
    // Both lists are walked together. From A B C to A C, the search for C starts at B and steps
    // over it. From A B to A X B, X finds no match and is looked up while j stays on B, so B still
    // matches next.
    std::size_t k = j;
    while (k < old_t.size() && k < j + 2 && old_t[k] != c) ++k;  // one removed child is skipped
    if (k < old_t.size() && old_t[k] == c) {
      node_.child_rects[i] = old_r[k];
      j = k + 1;
    } else {
      // Null for a child without a RectTransform; the entry stays so that both lists keep the same
      // indexes.
      node_.child_rects[i] = c->gameObject()->GetComponent<RectTransform>();
    }
  }
  return node_;
}

// Batches nest. Inside one, a change places only the element itself and marks no layout, and
// ending the batch does not replay what was held back, so whoever opened it has to place the
// children and mark the layout.
void RectTransform::BeginBatch() { ++g_batch; }
void RectTransform::EndBatch() {
  // An end without a begin is ignored, which keeps the depth from going negative.
  if (g_batch > 0) --g_batch;
}

RectTransform* RectTransform::On(GameObject* go) {
  if (!go) return nullptr;
  if (auto* rt = go->GetComponent<RectTransform>()) return rt;
  return go->AddComponent<RectTransform>();
}

GameObject* CreateUiObject(std::string name, Transform* parent) {
  GameObject* go = GameObject::Create(std::move(name), parent);
  go->setLayer(parent ? parent->gameObject()->layer() : 5);
  RectTransform::On(go);
  return go;
}

// Looks at the direct parent only, so a plain Transform in between ends the chain, and the element
// then resolves against a default Rect.
RectTransform* RectTransform::parentRect() const {
  Transform* t = transform();
  Transform* p = t ? t->parent() : nullptr;
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ParentRect() const {
  RectTransform* p = parentRect();
  return p ? p->rect() : Rect{};
}

void RectTransform::Sync() const {
  // Until the first Apply the Transform's position did not come from the spec, so it must not be
  // read back into it.
  if (!has_written_ || !transform()) return;
  const Vec3 local = transform()->localPosition();
  if (local.x == written_.x && local.y == written_.y) return;
  auto* self = const_cast<RectTransform*>(this);
  // Turns an outside move into an anchored position: with the anchor reference at x = 50 and the
  // Transform moved to 80, the result is 30. The current anchors are used, so this has to run
  // before they change.
  self->spec_.anchored_position = Vec2{local.x, local.y} - AnchorReference(ParentRect(), spec_);
  written_ = {local.x, local.y};
}

Vec2 RectTransform::anchoredPosition() const {
  Sync();
  return spec_.anchored_position;
}

void RectTransform::Apply(bool children) {
  Transform* t = transform();
  if (!t) return;
  Sync();
  const Vec2 p = PivotPosition(ParentRect(), spec_);
  const Vec3 local = t->localPosition();
  // Skips the write when the place is unchanged, and carries z over because the layout owns only x
  // and y.
  if (!has_written_ || local.x != p.x || local.y != p.y) t->setLocalPosition({p.x, p.y, local.z});
  written_ = p;
  has_written_ = true;
  if (!children) return;
  // Children are anchored to this rectangle, so they are placed after it, from the top down.
  for (RectTransform* rt : node().child_rects)
    if (rt) rt->Apply(true);
}

void RectTransform::Changed(bool size_changed) {
  // Must come before Apply, or the children would be placed against this element's old cached
  // rectangle.
  if (size_changed) ++g_rect_epoch;
  // A pure move needs neither children nor layout: a rectangle is measured from its own pivot, so
  // it stays the same and the children travel with the Transform.
  Apply(size_changed && g_batch == 0);
  if (size_changed) MarkLayoutDirty();
}

// Climbs while each next parent has an enabled group, since a size change can travel up through
// such a chain. For a label in a row group inside a column group the root is the column; without a
// grouped parent it is the element itself.
RectTransform* RectTransform::LayoutRoot() const {
  auto* root = const_cast<RectTransform*>(this);
  for (RectTransform* p = parentRect(); p; p = p->parentRect()) {
    bool grouped = false;
    for (LayoutGroup* g : p->node().layout_groups) grouped = grouped || g->enabled();
    if (!grouped) break;
    root = p;
  }
  return root;
}

void RectTransform::MarkLayoutDirty() {
  if (g_batch > 0 || InTreeBeingDestroyed() || SwitchedOff()) return;
  if (CanvasBase* c = CanvasBase::Over(gameObject())) c->MarkLayoutRootDirty(LayoutRoot());
}

// In each setter Sync comes first: with the new anchors already in place, an outside move would be
// converted against the wrong reference point.
void RectTransform::setAnchorMin(Vec2 v) {
  Sync();
  spec_.anchor_min = v;
  Changed(true);
}
void RectTransform::setAnchorMax(Vec2 v) {
  Sync();
  spec_.anchor_max = v;
  Changed(true);
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  Sync();
  spec_.anchor_min = min;
  spec_.anchor_max = max;
  Changed(true);
}
void RectTransform::setPivot(Vec2 v) {
  Sync();
  spec_.pivot = v;
  Changed(true);
}
void RectTransform::setSizeDelta(Vec2 v) {
  Sync();
  // Writing the same size again neither drops the cached rectangles nor marks a layout.
  if (v == spec_.size_delta) return;
  spec_.size_delta = v;
  Changed(true);
}
void RectTransform::setAnchoredPosition(Vec2 v) {
  Sync();
  spec_.anchored_position = v;
  Changed(false);
}

Vec2 RectTransform::offsetMin() const {
  Sync();
  return OffsetMin(ParentRect(), spec_);
}
Vec2 RectTransform::offsetMax() const {
  Sync();
  return OffsetMax(ParentRect(), spec_);
}
void RectTransform::setOffsetMin(Vec2 v) {
  Sync();
  SetOffsetMin(ParentRect(), spec_, v);
  Changed(true);
}
void RectTransform::setOffsetMax(Vec2 v) {
  Sync();
  SetOffsetMax(ParentRect(), spec_, v);
  Changed(true);
}

// A stale read asks the parent's rect() in turn, so each ancestor is recomputed at most once per
// epoch. Sync is not needed, as the anchored position has no part in the size.
Rect RectTransform::rect() const {
  if (rect_epoch_ != g_rect_epoch) {
    rect_cache_ = LocalRect(ParentRect(), spec_);
    rect_epoch_ = g_rect_epoch;
  }
  return rect_cache_;
}

// Only the given axis changes, and going through setSizeDelta means an unchanged size does
// nothing.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  Sync();
  Vec2 d = spec_.size_delta;
  SetAxisValue(d, axis, SizeDeltaFor(ParentRect(), spec_, axis, size));
  setSizeDelta(d);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  Sync();
  const Axis axis = (edge == Edge::Top || edge == Edge::Bottom) ? Axis::Vertical : Axis::Horizontal;
  const bool end = edge == Edge::Top || edge == Edge::Right;
  const float a = end ? 1.0f : 0.0f;
  // Both anchors go to the same edge, so the span on this axis is 0 and the size delta below is
  // the size itself. The other axis is untouched.
  SetAxisValue(spec_.anchor_min, axis, a);
  SetAxisValue(spec_.anchor_max, axis, a);
  SetAxisValue(spec_.size_delta, axis, size);
  const float pivot = AxisValue(spec_.pivot, axis);
  // The position is that of the pivot, not of the edge. Right edge, inset 10, size 100, pivot
  // 0.25: the pivot goes to -85, and the 75 beyond it ends 10 short of the parent's edge. From the
  // left the same values give 35.
  SetAxisValue(spec_.anchored_position, axis, end ? -inset - size * (1.0f - pivot) : inset + size * pivot);
  Changed(true);
}

// The pivot is kept: a zero anchored position puts it at its own fraction of the parent, so any
// pivot fills the parent exactly.
void RectTransform::Stretch() {
  Sync();
  spec_.anchor_min = {0, 0};
  spec_.anchor_max = {1, 1};
  spec_.size_delta = {0, 0};
  spec_.anchored_position = {0, 0};
  Changed(true);
}

// Clockwise from the lower left with y up; GetWorldCorners keeps this order.
void RectTransform::GetLocalCorners(Vec3 out[4]) const {
  const Rect r = rect();
  out[0] = {r.xMin(), r.yMin(), 0};
  out[1] = {r.xMin(), r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  GetLocalCorners(out);
  const Matrix4x4& m = transform()->localToWorldMatrix();
  for (int i = 0; i < 4; ++i) out[i] = m.MultiplyPoint3x4(out[i]);
}

// All four edges count as inside, so a point on a border shared by two elements is in both.
bool RectTransform::ContainsLocal(Vec2 p) const {
  const Rect r = rect();
  return p.x >= r.xMin() && p.x <= r.xMax() && p.y >= r.yMin() && p.y <= r.yMax();
}

// Children reordered under an element that was not awake yet were not reported to it.
void RectTransform::Awake() { detail::BumpTreeEpoch(); }

void RectTransform::OnEnable() {
  // Only an element that was never placed is placed here; on later enables its position stands.
  if (!has_written_) Apply(false);
  MarkLayoutDirty();
}

void RectTransform::OnDisable() {
  // The parent's layout loses a child.
  if (RectTransform* p = parentRect()) LayoutRebuilder::MarkForRebuild(p);
}

// The new parent has another rectangle, so the epoch moves before Apply. If the move also changed
// the local position, the Sync inside Apply turns it into a new anchored position and the element
// stays put; otherwise the anchored position is kept and placed under the new parent.
void RectTransform::OnTransformParentChanged() {
  ++g_rect_epoch;
  ++g_structure_epoch;
  detail::BumpTreeEpoch();
  Apply(true);
  MarkLayoutDirty();
}

// Children matter to a layout only through a group (which marks itself) or a fitter; they
// matter to the kept draw walks too (order, arrivals, departures).
void RectTransform::OnTransformChildrenChanged() {
  detail::BumpTreeEpoch();
  LayoutRebuilder::MarkForRebuild(this);
}

}  // namespace orv::ui
