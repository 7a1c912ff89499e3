/*
 * Keeps each scene's ordered list of root objects, and carries out loading, unloading and
 * switching of scenes on the shared World state. SceneManager calls check their arguments, then
 * either act at once or queue a PendingOp. SceneStep takes queued operations in order and hands
 * them to ActivateLoad or UnloadNow, which destroy and build objects and emit the scene signals. A
 * scene takes part in lookups and object creation only while it is in the loaded list with its
 * flag set, so code that changes one must keep the other in step.
 */
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/platform/log.h"

namespace orv {

using detail::World;

// ---------------------------------------------------------------- root list

void Scene::CloseHoles() const {
  // Compacts in place: the write position never passes the read position, so order is kept. Each
  // object's slot must follow its move: [A, null, C] becomes [A, C] and C's slot goes from 2 to 1.
  std::uint32_t out = 0;
  for (GameObject* go : roots_) {
    if (!go) continue;
    go->transform_.slot_ = out;
    roots_[out++] = go;
  }
  roots_.resize(out);
  holes_ = 0;
}

// The slot is the raw vector position, holes included. The object must already be off its former
// list, because its old slot and scene are overwritten here.
void Scene::AddRoot(GameObject* go) {
  go->transform_.slot_ = static_cast<std::uint32_t>(roots_.size());
  roots_.push_back(go);
  go->scene_ = this;
}

// Removing from the middle leaves a null instead of shifting later objects, so their slots stay
// right. From [A, B, C], removing B gives [A, null, C] with one hole; removing C then pops both C
// and the null, leaving [A] and no holes.
void Scene::RemoveRoot(GameObject* go) {
  std::uint32_t slot = go->transform_.slot_;
  // The stored slot is only trusted if it really holds this object; otherwise the list is
  // compacted and searched, and an object not found is left untouched.
  if (slot >= roots_.size() || roots_[slot] != go) {
    CloseHoles();
    auto it = std::find(roots_.begin(), roots_.end(), go);
    if (it == roots_.end()) return;
    slot = static_cast<std::uint32_t>(it - roots_.begin());
  }
  if (slot + 1 == roots_.size()) {
    roots_.pop_back();
    // Holes left at the end close at once, so destroying from the back never compacts.
    while (!roots_.empty() && !roots_.back()) {
      roots_.pop_back();
      --holes_;
    }
  } else {
    roots_[slot] = nullptr;
    ++holes_;
  }
  if (go->scene_ == this) go->scene_ = nullptr;
}

namespace detail {

// The scene starts out unloaded and outside the loaded list. all_scenes owns it, which lets the
// rest of the code pass raw pointers around.
Scene* World::NewScene(std::string name) {
  auto s = std::make_unique<Scene>();
  s->name_ = std::move(name);
  s->handle_ = next_scene_handle++;
  Scene* raw = s.get();
  all_scenes.push_back(std::move(s));
  return raw;
}

// Falls back to the oldest loaded scene, then to a new empty one. No signal is emitted for the
// switch, so a caller that needs one emits it itself, as SceneStep does.
Scene* World::EnsureActive() {
  if (active && active->loaded_) return active;
  if (!loaded.empty()) {
    active = loaded.front();
    return active;
  }
  Scene* s = NewScene("Untitled");
  s->loaded_ = true;
  loaded.push_back(s);
  active = s;
  return s;
}

Scene* World::CreationTarget() { return build_target ? build_target : EnsureActive(); }

// Created on first use and never put in the loaded list, which is why single loads, scene counts
// and name lookups pass over it.
Scene* World::Persistent() {
  if (!persistent) {
    persistent = NewScene("DontDestroyOnLoad");
    persistent->loaded_ = true;
    persistent->persistent_ = true;
  }
  return persistent;
}

void World::UnloadNow(Scene* scene) {
  // Leaving the list and clearing the flag come before any destruction, so EnsureActive can no
  // longer pick this scene for objects made by handlers.
  loaded.erase(std::remove(loaded.begin(), loaded.end(), scene), loaded.end());
  scene->loaded_ = false;
  // OnDestroy may create objects; with the scene unloaded they land in the active scene, but a
  // handler that keeps creating them here must not keep this loop alive forever.
  for (int guard = 0; scene->rootCount() > 0 && guard < 1000; ++guard) {
    const std::vector<GameObject*>& now = scene->Roots();
    // Destroying one root can change the root list or delete other roots. The copy keeps the
    // iteration valid, and a Ref to an object already gone resolves to null and is skipped.
    std::vector<Ref<GameObject>> roots(now.begin(), now.end());
    for (auto& r : roots)
      if (GameObject* go = r.get()) DestroyObjectNow(go);
  }
  if (active == scene) active = nullptr;
  SceneManager::sceneUnloaded.Emit(scene);
}

void World::ActivateLoad(Scene* scene, const SceneBuilder& builder, LoadSceneMode mode) {
  // Read before the unloads, since UnloadNow clears the active scene and the signal still has to
  // report the old one.
  Scene* previous = active;
  Scene* saved_target = build_target;
  // Objects made by OnDestroy handlers during the unload go to the new scene, not a dying one.
  build_target = scene;
  if (mode == LoadSceneMode::Single) {
    // UnloadNow erases from the loaded list, so the loop needs its own copy.
    std::vector<Scene*> old = loaded;
    for (Scene* s : old) UnloadNow(s);
  }
  scene->loaded_ = true;
  loaded.push_back(scene);
  BeginConstruct();
  if (builder) Guarded("scene builder", [&] { builder(*scene); });
  EndConstruct();
  build_target = saved_target;
  // An additive load becomes active only when no scene is.
  if (mode == LoadSceneMode::Single || !active) {
    active = scene;
    SceneManager::activeSceneChanged.Emit(previous, scene);
  }
  SceneManager::sceneLoaded.Emit(scene, mode);
}

// Runs every operation that is due, not just one. A request made in frame 7 is left alone while
// the frame is 7 and becomes due in frame 8.
void World::SceneStep() {
  while (!ops.empty()) {
    PendingOp& head = ops.front();
    if (head.requested_frame >= frame) break;  // requested during this frame
    if (head.kind == PendingOp::Load) {
      if (head.op->progress_ < 0.9f) head.op->progress_ = 0.9f;
      if (!head.op->allowSceneActivation) break;  // held: later operations wait behind it
    }
    // Taken off the queue before it runs: callbacks may queue more operations, and the head
    // reference ends with the pop.
    PendingOp p = std::move(head);
    ops.pop_front();
    switch (p.kind) {
      case PendingOp::Load:
        ActivateLoad(p.scene, p.builder, p.mode);
        break;
      case PendingOp::Unload:
        // An earlier single load may already have unloaded this scene; the operation then
        // completes without doing anything.
        if (p.scene->loaded_) {
          bool was_active = active == p.scene;
          UnloadNow(p.scene);
          if (was_active) {
            Scene* next = EnsureActive();
            SceneManager::activeSceneChanged.Emit(p.scene, next);
          }
        }
        break;
      case PendingOp::Assets:
        break;
    }
    // State is set before the signal so that listeners see a finished operation.
    p.op->progress_ = 1.0f;
    p.op->done_ = true;
    p.op->completed.Emit(*p.op);
  }
}

void World::DestroyAllScenes() {
  std::vector<Scene*> scenes = loaded;
  if (persistent) scenes.push_back(persistent);
  for (Scene* s : scenes) {
    for (int guard = 0; s->rootCount() > 0 && guard < 1000; ++guard) {
      const std::vector<GameObject*>& now = s->Roots();
      std::vector<Ref<GameObject>> roots(now.begin(), now.end());
      for (auto& r : roots)
        if (GameObject* go = r.get()) DestroyObjectNow(go);
    }
    s->loaded_ = false;
  }
  // An OnDestroy after its scene's turn (a later scene's, the persistent one's) makes its objects
  // in a scene already emptied: the first loaded one stays the creation target until the list is
  // cleared. They go as well, or they would outlive the teardown and a reset after it.
  auto first_with_roots = [this]() -> Scene* {
    // Reads the live list rather than the copy above, so scenes that handlers added meanwhile are
    // found too.
    for (Scene* s : loaded)
      if (s->rootCount() > 0) return s;
    return persistent && persistent->rootCount() > 0 ? persistent : nullptr;
  };
  for (int guard = 0; guard < 1000; ++guard) {
    Scene* s = first_with_roots();
    if (!s) break;
    const std::vector<GameObject*>& now = s->Roots();
    std::vector<Ref<GameObject>> roots(now.begin(), now.end());
    for (auto& r : roots)
      if (GameObject* go = r.get()) DestroyObjectNow(go);
    s->loaded_ = false;
  }
  loaded.clear();
  active = nullptr;
}

}  // namespace detail

void SceneManager::Register(std::string name, SceneBuilder builder) {
  World::Get().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::IsRegistered(std::string_view name) {
  auto& b = World::Get().builders;
  return b.find(name) != b.end();
}

namespace {
const SceneBuilder* FindBuilder(std::string_view name) {
  auto& b = World::Get().builders;
  auto it = b.find(name);
  if (it == b.end()) {
    log::Error("SceneManager", "scene \"" + std::string(name) + "\" is not registered");
    return nullptr;
  }
  return &it->second;
}
}  // namespace

Scene* SceneManager::LoadScene(std::string_view name, LoadSceneMode mode) {
  const SceneBuilder* builder = FindBuilder(name);
  if (!builder) return nullptr;
  World& w = World::Get();
  Scene* scene = w.NewScene(std::string(name));
  // Inside a frame the returned scene is still empty and reports not loaded; only its builder,
  // copied here, is kept for later.
  if (w.phase != Engine::Phase::Idle) {
    World::PendingOp p;
    p.kind = World::PendingOp::Load;
    p.op = std::make_shared<AsyncOperation>();
    p.op->scene_ = scene;
    p.builder = *builder;
    p.mode = mode;
    p.scene = scene;
    w.end_of_frame_loads.push_back(std::move(p));
    return scene;
  }
  w.ActivateLoad(scene, *builder, mode);
  return scene;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode) {
  const SceneBuilder* builder = FindBuilder(name);
  if (!builder) return nullptr;
  World& w = World::Get();
  World::PendingOp p;
  p.kind = World::PendingOp::Load;
  p.op = std::make_shared<AsyncOperation>();
  p.scene = w.NewScene(std::string(name));
  p.op->scene_ = p.scene;
  // The builder is copied, so registering the name again does not affect a load already queued.
  p.builder = *builder;
  p.mode = mode;
  p.requested_frame = w.frame;
  auto op = p.op;
  w.ops.push_back(std::move(p));
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(Scene* scene) {
  World& w = World::Get();
  if (!scene || !scene->isLoaded() || scene->isPersistent()) {
    log::Warn("SceneManager", "UnloadSceneAsync: the scene is not loaded");
    return nullptr;
  }
  int pending_unloads = 0;
  for (auto& p : w.ops)
    if (p.kind == World::PendingOp::Unload && p.scene && p.scene->isLoaded()) ++pending_unloads;
  // Unloads still waiting count as done. With three scenes loaded and one unload queued, 3 - 1 = 2
  // allows another; with two queued, 3 - 2 = 1 refuses it.
  if (static_cast<int>(w.loaded.size()) - pending_unloads <= 1) {
    log::Warn("SceneManager", "UnloadSceneAsync: the last loaded scene cannot be unloaded");
    return nullptr;
  }
  World::PendingOp p;
  p.kind = World::PendingOp::Unload;
  p.op = std::make_shared<AsyncOperation>();
  p.op->scene_ = scene;
  p.scene = scene;
  p.requested_frame = w.frame;
  auto op = p.op;
  w.ops.push_back(std::move(p));
  return op;
}

std::shared_ptr<AsyncOperation> SceneManager::UnloadSceneAsync(std::string_view name) {
  return UnloadSceneAsync(GetSceneByName(name));
}

Scene* SceneManager::CreateScene(std::string name) {
  World& w = World::Get();
  if (GetSceneByName(name)) {
    log::Error("SceneManager", "CreateScene: a loaded scene is already named \"" + name + "\"");
    return nullptr;
  }
  Scene* s = w.NewScene(std::move(name));
  s->loaded_ = true;
  w.loaded.push_back(s);
  return s;
}

bool SceneManager::SetActiveScene(Scene* scene) {
  World& w = World::Get();
  if (!scene || !scene->isLoaded() || scene->isPersistent()) return false;
  // Choosing the scene that is already active succeeds without a signal.
  if (w.active == scene) return true;
  Scene* previous = w.active;
  w.active = scene;
  activeSceneChanged.Emit(previous, scene);
  return true;
}

Scene* SceneManager::GetActiveScene() { return World::Get().EnsureActive(); }

int SceneManager::sceneCount() {
  World& w = World::Get();
  // Makes sure a scene exists first, so the count is at least one.
  w.EnsureActive();
  return static_cast<int>(w.loaded.size());
}

Scene* SceneManager::GetSceneAt(int index) {
  World& w = World::Get();
  w.EnsureActive();
  if (index < 0 || index >= static_cast<int>(w.loaded.size())) return nullptr;
  return w.loaded[static_cast<size_t>(index)];
}

// Loads do not check for duplicate names; when several loaded scenes share one, the earliest
// loaded is returned.
Scene* SceneManager::GetSceneByName(std::string_view name) {
  for (Scene* s : World::Get().loaded)
    if (s->name() == name) return s;
  return nullptr;
}

Scene* SceneManager::persistentScene() { return World::Get().Persistent(); }

void SceneManager::MoveGameObjectToScene(GameObject* object, Scene* scene) {
  if (!object || !scene || !scene->isLoaded()) return;
  if (object->transform()->parent()) {
    log::Warn("SceneManager", "MoveGameObjectToScene only moves root objects");
    return;
  }
  if (object->scene() == scene) return;
  World& w = World::Get();
  // Detaching must come first, as removal relies on the slot and scene that AddRoot replaces.
  w.DetachFromParentOrScene(object);
  scene->AddRoot(object);
}

// Shares the queue with scene operations, so a load held before activation delays its completion
// too.
std::shared_ptr<AsyncOperation> UnloadUnusedAssets() {
  World& w = World::Get();
  World::PendingOp p;
  p.kind = World::PendingOp::Assets;
  p.op = std::make_shared<AsyncOperation>();
  p.requested_frame = w.frame;
  auto op = p.op;
  w.ops.push_back(std::move(p));
  return op;
}

}  // namespace orv
