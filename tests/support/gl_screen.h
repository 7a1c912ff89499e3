#pragma once
// The headless GL set-up the drawing suites share: one window per test program, sized for the
// suite, a clean scene for each test, a main camera and the screen read back or written out.
// Header-only so a suite links only the engine parts it already uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "engine/anim/tween.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/image_compare.h"

namespace orv::test_support {

// A fixture base whose test program shares one headless window of W x H pixels. Base lets a
// suite keep its own scene fixture underneath.
template <int W, int H, class Base = ::testing::Test>
class HeadlessScreenTest : public Base {
 protected:
  static constexpr int kWidth = W, kHeight = H;

  static void SetUpTestSuite() {
    WindowOptions o;
    o.headless = true;
    o.width = W;
    o.height = H;
    ASSERT_TRUE(Window::Open(o)) << "no headless GL context";
  }
  static void TearDownTestSuite() { Window::Close(); }
};

// An empty scene for a canvas test: no objects, tweens or layers left from the last test, the
// renderer installed afresh and the input screen matching the window.
inline void ResetUiScene(int width, int height) {
  Engine::Reset();
  anim::Tweens::Clear();
  RenderLayers::Reset();
  SortingLayers::Reset();
  Renderer::Install();
  Input::SetScreenSize(width, height);
}

// The camera the scene draws through, at z = -10 looking at the origin.
inline Camera* AddMainCamera(Color background, const char* name = "Main Camera") {
  GameObject* go = GameObject::Create(name);
  go->setTag("MainCamera");
  go->transform()->setPosition({0, 0, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->backgroundColor = background;
  return cam;
}

// The centre of an interface element on the screen, in pixels from the bottom left.
inline Vec2 ScreenCentre(const ui::RectTransform* rt) {
  Vec3 c[4];
  rt->GetWorldCorners(c);
  return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
}
inline Vec2 ScreenCentre(const Component* c) { return ScreenCentre(c->GetComponent<ui::RectTransform>()); }

// The last drawn frame as it stands on the screen.
inline Image ReadScreen() {
  int w = 0, h = 0;
  auto px = Renderer::ReadScreenPixels(&w, &h);
  return Image::FromPixels(w, h, std::move(px));
}

// Draws a frame and writes it as `name` under `dir` (made when missing); the path written, or a
// failed expectation when the file could not be written.
inline std::string CaptureFrame(const std::filesystem::path& dir, const std::string& name) {
  std::filesystem::create_directories(dir);
  const std::string path = (dir / name).string();
  Renderer::RenderFrame();
  EXPECT_TRUE(Renderer::CaptureScreenshot(path)) << path;
  return path;
}

}  // namespace orv::test_support
