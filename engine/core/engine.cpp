/*
 * Runs the frame and keeps the clocks behind Time. The state lives in the single World that
 * World::Get() returns, and the static functions of Engine, Application and Time mostly read or
 * set it. Tick advances the clocks first, then takes the phases in a fixed order, setting the
 * current phase before each so that callbacks can query it, and ends back at Idle. Pause, focus
 * and quit notices reach components before signal handlers. FixedStepDriver feeds the same Tick
 * with a chosen step in place of a measured one.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/platform/main_thread.h"

namespace orv {

using detail::World;

namespace detail {

// Calls `call` for every component taking `calls`, in creation order. Components added meanwhile
// wait for the next walk; one switched off by an earlier call is skipped (its flag is read just
// before its call). The next component's object is fetched while the current one runs: between
// two frames the rasterizer and the pacing evict it, and the walk is otherwise a chain of misses.
template <class F>
void World::WalkUpdating(std::uint8_t calls, F&& call) {
  // A count and not a flag, so that walks can nest; it is lowered again once the walk is over.
  ++iterating;
  const size_t n = components.size();
  size_t i = 0;
  while (true) {
    while (i < n && !(updating[i] & calls)) ++i;
    if (i >= n) break;
    // The next candidate is looked up before the call so that it can be prefetched during it. The
    // loop head tests its flag again afterwards, because the call may have switched it off.
    size_t next = i + 1;
    while (next < n && !(updating[next] & calls)) ++next;
    if (next < n) {
      const char* ahead = reinterpret_cast<const char*>(components[next]);
      __builtin_prefetch(ahead);
      // Fetches a second stretch 64 bytes on. A prefetch is just a hint and does not fault,
      // whatever the address.
      __builtin_prefetch(ahead + 64);
    }
    call(components[i]);
    i = next;
  }
  --iterating;
}

void World::Tick(double real_dt) {
  // A callback that calls Engine::Tick would otherwise run a second frame inside the first and
  // upset the phase and the clocks. The outer frame carries on.
  if (phase != Engine::Phase::Idle) {
    log::Error("Engine", "Tick called from inside a frame; ignored");
    return;
  }
  Application::isPlaying = true;
  // A bad step becomes 0 and the frame still runs all its phases, without moving the clocks.
  if (!std::isfinite(real_dt) || real_dt < 0) real_dt = 0;

  ++frame;
  realtime += real_dt;
  // Realtime takes the whole step, the other clocks a capped one. With real_dt = 2, max_delta =
  // 0.25 and time_scale = 0.5, realtime gains 2, unscaled time 0.25 and game time 0.125, so a long
  // stall does not become one huge step.
  unscaled_delta = static_cast<float>(std::min(real_dt, static_cast<double>(max_delta)));
  delta = unscaled_delta * time_scale;
  unscaled_time += unscaled_delta;
  time += delta;

  // Read once per frame, so switching the measurement during a frame cannot pair a real clock
  // reading with a start of 0.
  const bool measure = FrameCpu::measure;
  const double cpu_start = measure ? clock::ThreadCpuSeconds() : 0;

  phase = Engine::Phase::Pump;
  Guarded("main-thread work", [] { PumpMainThread(); });

  phase = Engine::Phase::Scenes;
  SceneStep();

  phase = Engine::Phase::Start;
  RunStarts();

  phase = Engine::Phase::Update;
  WalkUpdating(kCallsUpdate, [](Component* c) { Guarded("Update", [c] { c->Update(); }); });

  phase = Engine::Phase::Routines;
  RunRoutinePhase();

  phase = Engine::Phase::Animation;
  if (animation_system) Guarded("animation", [this] { animation_system(); });

  phase = Engine::Phase::LateUpdate;
  WalkUpdating(kCallsLateUpdate, [](Component* c) { Guarded("LateUpdate", [c] { c->LateUpdate(); }); });

  phase = Engine::Phase::EndOfFrame;
  RunEndOfFramePhase();
  ProcessDestroys();
  if (!end_of_frame_loads.empty()) {
    std::vector<PendingOp> loads;
    // Swapping leaves the member list empty, so a load queued while these are activated waits for
    // a later frame and cannot invalidate this loop.
    loads.swap(end_of_frame_loads);
    for (PendingOp& p : loads) {
      ActivateLoad(p.scene, p.builder, p.mode);
      p.op->progress_ = 1.0f;
      // Set after the activation, so code that polls the operation does not see it done before the
      // scene has been activated.
      p.op->done_ = true;
    }
    // A second pass for destroys requested while the scenes were being activated.
    ProcessDestroys();
  }
  CompactIfIdle();

  // Splits the measurement: all work up to here counts as simulation, while the record and render
  // phases together count as render.
  const double cpu_render = measure ? clock::ThreadCpuSeconds() : 0;
  phase = Engine::Phase::Record;
  if (record_system) Guarded("record", [this] { record_system(); });
  phase = Engine::Phase::Render;
  Guarded("render", [] { Engine::beforeRender.Emit(); });
  if (render_system) Guarded("render", [this] { render_system(); });
  Guarded("render", [] { Engine::render.Emit(); });
  phase = Engine::Phase::Idle;
  if (measure) {
    last_cpu.simulation = cpu_render - cpu_start;
    last_cpu.render = clock::ThreadCpuSeconds() - cpu_render;
  } else {
    last_cpu = {};
  }
}

void World::ResetAll() {
  phase = Engine::Phase::Idle;
  // Comes before the lists are cleared, since destroying objects still needs them and may run
  // callbacks that add to them. The system slots are not touched below, so installed systems
  // survive.
  DestroyAllScenes();
  StopAllTasks();
  components.clear();
  updating.clear();
  component_handles.clear();
  component_gaps = 0;
  iterating = 0;
  pending_start.clear();
  construct_depth = 0;
  construct_pending.clear();
  destroy_objects.clear();
  destroy_components.clear();
  delayed_destroys.clear();
  builders.clear();
  ops.clear();
  end_of_frame_loads.clear();
  loaded.clear();
  persistent = nullptr;
  active = nullptr;
  build_target = nullptr;
  all_scenes.clear();
  tasks.clear();
  dead_tasks = 0;
  routine_iterating = 0;
  eof_epoch = 0;

  time = unscaled_time = realtime = 0;
  delta = unscaled_delta = 0;
  time_scale = 1;
  max_delta = Time::kDefaultMaximumDeltaTime;
  frame = 0;
  app_paused = false;
  app_focused = true;
  quit_requested = false;
  quit_notified = false;
}

}  // namespace detail

// ---------------------------------------------------------------- Engine

void Engine::Tick(double real_dt_seconds) { World::Get().Tick(real_dt_seconds); }

namespace {
// The one place that maps a phase to its slot. Null means the phase takes no system, and the three
// functions below each handle that case.
std::function<void()>* SystemSlot(Engine::Phase phase) {
  World& w = World::Get();
  switch (phase) {
    case Engine::Phase::Animation:
      return &w.animation_system;
    case Engine::Phase::Record:
      return &w.record_system;
    case Engine::Phase::Render:
      return &w.render_system;
    default:
      return nullptr;
  }
}
}  // namespace

bool Engine::InstallSystem(Phase phase, std::function<void()> system) {
  std::function<void()>* slot = SystemSlot(phase);
  if (!slot) {
    log::Error("Engine", "InstallSystem: only the animation, record and render phases take a system");
    return false;
  }
  *slot = std::move(system);
  return true;
}

// Refers to the live slot, so a later InstallSystem changes what the caller sees; copy the
// function to keep it. The static empty one gives other phases something valid to refer to.
const std::function<void()>& Engine::System(Phase phase) {
  static const std::function<void()> kNone;
  std::function<void()>* slot = SystemSlot(phase);
  return slot ? *slot : kNone;
}

bool Engine::SystemInstalled(Phase phase) {
  std::function<void()>* slot = SystemSlot(phase);
  return slot && static_cast<bool>(*slot);
}

Engine::Phase Engine::phase() { return World::Get().phase; }

const FrameCpu& Engine::LastFrameCpu() { return World::Get().last_cpu; }

namespace {
template <class F>
void ForEachAwakeActive(F&& f) {
  World& w = World::Get();
  ++w.iterating;
  // n is fixed at the start so that components added by a callback are not visited. The size is
  // read again as well, in case a callback shrinks the list, and entries can be null.
  for (size_t i = 0, n = w.components.size(); i < n && i < w.components.size(); ++i) {
    Component* c = w.components[i];
    if (c && c->isActiveAndEnabled()) f(c);
  }
  --w.iterating;
  w.CompactIfIdle();
}
}  // namespace

void Engine::NotifyPause(bool paused) {
  World& w = World::Get();
  if (w.app_paused == paused) return;
  // Stored before the callbacks, so isPaused() already gives the new value inside them and a
  // nested call with the same value returns at once.
  w.app_paused = paused;
  ForEachAwakeActive([paused](Component* c) {
    detail::Guarded("OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  });
  Application::paused.Emit(paused);
}

void Engine::NotifyFocus(bool focused) {
  World& w = World::Get();
  if (w.app_focused == focused) return;
  w.app_focused = focused;
  ForEachAwakeActive([focused](Component* c) {
    detail::Guarded("OnApplicationFocus", [&] { c->OnApplicationFocus(focused); });
  });
  Application::focusChanged.Emit(focused);
}

// Just raises a flag, so the current frame runs to its end; the host has to look at
// quit_requested().
void Engine::Quit() { World::Get().quit_requested = true; }
bool Engine::quit_requested() { return World::Get().quit_requested; }

void Engine::Shutdown() {
  World& w = World::Get();
  if (!w.quit_notified) {
    // Set before the callbacks, so a Shutdown called from one of them does not notify again. The
    // teardown below runs on every call.
    w.quit_notified = true;
    ForEachAwakeActive([](Component* c) {
      detail::Guarded("OnApplicationQuit", [&] { c->OnApplicationQuit(); });
    });
    Application::quitting.Emit();
  }
  w.phase = Phase::Idle;
  w.DestroyAllScenes();
  w.StopAllTasks();
  w.CompactIfIdle();
  Application::isPlaying = false;
}

void Engine::Reset() {
  // Runs before the signals are cleared, so handlers are still connected while the objects are
  // torn down.
  World::Get().ResetAll();
  beforeRender.Clear();
  render.Clear();
  SceneManager::activeSceneChanged.Clear();
  SceneManager::sceneLoaded.Clear();
  SceneManager::sceneUnloaded.Clear();
  Application::paused.Clear();
  Application::focusChanged.Clear();
  Application::quitting.Clear();
  Application::targetFrameRate = -1;
  Application::runInBackground = false;
  Application::sleepTimeout = SleepTimeout::SystemSetting;
  Application::multiTouchEnabled = true;
  Application::isPlaying = false;
}

// ---------------------------------------------------------------- Application

bool Application::isFocused() { return World::Get().app_focused; }
bool Application::isPaused() { return World::Get().app_paused; }
void Application::Quit() { Engine::Quit(); }

// ---------------------------------------------------------------- Time

float Time::deltaTime() { return World::Get().delta; }
float Time::unscaledDeltaTime() { return World::Get().unscaled_delta; }
float Time::time() { return static_cast<float>(World::Get().time); }
double Time::timeAsDouble() { return World::Get().time; }
float Time::unscaledTime() { return static_cast<float>(World::Get().unscaled_time); }
double Time::unscaledTimeAsDouble() { return World::Get().unscaled_time; }
float Time::realtimeSinceStartup() { return static_cast<float>(World::Get().realtime); }
double Time::realtimeSinceStartupAsDouble() { return World::Get().realtime; }
std::int64_t Time::frameCount() { return World::Get().frame; }
float Time::timeScale() { return World::Get().time_scale; }

// Zero is allowed and freezes game time while unscaled time goes on. Tick has already computed the
// current frame's delta, so a change made in a callback shows from the next frame.
void Time::setTimeScale(float scale) {
  if (!std::isfinite(scale) || scale < 0) {
    log::Warn("Time", "time scale " + std::to_string(scale) + " refused; it must be 0 or more");
    return;
  }
  World::Get().time_scale = scale;
}

float Time::maximumDeltaTime() { return World::Get().max_delta; }

void Time::setMaximumDeltaTime(float seconds) {
  // Zero is refused here because it would cap every step to 0 and stop both game and unscaled
  // time.
  if (!std::isfinite(seconds) || seconds <= 0) {
    log::Warn("Time", "maximum delta time must be positive");
    return;
  }
  World::Get().max_delta = seconds;
}

// ---------------------------------------------------------------- FixedStepDriver

FixedStepDriver::FixedStepDriver(double dt) : dt_(dt > 0 ? dt : 1.0 / 60.0) {
  Application::isPlaying = true;
}

void FixedStepDriver::RunFrames(int frames) { RunFrames(frames, dt_); }

void FixedStepDriver::RunFrames(int frames, double dt) {
  for (int i = 0; i < frames; ++i) Engine::Tick(dt);
}

void FixedStepDriver::RunSeconds(double seconds) { RunSeconds(seconds, dt_); }

void FixedStepDriver::RunSeconds(double seconds, double dt) {
  if (dt <= 0) dt = dt_;
  // The small subtraction keeps rounding noise from adding a frame: a quotient of 60.0000000001
  // gives 60, not 61. A real remainder rounds up, so 1 second at 0.3 takes 4 frames, and 0 seconds
  // still runs one.
  int frames = std::max(1, static_cast<int>(std::ceil(seconds / dt - 1e-9)));
  RunFrames(frames, dt);
}

bool FixedStepDriver::RunUntil(const std::function<bool()>& predicate, int max_frames) {
  for (int i = 0; i < max_frames; ++i) {
    if (predicate()) return true;
    Engine::Tick(dt_);
  }
  // Tests once more after the last frame, so a condition met by that frame counts. With max_frames
  // at 0 this is the single test.
  return predicate();
}

}  // namespace orv
