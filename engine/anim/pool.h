#pragma once
// Object pools: objects built once from a template, handed out and parked again instead of being
// created and destroyed (pop-up texts, toasts, grid blocks, effects).
//
// A parked object is inactive and sits under the pool's storage parent (or at the scene root).
// Components of a pooled object that derive from Poolable hear when it is taken and returned.
// Returning an object kills the tweens of the object and its children (and the sequences that
// hold them), so nothing started for one use reaches the next. Taking and returning cost O(1)
// in the pool's size. Main thread only.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/signal.h"

namespace orv::anim {

class Poolable {
 public:
  virtual ~Poolable() = default;
  // After the object is placed and activated.
  virtual void OnSpawned() {}
  // Before the object is deactivated and parked.
  virtual void OnDespawned() {}
};

class ObjectPool {
 public:
  // `storage` parents the parked objects (may be null).
  explicit ObjectPool(Template templ, Transform* storage = nullptr);
  ~ObjectPool();  // destroys the parked objects; objects out in the scene stay
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  // Takes a parked object (or builds one) and puts it under `parent` at the world position and z
  // rotation. Null when the template builds nothing.
  GameObject* Spawn(Vec3 position, float rotation_z, Transform* parent = nullptr);
  // Under `parent` at the template's local placement (a reused object is put back there too).
  GameObject* Spawn(Transform* parent = nullptr);
  template <class T>
  T* SpawnAs(Vec3 position, float rotation_z, Transform* parent = nullptr) {
    GameObject* go = Spawn(position, rotation_z, parent);
    return go ? go->GetComponent<T>() : nullptr;
  }

  // Parks an object handed out by this pool. False for foreign, parked or destroyed objects.
  bool Despawn(GameObject* object);
  // Parks it `delay` seconds of scaled time later, unless it was parked (and maybe handed out
  // again) or destroyed in between.
  void Despawn(GameObject* object, float delay);
  void DespawnAll();

  // Builds objects up to `count` parked ones.
  void Prewarm(int count);
  // Destroys the parked objects.
  void ClearParked();

  int CountActive() const;
  int CountParked() const;
  bool Owns(const GameObject* object) const;

  // Called after the Poolable hooks.
  Signal<GameObject*> spawned;
  Signal<GameObject*> despawned;

 private:
  struct Entry {
    Ref<GameObject> object;
    std::uint64_t id = 0;  // the object's instance id, its key in index_
    bool out = false;
    std::uint32_t generation = 0;
    // The local placement the template gave it, restored on reuse.
    Vec3 local_position{};
    float local_rotation_z = 0;
    Vec3 local_scale{1, 1, 1};
  };
  std::uint32_t Add(GameObject* built);
  Entry* Find(const GameObject* object);
  const Entry* Find(const GameObject* object) const;
  GameObject* Take(Transform* parent, bool place, Vec3 position, float rotation_z);
  // Forgets the entries whose objects are gone.
  void Sweep();
  void Drop(std::uint32_t index);

  Template template_;
  Ref<Transform> storage_;
  std::vector<Entry> entries_;  // slots; an empty object marks a free slot
  std::vector<std::uint32_t> free_slots_;
  std::vector<std::uint32_t> parked_;  // entries to hand out next, the last first
  std::unordered_map<std::uint64_t, std::uint32_t> index_;
  std::size_t sweep_at_ = 64;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orv::anim
