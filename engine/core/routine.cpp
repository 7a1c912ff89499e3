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
  // Ids grow with the list, so a binary search finds it.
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
  if (t->running) {  // stopped from inside its own body: ends at its next wait
    t->stop_requested = true;
    return;
  }
  t->dead = true;
  t->owner = nullptr;
  t->predicate = nullptr;
  // Destroying the outermost frame destroys the nested ones it holds.
  Routine doomed = std::move(t->root);
  (void)doomed;
  CompactTasks();
}

void World::StopRoutines(Component* owner) {
  if (!owner) return;
  ++routine_iterating;
  for (size_t i = 0; i < tasks.size(); ++i) {
    RoutineTask* t = tasks[i].get();
    if (!t->dead && t->owner == owner) Kill(t);
  }
  --routine_iterating;
  CompactTasks();
}

void World::StopAllTasks() {
  ++routine_iterating;
  for (size_t i = 0; i < tasks.size(); ++i) Kill(tasks[i].get());
  --routine_iterating;
  CompactTasks();
}

void World::CompactTasks() {
  if (routine_iterating > 0) return;
  std::erase_if(tasks, [](const std::unique_ptr<RoutineTask>& t) { return t->dead; });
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
  CompactTasks();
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
  std::size_t n = 0;
  for (const auto& t : World::Get().tasks)
    if (!t->dead) ++n;
  return n;
}
}  // namespace routines

}  // namespace orv
