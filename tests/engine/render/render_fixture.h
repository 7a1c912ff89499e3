#pragma once
// Shared set-up of the drawing tests: one headless GL window per test program, a camera that
// maps one world unit to one pixel, and helpers that build sprites and read pixels back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/layers.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/window.h"
#include "tests/support/gl_screen.h"

namespace orv::test {

inline constexpr int kScreen = 64;

class RenderTest : public test_support::HeadlessScreenTest<kScreen, kScreen> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    SortingLayers::Reset();
    RenderLayers::Reset();
  }
  void TearDown() override {
    Engine::Reset();
    Shader::ClearGlobals();
  }

  // A camera at (x, y, -10) showing kScreen world units top to bottom: one unit per pixel, so
  // world (0, 0) lands on pixel (32, 32) when centred.
  static Camera* MakeCamera(Color clear = Color::black(), float x = 0, float y = 0) {
    GameObject* go = GameObject::Create("Camera");
    go->setTag("MainCamera");
    go->transform()->setPosition({x, y, -10});
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = kScreen / 2.0f;
    cam->backgroundColor = clear;
    return cam;
  }

  // A solid quad of w x h world units centred on (x, y).
  static SpriteRenderer* MakeQuad(Color color, float x, float y, float w = 8, float h = 8, float z = 0) {
    GameObject* go = GameObject::Create("Quad");
    go->transform()->setPosition({x, y, z});
    go->transform()->setLocalScale({w, h, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::Create(Texture2D::White(), 1.0f));
    sr->color = color;
    return sr;
  }

  static Color32 Pixel(int x, int y) {
    int w = 0, h = 0;
    auto px = Renderer::ReadScreenPixels(&w, &h);
    if (x < 0 || y < 0 || x >= w || y >= h) return {};
    return px[static_cast<std::size_t>(y) * w + x];
  }
};

// Channel-wise comparison with a tolerance for rounding in the rasteriser.
inline ::testing::AssertionResult Near(Color32 got, Color32 want, int tol = 2) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol && d(got.a, want.a) <= tol)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ","
                                       << int(got.a) << ") want (" << int(want.r) << "," << int(want.g) << ","
                                       << int(want.b) << "," << int(want.a) << ")";
}

inline ::testing::AssertionResult NearRgb(Color32 got, Color32 want, int tol = 2) {
  got.a = want.a;
  return Near(got, want, tol);
}

}  // namespace orv::test
