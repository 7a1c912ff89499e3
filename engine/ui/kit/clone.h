#pragma once
// Copies of a built object tree, for pools whose items are made once by hand (or by the kit) and
// then handed out many times: CloneTemplate(prototype) is a Template an ObjectPool can build from.
//
// A copy repeats the tree's names, tags, layers, active flags and local placement, and every
// component whose type has a cloner. Cloners copy settings, not listeners: signal handlers belong
// to one instance and are connected again by whoever spawns it. References between parts of the
// tree (a button's target graphic, a slider's knob, a scroll view's content) point into the copy;
// references to objects outside the tree stay as they are. Components of a type without a cloner
// are left out (with one warning per type). The interface components and the kit's own have
// cloners; a game component registers its own with RegisterCloner.
#include <functional>
#include <typeindex>
#include <type_traits>
#include <unordered_map>

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace orv::ui::kit {

// Source objects and components of the tree being copied, and their copies.
class CloneMap {
 public:
  // The copy of a part of the tree; anything outside it is returned unchanged.
  template <class T>
  T* Remap(T* source) const {
    if (!source) return nullptr;
    auto it = map_.find(static_cast<const Object*>(source));
    return it == map_.end() ? source : static_cast<T*>(it->second);
  }
  void Add(const Object* source, Object* copy) { map_[source] = copy; }

 private:
  std::unordered_map<const Object*, Object*> map_;
};

namespace detail {
struct Cloner {
  std::function<Component*(GameObject&)> create;  // null: components of this type are not copied
  std::function<void(const Component&, Component&, const CloneMap&)> copy;
};
void RegisterClonerErased(std::type_index type, Cloner cloner);
}  // namespace detail

// `copy` sets the new component (made with T's default constructor) from the source, while the
// copied tree is built and before anything in it wakes.
template <class T>
void RegisterCloner(std::function<void(const T& from, T& to, const CloneMap& map)> copy) {
  static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
  detail::Cloner c;
  c.create = [](GameObject& go) -> Component* {
    if constexpr (std::is_same_v<T, RectTransform>) {
      return RectTransform::On(&go);
    } else {
      return go.AddComponent<T>();
    }
  };
  c.copy = [copy = std::move(copy)](const Component& from, Component& to, const CloneMap& map) {
    copy(static_cast<const T&>(from), static_cast<T&>(to), map);
  };
  detail::RegisterClonerErased(std::type_index(typeid(T)), std::move(c));
}
// Components of T are state of one instance (a running effect) and are left out silently.
template <class T>
void SkipOnClone() {
  detail::RegisterClonerErased(std::type_index(typeid(T)), detail::Cloner{});
}

// Copies `source` and its subtree under `parent`. The copy's root is active whatever the
// source's own flag (prototypes are usually kept inactive); its descendants keep theirs. The copy
// wakes after it is complete, as an instantiated template does. Null for a null source.
GameObject* CloneTree(const GameObject* source, Transform* parent = nullptr);
// A template that copies the prototype while it lives (and builds nothing once it is gone).
Template CloneTemplate(const GameObject* prototype);

}  // namespace orv::ui::kit
