// The gates run's generated look and its quad batch: the shapes' alpha where their edges and
// centres must be, and the quads' corners, colours and texture coordinates as they are submitted.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/events/gates/scene/gates_art.h"
#include "game/events/gates/scene/gates_audio.h"
#include "game/seams/feedback_hooks.h"
#include "game/events/gates/scene/gates_quad_batch.h"
#include "game/events/gates/scene/gates_run_scene.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/localization/localization.h"

namespace orv::gates {
namespace {

std::uint8_t At(const std::vector<std::uint8_t>& img, int s, int x, int y) { return img[static_cast<std::size_t>(y * s + x)]; }

TEST(GatesArtTest, FrameIsAnOutline) {
  const auto frame = GatesArt::RoundRect(64, 18, 5);
  const auto panel = GatesArt::RoundRect(64, 18, 0);
  // Along the middle row: a pixel 10 inside the edge is clear, 2 inside is solid; the panel is
  // solid throughout.
  struct Case {
    int x;
    int frame_alpha;
  } cases[] = {{10, 0}, {53, 0}, {2, 255}, {61, 255}, {32, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(At(frame, 64, c.x, 32), c.frame_alpha) << c.x;
    EXPECT_EQ(At(panel, 64, c.x, 32), 255) << c.x;
  }
  // The rounded corners are clear in both.
  EXPECT_EQ(At(frame, 64, 0, 0), 0);
  EXPECT_EQ(At(panel, 64, 0, 63), 0);
}

TEST(GatesArtTest, DotRingAndChevron) {
  const auto dot = GatesArt::Dot(64);
  for (auto [x, y] : {std::pair{31, 31}, {32, 31}, {31, 32}, {32, 32}}) EXPECT_EQ(At(dot, 64, x, y), 246);
  for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 63}, {63, 63}}) EXPECT_EQ(At(dot, 64, x, y), 0);
  // The ring's band peaks near 0.92 of the radius and is clear at the centre and the corners.
  const auto ring = GatesArt::RingImage(128, 0.12f);
  EXPECT_EQ(At(ring, 128, 64, 64), 0);
  EXPECT_EQ(At(ring, 128, 0, 0), 0);
  const int peak_x = 64 + static_cast<int>(std::lround(0.92f * 64 - 0.5f));
  EXPECT_GT(At(ring, 128, peak_x, 64), 200);
  EXPECT_EQ(At(ring, 128, 64 + 50, 64), 0);  // t = 0.79: inside the band's inner edge
  // The chevron's stroke passes through its apex and leaves its middle below clear.
  const auto chev = GatesArt::ChevronImage(64);
  EXPECT_EQ(At(chev, 64, 32, static_cast<int>(0.7f * 64)), 255);
  EXPECT_EQ(At(chev, 64, 32, static_cast<int>(0.3f * 64)), 0);
}

TEST(GatesArtTest, BulletCoreAndHalo) {
  const auto b = GatesArt::BulletImage(64);
  const Color32 centre = b[32 * 64 + 32], rim = b[32 * 64 + 62], corner = b[0];
  EXPECT_EQ(centre.r, 255);  // the hot core
  EXPECT_EQ(centre.a, 255);
  EXPECT_EQ(rim.r, 0);
  EXPECT_GT(rim.a, 0);  // the faint halo
  EXPECT_LE(rim.a, static_cast<int>(0.3 * 255 + 1));
  EXPECT_EQ(corner.a, 0);
  EXPECT_EQ(centre.g, 255);
  EXPECT_EQ(centre.b, 255);
}

class GatesQuadBatchTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Reset(); }
  void TearDown() override { Engine::Reset(); }
};

TEST_F(GatesQuadBatchTest, QuadsAsSubmitted) {
  GatesQuadBatch* b = GatesQuadBatch::Create(nullptr, "Batch", nullptr, nullptr, 15);
  EXPECT_EQ(b->SortingOrder(), 15);
  b->Begin();
  b->Add({1, 2}, {0.5f, 0.25f}, Color32(10, 20, 30, 40));
  // Turned to point right: the length runs along x.
  b->Add({0, 0}, {0.1f, 1}, {1, 0}, Color32(1, 2, 3, 4));
  b->End();
  ASSERT_EQ(b->QuadCount(), 2);
  const auto& v = b->Vertices();
  struct Corner {
    float x, y, u, vv;
  } upright[] = {{0.5f, 1.75f, 0, 0}, {0.5f, 2.25f, 0, 1}, {1.5f, 2.25f, 1, 1}, {1.5f, 1.75f, 1, 0}},
    turned[] = {{-1, 0.1f, 0, 0}, {1, 0.1f, 0, 1}, {1, -0.1f, 1, 1}, {-1, -0.1f, 1, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, upright[i].x) << i;
    EXPECT_FLOAT_EQ(v[i].y, upright[i].y) << i;
    EXPECT_EQ(v[i].u, upright[i].u);
    EXPECT_EQ(v[i].v, upright[i].vv);
    EXPECT_EQ(v[i].color, Color32(10, 20, 30, 40));
    EXPECT_NEAR(v[4 + i].x, turned[i].x, 1e-6f) << i;
    EXPECT_NEAR(v[4 + i].y, turned[i].y, 1e-6f) << i;
  }
  // A frame with nothing added draws nothing: last frame's quads go.
  b->Begin();
  b->End();
  EXPECT_EQ(b->QuadCount(), 0);
}

TEST_F(GatesQuadBatchTest, SoundsPassTheirGatesAndTheService) {
  GatesAudio audio;
  // Without the service nothing plays, and no gate closes for it.
  audio.Pickup();
  EXPECT_EQ(audio.Played(), 0);
  std::vector<std::pair<int, float>> fired;
  int clips = 0;
  FeedbackHooks::PlayClip = [&clips](const std::shared_ptr<const AudioClip>& c, float) { clips += c ? 1 : 0; };
  FeedbackHooks::BorrowedWeaponFire = [&fired](AttackKind k, float v, float) { fired.push_back({static_cast<int>(k), v}); };
  audio.Pickup();
  audio.Pickup();  // the same frame: one sound
  EXPECT_EQ(clips, 1);
  audio.Fire(AttackKind::Basic);
  audio.Fire(static_cast<AttackKind>(1));  // another kind in the same frame plays too
  audio.Fire(AttackKind::Basic);
  ASSERT_EQ(fired.size(), 2u);
  EXPECT_FLOAT_EQ(fired[0].second, 0.7f);
  Engine::Tick(0.1);
  audio.Pickup();
  audio.Fire(AttackKind::Basic);
  EXPECT_EQ(clips, 2);
  EXPECT_EQ(fired.size(), 3u);
}

SDL_Event FingerEvent(Uint32 type, SDL_FingerID finger, float x) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 7;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = 0.5f;
  e.tfinger.pressure = 1;
  return e;
}

SDL_Event MouseEvent(Uint32 type, int x) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = 600;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = 600;
  }
  return e;
}

// The drag a frame reads, in world units at 40 pixels a unit and a sensitivity of 1.5.
TEST(GatesInputTest, DragFromTheMouseAndTheFollowedFinger) {
  Input::Reset();
  Input::SetScreenSize(1000, 1280);
  GatesInput in;
  struct Frame {
    std::vector<SDL_Event> events;
    float drag;
    bool held, pressed;
  };
  const std::vector<Frame> frames = {
      {{MouseEvent(SDL_MOUSEMOTION, 100), MouseEvent(SDL_MOUSEBUTTONDOWN, 100)}, 0, true, true},  // the press moves nothing
      {{MouseEvent(SDL_MOUSEMOTION, 180)}, 80 / 40.0f * 1.5f, true, false},
      {{MouseEvent(SDL_MOUSEBUTTONUP, 180)}, 0, false, false},
      {{FingerEvent(SDL_FINGERDOWN, 1, 0.5f)}, 0, true, true},
      // A finger's 0.04 of the width is 0.04 of columns 0..999.
      {{FingerEvent(SDL_FINGERMOTION, 1, 0.54f)}, 0.04f * 999 / 40 * 1.5f, true, false},
      // A second finger does not take the drag over.
      {{FingerEvent(SDL_FINGERDOWN, 2, 0.9f), FingerEvent(SDL_FINGERMOTION, 1, 0.50f)}, -0.04f * 999 / 40 * 1.5f, true, false},
      // The followed finger lifts while the other stays down: still held, no drag.
      {{FingerEvent(SDL_FINGERUP, 1, 0.50f)}, 0, true, false},
  };
  for (std::size_t i = 0; i < frames.size(); ++i) {
    Input::BeginFrame();
    for (const SDL_Event& e : frames[i].events) Input::HandleEvent(e);
    EXPECT_NEAR(in.ReadDeltaWorld(40, 1.5f), frames[i].drag, 1e-3f) << "frame " << i;
    EXPECT_EQ(in.Held(), frames[i].held) << "frame " << i;
    EXPECT_EQ(in.PressedThisFrame(), frames[i].pressed) << "frame " << i;
  }
  Input::Reset();
}

// The scene over a session: what it draws follows the world, and it never changes the world.
class GatesRunSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Reset();
    Input::Reset();
    Input::SetScreenSize(720, 1280);
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    GameObject* cam = GameObject::Create("Main Camera");
    camera_ = cam->AddComponent<Camera>();
    scene_ = GameObject::Create("GatesEvent")->AddComponent<GatesRunScene>();
    scene_->Init(GatesConfig{}, camera_);
    scene_->PopupShowing = [] { return false; };
  }
  void TearDown() override { Engine::Reset(); }
  void Frames(int n, float drag = 0) {
    for (int i = 0; i < n; ++i) scene_->Step({.dt = 1.0f / 60, .unscaled_dt = 1.0f / 60, .drag = drag, .held = drag != 0});
  }
  Camera* camera_ = nullptr;
  GatesRunScene* scene_ = nullptr;
};

TEST_F(GatesRunSceneTest, DrawnArmyFollowsTheWorld) {
  GatesSession& s = scene_->Session();
  s.Prepare(1);
  EXPECT_TRUE(scene_->HudModel().Lobby());
  s.Begin(nullptr);
  Frames(1, 0.5f);
  EXPECT_FALSE(scene_->HudModel().Lobby());
  EXPECT_FALSE(scene_->HudModel().IntroShown());
  GatesWorld& w = *s.World();
  struct Case {
    int gain, lose;
  } cases[] = {{35, 0}, {0, 5}, {200, 0}, {0, 5}};
  for (const Case& c : cases) {
    if (c.gain) w.GainDrones(c.gain, {0, 10});
    if (c.lose) w.LoseDrones(c.lose, {w.ShipX, s.Config().ShipY});
    Frames(90);  // the gained pour in
    EXPECT_EQ(scene_->DronesDrawn(), std::max(0, w.DrawnDrones())) << c.gain << "/" << c.lose;
  }
  EXPECT_EQ(scene_->DronesDrawn(), s.Config().VisibleDroneCap);
  EXPECT_GT(scene_->QuadsDrawn(), scene_->DronesDrawn());
}

// On every shape the field's top lies under the top bar: the reserve is a share of the screen's
// height but never less than the bar takes, which a landscape screen's share was.
TEST(GatesRunSceneLayout, TheFieldStaysClearOfTheBarsOnEveryShape) {
  struct Shape {
    int w, h;
  };
  for (const Shape sh : {Shape{720, 1280}, Shape{720, 1560}, Shape{1080, 2340}, Shape{1536, 2048}, Shape{1280, 720}}) {
    SCOPED_TRACE(std::to_string(sh.w) + "x" + std::to_string(sh.h));
    Engine::Reset();
    Input::Reset();
    Input::SetScreenSize(sh.w, sh.h);
    Loc::SetAssetDir(std::string(ORV_SOURCE_DIR) + "/assets");
    Loc::SetLanguage("en");
    auto* camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
    auto* scene = GameObject::Create("GatesEvent")->AddComponent<GatesRunScene>();
    scene->Init(GatesConfig{}, camera);
    scene->PopupShowing = [] { return false; };
    scene->Session().Prepare(1);
    scene->Session().Begin(nullptr);
    FixedStepDriver driver{1.0 / 60.0};
    driver.RunFrames(3);
    for (int i = 0; i < 3; ++i) scene->Step({.dt = 1.0f / 60, .unscaled_dt = 1.0f / 60, .drag = 0.1f, .held = true});
    const Rect field = scene->Session().Field().ScreenRect();
    ASSERT_GT(field.height, 0);
    GatesHudUI* hud = scene->Hud();
    ASSERT_NE(hud, nullptr);
    const float top_bar = static_cast<float>(sh.h) - hud->TopReservePixels();
    EXPECT_LE(field.yMax(), top_bar + 0.5f) << "the field's top under the top bar";
  }
  Engine::Reset();
  Input::Reset();
}

}  // namespace
}  // namespace orv::gates
