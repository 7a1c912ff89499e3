#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/world.h"

namespace orv {

using detail::RoutineTask;
using detail::WaitKind;
using detail::World;

namespace {
// Accumulated frame steps are not exact multiples of the waits they are compared with.
constexpr double kTimeEpsilon = 1e-6;

RoutineTask* TaskOf(Routine::Handle h) { return h.promise().task; }

void SuspendOn(Routine::Handle h, WaitKind kind) {
  RoutineTask* t = TaskOf(h);
  if (!t) return;
  World& w = World::Get();
  t->leaf = h;
  t->kind = kind;
  t->frame = w.frame;
  t->eof_epoch = w.eof_epoch;
}
}  // namespace

// ---------------------------------------------------------------- coroutine plumbing

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  RoutineTask* t = p.task;
  if (p.continuation && t && !t->failed) {
    t->leaf = p.continuation;
    return p.continuation;
  }
  if (t) t->finished = true;
  return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
  detail::ReportException("routine", std::current_exception());
  if (task) task->failed = true;
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
  RoutineTask* t = TaskOf(parent);
  child.promise().task = t;
  child.promise().continuation = parent;
  if (t) t->leaf = child;
  return child;  // the nested routine starts at once
}

void NextFrame::await_suspend(Routine::Handle h) const noexcept { SuspendOn(h, WaitKind::NextFrame); }

void WaitSeconds::await_suspend(Routine::Handle h) const noexcept {
  SuspendOn(h, WaitKind::Seconds);
  if (RoutineTask* t = TaskOf(h)) t->until = World::Get().time + seconds;
}

void WaitSecondsRealtime::await_suspend(Routine::Handle h) const noexcept {
  SuspendOn(h, WaitKind::Realtime);
  if (RoutineTask* t = TaskOf(h)) t->until = World::Get().realtime + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  SuspendOn(h, WaitKind::Until);
  if (RoutineTask* t = TaskOf(h)) t->predicate = predicate;
}

void WaitWhile::await_suspend(Routine::Handle h) {
  SuspendOn(h, WaitKind::While);
  if (RoutineTask* t = TaskOf(h)) t->predicate = predicate;
}

void EndOfFrame::await_suspend(Routine::Handle h) const noexcept { SuspendOn(h, WaitKind::EndOfFrame); }

bool WaitForRoutine::await_ready() const noexcept { return !routines::IsRunning(routine); }

void WaitForRoutine::await_suspend(Routine::Handle h) const {
  SuspendOn(h, WaitKind::ForRoutine);
  if (RoutineTask* t = TaskOf(h)) t->awaited = routine;
}

// ---------------------------------------------------------------- scheduler

namespace detail {

RoutineHandle World::StartRoutine(Routine routine, Component* owner) {
  if (!routine.valid() || routine.done()) return {};
  auto task = std::make_unique<RoutineTask>();
  RoutineTask* t = task.get();
  t->id = ++next_routine_id;
  t->owner = owner;
  if (owner) {
    t->owner_next = owner->routines_;
    if (owner->routines_) owner->routines_->owner_prev = t;
    owner->routines_ = t;
  }
  t->root = std::move(routine);
  t->root.handle().promise().task = t;
  t->leaf = t->root.handle();
  t->frame = frame;
  tasks.push_back(std::move(task));
  RoutineHandle handle{t->id};
  Resume(t);
  return handle;
}

RoutineTask* World::FindTask(std::uint64_t id) {
  if (id == 0) return nullptr;
  // Ids grow with the list (compaction keeps the order), so a binary search finds it.
  auto it = std::lower_bound(tasks.begin(), tasks.end(), id,
                             [](const std::unique_ptr<RoutineTask>& t, std::uint64_t v) { return t->id < v; });
  if (it == tasks.end() || (*it)->id != id || (*it)->dead) return nullptr;
  return it->get();
}

void World::Resume(RoutineTask* t) {
  if (t->dead || t->running) return;
  t->kind = WaitKind::None;
  t->running = true;
  std::coroutine_handle<> leaf = t->leaf;
  leaf.resume();
  t->running = false;
  if (t->finished || t->failed || t->stop_requested) Kill(t);
}


void World::Kill(RoutineTask* t) {
  if (t->dead) return;
  // Off its owner's list at once: the owner may be deleted before a running routine gets back.
  if (Component* owner = t->owner) {
    if (t->owner_prev) {
      t->owner_prev->owner_next = t->owner_next;
    } else {
      owner->routines_ = t->owner_next;
    }
    if (t->owner_next) t->owner_next->owner_prev = t->owner_prev;
    t->owner_prev = t->owner_next = nullptr;
    t->owner = nullptr;
  }
  if (t->running) {  // stopped from inside its own body: ends at its next wait
    t->stop_requested = true;
    return;
  }
  t->dead = true;
  ++dead_tasks;
  t->predicate = nullptr;
  // Destroying the outermost frame destroys the nested ones it holds.
  Routine doomed = std::move(t->root);
  (void)doomed;
  CompactTasks();
}

void World::StopOwnedRoutines(Component* owner) {
  // Only the owner's own list: the cost does not grow with other components' routines. Kill
  // unlinks first, so this ends even if a routine's frame starts another while being destroyed.
  while (RoutineTask* t = owner->routines_) Kill(t);
}

void World::StopAllTasks() {
  ++routine_iterating;
  for (size_t i = 0; i < tasks.size(); ++i) Kill(tasks[i].get());
  --routine_iterating;
  CompactTasks(true);
}

void World::CompactTasks(bool force) {
  if (routine_iterating > 0 || dead_tasks == 0) return;
  // Dead tasks are cheap to skip; erasing them one by one would cost the whole list each time.
  if (!force && dead_tasks * 2 < tasks.size() + 64) return;
  std::erase_if(tasks, [](const std::unique_ptr<RoutineTask>& t) { return t->dead; });
  dead_tasks = 0;
}

bool World::TaskReady(const RoutineTask& t) const {
  if (t.frame >= frame) return false;  // a wait begun this frame is tested from the next one
  switch (t.kind) {
    case WaitKind::NextFrame:
      return true;
    case WaitKind::Seconds:
      return time + kTimeEpsilon >= t.until;
    case WaitKind::Realtime:
      return realtime + kTimeEpsilon >= t.until;
    case WaitKind::Until:
      return !t.predicate || t.predicate();
    case WaitKind::While:
      return !t.predicate || !t.predicate();
    case WaitKind::ForRoutine:
      return !routines::IsRunning(t.awaited);
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  return false;
}

void World::RunRoutinePhase() {
  ++routine_iterating;
  const size_t n = tasks.size();  // routines started during this pass wait for the next frame
  for (size_t i = 0; i < n && i < tasks.size(); ++i) {
    RoutineTask* t = tasks[i].get();
    if (t->dead || t->running) continue;
    bool ready = false;
    Guarded("routine wait condition", [&] { ready = TaskReady(*t); });
    if (ready && !t->dead) Resume(t);
  }
  --routine_iterating;
  CompactTasks(true);  // this pass walked the whole list anyway
}

void World::RunEndOfFramePhase() {
  const std::uint64_t epoch = eof_epoch++;
  ++routine_iterating;
  const size_t n = tasks.size();
  for (size_t i = 0; i < n && i < tasks.size(); ++i) {
    RoutineTask* t = tasks[i].get();
    if (t->dead || t->running || t->kind != WaitKind::EndOfFrame || t->eof_epoch > epoch) continue;
    Resume(t);
  }
  --routine_iterating;
  CompactTasks();
}

}  // namespace detail

namespace routines {
RoutineHandle Start(Routine routine) { return World::Get().StartRoutine(std::move(routine), nullptr); }
void Stop(RoutineHandle handle) {
  World& w = World::Get();
  if (RoutineTask* t = w.FindTask(handle.id)) w.Kill(t);
}
bool IsRunning(RoutineHandle handle) { return World::Get().FindTask(handle.id) != nullptr; }
std::size_t Count() {
  const World& w = World::Get();
  return w.tasks.size() - w.dead_tasks;
}
}  // namespace routines

}  // namespace orv
