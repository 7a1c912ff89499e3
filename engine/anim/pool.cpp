/*
 * Recycles instances of a template: Take hands out a parked object or builds one, and Despawn ends
 * its use and parks it under the storage transform. Entries live in slots that keep their number
 * while the object is known; index_ maps instance ids to slots, parked_ stacks the slots ready for
 * reuse and free_slots_ holds the vacant ones. Hooks, signals and instantiation can run game code
 * that calls back into the pool, so entries are looked up again by slot afterwards. A generation
 * count tells one use of an object from the next.
 */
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

// Only parked objects are destroyed with the pool; those still out stay in the scene.
ObjectPool::~ObjectPool() {
  *alive_ = false;
  ClearParked();
}

ObjectPool::Entry* ObjectPool::Find(const GameObject* object) {
  if (!object) return nullptr;
  auto it = index_.find(object->instanceId());
  if (it == index_.end()) return nullptr;
  Entry& e = entries_[it->second];
  return e.object.get() == object ? &e : nullptr;
}

const ObjectPool::Entry* ObjectPool::Find(const GameObject* object) const {
  return const_cast<ObjectPool*>(this)->Find(object);
}

// Vacates a slot; id 0 marks it as empty. The id must leave index_ before the entry is reset.
// parked_ is not touched, so callers remove the slot from it themselves.
void ObjectPool::Drop(std::uint32_t index) {
  Entry& e = entries_[index];
  index_.erase(e.id);
  e = Entry{};
  free_slots_.push_back(index);
}

void ObjectPool::Sweep() {
  for (std::uint32_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].id != 0 && !entries_[i].object) Drop(i);
  std::erase_if(parked_, [this](std::uint32_t i) { return entries_[i].id == 0; });
  // The threshold doubles with the surviving count, so sweeps stay rare as the pool grows: 100
  // survivors put the next at 200 entries, 30 put it at 64.
  sweep_at_ = std::max<std::size_t>(64, index_.size() * 2);
}

GameObject* ObjectPool::Take(Transform* parent, bool place, Vec3 position, float rotation_z) {
  Entry* entry = nullptr;
  // The newest parked object first; objects destroyed while parked are forgotten on the way.
  while (!parked_.empty()) {
    const std::uint32_t i = parked_.back();
    parked_.pop_back();
    Entry& e = entries_[i];
    if (e.id == 0 || e.out) continue;
    if (!e.object || e.object->destroyPending()) {
      // An object only pending destruction keeps its entry until its reference goes null and a
      // later sweep drops it.
      if (!e.object) Drop(i);
      continue;
    }
    entry = &e;
    break;
  }
  GameObject* go = nullptr;
  std::uint32_t slot = 0;
  if (entry) {
    // Handed out as a fresh one would be: whatever moved or scaled it last time is undone.
    go = entry->object.get();
    slot = static_cast<std::uint32_t>(entry - entries_.data());
    Transform* t = go->transform();
    t->SetParent(parent, false);
    t->SetLocalPositionAndRotation(entry->local_position, entry->local_rotation_z);
    t->setLocalScale(entry->local_scale);
  } else {
    go = Instantiate(template_, parent);
    if (!go) return nullptr;
    slot = Add(go);
  }
  // SetParent and Instantiate run game code, which may have grown the entries.
  Entry& e = entries_[slot];
  // Marked as out before any hook runs, so a hook can already despawn it. The new generation makes
  // delayed despawns from an earlier use stale.
  e.out = true;
  ++e.generation;
  // Placed before activation and the hooks, so they see the final position. Without place, the
  // object keeps the template's local pose under its parent.
  if (place) go->transform()->SetPositionAndRotation(position, rotation_z);
  go->SetActive(true);
  CallHooks(go, true);
  spawned.Emit(go);
  return go;
}

// Call this straight after Instantiate: the local pose recorded here is what Take restores on
// reuse. Sweeping first lets the new entry fill a slot just freed.
std::uint32_t ObjectPool::Add(GameObject* built) {
  if (index_.size() >= sweep_at_) Sweep();
  Entry e;
  e.object = built;
  e.id = built->instanceId();
  const Transform* t = built->transform();
  e.local_position = t->localPosition();
  e.local_rotation_z = t->localRotationZ();
  e.local_scale = t->localScale();
  std::uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
    entries_[slot] = e;
  } else {
    slot = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(e);
  }
  index_[e.id] = slot;
  return slot;
}

GameObject* ObjectPool::Spawn(Vec3 position, float rotation_z, Transform* parent) {
  return Take(parent, true, position, rotation_z);
}

GameObject* ObjectPool::Spawn(Transform* parent) { return Take(parent, false, {}, 0); }

// Returns false for an object that is not the pool's, is already parked or is about to be
// destroyed, so a second call does no harm.
bool ObjectPool::Despawn(GameObject* object) {
  Entry* e = Find(object);
  if (!e || !e->out || !e->object || object->destroyPending()) return false;
  e->out = false;
  const std::uint32_t generation = ++e->generation;
  const std::uint32_t slot = static_cast<std::uint32_t>(e - entries_.data());
  Ref<GameObject> keep = object;
  // The previous use's tweens and sequences end here, before their callbacks can reach the
  // object's next use (a fade-out whose end despawns it again, say).
  Tweens::KillTree(object);
  if (keep) CallHooks(object, false);
  if (keep) despawned.Emit(object);
  // A hook or listener destroyed the object: its use has ended, but there is nothing to park.
  if (!keep) return true;
  // A callback above may have taken it out again.
  Entry& now = entries_[slot];
  if (now.object.get() != object || now.out || now.generation != generation) return true;
  object->SetActive(false);
  object->transform()->SetParent(storage_.get(), false);
  // The slot is pushed last, so a spawn made by the callbacks above cannot be handed this object
  // midway.
  parked_.push_back(slot);
  return true;
}

void ObjectPool::Despawn(GameObject* object, float delay) {
  Entry* e = Find(object);
  if (!e || !e->out) return;
  if (delay <= 0) {
    Despawn(object);
    return;
  }
  // The use is remembered by number. If it is 1 now, an early despawn makes it 2 and the next
  // spawn 3, so the delayed call finds a mismatch and leaves the new use alone.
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
  // Collected first because callbacks may spawn and grow entries_ during the loop. Objects built
  // by those callbacks are not in the list and stay out.
  std::vector<Ref<GameObject>> out;
  for (auto& e : entries_)
    if (e.out && e.object) out.push_back(e.object);
  for (auto& r : out)
    if (r) Despawn(r.get());
}

// Tops the parked stock up to count rather than adding count: 10 with 3 parked builds 7. No spawn
// hooks or signals run for these.
void ObjectPool::Prewarm(int count) {
  for (int need = count - CountParked(); need > 0; --need) {
    GameObject* go = Instantiate(template_, storage_.get());
    if (!go) return;
    const std::uint32_t slot = Add(go);
    go->SetActive(false);
    parked_.push_back(slot);
  }
}

void ObjectPool::ClearParked() {
  for (std::uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.id == 0) continue;
    if (!e.out && e.object) Destroy(e.object.get());
    // Entries of live objects still out are kept, so those can be despawned into the pool later.
    if (!e.out || !e.object) Drop(i);
  }
  parked_.clear();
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
