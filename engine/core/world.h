#pragma once
// Internal state of the engine core: one world per process, main thread only. Not for use outside
// engine/core.
#include <coroutine>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace orv::detail {

// Refs to a list's members taken before calling out (a callback may change the list), kept on one
// stack so that walking a tree to enable, disable or destroy it allocates nothing per object.
template <class T>
class RefStack {
 public:
  // One list's refs, on top of the stack while it is in scope (frames nest as calls do).
  class Frame {
   public:
    template <class Range, class Get>
    Frame(RefStack& stack, const Range& range, Get get) : stack_(stack), begin_(stack.refs_.size()) {
      for (const auto& x : range) stack.refs_.emplace_back(get(x));
      size_ = stack.refs_.size() - begin_;
    }
    ~Frame() { stack_.refs_.resize(begin_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    std::size_t size() const { return size_; }
    // Read by index each time: a nested frame may have moved the stack's storage.
    T* operator[](std::size_t i) const { return stack_.refs_[begin_ + i].get(); }

   private:
    RefStack& stack_;
    std::size_t begin_;
    std::size_t size_;
  };

 private:
  std::vector<Ref<T>> refs_;
};

enum class WaitKind { None, NextFrame, Seconds, Realtime, Until, While, EndOfFrame, ForRoutine };

struct RoutineTask {
  std::uint64_t id = 0;
  Component* owner = nullptr;  // routines are stopped before their owner is deleted
  RoutineTask* owner_prev = nullptr;  // the owner's list of its routines
  RoutineTask* owner_next = nullptr;
  Routine root;
  std::coroutine_handle<> leaf;  // the innermost suspended routine, resumed next
  WaitKind kind = WaitKind::None;
  double until = 0;
  std::function<bool()> predicate;
  RoutineHandle awaited;
  std::int64_t frame = 0;        // frame in which the current wait began
  std::uint64_t eof_epoch = 0;   // end-of-frame pass that may resume it
  bool running = false;
  bool finished = false;
  bool failed = false;
  bool stop_requested = false;
  bool dead = false;
};

class World {
 public:
  static World& Get();

  // ---- time
  double time = 0, unscaled_time = 0, realtime = 0;
  float delta = 0, unscaled_delta = 0;
  float time_scale = 1, max_delta = Time::kDefaultMaximumDeltaTime;
  std::int64_t frame = 0;
  Engine::Phase phase = Engine::Phase::Idle;
  FrameCpu last_cpu;

  // ---- application
  bool app_paused = false, app_focused = true, quit_requested = false, quit_notified = false;

  // ---- components
  std::vector<Component*> components;  // creation order, null gaps until compaction
  // Beside `components`, index for index: while the component is enabled and started, the calls
  // its class takes (kCallsUpdate, kCallsLateUpdate), else 0. The frame's walks read this dense
  // array and touch only those components, not the disabled or inactive ones (most of a built
  // UI) nor those whose class leaves Update and LateUpdate empty.
  std::vector<std::uint8_t> updating;
  // Beside `components` as well: each entry's handle index. With `registry_slots` (a registered
  // component's position by its handle index) closing the gaps rewrites positions in these two
  // tables and never touches a component: after a big teardown a compaction would otherwise miss
  // the cache once for every live component.
  std::vector<std::uint32_t> component_handles;
  std::vector<std::uint32_t> registry_slots;
  std::size_t component_gaps = 0;
  int iterating = 0;                   // loops over `components` in progress
  std::vector<Ref<Component>> pending_start;
  int construct_depth = 0;
  std::vector<Ref<Component>> construct_pending;

  RefStack<Component> component_refs;
  RefStack<GameObject> object_refs;
  // The object's components as they are now.
  RefStack<Component>::Frame Snapshot(const GameObject* go);
  // The object's children as they are now.
  RefStack<GameObject>::Frame Children(const GameObject* go);
  void Register(Component* c);
  void Unregister(Component* c);
  // Where `c` is in `components`, or components.size() when it is not registered.
  std::size_t RegistryIndex(const Component* c) const;
  // Closes the registry's gaps once they are a good share of it, so a destroy costs O(1)
  // amortised; `force` closes any.
  void CompactIfIdle(bool force = false);
  void SyncUpdating(const Component* c);

  // Awake + OnEnable for a component that may run them now.
  void Wake(Component* c);
  void Enable(Component* c);
  void Disable(Component* c);
  void ActivateComponents(GameObject* go);
  void DeactivateComponents(GameObject* go);
  void SetHierarchyActive(GameObject* go, bool active);
  void BeginConstruct() { ++construct_depth; }
  void EndConstruct();
  void NotifyParentChanged(GameObject* go);
  void NotifyChildrenChanged(GameObject* go);

  // ---- destruction
  struct Delayed {
    Ref<GameObject> object;
    Ref<Component> component;
    double due;
    std::int64_t due_frame = 0;  // and not before the end of this frame (Retire)
  };
  std::vector<Ref<GameObject>> destroy_objects;
  std::vector<Ref<Component>> destroy_components;
  std::vector<Delayed> delayed_destroys;

  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void RunDestroyCallbacks(GameObject* go);
  void RunDestroyCallbacks(Component* c);
  void DeleteTree(GameObject* go);
  void ProcessDestroys();
  void DetachFromParentOrScene(GameObject* go);

  // ---- scenes
  struct PendingOp {
    enum Kind { Load, Unload, Assets } kind = Load;
    std::shared_ptr<AsyncOperation> op;
    SceneBuilder builder;
    LoadSceneMode mode = LoadSceneMode::Single;
    Scene* scene = nullptr;
    std::int64_t requested_frame = 0;
  };
  std::map<std::string, SceneBuilder, std::less<>> builders;
  std::vector<std::unique_ptr<Scene>> all_scenes;  // kept until Reset so Scene* never dangles
  std::vector<Scene*> loaded;
  Scene* persistent = nullptr;
  Scene* active = nullptr;
  Scene* build_target = nullptr;
  std::deque<PendingOp> ops;
  std::vector<PendingOp> end_of_frame_loads;
  int next_scene_handle = 1;

  Scene* NewScene(std::string name);
  Scene* EnsureActive();
  Scene* CreationTarget();
  Scene* Persistent();
  void ActivateLoad(Scene* scene, const SceneBuilder& builder, LoadSceneMode mode);
  void UnloadNow(Scene* scene);
  void SceneStep();
  void DestroyAllScenes();

  // ---- routines
  std::vector<std::unique_ptr<RoutineTask>> tasks;  // by id; dead ones until compaction
  std::size_t dead_tasks = 0;
  int routine_iterating = 0;
  std::uint64_t next_routine_id = 0;
  std::uint64_t eof_epoch = 0;

  RoutineHandle StartRoutine(Routine routine, Component* owner);
  RoutineTask* FindTask(std::uint64_t id);
  void Resume(RoutineTask* t);
  void Kill(RoutineTask* t);
  // Most components own no routine: the check is inline so the teardown's walks skip the call.
  void StopRoutines(Component* owner) {
    if (owner && owner->routines_) StopOwnedRoutines(owner);
  }
  void StopOwnedRoutines(Component* owner);
  void StopAllTasks();
  void CompactTasks(bool force = false);
  void RunRoutinePhase();
  void RunEndOfFramePhase();
  bool TaskReady(const RoutineTask& t) const;

  // ---- the frame
  void Tick(double real_dt);
  template <class F>
  void WalkUpdating(std::uint8_t calls, F&& call);
  void RunStarts();
  void ResetAll();

  // ---- engine systems (kept across Reset)
  std::function<void()> animation_system, record_system, render_system;
};


// Runs a callback of game code; an exception is logged and does not stop the frame.
void ReportException(const char* where, const std::exception_ptr& e);
template <class F>
inline void Guarded(const char* where, F&& f) {
  try {
    f();
  } catch (...) {
    ReportException(where, std::current_exception());
  }
}

}  // namespace orv::detail
