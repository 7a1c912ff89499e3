#pragma once
// The frame renderer. Installed once (after the window's GL context exists), it draws at the end
// of every Engine frame (the engine's render system): every enabled camera on an active object in
// depth order, each over the visible renderer components (see renderer_component.h for the
// sort), merging neighbours of equal material, texture and property values into one draw call.
// With no camera the screen is cleared to black. Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/render_types.h"

namespace orv {

struct RenderStats {
  int cameras = 0;
  int renderers = 0;   // submitted (after culling), summed over cameras
  int draw_calls = 0;  // batches and meshes
  int vertices = 0;
};

class DrawRecorder;

class Renderer {
 public:
  // Installs the drawing as the engine's render system (kept across Engine::Reset). Idempotent.
  static void Install();
  static void Uninstall();
  static bool Installed();

  // Draws all cameras now: RecordFrame, then PlayFrame. Nothing without a GL context.
  static void RenderFrame();
  // The engine's record phase: every camera's pass recorded (CPU work only), before the frame
  // waits on the one the driver is still drawing.
  static void RecordFrame();
  // The engine's render phase: the cell data uploaded and each recording played to GL in camera
  // order (recorded first when RecordFrame has not run since the last play).
  static void PlayFrame();
  // Draws one camera into its target. False without a context or a usable target.
  static bool RenderCamera(Camera& camera);

  // The CPU half of a camera pass: gathers, culls and sorts the renderers the camera sees and
  // submits them into `into` (Begin ... Finish). Needs no GL context; returns the renderers
  // submitted. RenderCamera plays the same recording to GL.
  static int SubmitCamera(Camera& camera, DrawRecorder& into);

  // Reads the default framebuffer (the screen) as drawn so far this frame, bottom row first.
  static std::vector<Color32> ReadScreenPixels(int* width, int* height);
  // Writes the screen to a PNG file (top row first, as image files are). False with a logged
  // reason when there is no context or the file cannot be written.
  static bool CaptureScreenshot(const std::string& path);
  // PNG of bottom-up RGBA8 pixels.
  static bool WritePng(const std::string& path, int width, int height, std::span<const Color32> pixels);

  static const RenderStats& LastFrameStats();
  // The main thread's CPU time of each camera's submission in the last frame drawn, in drawing
  // order (only while FrameCpu::measure is on).
  struct CameraCpu {
    std::string camera;
    double submit_seconds = 0;
  };
  static std::span<const CameraCpu> LastCameraCpu();
  // Camera passes so far whose draw order had to be sorted again (a pass whose renderers and
  // their order are unchanged reuses the last order).
  static std::uint64_t OrderSorts();
  // Times a per-pass batch buffer had to be (re)allocated: it stops rising once the ring of
  // buffers has grown to what the passes need.
  static std::uint64_t BufferAllocations();
  // Whether a pass skips renderers whose OnDisable marked them switched off (on by default;
  // benchmarks and tests compare against walking every renderer).
  static void SetSkipSwitchedOff(bool skip);
  // Frames drawn so far by RenderFrame.
  static std::uint64_t FrameCount();

  // Drops every GL object the renderer and the shader registry own (the context is closing).
  static void ReleaseGpu();
};

}  // namespace orv
