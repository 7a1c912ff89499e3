/*
 * Takes components and game objects from creation to deletion. Attaching or activating leads to
 * Awake and OnEnable, RunStarts then gives Start, and `updating` marks the components that are
 * both enabled and started. Destroy only queues; ProcessDestroys later runs the callbacks, unlinks
 * the object and frees it. A callback may delete or move the very objects being worked on, so the
 * code goes over snapshots, sets state flags before the callbacks and checks a Ref after them. The
 * component registry keeps null gaps while a loop may be running over it.
 */
#include "engine/core/world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/platform/log.h"

namespace orv {
namespace detail {

World& World::Get() {
  // Never destroyed: objects must not be torn down by static destruction, when the game's own
  // statics may already be gone. Engine::Shutdown / Reset tear down in order.
  static World* world = new World();
  return *world;
}

void ReportException(const char* where, const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    log::Error("Engine", std::string("exception in ") + where + ": " + ex.what());
  } catch (...) {
    log::Error("Engine", std::string("unknown exception in ") + where);
  }
}

// Entries are null where a component was unregistered and the list has not been compacted yet, so
// callers must skip them.
const std::vector<Component*>& AllComponents() { return World::Get().components; }

// ---------------------------------------------------------------- component registry

RefStack<Component>::Frame World::Snapshot(const GameObject* go) {
  return {component_refs, go->components_, [](const std::unique_ptr<Component>& c) { return c.get(); }};
}

RefStack<GameObject>::Frame World::Children(const GameObject* go) {
  return {object_refs, go->transform_.Kids(), [](Transform* t) { return t->gameObject(); }};
}

// components, updating and component_handles are parallel and must change together. registry_slots
// maps a handle index to a position in them. It at least doubles when it grows: with 8 slots, a
// handle index of 8 gives 16 slots and one of 100 gives 101.
void World::Register(Component* c) {
  const std::uint32_t h = c->handleIndex();
  if (h >= registry_slots.size()) registry_slots.resize(std::max<std::size_t>(h + 1, registry_slots.size() * 2));
  registry_slots[h] = static_cast<std::uint32_t>(components.size());
  components.push_back(c);
  updating.push_back(0);  // updates once enabled and started
  component_handles.push_back(h);
}

std::size_t World::RegistryIndex(const Component* c) const {
  const std::uint32_t h = c->handleIndex();
  if (h >= registry_slots.size()) return components.size();
  const std::size_t i = registry_slots[h];
  // The slot may be left from an earlier holder of the handle: only a match counts.
  return i < components.size() && components[i] == c ? i : components.size();
}

// Leaves a gap instead of shifting, so positions held by a running loop stay valid. It reads the
// handle index, so it must come before ReleaseHandle.
void World::Unregister(Component* c) {
  if (const std::size_t i = RegistryIndex(c); i < components.size()) {
    components[i] = nullptr;
    updating[i] = 0;
    ++component_gaps;
  }
}

// Call it after each change of enable_state_ or started_, since the byte in `updating` is a copy
// and does not follow by itself.
void World::SyncUpdating(const Component* c) {
  if (const std::size_t i = RegistryIndex(c); i < components.size())
    updating[i] = c->enable_state_ && c->started_ ? c->frame_calls_ : 0;
}

void World::CompactIfIdle(bool force) {
  if (component_gaps == 0 || iterating > 0) return;
  // Without force, at least a quarter of the list must be gaps: of 100 entries, 24 gaps are left
  // alone and 25 are packed.
  if (!force && component_gaps * 4 < components.size()) return;
  // Up to the first gap nothing moves.
  size_t out = 0;
  while (out < components.size() && components[out]) ++out;
  for (size_t i = out; i < components.size(); ++i) {
    Component* c = components[i];
    if (!c) continue;
    const std::uint32_t h = component_handles[i];
    updating[out] = updating[i];
    component_handles[out] = h;
    registry_slots[h] = static_cast<std::uint32_t>(out);
    components[out++] = c;
  }
  components.resize(out);
  updating.resize(out);
  component_handles.resize(out);
  component_gaps = 0;
}

// ---------------------------------------------------------------- lifecycle

void World::Wake(Component* c) {
  if (c->awoken_ || c->destroyed_) return;
  c->awoken_ = true;
  Guarded("Awake", [&] { c->Awake(); });
}

// enabled_ is what was asked for, enable_state_ is what is in effect. The two differ while the
// object is inactive or the component has not been woken.
void World::Enable(Component* c) {
  if (c->enable_state_ || c->destroyed_ || !c->enabled_ || !c->awoken_) return;
  if (!c->game_object_ || !c->game_object_->active_in_hierarchy_) return;
  c->enable_state_ = true;
  SyncUpdating(c);
  // A component switched off and on again before its Start is queued twice; RunStarts drops the
  // second entry by started_.
  if (!c->started_) pending_start.emplace_back(c);
  Guarded("OnEnable", [&] { c->OnEnable(); });
}

void World::Disable(Component* c) {
  if (!c->enable_state_) return;
  c->enable_state_ = false;
  SyncUpdating(c);
  Ref<Component> self(c);
  Guarded("OnDisable", [&] { c->OnDisable(); });
  if (self && c->listening_) {
    std::vector<Connection> list;
    list.swap(c->listening_->while_enabled);
    for (Connection& conn : list) conn.Disconnect();
  }
}

void World::ActivateComponents(GameObject* go) {
  const auto list = Snapshot(go);
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c || c->destroyed_) continue;
    // An earlier Awake or OnEnable may have switched the object off again; the remaining
    // components then wait for the next activation.
    if (!go->active_in_hierarchy_) return;
    if (!c->awoken_) {
      // While a tree is being built, Awake waits for EndConstruct, so that it finds the tree
      // complete.
      if (construct_depth > 0) {
        construct_pending.emplace_back(c);
        continue;
      }
      Wake(c);
      if (!list[i]) continue;
    }
    Enable(c);
  }
}

void World::DeactivateComponents(GameObject* go) {
  ++go->deactivations_;
  const auto list = Snapshot(go);
  for (std::size_t i = 0; i < list.size(); ++i) {
    Component* c = list[i];
    if (!c) continue;
    // Routines stop with the object, before OnDisable. Turning off only the component through
    // setEnabled does not stop them.
    StopRoutines(c);
    Disable(c);
  }
}

void World::SetHierarchyActive(GameObject* go, bool active) {
  if (go->active_in_hierarchy_ == active) return;
  go->active_in_hierarchy_ = active;
  Ref<GameObject> self(go);
  if (active) {
    ActivateComponents(go);
  } else {
    DeactivateComponents(go);
  }
  if (!self) return;
  const auto children = Children(go);
  for (std::size_t i = 0; i < children.size(); ++i) {
    GameObject* child = children[i];
    // A callback may have moved the child elsewhere, where SetParent has already worked out its
    // state.
    if (!child || child->transform_.parent_ != &go->transform_) continue;
    // Reads the flag again instead of `active`, as a callback may have changed it. A child with
    // active_self_ false stays off, and so does everything under it.
    SetHierarchyActive(child, go->active_in_hierarchy_ && child->active_self_);
  }
}

// Only the outermost construct wakes anything: at depth 2 the first call returns and the second
// does the work.
void World::EndConstruct() {
  if (--construct_depth > 0) return;
  // Components added while the tree was built, in creation order.
  std::vector<Ref<Component>> list;
  list.swap(construct_pending);
  for (Ref<Component>& r : list) {
    Component* c = r.get();
    if (!c || c->awoken_ || c->destroyed_) continue;
    if (!c->game_object_->active_in_hierarchy_ || c->game_object_->destroying_) continue;
    Wake(c);
    if (r) Enable(c);
  }
}

// Goes down the whole subtree, since a new parent high up changes the ancestors of every object
// below. Inactive objects are told too, as long as the component has had its Awake.
void World::NotifyParentChanged(GameObject* go) {
  {
    const auto list = Snapshot(go);
    for (std::size_t i = 0; i < list.size(); ++i)
      if (Component* c = list[i]; c && c->awoken_ && !c->destroyed_)
        Guarded("OnTransformParentChanged", [&] { c->OnTransformParentChanged(); });
  }
  const auto children = Children(go);
  for (std::size_t i = 0; i < children.size(); ++i)
    if (GameObject* child = children[i]) NotifyParentChanged(child);
}

void World::NotifyChildrenChanged(GameObject* go) {
  if (go->destroying_) return;
  const auto list = Snapshot(go);
  for (std::size_t i = 0; i < list.size(); ++i)
    if (Component* c = list[i]; c && c->awoken_ && !c->destroyed_)
      Guarded("OnTransformChildrenChanged", [&] { c->OnTransformChildrenChanged(); });
}

void World::RunStarts() {
  // Loops until nothing is queued, so a component enabled by a Start gets its own Start in this
  // same call.
  while (!pending_start.empty()) {
    std::vector<Ref<Component>> list;
    list.swap(pending_start);
    for (Ref<Component>& r : list) {
      Component* c = r.get();
      // One disabled in the meantime is dropped here; the next Enable queues it again, as started_
      // is still false.
      if (!c || c->started_ || !c->enable_state_) continue;
      c->started_ = true;
      SyncUpdating(c);
      Guarded("Start", [&] { c->Start(); });
    }
  }
}

// ---------------------------------------------------------------- destruction

void World::DetachFromParentOrScene(GameObject* go) {
  Transform& t = go->transform_;
  if (t.parent_) {
    t.parent_->RemoveChild(&t);
  } else if (go->scene_) {
    go->scene_->RemoveRoot(go);
    go->scene_ = nullptr;
  }
}

void World::RunDestroyCallbacks(Component* c) {
  // A handler may delete the component itself (DestroyImmediate from its own OnDisable).
  Ref<Component> self(c);
  StopRoutines(c);
  Disable(c);
  if (!self) return;
  if (!c->destroyed_) {
    // Set before OnDestroy, so a destroy requested from inside it is ignored. A component that
    // never woke gets no OnDestroy.
    c->destroyed_ = true;
    if (c->awoken_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
  }
  if (!self) return;
  if (c->listening_) {
    std::unique_ptr<Listening> l = std::move(c->listening_);
    for (Connection& conn : l->while_enabled) conn.Disconnect();
    for (Connection& conn : l->while_alive) conn.Disconnect();
  }
  // OnDisable may have started a routine (the component was not marked destroyed yet); it must
  // not outlive the component it points into.
  StopRoutines(c);
}

void World::RunDestroyCallbacks(GameObject* go) {
  // Every OnDisable of the object, then every OnDestroy; then the children, parent first.
  Ref<GameObject> self(go);
  {
    const auto list = Snapshot(go);
    // Disables every component before the first OnDestroy. The Disable inside the second pass then
    // does nothing, unless a callback enabled the component again.
    for (std::size_t i = 0; i < list.size(); ++i)
      if (Component* c = list[i]) {
        StopRoutines(c);
        Disable(c);
      }
    for (std::size_t i = 0; i < list.size(); ++i)
      if (Component* c = list[i]) RunDestroyCallbacks(c);
  }
  // A handler may have deleted this object outright (by destroying an ancestor at once).
  if (!self) return;
  const auto children = Children(go);
  for (std::size_t i = 0; i < children.size(); ++i)
    if (GameObject* child = children[i]) {
      // Set before the child's callbacks, so that a DestroyImmediate on it from there returns at
      // once and the deletion is left to DeleteTree.
      child->destroying_ = true;
      RunDestroyCallbacks(child);
    }
}

// Frees children before their parent. The caller must already have run the callbacks of `go` and
// unlinked it from its parent or scene.
void World::DeleteTree(GameObject* go) {
  Transform& t = go->transform_;
  while (!t.children_.empty()) {
    Transform* child = t.children_.back();
    // Taken off the list before the recursion, so a callback that changes the list does not upset
    // the loop, which reads the back anew each time.
    t.children_.pop_back();
    ++go->child_list_version_;
    if (!child) {
      --t.holes_;
      continue;
    }
    child->parent_ = nullptr;
    GameObject* cgo = child->gameObject();
    if (!cgo->destroying_) {  // created under the object while it was being destroyed
      cgo->destroying_ = true;
      RunDestroyCallbacks(cgo);
    }
    DeleteTree(cgo);
  }
  for (auto& c : go->components_) {
    if (!c->destroyed_) RunDestroyCallbacks(c.get());
    Unregister(c.get());
    c->ReleaseHandle();
  }
  go->transform_.ReleaseHandle();
  go->ReleaseHandle();
  go->components_.clear();
  delete go;
}

void World::DestroyObjectNow(GameObject* go) {
  if (!go || go->destroying_) return;
  // Blocks a second destruction from the callbacks, and also SetActive, SetParent and
  // AttachComponent on this object.
  go->destroying_ = true;
  Ref<GameObject> self(go);
  RunDestroyCallbacks(go);
  if (!self) return;
  // Read before the detach clears it. The parent is told once the child is out of its list but
  // before the child is freed.
  Transform* parent = go->transform_.parent_;
  DetachFromParentOrScene(go);
  if (parent) NotifyChildrenChanged(parent->game_object_);
  DeleteTree(go);
  CompactIfIdle();
}

void World::DestroyComponentNow(Component* c) {
  // A component of an object under destruction goes with its object.
  if (!c || c->destroyed_ || !c->game_object_ || c->game_object_->destroying_) return;
  GameObject* go = c->game_object_;
  c->destroy_pending_ = false;
  Ref<Component> self(c);
  RunDestroyCallbacks(c);
  if (!self) return;
  Unregister(c);
  c->ReleaseHandle();
  auto& list = go->components_;
  auto it = std::find_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; });
  if (it != list.end()) list.erase(it);
  go->NoteComponentsChanged();
  CompactIfIdle();
}

void World::ProcessDestroys() {
  // Delayed destroys whose time has come join the end-of-frame list.
  if (!delayed_destroys.empty()) {
    std::vector<Delayed> keep;
    for (Delayed& d : delayed_destroys) {
      // Both limits must be met. The small tolerance lets a delay end in the frame where rounding
      // leaves `time` a hair short of `due`.
      if (d.due <= time + 1e-6 && d.due_frame <= frame) {
        if (GameObject* go = d.object.get()) {
          go->destroy_pending_ = true;
          destroy_objects.push_back(d.object);
        }
        if (Component* c = d.component.get()) {
          c->destroy_pending_ = true;
          destroy_components.push_back(d.component);
        }
      } else {
        keep.push_back(d);
      }
    }
    delayed_destroys.swap(keep);
  }
  // OnDestroy may destroy more; those go in this frame as well.
  while (!destroy_components.empty() || !destroy_objects.empty()) {
    std::vector<Ref<Component>> comps;
    // Swapped out, so callbacks can queue more while this loop runs; the outer loop picks those
    // up.
    comps.swap(destroy_components);
    for (auto& r : comps)
      if (Component* c = r.get(); c && c->destroy_pending_) DestroyComponentNow(c);
    std::vector<Ref<GameObject>> objs;
    objs.swap(destroy_objects);
    for (auto& r : objs)
      if (GameObject* go = r.get()) DestroyObjectNow(go);
  }
}

}  // namespace detail

using detail::World;

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
  World& w = World::Get();
  auto* go = new GameObject(std::move(name));
  if (parent) {
    parent->AddChild(&go->transform_);
    // Copied directly instead of going through SetHierarchyActive, as a new object has no
    // components to call yet.
    go->active_in_hierarchy_ = parent->gameObject()->active_in_hierarchy_;
    w.NotifyChildrenChanged(parent->gameObject());
  } else {
    w.CreationTarget()->AddRoot(go);
  }
  return go;
}

namespace {
// Searches depth first, a parent before its children. An inactive object hides its whole subtree.
template <class Pred>
GameObject* FindActive(GameObject* go, const Pred& pred) {
  if (!go->activeInHierarchy()) return nullptr;
  if (pred(go)) return go;
  for (int i = 0; i < go->transform()->childCount(); ++i)
    if (GameObject* r = FindActive(go->transform()->GetChild(i)->gameObject(), pred)) return r;
  return nullptr;
}
template <class Pred>
GameObject* FindInScenes(const Pred& pred) {
  World& w = World::Get();
  std::vector<Scene*> scenes = w.loaded;
  if (w.persistent) scenes.push_back(w.persistent);
  for (Scene* s : scenes)
    for (GameObject* root : s->GetRootGameObjects())
      if (GameObject* r = FindActive(root, pred)) return r;
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view name) {
  return FindInScenes([&](GameObject* g) { return g->name() == name; });
}
GameObject* GameObject::FindWithTag(std::string_view tag) {
  return FindInScenes([&](GameObject* g) { return g->tag() == tag; });
}

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::Warn("GameObject", "layer " + std::to_string(layer) + " is outside 0..31; kept " +
                                std::to_string(layer_));
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (active_self_ == active || destroying_) return;
  // Stored even when the parent is inactive. SetHierarchyActive then has nothing to do, and the
  // choice takes effect when the parent is activated.
  active_self_ = active;
  bool parent_active = transform_.parent_ ? transform_.parent_->gameObject()->active_in_hierarchy_ : true;
  World::Get().SetHierarchyActive(this, parent_active && active);
}

Scene* GameObject::scene() const {
  const Transform* t = &transform_;
  while (t->parent_) t = t->parent_;
  return t->gameObject()->scene_;
}

Component* GameObject::GetComponentAt(int index) const {
  if (index < 0 || index >= componentCount()) return nullptr;
  return components_[static_cast<size_t>(index)].get();
}

void GameObject::NoteComponentsChanged() {
  ++components_version_;
  if (transform_.parent_) {
    ++transform_.parent_->game_object_->children_version_;
    ++transform_.parent_->game_object_->child_list_version_;
  }
}

bool GameObject::AttachComponent(std::unique_ptr<Component> c, const void* component_class,
                                 std::uint8_t frame_calls) {
  if (destroying_) {
    log::Warn("GameObject", "AddComponent refused on \"" + name_ + "\": it is being destroyed");
    return false;
  }
  World& w = World::Get();
  Component* raw = c.get();
  raw->game_object_ = this;
  raw->component_class_ = component_class;
  raw->frame_calls_ = frame_calls;
  components_.push_back(std::move(c));
  NoteComponentsChanged();
  w.Register(raw);
  if (w.construct_depth > 0) {
    w.construct_pending.emplace_back(raw);
  } else if (active_in_hierarchy_) {
    Ref<Component> r(raw);
    w.Wake(raw);
    if (r) w.Enable(raw);
  }
  // True means attached, not alive: Awake may have deleted the component by now, so a caller needs
  // a Ref to tell.
  return true;
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

// Ended connections are swept only when the list holds 16, 32, 64 and so on, which keeps the cost
// per call low: 16 & 15 is 0, while 24 & 23 is 16.
void Component::KeepListening(const Connection& c) {
  if (!c.connected() || destroyed_) return;
  if (!listening_) listening_ = std::make_unique<detail::Listening>();
  // enable_state_ is set before OnEnable and cleared before OnDisable. A connection made in
  // OnEnable thus ends with the next Disable, while one made in Awake or OnDisable lasts until
  // destruction.
  auto& list = enable_state_ ? listening_->while_enabled : listening_->while_alive;
  // Connections ended by hand would pile up in a component that listens again and again.
  if (list.size() >= 16 && (list.size() & (list.size() - 1)) == 0)
    std::erase_if(list, [](const Connection& k) { return !k.connected(); });
  list.push_back(c);
}

const std::string& Component::name() const {
  static const std::string kEmpty;
  return game_object_ ? game_object_->name() : kEmpty;
}

void Component::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!game_object_ || destroyed_) return;
  if (enabled) {
    World::Get().Enable(this);
  } else {
    World::Get().Disable(this);
  }
}

bool Component::isActiveAndEnabled() const {
  // Already true inside Awake for an enabled component of an active object, though enable_state_
  // is set only after it.
  return enabled_ && awoken_ && !destroyed_ && game_object_ && game_object_->active_in_hierarchy_;
}

bool Component::destroyPending() const {
  return destroy_pending_ || destroyed_ || (game_object_ && game_object_->destroyPending());
}

RoutineHandle Component::StartRoutine(Routine routine) {
  // enabled_ is not tested: a disabled component can start routines while its object is active.
  if (!game_object_ || !game_object_->active_in_hierarchy_ || destroyed_ || game_object_->destroying_) {
    log::Warn("Routine", "StartRoutine refused on \"" + name() + "\": the object is inactive or destroyed");
    return {};
  }
  return World::Get().StartRoutine(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
  World& w = World::Get();
  if (detail::RoutineTask* t = w.FindTask(handle.id); t && t->owner == this) w.Kill(t);
}


void Component::StopAllRoutines() { World::Get().StopRoutines(this); }

bool Component::IsRoutineRunning(RoutineHandle handle) const {
  detail::RoutineTask* t = World::Get().FindTask(handle.id);
  return t && t->owner == this;
}

// ---------------------------------------------------------------- free functions

GameObject* Instantiate(const Template& templ, Transform* parent) {
  if (!templ) return nullptr;
  World& w = World::Get();
  // From here until EndConstruct no Awake runs in the new tree, so the first one already sees the
  // parent.
  w.BeginConstruct();
  GameObject* go = nullptr;
  detail::Guarded("Instantiate", [&] { go = templ(); });
  Ref<GameObject> r(go);
  if (go && parent) go->transform()->SetParent(parent, false);
  w.EndConstruct();
  return r.get();
}

GameObject* Instantiate(const Template& templ, Vec3 position, float rotation_z, Transform* parent) {
  if (!templ) return nullptr;
  World& w = World::Get();
  w.BeginConstruct();
  GameObject* go = nullptr;
  detail::Guarded("Instantiate", [&] { go = templ(); });
  Ref<GameObject> r(go);
  if (go) {
    if (parent) go->transform()->SetParent(parent, false);
    // This is a world pose, so it must follow SetParent; it comes before EndConstruct so that
    // Awake reads the final position.
    go->transform()->SetPositionAndRotation(position, rotation_z);
  }
  w.EndConstruct();
  return r.get();
}

void Destroy(GameObject* object, float delay) {
  if (!object || object->destroying_) return;
  World& w = World::Get();
  if (delay > 0) {
    // destroy_pending_ stays false for a delayed destroy, so a later Destroy without delay still
    // works; the delayed entry then finds its Ref empty.
    w.delayed_destroys.push_back({Ref<GameObject>(object), {}, w.time + delay});
    return;
  }
  if (object->destroy_pending_) return;
  object->destroy_pending_ = true;
  w.destroy_objects.emplace_back(object);
}

void Destroy(Component* component, float delay) {
  if (!component || component->destroyed_) return;
  World& w = World::Get();
  if (delay > 0) {
    w.delayed_destroys.push_back({{}, Ref<Component>(component), w.time + delay});
    return;
  }
  if (component->destroy_pending_) return;
  component->destroy_pending_ = true;
  w.destroy_components.emplace_back(component);
}

namespace {
// The frame of the Retire, then the one that builds what replaces the object, then one to spare.
constexpr std::int64_t kRetireFrames = 3;
}  // namespace

void Retire(GameObject* object) {
  if (!object || object->destroying_ || object->destroy_pending_) return;
  Ref<GameObject> self(object);
  object->SetActive(false);
  if (!self) return;  // an OnDisable destroyed it outright
  World& w = World::Get();
  // The time is due at once, so the frame decides: retired in frame 10, the object goes in the
  // first ProcessDestroys from frame 13 on.
  w.delayed_destroys.push_back({self, {}, w.time, w.frame + kRetireFrames});
}

void DestroyImmediate(GameObject* object) { World::Get().DestroyObjectNow(object); }

void DestroyImmediate(Component* component) { World::Get().DestroyComponentNow(component); }

void DontDestroyOnLoad(GameObject* object) {
  if (!object || object->destroying_) return;
  if (object->transform()->parent()) {
    log::Warn("Scene", "DontDestroyOnLoad only works for root objects: \"" + object->name() + "\"");
    return;
  }
  World& w = World::Get();
  Scene* p = w.Persistent();
  if (object->scene_ == p) return;
  // Without this the object would also stay listed as a root of its old scene. Its children
  // follow, since they find their scene through the root.
  w.DetachFromParentOrScene(object);
  p->AddRoot(object);
}

}  // namespace orv
