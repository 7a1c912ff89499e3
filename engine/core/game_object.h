#pragma once
// Game objects, their transforms and components.
//
// Lifecycle of a component (all on the main thread):
//   Awake      once, when the component first exists on an active object (right after
//              AddComponent; for objects built by Instantiate or a scene builder, after the whole
//              tree is built; for inactive objects, when they first become active).
//   OnEnable   after Awake and whenever the component becomes enabled on an active object.
//   Start      once, before its first Update: at the start of the frame after it was enabled,
//              after every object created in the previous frame exists.
//   Update / LateUpdate   every frame while enabled on an active object.
//   OnDisable  when the component is disabled, its object deactivated, or before OnDestroy.
//   OnDestroy  once, when the component (or its object) is destroyed, if Awake had run.
// Components update in the order they were created. A class that overrides neither Update nor
// LateUpdate is left out of the frame's walks (found when it is added, from its class).
//
// Listening: Component::Listen(signal, handler) connects for as long as the component listens.
// A connection made while the component is enabled (in OnEnable, Start, Update, ...) ends in the
// next OnDisable, so the usual pair is "Listen in OnEnable" with nothing to undo; one made while
// it is not enabled (in Awake, or while switched off) lasts until OnDestroy. Neither runs after
// the component is gone.
//
// Destroy() is deferred to the end of the frame; Ref<T> handles read as gone once the object is
// actually deleted. DestroyImmediate() deletes at once and is meant for tests and tear-down; never
// destroy the object whose code is running with it.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#include <functional>

#include "engine/base/math_types.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"

namespace orv {

class GameObject;
class Component;
class Scene;

namespace detail {
class World;
struct RoutineTask;
// What Component::Listen keeps: connections that end in OnDisable, and those that end in OnDestroy.
struct Listening {
  std::vector<Connection> while_enabled;
  std::vector<Connection> while_alive;
};
// One address per component class, kept by each component for the class it was made as, so a
// find for a final class compares one pointer instead of walking the type tree.
template <class T>
inline constexpr char kComponentClass = 0;
// The per-frame calls a class takes (bits), from whether it overrides them. An override that is
// not public cannot be named here and counts as one.
enum : std::uint8_t { kCallsUpdate = 1, kCallsLateUpdate = 2 };
template <class T>
constexpr std::uint8_t FrameCalls() {
  constexpr bool inherits_update =
      requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
  constexpr bool inherits_late =
      requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };
  return static_cast<std::uint8_t>((inherits_update ? 0 : kCallsUpdate) | (inherits_late ? 0 : kCallsLateUpdate));
}
// `c` as a T, or null: dynamic_cast, or one compare for a final component class.
template <class T>
T* ComponentAs(Component* c);
}  // namespace detail

// Position, z rotation (degrees, counter-clockwise) and scale, relative to the parent.
class Transform final : public Object {
 public:
  GameObject* gameObject() const { return game_object_; }

  Vec3 localPosition() const { return local_position_; }
  void setLocalPosition(Vec3 p);
  float localRotationZ() const { return local_rotation_z_; }  // as set, not wrapped
  void setLocalRotationZ(float degrees);
  Vec3 localScale() const { return local_scale_; }
  void setLocalScale(Vec3 s);
  void SetLocalPositionAndRotation(Vec3 p, float degrees);

  Vec3 position() const;
  void setPosition(Vec3 p);
  float rotationZ() const;  // world rotation about z, in [0, 360)
  void setRotationZ(float degrees);
  void SetPositionAndRotation(Vec3 p, float degrees);
  // World scale, exact without rotated non-uniform parents.
  Vec3 lossyScale() const;

  Vec3 right() const;  // world x axis direction
  Vec3 up() const;     // world y axis direction

  // Moves by `delta` in local axes (world == false) or world axes.
  void Translate(Vec3 delta, bool world = false);
  void Rotate(float degrees);

  Transform* parent() const { return parent_; }
  // world_position_stays keeps position, rotation and scale in the world.
  void SetParent(Transform* parent, bool world_position_stays = true);
  Transform* root();
  bool IsChildOf(const Transform* ancestor) const;  // true for itself too

  int childCount() const { return static_cast<int>(children_.size() - holes_); }
  // Inline: UI nodes compare their kept children with these on every read, child by child.
  Transform* GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return Kids()[static_cast<size_t>(index)];
  }
  // Index among the parent's children, or among its scene's root objects.
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // Child by name, or a path of names separated by '/'; null when absent.
  Transform* Find(std::string_view path) const;

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().Inverse(); }
  Vec3 TransformPoint(Vec3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocalMatrix().MultiplyPoint3x4(p); }
  // Rotation only.
  Vec3 TransformDirection(Vec3 d) const;
  Vec3 InverseTransformDirection(Vec3 d) const;
  // Rotation and scale.
  Vec3 TransformVector(Vec3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vec3 InverseTransformVector(Vec3 v) const { return worldToLocalMatrix().MultiplyVector(v); }
  // Counts the times the world matrix went stale (its own placement, a parent's, a new parent):
  // read with localToWorldMatrix(), an unchanged count later means the same matrix.
  std::uint32_t worldChanges() const { return world_changes_; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class detail::World;
  explicit Transform(GameObject* owner) : game_object_(owner) {}
  void MarkDirty();
  // Children in order. Removing a child leaves a hole (so a destroy costs the same under a parent
  // of ten children or ten thousand); the holes close on the next ordered read.
  const std::vector<Transform*>& Kids() const {
    if (holes_ != 0) CloseHoles();
    return children_;
  }
  void CloseHoles() const;
  void AddChild(Transform* child);
  void RemoveChild(Transform* child);

  GameObject* game_object_;
  Transform* parent_ = nullptr;
  mutable std::vector<Transform*> children_;
  mutable std::uint32_t holes_ = 0;
  // Index in the parent's children, or in its scene's roots (exact once the holes are closed).
  mutable std::uint32_t slot_ = 0;
  Vec3 local_position_;
  float local_rotation_z_ = 0;
  Vec3 local_scale_ = Vec3::one();
  mutable Matrix4x4 world_;
  mutable bool world_dirty_ = true;
  std::uint32_t world_changes_ = 0;
};

class GameObject final : public Object {
 public:
  // Creates an active object under `parent`, or as a root object of the scene being built
  // (inside a scene builder) or else of the active scene.
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
  // First active object with this name / tag; null when none.
  static GameObject* Find(std::string_view name);
  static GameObject* FindWithTag(std::string_view tag);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  // 0..31; other values are refused with a warning.
  void setLayer(int layer);

  bool activeSelf() const { return active_self_; }
  bool activeInHierarchy() const { return active_in_hierarchy_; }
  void SetActive(bool active);

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  // The scene of its root object.
  Scene* scene() const;
  // Destroy() was called and the end of frame has not come yet, or destruction is under way.
  bool destroyPending() const { return destroy_pending_ || destroying_; }
  // Destruction is under way (its callbacks or an ancestor's are running): unlike a pending
  // destroy, the object takes no part in this frame any more.
  bool beingDestroyed() const { return destroying_; }
  // How many times the object has gone inactive in the hierarchy: a changed count tells that it
  // was switched off in between, even if it is active again.
  std::uint32_t deactivationCount() const { return deactivations_; }
  // Rises whenever a component is added to or removed from this object.
  std::uint32_t componentsVersion() const { return components_version_; }
  // Rises whenever a child leaves this object or a child's components change: what was read of
  // the children's components may no longer hold (a child that joins shows in the list itself).
  std::uint32_t childrenVersion() const { return children_version_; }
  // Rises with childrenVersion and also when a child joins or moves among its siblings: while it
  // holds, the list of children and what was read of their components are as they were.
  std::uint32_t childListVersion() const { return child_list_version_; }

  // Constructs T(args...) on this object. Null when the object is being destroyed.
  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    return AttachComponent(std::move(c), &detail::kComponentClass<T>, detail::FrameCalls<T>()) ? raw : nullptr;
  }
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = detail::ComponentAs<T>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth first; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Kids())
      if (auto* t = child->gameObject()->GetComponentInChildren<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, include_inactive);
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool include_inactive = false) const {
    for (const GameObject* go = this; go;
         go = go->transform_.parent_ ? go->transform_.parent_->gameObject() : nullptr) {
      if (!include_inactive && !go->active_in_hierarchy_) continue;
      if (auto* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
  }
  int componentCount() const { return static_cast<int>(components_.size()); }
  Component* GetComponentAt(int index) const;

 private:
  ~GameObject() override;  // only the engine deletes objects (Destroy / DestroyImmediate)
  friend class Transform;
  friend class Component;
  friend class SceneManager;
  friend class Scene;
  friend class detail::World;
  friend void DontDestroyOnLoad(GameObject*);
  friend void Destroy(GameObject*, float);
  friend void Retire(GameObject*);
  explicit GameObject(std::string name);
  bool AttachComponent(std::unique_ptr<Component> c, const void* component_class, std::uint8_t frame_calls);
  void NoteComponentsChanged();
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (const auto& c : components_)
      if (auto* t = detail::ComponentAs<T>(c.get())) out.push_back(t);
    for (Transform* child : transform_.Kids())
      child->gameObject()->CollectInChildren<T>(out, include_inactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool destroy_pending_ = false;
  bool destroying_ = false;
  std::uint32_t deactivations_ = 0;
  std::uint32_t components_version_ = 0;
  std::uint32_t children_version_ = 0;
  std::uint32_t child_list_version_ = 0;
  Scene* scene_ = nullptr;  // set on root objects only
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return game_object_; }
  Transform* transform() const { return game_object_ ? game_object_->transform() : nullptr; }
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  // Enabled, on an active object, and Awake has run.
  bool isActiveAndEnabled() const;
  bool destroyPending() const;

  template <class T>
  T* GetComponent() const { return game_object_->GetComponent<T>(); }
  template <class T>
  std::vector<T*> GetComponents() const { return game_object_->GetComponents<T>(); }
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    return game_object_->GetComponentInChildren<T>(include_inactive);
  }
  template <class T>
  T* GetComponentInParent(bool include_inactive = false) const {
    return game_object_->GetComponentInParent<T>(include_inactive);
  }
  template <class T, class... A>
  T* AddComponent(A&&... args) { return game_object_->AddComponent<T>(std::forward<A>(args)...); }

  // The class it was made as (detail::kComponentClass of it).
  const void* componentClass() const { return component_class_; }
  // Which of Update and LateUpdate its class overrides (detail::kCallsUpdate, kCallsLateUpdate).
  std::uint8_t frameCalls() const { return frame_calls_; }

  // Runs the routine until its first wait. Refused (empty handle, warning) while the object is
  // inactive or being destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Connects `handler` to `signal` for as long as this component listens (see the top of this
  // file): ends in OnDisable when made while enabled, else in OnDestroy, and never runs after
  // the component is gone. The connection is returned for an earlier Disconnect.
  template <class... A, class F>
  Connection Listen(Signal<A...>& signal, F&& handler) {
    Connection c = signal.Connect(static_cast<const Object*>(this),
                                  typename Signal<A...>::Handler(std::forward<F>(handler)));
    KeepListening(c);
    return c;
  }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Sent to every enabled component on an active object.
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationFocus(bool focused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTransformParentChanged() {}
  virtual void OnTransformChildrenChanged() {}

 private:
  friend class GameObject;
  friend class detail::World;
  friend void Destroy(Component*, float);
  void KeepListening(const Connection& c);
  GameObject* game_object_ = nullptr;
  detail::RoutineTask* routines_ = nullptr;  // this component's routines (an intrusive list)
  std::unique_ptr<detail::Listening> listening_;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_state_ = false;  // OnEnable ran and OnDisable has not
  bool destroy_pending_ = false;
  bool destroyed_ = false;     // OnDestroy ran or is running
  std::uint8_t frame_calls_ = detail::kCallsUpdate | detail::kCallsLateUpdate;
  const void* component_class_ = nullptr;
};

namespace detail {
template <class T>
T* ComponentAs(Component* c) {
  using Class = std::remove_cv_t<T>;
  if constexpr (std::is_final_v<Class> && std::is_base_of_v<Component, Class>) {
    // Nothing derives from a final class, so the class it was made as is the only match.
    return c->componentClass() == &kComponentClass<Class> ? static_cast<T*>(c) : nullptr;
  } else {
    return dynamic_cast<T*>(c);
  }
}
}  // namespace detail

// A factory that builds an object tree and returns its root.
using Template = std::function<GameObject*()>;

// Builds the template's tree, places it under `parent` (keeping the template's local transform),
// then wakes its components. Null when the template is empty or built nothing.
GameObject* Instantiate(const Template& templ, Transform* parent = nullptr);
// As above, then sets the world position and z rotation.
GameObject* Instantiate(const Template& templ, Vec3 position, float rotation_z,
                        Transform* parent = nullptr);
// Instantiate for a template that wants a component of its root: the root's T, or null.
template <class T>
T* InstantiateAs(const Template& templ, Transform* parent = nullptr) {
  GameObject* go = Instantiate(templ, parent);
  return go ? go->GetComponent<T>() : nullptr;
}

// Destroys at the end of the frame, or `delay` seconds of scaled time later. Null is ignored.
void Destroy(GameObject* object, float delay = 0);
void Destroy(Component* component, float delay = 0);
// Switches the object off now and destroys it three frames later: a frame that replaces a large
// tree (a list's rows) then pays neither for deleting the old one nor, in the next frame, for
// building what replaces it. OnDisable runs now and OnDestroy then, so whatever lives outside the
// tree and must go with it cannot wait for OnDestroy. Counted in frames, not seconds: a paused
// game lets it go too. Null, or an object already being destroyed, is ignored.
void Retire(GameObject* object);
// Destroys now: OnDisable / OnDestroy run before this returns.
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);

// Moves a root object (with its children) to the persistent scene that single scene loads keep.
void DontDestroyOnLoad(GameObject* object);

namespace detail {
// Every live component in creation order (gaps are null), for the typed finds below.
const std::vector<Component*>& AllComponents();
}  // namespace detail

// First T on an active object in any loaded scene (include_inactive: on any object).
template <class T>
T* FindObjectOfType(bool include_inactive = false) {
  for (Component* c : detail::AllComponents()) {
    if (!c || !c->gameObject()) continue;
    if (!include_inactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = detail::ComponentAs<T>(c)) return t;
  }
  return nullptr;
}
template <class T>
std::vector<T*> FindObjectsOfType(bool include_inactive = false) {
  std::vector<T*> out;
  for (Component* c : detail::AllComponents()) {
    if (!c || !c->gameObject()) continue;
    if (!include_inactive && !c->gameObject()->activeInHierarchy()) continue;
    if (auto* t = detail::ComponentAs<T>(c)) out.push_back(t);
  }
  return out;
}

}  // namespace orv
