#pragma once
// Copies of a built object tree, for pools whose items are made once by hand (or by the kit) and
// then handed out many times: CloneTemplate(prototype) is a Template an ObjectPool can build from.
//
// A copy repeats the tree's names, tags, layers, active flags and local placement, and every
// component whose type has a cloner: the list of its settings, each declared once (ClonedField)
// with both its copy and its comparison, so the copies' tests check every setting declared.
// Cloners copy settings, not listeners: signal handlers belong to one instance and are connected
// again by whoever spawns it. References between parts of the
// tree (a button's target graphic, a slider's knob, a scroll view's content) point into the copy;
// references to objects outside the tree stay as they are. Components of a type without a cloner
// are left out (with one warning per type). The interface components and the kit's own have
// cloners; a game component registers its own with RegisterCloner.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <type_traits>
#include <unordered_map>
#include <vector>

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

// One setting a copy carries, declared once: how it is copied, and whether two components hold
// the same (what the copies' tests check every declared setting with).
template <class T>
struct ClonedField {
  const char* name;
  std::function<void(const T& from, T& to, const CloneMap& map)> copy;
  std::function<bool(const T& a, const T& b)> same;
};

// A public data member of T (or of a base).
template <class T, class M, class V>
ClonedField<T> Member(const char* name, V M::*member) {
  return {name, [member](const T& a, T& b, const CloneMap&) { b.*member = a.*member; },
          [member](const T& a, const T& b) { return a.*member == b.*member; }};
}
// A getter and its setter.
template <class T, class Get, class Set>
ClonedField<T> Property(const char* name, Get get, Set set) {
  return {name, [get, set](const T& a, T& b, const CloneMap&) { (b.*set)((a.*get)()); },
          [get](const T& a, const T& b) { return (a.*get)() == (b.*get)(); }};
}
// Whether two references point alike: a copy's into its own tree, so to an object of the same name.
template <class P>
bool SameReference(const P* a, const P* b) {
  return (a == nullptr) == (b == nullptr) && (!a || a->gameObject()->name() == b->gameObject()->name());
}
// A reference to a part of the tree, pointed into the copy.
template <class T, class Get, class Set>
ClonedField<T> Reference(const char* name, Get get, Set set) {
  return {name, [get, set](const T& a, T& b, const CloneMap& m) { (b.*set)(m.Remap((a.*get)())); },
          [get](const T& a, const T& b) { return SameReference((a.*get)(), (b.*get)()); }};
}

namespace detail {
struct Cloner {
  std::function<Component*(GameObject&)> create;  // null: components of this type are not copied
  std::function<void(const Component&, Component&, const CloneMap&)> copy;
  std::vector<std::string> fields;
  std::function<std::vector<std::string>(const Component&, const Component&)> differing;
};
void RegisterClonerErased(std::type_index type, Cloner cloner);
}  // namespace detail

// Copies of T carry `fields`, set in their order on the new component (made with T's default
// constructor) while the copied tree is built and before anything in it wakes; `settle` runs after
// them (a layout marked dirty).
template <class T>
void RegisterCloner(std::vector<ClonedField<T>> fields, std::function<void(T&)> settle = {}) {
  static_assert(std::is_base_of_v<Component, T> && std::is_default_constructible_v<T>);
  detail::Cloner c;
  c.create = [](GameObject& go) -> Component* {
    if constexpr (std::is_same_v<T, RectTransform>) {
      return RectTransform::On(&go);
    } else {
      return go.AddComponent<T>();
    }
  };
  for (const ClonedField<T>& f : fields) c.fields.emplace_back(f.name);
  auto shared = std::make_shared<const std::vector<ClonedField<T>>>(std::move(fields));
  c.copy = [shared, settle = std::move(settle)](const Component& from, Component& to, const CloneMap& map) {
    for (const ClonedField<T>& f : *shared) f.copy(static_cast<const T&>(from), static_cast<T&>(to), map);
    if (settle) settle(static_cast<T&>(to));
  };
  c.differing = [shared](const Component& a, const Component& b) {
    std::vector<std::string> names;
    for (const ClonedField<T>& f : *shared)
      if (!f.same(static_cast<const T&>(a), static_cast<const T&>(b))) names.emplace_back(f.name);
    return names;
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

// The settings a copy of `type` carries, in their order (none for a type without a cloner).
std::vector<std::string> ClonedFieldNames(std::type_index type);
// Those of them on which two components of one type differ.
std::vector<std::string> ClonedFieldsDiffering(const Component& a, const Component& b);

}  // namespace orv::ui::kit
