#include "game/shell/client_loop.h"

#include <SDL.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/platform/clock.h"
#include "engine/platform/code_pages.h"
#include "engine/platform/heap_pages.h"
#include "engine/platform/task.h"
#include "game/shell/input_script.h"

namespace orv {

bool VideoDriverIsInvisible() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
         std::strcmp(driver, "evdev") == 0;
}

ClientLoopEnd RunClientLoop(const ClientLoop& loop) {
  using Clock = std::chrono::steady_clock;
  Application::isPlaying = true;
  const bool headless = Window::Headless();
  const double fixed = Application::TargetFrameInterval() > 0 ? Application::TargetFrameInterval() : 1.0 / 60.0;
  int frames = 0;
  double elapsed = 0;
  bool pointer_down = false;
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start;
  bool reached_end = false;
  while (true) {
    if (!Window::PumpEvents()) break;
    if (!headless && Application::isPaused() && !Application::runInBackground) {
      SDL_WaitEventTimeout(nullptr, 100);
      last = Clock::now();
      continue;
    }
    if (loop.input) FeedPointerSample(loop.input->Step(elapsed), pointer_down);
    const Clock::time_point now = Clock::now();
    const double dt = headless || frames == 0 ? fixed : std::chrono::duration<double>(now - last).count();
    last = now;
    Engine::Tick(dt);
    ++frames;
    elapsed = headless ? frames * fixed : elapsed + dt;
    const bool done = Engine::quit_requested() || (loop.limits.frames > 0 && frames >= loop.limits.frames) ||
                      (loop.limits.seconds >= 0 && elapsed >= loop.limits.seconds - 1e-9);
    if (done && loop.before_last_present) loop.before_last_present();
    const double present_cpu = loop.after_frame ? clock::ThreadCpuSeconds() : 0;
    Window::Present();
    if (loop.after_frame) {
      loop.after_frame(clock::ThreadCpuSeconds() - present_cpu,
                       std::chrono::duration<double>(Clock::now() - now).count());
    }
    // What the heap grew by this frame keeps its huge pages (nothing unless main asked for them),
    // and the heap right above its used top is faulted in on a worker, so no frame clears a huge
    // page where it first writes.
    platform::KeepHeapHugePagesPopulated();
    if (done) {
      reached_end = true;
      break;
    }
    if (frames == loop.release_code_after_frames) detail::RunOnWorkerPool([] { platform::ReleaseIdleCodePages(); });
    if (headless && loop.paced) {
      // Each frame's game time falls due at the same real time after the start.
      const auto due = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(elapsed));
      std::this_thread::sleep_until(due);
    }
  }
  return {frames, elapsed, reached_end};
}

}  // namespace orv
