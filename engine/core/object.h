#pragma once
// Base of every engine object (game objects, transforms, components) and the weak handle Ref<T>.
//
// Every object owns a slot in a handle table; a slot carries a generation that changes when the
// object is deleted, so a Ref taken earlier resolves to null afterwards. A Ref is two 32-bit
// integers: copying is free and resolving is one bounds check and one compare. Main thread only.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace orv {

class Object;

namespace detail {
struct HandleSlot {
  Object* ptr = nullptr;
  std::uint32_t gen = 1;
};
// The table's slots as Ref reads them (object.cpp owns the table and keeps these two current).
// Plain constant-initialised globals: resolving is a bounds check and a compare, with no guard of
// a function-local static and no call. Index 0 is never handed out and its slot holds no object,
// so a zero-initialised Ref is null. Never freed: a Ref resolved during static destruction must
// still find a table.
inline constinit HandleSlot* handle_slots = nullptr;
inline constinit std::uint32_t handle_slot_count = 0;
inline Object* ResolveHandle(std::uint32_t index, std::uint32_t gen) {
  if (index >= handle_slot_count) return nullptr;
  const HandleSlot& s = handle_slots[index];
  return s.gen == gen ? s.ptr : nullptr;
}
}  // namespace detail

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::uint32_t handleIndex() const { return handle_index_; }
  std::uint32_t handleGeneration() const { return handle_gen_; }
  // A per-object id, unique among the objects alive at the same time.
  std::uint64_t instanceId() const {
    return (static_cast<std::uint64_t>(handle_gen_) << 32) | handle_index_;
  }

 protected:
  // Makes every Ref to this object read as gone before the object is actually deleted.
  void ReleaseHandle();

 private:
  std::uint32_t handle_index_ = 0;
  std::uint32_t handle_gen_ = 0;
};

// Weak, liveness-checked handle. Converts from T* and from Ref<Derived>.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) {             // NOLINT: taking a handle from a pointer is the usual way
    if (p) {
      const Object* o = p;
      index_ = o->handleIndex();
      gen_ = o->handleGeneration();
    }
  }
  template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>)
  Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

  T* get() const {
    static_assert(std::is_base_of_v<Object, std::remove_const_t<T>>, "Ref<T> needs an engine object");
    return static_cast<T*>(detail::ResolveHandle(index_, gen_));
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool alive() const { return get() != nullptr; }
  void reset() { index_ = gen_ = 0; }

  // Same object (or both empty). A gone object still equals a Ref taken from it.
  template <class U>
  bool operator==(const Ref<U>& o) const {
    return index_ == o.index_ && gen_ == o.gen_;
  }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }

 private:
  template <class U>
  friend class Ref;
  std::uint32_t index_ = 0;
  std::uint32_t gen_ = 0;
};

}  // namespace orv
