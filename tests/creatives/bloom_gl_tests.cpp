// The bloom pass drawn: bright parts spread a glow around them, dark parts stay dark, and removing
// the pass gives the camera its screen back.
#include <gtest/gtest.h>

#include "creatives/view/bloom.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/sprite_factory.h"
#include "tests/support/gl_screen.h"

namespace orv::creatives {
namespace {

constexpr int kW = 180, kH = 320;

class BloomDrawn : public test_support::HeadlessScreenTest<kW, kH> {
 protected:
  void SetUp() override {
    test_support::ResetUiScene(kW, kH);
    cam = test_support::AddMainCamera(Color::black());
    cam->orthographicSize = 5;
    // A white square of one world unit at the centre.
    auto* dot = GameObject::Create("Dot")->AddComponent<SpriteRenderer>();
    dot->SetSprite(SpriteFactory::RoundedRect(32, 32, 1));
    const float k = SpriteFactory::PixelsPerUnit() / 32;
    dot->transform()->setLocalScale({k, k, 1});
  }
  void TearDown() override { Engine::Reset(); }
  // Red of the pixel at a world point (camera at the origin).
  int RedAt(Vec2 world) {
    Engine::Tick(1 / 30.0);
    const Vec3 s = cam->WorldToScreenPoint({world.x, world.y, 0});
    int w = 0, h = 0;
    auto px = Renderer::ReadScreenPixels(&w, &h);
    return px[static_cast<std::size_t>(s.y) * w + static_cast<std::size_t>(s.x)].r;
  }
  Camera* cam = nullptr;
};

TEST_F(BloomDrawn, BrightPartsGlowAndDarkOnesStayDark) {
  const Vec2 beside{0.75f, 0}, far{0, 4};
  const int plain_beside = RedAt(beside);
  EXPECT_LT(plain_beside, 10);
  BloomSettings s;
  s.Override = true;
  s.Threshold = 0.5f;
  s.Intensity = 2;
  s.Scatter = 1;
  s.Tint = Color::white();
  BloomPass pass;
  ASSERT_TRUE(pass.Apply(cam, s));
  EXPECT_GT(RedAt(beside), plain_beside + 20);
  EXPECT_LT(RedAt(far), 10);
  EXPECT_GT(RedAt({0, 0}), 240);  // the square itself still shows
  pass.Remove();
  EXPECT_EQ(cam->TargetTexture(), nullptr);
  EXPECT_EQ(GameObject::Find("BloomOutput"), nullptr);
  EXPECT_LT(RedAt(beside), 10);
}

TEST_F(BloomDrawn, ZeroIntensityLeavesThePictureAsItWas) {
  const Vec2 edge{0.6f, 0};
  const int plain = RedAt(edge);
  BloomSettings s;
  s.Intensity = -3;  // raised to 0
  BloomPass pass;
  ASSERT_TRUE(pass.Apply(cam, s));
  EXPECT_NEAR(RedAt(edge), plain, 2);
}

}  // namespace
}  // namespace orv::creatives
