// Camera maths: projections and the world / viewport / screen conversions.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"

namespace orv {
namespace {

// Places orthographic cameras in a small scene and compares their conversions with values worked
// out by hand, with the view-projection matrix and with a second camera built at the same pose.
// The screen size comes from Input, and the cameras live on game objects registered with the
// engine; both outlast a test unless they are reset. Tests that loop over cases therefore destroy
// the objects they made before going on. The last tests cover which cameras count as main, listed
// or on screen.
class CameraTest : public ::testing::Test {
 protected:
  // A camera left behind would turn up in the next test's AllCameras and Main, and a leftover
  // screen size would change its aspect.
  void TearDown() override {
    Engine::Reset();
    Input::Reset();
  }
};

// Compares z as well, which in screen and viewport space is the distance in front of the camera,
// not a pixel or a fraction.
void ExpectVec(Vec3 got, Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-3f) << what;
}

TEST_F(CameraTest, ConversionsTable) {
  struct Case {
    const char* name;
    int screen_w, screen_h;
    Vec3 position;
    float rotation;
    float size;
    Rect rect;
    int target_w, target_h;  // 0: the screen
    Vec3 world;
    Vec3 screen;
    Vec3 viewport;
  };
  // The size is half the view's height in world units, and the half-width is that times the
  // aspect. On 100 x 200 with size 5 the half-width is 2.5, so (2.5, 5) is the top-right corner.
  // The right-half rect leaves 100 x 100 pixels, aspect 1, and its right edge lands on pixel 200.
  // Turned by 90 degrees, the camera's right is world up, so (0, 5) lies on the right edge.
  const Case cases[] = {
      {"centre of a portrait screen", 100, 200, {0, 0, -10}, 0, 5, {0, 0, 1, 1}, 0, 0, {0, 0, 0}, {50, 100, 10}, {0.5f, 0.5f, 10}},
      {"top-right corner", 100, 200, {0, 0, -10}, 0, 5, {0, 0, 1, 1}, 0, 0, {2.5f, 5, 0}, {100, 200, 10}, {1, 1, 10}},
      {"bottom-left corner", 100, 200, {0, 0, -10}, 0, 5, {0, 0, 1, 1}, 0, 0, {-2.5f, -5, 0}, {0, 0, 10}, {0, 0, 10}},
      {"moved camera, landscape", 400, 200, {10, -4, -5}, 0, 2, {0, 0, 1, 1}, 0, 0, {14, -2, 1}, {400, 200, 6}, {1, 1, 6}},
      {"right half rect", 200, 100, {0, 0, -10}, 0, 5, {0.5f, 0, 0.5f, 1}, 0, 0, {5, 5, 0}, {200, 100, 10}, {1, 1, 10}},
      {"rotated a quarter turn", 100, 100, {0, 0, -10}, 90, 5, {0, 0, 1, 1}, 0, 0, {0, 5, 0}, {100, 50, 10}, {1, 0.5f, 10}},
      {"render target", 100, 100, {0, 0, -10}, 0, 4, {0, 0, 1, 1}, 32, 16, {8, 4, 0}, {32, 16, 10}, {1, 1, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input::SetScreenSize(c.screen_w, c.screen_h);
    GameObject* go = GameObject::Create("Cam");
    go->transform()->setPosition(c.position);
    go->transform()->setRotationZ(c.rotation);
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = c.size;
    cam->rect = c.rect;
    // With a target set, its 32 x 16 pixels replace the screen's 100 x 100 for both the aspect and
    // the pixel coordinates.
    if (c.target_w) cam->SetTargetTexture(RenderTexture::Create(c.target_w, c.target_h));
    ExpectVec(cam->WorldToScreenPoint(c.world), c.screen, "world to screen");
    ExpectVec(cam->ScreenToWorldPoint(c.screen), c.world, "screen to world");
    ExpectVec(cam->WorldToViewportPoint(c.world), c.viewport, "world to viewport");
    ExpectVec(cam->ViewportToWorldPoint(c.viewport), c.world, "viewport to world");
    ExpectVec(cam->ScreenToViewportPoint(c.screen), c.viewport, "screen to viewport");
    // The view-projection matrix agrees with the conversions.
    Vec4 clip = cam->ViewProjectionMatrix() * Vec4(c.world, 1);
    // Clip coordinates run from -1 to 1 after the divide by w and viewport ones from 0 to 1, hence
    // the shift and the halving: 0 becomes 0.5.
    EXPECT_NEAR((clip.x / clip.w + 1) * 0.5f, c.viewport.x, 1e-3f);
    EXPECT_NEAR((clip.y / clip.w + 1) * 0.5f, c.viewport.y, 1e-3f);
    // World to screen in one step is the two steps to the bit, with the aspect the rectangle
    // gives and with one set (what is placed from it must not move by a rounding).
    for (const float aspect : {0.0f, 1.7f}) {
      // Zero stands for the aspect the rectangle gives, so it must come first: once 1.7 is set,
      // the table's expected values no longer hold for this camera.
      if (aspect > 0) cam->SetAspect(aspect);
      const Vec3 one = cam->WorldToScreenPoint(c.world);
      const Vec3 two = cam->ViewportToScreenPoint(cam->WorldToViewportPoint(c.world));
      // Compared with == and not a tolerance, since even a difference in the last bit would count.
      EXPECT_TRUE(one.x == two.x && one.y == two.y && one.z == two.z) << aspect;
    }
    DestroyImmediate(go);
  }
}

TEST_F(CameraTest, AspectViewBoundsAndPixelRect) {
  Input::SetScreenSize(300, 100);
  GameObject* go = GameObject::Create("Cam");
  go->transform()->setPosition({1, 2, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographicSize = 2;
  EXPECT_FLOAT_EQ(cam->Aspect(), 3);
  Bounds v = cam->ViewBounds();
  // 300 x 100 gives an aspect of 3, so size 2 has a half-width of 6. Around (1, 2) that spans x
  // -5..7 and y 0..4.
  EXPECT_FLOAT_EQ(v.Min().x, -5);
  EXPECT_FLOAT_EQ(v.Max().x, 7);
  EXPECT_FLOAT_EQ(v.Min().y, 0);
  EXPECT_FLOAT_EQ(v.Max().y, 4);

  cam->rect = {-0.5f, 0.5f, 1, 1};  // clipped to the target
  // The rect spans -0.5..0.5 across and 0.5..1.5 up; the part inside the target is 0..0.5 by
  // 0.5..1, or 150 x 50 pixels starting at (0, 50). The aspect of that is 3 again.
  Rect pr = cam->PixelRect();
  EXPECT_FLOAT_EQ(pr.x, 0);
  EXPECT_FLOAT_EQ(pr.width, 150);
  EXPECT_FLOAT_EQ(pr.y, 50);
  EXPECT_FLOAT_EQ(pr.height, 50);
  EXPECT_FLOAT_EQ(cam->Aspect(), 3);

  cam->SetAspect(1);
  EXPECT_FLOAT_EQ(cam->Aspect(), 1);
  // Drops the value set by hand, so the aspect is worked out from the pixel rectangle again.
  cam->ResetAspect();
  EXPECT_FLOAT_EQ(cam->Aspect(), 3);
}

// A camera turned again and again (by itself or by its parent, back to an angle seen before and
// back to none) converts exactly as a camera first placed at that pose does.
TEST_F(CameraTest, EveryTurnOfTheCameraShowsInItsConversions) {
  Input::SetScreenSize(300, 200);
  GameObject* rig = GameObject::Create("Rig");
  GameObject* go = GameObject::Create("Cam", rig->transform());
  go->transform()->setLocalPosition({1, -2, -10});
  auto* cam = go->AddComponent<Camera>();
  cam->orthographicSize = 3;
  struct Step {
    float rig, local;
  };
  // Some steps change nothing, some turn the rig alone, and some come back to an earlier angle, so
  // a result kept from another pose would show. The step {180, 180} adds up to a full turn.
  const Step steps[] = {{0, 0}, {0, 30}, {0, 30}, {0, -30}, {0, 0}, {90, 0}, {90, 45}, {0, 45}, {0, 30}, {180, 180}, {0, 0}};
  const Vec3 worlds[] = {{0, 0, 0}, {2.5f, -1, 3}, {-7, 4, 0}};
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "rig " << s.rig << ", local " << s.local);
    rig->transform()->setLocalRotationZ(s.rig);
    go->transform()->setLocalRotationZ(s.local);
    // Asked before and after the reference is made: a first answer must not differ from a later one.
    const Vec3 first = cam->WorldToViewportPoint(worlds[1]);
    GameObject* ref_go = GameObject::Create("Reference");
    // The reference has no parent and takes the world pose directly. With the rig at 90 degrees,
    // for example, the local (1, -2) has moved to (2, 1).
    ref_go->transform()->setPosition(go->transform()->position());
    ref_go->transform()->setRotationZ(go->transform()->rotationZ());
    auto* ref = ref_go->AddComponent<Camera>();
    ref->orthographicSize = 3;
    for (const Vec3& w : worlds) {
      // Exact equality is meant here: a camera that has been turned may not drift from a fresh one
      // even by rounding.
      EXPECT_EQ(cam->WorldToViewportPoint(w), ref->WorldToViewportPoint(w));
      EXPECT_EQ(cam->ViewportToWorldPoint(w), ref->ViewportToWorldPoint(w));
    }
    EXPECT_EQ(first, ref->WorldToViewportPoint(worlds[1]));
    const Bounds a = cam->ViewBounds(), b = ref->ViewBounds();
    EXPECT_EQ(a.Min(), b.Min());
    EXPECT_EQ(a.Max(), b.Max());
    const Matrix4x4 ma = cam->WorldToCameraMatrix(), mb = ref->WorldToCameraMatrix();
    for (int k = 0; k < 16; ++k) EXPECT_EQ(ma.m[k], mb.m[k]) << k;
    // The next step needs a new reference, one that has not been turned before.
    DestroyImmediate(ref_go);
  }
}

TEST_F(CameraTest, MainAndAllCamerasFollowTagsDepthAndEnabling) {
  // The depth is set after the component is added, so the order must follow the current value and
  // not the one at creation.
  auto make = [](const char* tag, float depth) {
    GameObject* go = GameObject::Create("Cam");
    go->setTag(tag);
    auto* c = go->AddComponent<Camera>();
    c->depth = depth;
    return c;
  };
  Camera* ui = make("Untagged", 10);
  Camera* main_b = make("MainCamera", 2);
  Camera* main_a = make("MainCamera", 1);
  Camera* early = make("Untagged", -1);
  // Among the cameras tagged MainCamera the lowest depth wins: main_a at 1 beats main_b at 2,
  // although main_b was made first. The full list runs from the lowest depth to the highest,
  // whatever the tag.
  EXPECT_EQ(Camera::Main(), main_a);
  std::vector<Camera*> all = Camera::AllCameras();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], early);
  EXPECT_EQ(all[1], main_a);
  EXPECT_EQ(all[2], main_b);
  EXPECT_EQ(all[3], ui);
  // At equal depth the camera made first is the main one.
  Camera* main_tie = make("MainCamera", 1);
  EXPECT_EQ(Camera::Main(), main_a);
  // Disabling the component and deactivating its object both take a camera out of the choice, so
  // Main moves on to the tie at depth 1, then to main_b at 2.
  main_a->setEnabled(false);
  EXPECT_EQ(Camera::Main(), main_tie);
  main_tie->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::Main(), main_b);
  main_b->gameObject()->SetActive(false);
  // Untagged cameras are no fallback: ui and early are still active, as the count of 2 shows, but
  // neither becomes the main one.
  EXPECT_EQ(Camera::Main(), nullptr);
  EXPECT_EQ(Camera::AllCameras().size(), 2u);
}

// The interface's overlay clears the screen only when no other camera draws to it.
TEST_F(CameraTest, AnotherCameraOnScreenIsOneEnabledActiveAndWithoutATarget) {
  Camera* self = GameObject::Create("Overlay")->AddComponent<Camera>();
  struct Case {
    const char* what;
    std::function<void(Camera*)> make;
    bool on_screen;
  } cases[] = {
      {"a plain camera", [](Camera*) {}, true},
      {"one drawing into a texture", [](Camera* c) { c->SetTargetTexture(RenderTexture::Create(8, 8)); }, false},
      {"a disabled one", [](Camera* c) { c->setEnabled(false); }, false},
      {"one on an inactive object", [](Camera* c) { c->gameObject()->SetActive(false); }, false},
  };
  // The camera passed in is left out of the search, so a lone camera finds no other.
  EXPECT_FALSE(Camera::AnyOtherOnScreen(self)) << "alone";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* go = GameObject::Create("Other");
    Camera* other = go->AddComponent<Camera>();
    // The change is made after the component exists, so the answer has to reflect the camera's
    // present state.
    c.make(other);
    EXPECT_EQ(Camera::AnyOtherOnScreen(self), c.on_screen);
    EXPECT_TRUE(Camera::AnyOtherOnScreen(other)) << "the overlay is on screen for the other";
    // Without this, the plain camera of the first case would still be on screen and make the later
    // cases true.
    DestroyImmediate(go);
  }
}

}  // namespace
}  // namespace orv
