#pragma once
// The window and GL-context host: SDL video, an OpenGL ES 3.0 context in a real window or, when
// headless, on SDL's offscreen driver (EGL, no display needed). It pumps SDL events into the
// input layer and the Engine's pause / focus / quit notifications, presents frames, and paces a
// windowed loop to Application::targetFrameRate (headless runs unpaced on a fixed step).
#include <SDL.h>

#include <functional>
#include <string>

namespace orv {

struct WindowOptions {
  int width = 720;    // drawable pixels asked for
  int height = 1280;
  // Windowed only: the window is shown at this fraction of the size (a 720x1280 target fits a
  // desktop at about 2/3); the drawable then has the scaled size.
  float window_scale = 1.0f;
  bool headless = false;  // forces SDL_VIDEODRIVER=offscreen
  bool vsync = true;
  std::string title = "Orvantis";
};

// How long RunLoop runs: whichever limit comes first; no limit runs until quit.
struct LoopLimits {
  int frames = -1;
  double seconds = -1;  // game seconds headless (fixed step), wall seconds in a window
};

class Window {
 public:
  // Opens SDL video, the window and the context, makes it current, installs the Renderer and
  // tells the input layer the display size. False (with a logged reason) when any step fails.
  static bool Open(const WindowOptions& options);
  static void Close();
  static bool IsOpen();
  static bool Headless();
  static SDL_Window* Handle();
  static int DrawableWidth();
  static int DrawableHeight();

  // Starts the input frame and drains SDL's queue. False once a quit was asked for (by the
  // system or Engine::Quit).
  static bool PumpEvents();
  // One event: to the input layer, and window / app events to the Engine's notifications.
  static void HandleEvent(const SDL_Event& event);
  // Swaps buffers; in a window, sleeps to the target frame interval when no vsync paces it.
  static void Present();

  // The host loop: pump, Engine::Tick with the frame's step, present; `before_last_present`
  // runs after the last frame was drawn (a screenshot reads it there); `after_frame` after each
  // frame is presented, with the thread CPU of presenting it and the wall time of its tick and
  // present (seconds). Returns the number of frames run.
  static int RunLoop(const LoopLimits& limits, const std::function<void()>& before_last_present = {},
                     const std::function<void(double present_cpu, double wall)>& after_frame = {});
};

}  // namespace orv
