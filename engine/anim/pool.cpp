#include "engine/anim/pool.h"

#include <algorithm>

#include "engine/anim/tween.h"

namespace orv::anim {
namespace {

void CallHooks(GameObject* go, bool spawned) {
  // Inactive descendants are left out: they are not in play.
  for (Component* c : go->GetComponentsInChildren<Component>(false)) {
    if (auto* p = dynamic_cast<Poolable*>(c)) {
      if (spawned) {
        p->OnSpawned();
      } else {
        p->OnDespawned();
      }
    }
  }
}

}  // namespace

ObjectPool::ObjectPool(Template templ, Transform* storage) : template_(std::move(templ)), storage_(storage) {}

ObjectPool::~ObjectPool() {
  *alive_ = false;
  ClearParked();
}

ObjectPool::Entry* ObjectPool::Find(const GameObject* object) {
  if (!object) return nullptr;
  for (auto& e : entries_)
    if (e.object.get() == object) return &e;
  return nullptr;
}

const ObjectPool::Entry* ObjectPool::Find(const GameObject* object) const {
  return const_cast<ObjectPool*>(this)->Find(object);
}

GameObject* ObjectPool::Take(Transform* parent, bool place, Vec3 position, float rotation_z) {
  std::erase_if(entries_, [](const Entry& e) { return !e.object; });
  Entry* entry = nullptr;
  for (auto& e : entries_) {
    if (!e.out && !e.object->destroyPending()) {
      entry = &e;
      break;
    }
  }
  GameObject* go = nullptr;
  if (entry) {
    // Handed out as a fresh one would be: whatever moved or scaled it last time is undone.
    go = entry->object.get();
    Transform* t = go->transform();
    t->SetParent(parent, false);
    t->SetLocalPositionAndRotation(entry->local_position, entry->local_rotation_z);
    t->setLocalScale(entry->local_scale);
  } else {
    go = Instantiate(template_, parent);
    if (!go) return nullptr;
    entry = &Add(go);
  }
  entry->out = true;
  ++entry->generation;
  if (place) go->transform()->SetPositionAndRotation(position, rotation_z);
  go->SetActive(true);
  CallHooks(go, true);
  spawned.Emit(go);
  return go;
}

ObjectPool::Entry& ObjectPool::Add(GameObject* built) {
  Entry e;
  e.object = built;
  const Transform* t = built->transform();
  e.local_position = t->localPosition();
  e.local_rotation_z = t->localRotationZ();
  e.local_scale = t->localScale();
  entries_.push_back(e);
  return entries_.back();
}

GameObject* ObjectPool::Spawn(Vec3 position, float rotation_z, Transform* parent) {
  return Take(parent, true, position, rotation_z);
}

GameObject* ObjectPool::Spawn(Transform* parent) { return Take(parent, false, {}, 0); }

bool ObjectPool::Despawn(GameObject* object) {
  Entry* e = Find(object);
  if (!e || !e->out || !e->object || object->destroyPending()) return false;
  e->out = false;
  ++e->generation;
  Ref<GameObject> keep = object;
  CallHooks(object, false);
  despawned.Emit(object);
  if (!keep) return true;
  object->SetActive(false);
  object->transform()->SetParent(storage_.get(), false);
  return true;
}

void ObjectPool::Despawn(GameObject* object, float delay) {
  Entry* e = Find(object);
  if (!e || !e->out) return;
  if (delay <= 0) {
    Despawn(object);
    return;
  }
  const std::uint32_t generation = e->generation;
  std::weak_ptr<bool> alive = alive_;
  Ref<GameObject> ref = object;
  DelayedCall(delay, [this, alive, ref, generation] {
    if (alive.expired() || !ref) return;
    Entry* now = Find(ref.get());
    if (now && now->out && now->generation == generation) Despawn(ref.get());
  }).SetTarget(object);
}

void ObjectPool::DespawnAll() {
  std::vector<Ref<GameObject>> out;
  for (auto& e : entries_)
    if (e.out && e.object) out.push_back(e.object);
  for (auto& r : out)
    if (r) Despawn(r.get());
}

void ObjectPool::Prewarm(int count) {
  while (CountParked() < count) {
    GameObject* go = Instantiate(template_, storage_.get());
    if (!go) return;
    Add(go);
    go->SetActive(false);
  }
}

void ObjectPool::ClearParked() {
  for (auto& e : entries_) {
    if (!e.out && e.object) Destroy(e.object.get());
  }
  std::erase_if(entries_, [](const Entry& e) { return !e.out || !e.object; });
}

int ObjectPool::CountActive() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return e.out && e.object && !e.object->destroyPending();
  }));
}

int ObjectPool::CountParked() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) {
    return !e.out && e.object && !e.object->destroyPending();
  }));
}

bool ObjectPool::Owns(const GameObject* object) const { return Find(object) != nullptr; }

}  // namespace orv::anim
