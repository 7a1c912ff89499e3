/*
 * Keeps the parent and child links of game objects and converts between local and world position,
 * Z rotation and scale. Setters store local values and mark the cached world matrix dirty down the
 * tree; the matrix is rebuilt when it is next read. A removed child can leave a null hole in its
 * parent's list, so slot_ equals the sibling index only once the holes are closed. SetParent
 * relinks first and then has the World update activity and notify components.
 */
#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/hierarchy_epoch.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace orv {

namespace {
// Angles read back in [0, 360), as a rotation has no other identity.
float NormalizeDegrees(float d) {
  double r = std::fmod(static_cast<double>(d), 360.0);
  if (r < 0) r += 360.0;
  float f = static_cast<float>(r);
  // An angle of -1e-9 becomes just under 360 as a double but rounds to 360.0f as a float, which is
  // outside the range.
  return f >= 360.0f ? 0.0f : f;
}
Vec3 RotateZ(Vec3 v, float degrees) {
  double rad = static_cast<double>(degrees) * (3.14159265358979323846 / 180.0);
  float c = static_cast<float>(std::cos(rad)), s = static_cast<float>(std::sin(rad));
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// A zero divisor gives 0 instead of an infinity, so a parent flattened on one axis leaves a finite
// local scale in SetParent.
float SafeDiv(float a, float b) { return b != 0 ? a / b : 0; }
}  // namespace

void Transform::MarkDirty() {
  // If this one is dirty, every descendant is too: a clean descendant would have cleaned it.
  if (world_dirty_) return;
  world_dirty_ = true;
  // Two setter calls with no matrix read between them add at most one, as the second returns
  // above.
  ++world_changes_;
  for (Transform* c : children_)
    if (c) c->MarkDirty();
}

// Packs the list in place and keeps its order: [A, null, B] becomes [A, B], and B's slot_ goes
// from 2 to 1.
void Transform::CloseHoles() const {
  std::uint32_t out = 0;
  for (Transform* c : children_) {
    if (!c) continue;
    c->slot_ = out;
    children_[out++] = c;
  }
  children_.resize(out);
  holes_ = 0;
}

// The child must already be detached, as nothing is unlinked here. Its world matrix is not marked
// dirty either; SetParent does that afterwards.
void Transform::AddChild(Transform* child) {
  child->parent_ = this;
  child->slot_ = static_cast<std::uint32_t>(children_.size());
  children_.push_back(child);
  ++game_object_->child_list_version_;
}

void Transform::RemoveChild(Transform* child) {
  std::uint32_t slot = child->slot_;
  // slot_ is used only if the list agrees with it; otherwise the list is packed and searched.
  if (slot >= children_.size() || children_[slot] != child) {
    CloseHoles();
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    slot = static_cast<std::uint32_t>(it - children_.begin());
  }
  // Removing a middle child leaves a null, so the others keep their slots and nothing is shifted.
  // From [A, B, C], removing B gives [A, null, C] with one hole; removing C then pops both C and
  // the hole, so no null is left at the end.
  if (slot + 1 == children_.size()) {
    children_.pop_back();
    while (!children_.empty() && !children_.back()) {
      children_.pop_back();
      --holes_;
    }
  } else {
    children_[slot] = nullptr;
    ++holes_;
  }
  child->parent_ = nullptr;
  // A view of the children may hold the leaver's components, and a new object can take its address.
  ++game_object_->children_version_;
  ++game_object_->child_list_version_;
}

void Transform::setLocalPosition(Vec3 p) {
  local_position_ = p;
  MarkDirty();
}
void Transform::setLocalRotationZ(float degrees) {
  local_rotation_z_ = degrees;
  MarkDirty();
}
void Transform::setLocalScale(Vec3 s) {
  local_scale_ = s;
  MarkDirty();
}
void Transform::SetLocalPositionAndRotation(Vec3 p, float degrees) {
  local_position_ = p;
  local_rotation_z_ = degrees;
  MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  // Rebuilding goes through the parent, so it cleans every ancestor too. MarkDirty relies on this
  // when it stops at a transform that is already dirty.
  if (world_dirty_) {
    Matrix4x4 local = Matrix4x4::TRS(local_position_, local_rotation_z_, local_scale_);
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    world_dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const {
  if (!parent_) return local_position_;
  const Matrix4x4& m = localToWorldMatrix();
  return {m.m[12], m.m[13], m.m[14]};
}
void Transform::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}
float Transform::rotationZ() const {
  float r = local_rotation_z_;
  // Local angles are stored as given and only the sum is wrapped: a parent at 350 with a child at
  // 20 reads as 10.
  for (const Transform* t = parent_; t; t = t->parent_) r += t->local_rotation_z_;
  return NormalizeDegrees(r);
}
void Transform::setRotationZ(float degrees) {
  float parent_rot = 0;
  for (const Transform* t = parent_; t; t = t->parent_) parent_rot += t->local_rotation_z_;
  // With parents adding up to 90, a request for 30 stores -60 locally, and rotationZ reads 30
  // again.
  setLocalRotationZ(degrees - parent_rot);
}
void Transform::SetPositionAndRotation(Vec3 p, float degrees) {
  setRotationZ(degrees);
  setPosition(p);
}
Vec3 Transform::lossyScale() const {
  return parent_ ? Vec3::Scale(parent_->lossyScale(), local_scale_) : local_scale_;
}
Vec3 Transform::TransformDirection(Vec3 d) const { return RotateZ(d, rotationZ()); }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return RotateZ(d, -rotationZ()); }
Vec3 Transform::right() const { return TransformDirection(Vec3::right()); }
Vec3 Transform::up() const { return TransformDirection(Vec3::up()); }

void Transform::Translate(Vec3 delta, bool world) {
  setPosition(position() + (world ? delta : TransformDirection(delta)));
}
void Transform::Rotate(float degrees) { setLocalRotationZ(local_rotation_z_ + degrees); }

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    // Must come before slot_ is read: with a hole ahead of the object, slot_ is larger than the
    // sibling index.
    parent_->Kids();
    return static_cast<int>(slot_);
  }
  Scene* s = game_object_->scene();
  if (!s) return 0;
  const auto& roots = s->Roots();
  return slot_ < roots.size() && roots[slot_] == game_object_ ? static_cast<int>(slot_) : 0;
}

namespace {
// Moves `item` (at `from`) to `index`; `renumber` gets every element whose index changed.
template <class T, class F>
void MoveWithin(std::vector<T>& list, std::size_t from, int index, F&& renumber) {
  if (from >= list.size()) return;
  const std::size_t to = static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(list.size()) - 1));
  if (from < to) {
    // From [A, B, C, D], moving A to index 2 gives [B, C, A, D]. Only positions between the old
    // and the new index change, so only those are renumbered below.
    std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
  } else if (to < from) {
    std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
  }
  for (std::size_t i = std::min(from, to); i <= std::max(from, to); ++i) renumber(list[i], i);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    parent_->Kids();
    MoveWithin(parent_->children_, slot_, index,
               [](Transform* t, std::size_t i) { t->slot_ = static_cast<std::uint32_t>(i); });
    ++parent_->game_object_->child_list_version_;
    detail::World::Get().NotifyChildrenChanged(parent_->game_object_);
  } else if (Scene* s = game_object_->scene()) {
    const auto& roots = s->Roots();
    if (slot_ >= roots.size() || roots[slot_] != game_object_) return;
    MoveWithin(s->roots_, slot_, index,
               [](GameObject* g, std::size_t i) { g->transform_.slot_ = static_cast<std::uint32_t>(i); });
  }
}
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Resolves one name per step and takes the first matching sibling. "a/b" looks for a, then for b
// under it; a trailing slash is ignored, and an empty path gives null, not this object.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->Kids())
      if (c->game_object_->name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

void Transform::SetParent(Transform* parent, bool world_position_stays) {
  if (parent == parent_) return;
  if (parent && parent->IsChildOf(this)) {
    log::Warn("Transform", "SetParent refused: the new parent is the object itself or one of its children");
    return;
  }
  if (game_object_->destroying_) return;
  auto& world = detail::World::Get();
  Vec3 wpos, wscale;
  float wrot = 0;
  // World values are read before the detach, since they depend on the old parent chain.
  if (world_position_stays) {
    wpos = position();
    wrot = rotationZ();
    wscale = lossyScale();
  }
  Scene* old_scene = game_object_->scene();
  Transform* old_parent = parent_;
  world.DetachFromParentOrScene(game_object_);
  if (parent) {
    parent->AddChild(this);
  } else {
    // A detached object stays in the scene it was in.
    Scene* target = old_scene && old_scene->loaded_ ? old_scene : world.CreationTarget();
    target->AddRoot(game_object_);
  }
  ++detail::parent_epoch;
  if (world_position_stays) {
    Vec3 pscale = parent ? parent->lossyScale() : Vec3::one();
    local_scale_ = {SafeDiv(wscale.x, pscale.x), SafeDiv(wscale.y, pscale.y), SafeDiv(wscale.z, pscale.z)};
    float prot = 0;
    for (const Transform* t = parent_; t; t = t->parent_) prot += t->local_rotation_z_;
    local_rotation_z_ = wrot - prot;
    local_position_ = parent ? parent->InverseTransformPoint(wpos) : wpos;
  }
  world_dirty_ = false;  // force the walk below to reach every descendant
  MarkDirty();
  bool parent_active = parent ? parent->game_object_->activeInHierarchy() : true;
  // Comes after the links and local values are final, because the callbacks it triggers can read
  // them.
  world.SetHierarchyActive(game_object_, parent_active && game_object_->activeSelf());
  world.NotifyParentChanged(game_object_);
  if (old_parent) world.NotifyChildrenChanged(old_parent->game_object_);
  if (parent) world.NotifyChildrenChanged(parent->game_object_);
}

}  // namespace orv
