#include "engine/render/window.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/clock.h"
#include "engine/platform/log.h"
#include "engine/render/gl_util.h"
#include "engine/render/renderer.h"

namespace orv {

namespace {
struct WindowState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool headless = false;
  bool vsync = false;
  bool quit = false;
  Uint64 last_present = 0;
  // Headless: the fence of the frame presented last (see Present).
  GLsync in_flight = nullptr;
  Connection render_start;
};
WindowState& W() {
  static WindowState w;
  return w;
}

// Headless: the frame presented last is drawn before the next one's draws are queued, so the
// software rasteriser holds one frame's binned geometry at a time instead of two (the frame being
// drawn and the one being queued). The simulation still overlaps the drawing.
void WaitForFrameInFlight() {
  WindowState& w = W();
  if (!w.in_flight) return;
  // Present flushed the fence: flushing again here would end the driver's scene of what the frame
  // queued so far and begin another.
  glClientWaitSync(w.in_flight, 0, 1'000'000'000);
  glDeleteSync(w.in_flight);
  w.in_flight = nullptr;
}

double Seconds(Uint64 ticks) { return static_cast<double>(ticks) / static_cast<double>(SDL_GetPerformanceFrequency()); }

void SetGlAttributes(int depth, int stencil) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencil);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}
}  // namespace

bool Window::Open(const WindowOptions& options) {
  WindowState& w = W();
  if (w.window) return true;
  w.headless = options.headless;
  w.quit = false;
  if (options.headless) {
    // Without a display only the offscreen driver gives a GL context (EGL on Mesa).
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
  }
  SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
  // The phone back button arrives as a key; the app handles its own background behaviour.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    log::Error("Window", std::string("SDL video init failed: ") + SDL_GetError());
    return false;
  }

  int width = options.width > 0 ? options.width : 720, height = options.height > 0 ? options.height : 1280;
  if (!options.headless && options.window_scale > 0 && options.window_scale != 1.0f) {
    width = std::max(1, static_cast<int>(width * options.window_scale + 0.5f));
    height = std::max(1, static_cast<int>(height * options.window_scale + 0.5f));
  }
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!options.headless) flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;

  // Nothing tests depth or stencil (sorting orders the draws, masks clip on the CPU), so the
  // smallest depth buffer will do. Not none: llvmpipe then takes its linear path for opaque
  // draws, which reads elements of uniform arrays wrongly (frame_test's custom shader cases).
  const int formats[][2] = {{16, 0}, {0, 0}};
  for (const auto& f : formats) {
    SetGlAttributes(f[0], f[1]);
    w.window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                height, flags);
    if (!w.window) continue;
    w.context = SDL_GL_CreateContext(w.window);
    if (w.context) break;
    SDL_DestroyWindow(w.window);
    w.window = nullptr;
  }
  if (!w.window || !w.context) {
    log::Error("Window", std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  gl::NoteContextMade();
  SDL_GL_MakeCurrent(w.window, w.context);
  w.vsync = !options.headless && options.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!w.vsync) SDL_GL_SetSwapInterval(0);

  log::Info("Window", std::string("GL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
                          reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + " (" +
                          SDL_GetCurrentVideoDriver() + ")");
  Input::QueryDisplay(w.window);
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(w.window, &dw, &dh);
  if (dw > 0 && dh > 0) Input::SetScreenSize(dw, dh);
  Renderer::Install();
  w.last_present = SDL_GetPerformanceCounter();
  return true;
}

void Window::Close() {
  WindowState& w = W();
  if (!w.window) return;
  w.render_start.Disconnect();
  if (w.in_flight) {
    glDeleteSync(w.in_flight);
    w.in_flight = nullptr;
  }
  Renderer::ReleaseGpu();
  Renderer::Uninstall();
  SDL_GL_MakeCurrent(w.window, nullptr);
  SDL_GL_DeleteContext(w.context);
  gl::NoteContextDeleted();
  SDL_DestroyWindow(w.window);
  w.window = nullptr;
  w.context = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool Window::IsOpen() { return W().window != nullptr; }
bool Window::Headless() { return W().headless; }
SDL_Window* Window::Handle() { return W().window; }

int Window::DrawableWidth() {
  int dw = 0, dh = 0;
  if (W().window) SDL_GL_GetDrawableSize(W().window, &dw, &dh);
  return dw;
}

int Window::DrawableHeight() {
  int dw = 0, dh = 0;
  if (W().window) SDL_GL_GetDrawableSize(W().window, &dw, &dh);
  return dh;
}

void Window::HandleEvent(const SDL_Event& e) {
  Input::HandleEvent(e);
  switch (e.type) {
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      W().quit = true;
      Engine::Quit();
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND: Engine::NotifyPause(true); break;
    case SDL_APP_DIDENTERFOREGROUND: Engine::NotifyPause(false); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: Engine::NotifyFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: Engine::NotifyFocus(false); break;
        case SDL_WINDOWEVENT_MINIMIZED: Engine::NotifyPause(true); break;
        case SDL_WINDOWEVENT_RESTORED: Engine::NotifyPause(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (W().window) Input::QueryDisplay(W().window);
          break;
        default: break;
      }
      break;
    default: break;
  }
}

bool Window::PumpEvents() {
  Input::BeginFrame();
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  return !W().quit && !Engine::quit_requested();
}

void Window::Present() {
  WindowState& w = W();
  if (!w.window) return;
  SDL_GL_SwapWindow(w.window);
  if (w.headless) {
    // An offscreen surface's swap never waits, so a software rasteriser slower than the frames
    // piles up whole frames of queued work (hundreds of MB in a minute with one rasterizer
    // thread). As a display's swap chain does, keep at most one frame in flight.
    GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    WaitForFrameInFlight();  // a frame presented without a render phase since
    w.in_flight = fence;
    // Engine::Reset clears the engine's signals.
    if (!w.render_start.connected()) w.render_start = Engine::beforeRender.Connect(&WaitForFrameInFlight);
  }
  if (!w.headless) {
    double interval = Application::TargetFrameInterval();
    if (interval > 0) {
      // Sleep most of the remainder, then spin the last millisecond for an even cadence.
      Uint64 freq = SDL_GetPerformanceFrequency();
      Uint64 deadline = w.last_present + static_cast<Uint64>(interval * static_cast<double>(freq));
      Uint64 now = SDL_GetPerformanceCounter();
      if (now < deadline) {
        double remain = Seconds(deadline - now);
        if (remain > 0.002) SDL_Delay(static_cast<Uint32>((remain - 0.001) * 1000.0));
        while (SDL_GetPerformanceCounter() < deadline) {
        }
        now = deadline;
      }
      // A frame that overran starts the next interval from now rather than chasing the backlog.
      w.last_present = now > deadline + freq / 10 ? now : std::max(now, deadline);
      return;
    }
  }
  w.last_present = SDL_GetPerformanceCounter();
}

int Window::RunLoop(const LoopLimits& limits, const std::function<void()>& before_last_present,
                    const std::function<void(double present_cpu, double wall)>& after_frame) {
  WindowState& w = W();
  Application::isPlaying = true;
  const double fixed = Application::TargetFrameInterval() > 0 ? Application::TargetFrameInterval() : 1.0 / 60.0;
  int frames = 0;
  double elapsed = 0;
  Uint64 last = SDL_GetPerformanceCounter();
  while (true) {
    if (!PumpEvents()) break;
    if (!w.headless && Application::isPaused() && !Application::runInBackground) {
      // In the background nothing runs; wait for the system to bring us back.
      SDL_WaitEventTimeout(nullptr, 100);
      last = SDL_GetPerformanceCounter();
      continue;
    }
    Uint64 now = SDL_GetPerformanceCounter();
    double dt = w.headless ? fixed : (frames == 0 ? fixed : Seconds(now - last));
    last = now;
    Engine::Tick(dt);
    ++frames;
    elapsed = w.headless ? frames * fixed : elapsed + dt;
    bool done = Engine::quit_requested() || w.quit || (limits.frames > 0 && frames >= limits.frames) ||
                (limits.seconds >= 0 && elapsed >= limits.seconds - 1e-9);
    if (done && before_last_present) before_last_present();
    const double present_cpu = after_frame ? clock::ThreadCpuSeconds() : 0;
    Present();
    if (after_frame) after_frame(clock::ThreadCpuSeconds() - present_cpu, Seconds(SDL_GetPerformanceCounter() - now));
    if (done) break;
  }
  return frames;
}

}  // namespace orv
