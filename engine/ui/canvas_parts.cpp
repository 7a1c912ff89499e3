/*
 * Answers questions that depend on what lies above an object in the hierarchy: which canvas it
 * belongs to, and how canvas groups affect its alpha, interaction and raycasts. Layout requests
 * climb to the topmost canvas, which holds the queue of dirty roots. Group queries come in two
 * forms with the same rules: static ones that climb the parents on each call, and a chain that
 * keeps the groups found for one object until an epoch moves. A mask's clip rectangle is derived
 * here too.
 */
#include "engine/ui/canvas_parts.h"

#include <type_traits>

#include "engine/core/hierarchy_epoch.h"

namespace orv::ui {

// ---- canvas lookup ------------------------------------------------------------------------------

CanvasBase* CanvasBase::Over(const GameObject* go) {
  const void* canvas_class = &orv::detail::kComponentClass<Canvas>;
  // The search starts at the object itself, so an object carrying a canvas finds its own.
  for (; go; go = go->transform()->parent() ? go->transform()->parent()->gameObject() : nullptr)
    for (int i = 0, n = go->componentCount(); i < n; ++i)
      if (Component* c = go->GetComponentAt(i); c && c->componentClass() == canvas_class)
        return static_cast<CanvasBase*>(c);
  return nullptr;
}

CanvasBase* CanvasBase::Top() {
  CanvasBase* top = this;
  // Each step resumes from the parent of the canvas just found; starting at that canvas itself
  // would find it again and never end.
  for (Transform* p = transform()->parent(); p; p = top->transform()->parent()) {
    CanvasBase* above = Over(p->gameObject());
    if (!above) break;
    top = above;
  }
  return top;
}

// ---- layout queue -------------------------------------------------------------------------------

void CanvasBase::MarkLayoutRootDirty(RectTransform* root) {
  CanvasBase* top = Top();
  if (top->layout_dirty_ || !root) return;
  // The owner is compared as well as the flag, so a root still marked as queued by a different top
  // canvas is queued again under this one.
  if (root->layout_root_queued_ && root->layout_root_owner_ == top) return;
  if (root->gameObject() == top->gameObject()) {
    // A dirty root on the top canvas's own object marks the whole canvas, after which further
    // requests return early without queueing.
    top->layout_dirty_ = true;
    return;
  }
  root->layout_root_queued_ = true;
  root->layout_root_owner_ = top;
  top->dirty_roots_.emplace_back(root);
}

// ---- groups and masks ---------------------------------------------------------------------------

namespace {
std::uint64_t g_group_epoch = 1;
}  // namespace

namespace detail {
void BumpGroupEpoch() { ++g_group_epoch; }
std::uint64_t GroupEpoch() { return g_group_epoch; }
}  // namespace detail

namespace {
// The object's first canvas group. Every control asks up its whole parent chain every frame, so
// the class is matched by the pointer it was added with (it is final), not by comparing type
// names (a string comparison for every other component on the way).
const CanvasGroup* GroupOn(const GameObject* go) {
  static_assert(std::is_final_v<CanvasGroup>);
  return go->GetComponent<CanvasGroup>();
}
}  // namespace

float CanvasGroup::AlphaOf(const GameObject* go) {
  float a = 1.0f;
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    if (const CanvasGroup* g = GroupOn(t->gameObject()); g && g->isActiveAndEnabled()) {
      // A group's own alpha counts even when it ignores its parents: 0.5 under a parent of 0.4
      // gives 0.2, or 0.5 with ignoreParentGroups set. A disabled group neither multiplies nor
      // stops the climb.
      a *= g->alpha();
      if (g->ignoreParentGroups) break;
    }
  }
  return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    if (const CanvasGroup* g = GroupOn(t->gameObject()); g && g->isActiveAndEnabled()) {
      if (!g->interactable) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

bool CanvasGroup::AllowsRaycasts(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    if (const CanvasGroup* g = GroupOn(t->gameObject()); g && g->isActiveAndEnabled()) {
      if (!g->blocksRaycasts) return false;
      if (g->ignoreParentGroups) break;
    }
  }
  return true;
}

// The returned reference is to the one kept list, so a call for another object overwrites it.
const std::vector<const CanvasGroup*>& CanvasGroupChain::Of(const GameObject* go) const {
  if (go == of_ && parent_epoch_ == orv::detail::parent_epoch && group_epoch_ == g_group_epoch) return groups_;
  of_ = go;
  parent_epoch_ = orv::detail::parent_epoch;
  group_epoch_ = g_group_epoch;
  groups_.clear();
  // Every group up to the root: whether one ignores its parents is read when asked.
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    if (const CanvasGroup* g = GroupOn(t->gameObject())) groups_.push_back(g);
  return groups_;
}

float CanvasGroupChain::AlphaOf(const GameObject* go) const {
  float a = 1.0f;
  for (const CanvasGroup* g : Of(go)) {
    if (!g->isActiveAndEnabled()) continue;
    a *= g->alpha();
    if (g->ignoreParentGroups) break;
  }
  return a;
}

bool CanvasGroupChain::AllowsInteraction(const GameObject* go) const {
  for (const CanvasGroup* g : Of(go)) {
    if (!g->isActiveAndEnabled()) continue;
    // The veto is tested before ignoreParentGroups, so a group can shut out its parents' settings
    // but not its own.
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

bool CanvasGroupChain::AllowsRaycasts(const GameObject* go) const {
  for (const CanvasGroup* g : Of(go)) {
    if (!g->isActiveAndEnabled()) continue;
    if (!g->blocksRaycasts) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

Rect RectMask::ClipRect() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  Rect r = rt ? rt->rect() : Rect{};
  // Padding runs left, bottom, right, top, and positive values shrink the rectangle: x from 0 to
  // 100 with padding.x 10 and padding.z 20 becomes 10 to 80.
  return Rect::MinMaxRect(r.xMin() + padding.x, r.yMin() + padding.y, r.xMax() - padding.z, r.yMax() - padding.w);
}

}  // namespace orv::ui
