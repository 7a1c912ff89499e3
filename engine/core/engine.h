#pragma once
// The frame loop.
//
// Engine::Tick(real_dt) runs one frame:
//   1. PumpMainThread (work posted from other threads, frame pollers)
//   2. scene step (pending scene loads and unloads)
//   3. Start of components enabled since the last frame (also those enabled during this step)
//   4. Update of every enabled component on an active object
//   5. routines waiting on frames, seconds, real seconds and predicates
//   6. animation: the installed animation system (the tween engine advances every tween here,
//      after all Update and routine code and before any LateUpdate, whatever the creation
//      order of objects)
//   7. LateUpdate
//   8. end of frame: EndOfFrame waits, due delayed destroys, deferred destroys, a scene load
//      requested during the frame
//   9. record: the installed record system (the renderer records every camera's pass: CPU work
//      only, done before the frame waits on the one the driver is still drawing)
//  10. render: the `beforeRender` signal (texture uploads queued during the frame), the installed
//      render system (the renderer plays what it recorded to GL), then the `render` signal
// The host calls Tick once per frame with the measured real step; tests use FixedStepDriver.
//
// Engine systems are modules, not game state: installed once by the module (the tween engine on
// its first tween, the renderer by Renderer::Install), they stay installed across Reset.
#include <cstdint>
#include <functional>

#include "engine/core/signal.h"

namespace orv {

// The main thread's CPU time of the last frame by part, when measuring is on (frame statistics and
// benchmarks; a few clock reads per frame).
struct FrameCpu {
  static inline bool measure = false;
  double simulation = 0;  // seconds: pump, scenes, updates, routines, animation, late update, end of frame
  double render = 0;      // seconds: the render phase (every camera's submission and its GL calls)
};

class Engine {
 public:
  enum class Phase { Idle, Pump, Scenes, Start, Update, Routines, Animation, LateUpdate, EndOfFrame, Record, Render };

  static void Tick(double real_dt_seconds);
  static Phase phase();
  // The last frame's parts (zeros unless FrameCpu::measure was on during it).
  static const FrameCpu& LastFrameCpu();
  // A frame is being run (any phase other than Idle).
  static bool inFrame() { return phase() != Phase::Idle; }

  // Application notifications from the host: components' OnApplicationPause / Focus first, then
  // the Application signals. Repeating the current state is ignored.
  static void NotifyPause(bool paused);
  static void NotifyFocus(bool focused);

  // Asks the host to stop after the current frame.
  static void Quit();
  static bool quit_requested();
  // Orderly stop: OnApplicationQuit, Application::quitting (once), then every object of every
  // scene is destroyed (OnDisable, OnDestroy) and every routine stopped.
  static void Shutdown();

  // Back to the state of a fresh process for tests: destroys every object (with callbacks), stops
  // routines, forgets registered scenes, clears the engine's signals and restores time and
  // application settings to their defaults. Installed engine systems stay.
  static void Reset();

  // Installs the system of a phase (Phase::Animation, Phase::Record or Phase::Render; others are
  // refused with an error and false). Replaces the one installed; an empty function uninstalls.
  static bool InstallSystem(Phase phase, std::function<void()> system);
  static bool SystemInstalled(Phase phase);
  // The installed system (empty when none).
  static const std::function<void()>& System(Phase phase);

  // Emitted once at the start of the render phase, after the record system and before the render
  // system's first draw, so that GL work queued by the frame's components runs with the drawing.
  // Handlers may upload but not destroy what draws: the frame's recordings point at it. Cleared
  // by Reset.
  static inline Signal<> beforeRender;
  // Emitted in the render phase, after the render system has drawn. Cleared by Reset.
  static inline Signal<> render;
};

// Runs frames with a fixed real step, for headless runs and tests. Marks the application playing.
class FixedStepDriver {
 public:
  explicit FixedStepDriver(double dt = 1.0 / 60.0);
  void RunFrames(int frames);
  void RunFrames(int frames, double dt);
  // Enough frames to cover `seconds` of real time (at least one).
  void RunSeconds(double seconds);
  void RunSeconds(double seconds, double dt);
  // Runs frames until the predicate holds (tested before each frame); false after max_frames.
  bool RunUntil(const std::function<bool()>& predicate, int max_frames);
  double dt() const { return dt_; }

 private:
  double dt_;
};

}  // namespace orv
