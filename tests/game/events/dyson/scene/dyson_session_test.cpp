// The Dyson scene as a component over a made-up bucket: when the ring is rebuilt, the world on a
// new star, names, the shadow map, the minimap's layers and leaving.
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "game/events/dyson/scene/dyson_minimap.h"
#include "game/events/dyson/scene/dyson_scene_demo.h"
#include "game/events/dyson/scene/dyson_session.h"

namespace orv::events {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A demo whose star and ring can be moved on.
struct MovableRing final : DysonRingSource {
  DysonRingDemo demo;
  std::int32_t planet = 3;
  std::int32_t height = 4;
  DysonRingLayout Layout() const override { return DysonRingLayout::At(DysonRingParams{}, 100, planet); }
  std::int32_t Height() const override { return height; }
  std::int32_t CurrentPlanet() const override { return planet; }
  float EnergyLeft01() const override { return demo.EnergyLeft01(); }
  std::span<const DysonMemberView> Others() const override { return demo.Others(); }
  DysonMemberView Own() const override { return demo.Own(); }
  std::int64_t ClaimROf(std::int32_t s) const override { return demo.ClaimROf(s); }
  std::optional<DysonStarLook> Star(std::int32_t p) const override { return demo.Star(p); }
  std::uint64_t Revision() const override { return demo.Revision(); }
};

class DysonSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject* go = GameObject::Create("Main Camera");
    camera = go->AddComponent<Camera>();
    camera->SetAspect(0.5f);
    Input::SetMultiTouchEnabled(false);
  }
  void TearDown() override { Engine::Reset(); }
  DysonSession* Open(const DysonRingSource& source) {
    auto* s = GameObject::Create("DysonEvent")->AddComponent<DysonSession>();
    s->Init(&source, DysonSceneLook{}, camera);
    return s;
  }
  void Step(DysonSession* s, float dt = 1.0f / 60) {
    time += dt;
    s->StepWith({.screen_width = 360, .screen_height = 720}, dt, time);
  }
  Camera* camera = nullptr;
  float time = 0;
};

TEST_F(DysonSessionTest, EntryShowsTheOwnSeatAtTheTopAndRebuildsFourTimesASecond) {
  MovableRing ring;
  DysonSession* s = Open(ring);
  EXPECT_TRUE(Input::MultiTouchEnabled());
  EXPECT_EQ(s->TotalColumns(), 100 * 10);  // star 3: the gaps are four columns wide
  EXPECT_EQ(s->Members().size(), 100u);
  EXPECT_TRUE(s->Members().back().mine);
  EXPECT_NEAR(s->View().view_column(), DysonRingLayout::At({}, 100, 3).SeatAnchor(37), 1e-3);
  EXPECT_NEAR(s->ViewAngle(), s->AngleOfColumn(s->View().view_column()), 1e-6);
  EXPECT_TRUE(s->View().entry_running());
  EXPECT_GT(camera->orthographicSize, s->View().default_zoom());
  // Every frame brings a change: the ring is still rebuilt at most every quarter second, and the
  // rebuild waits for the entry zoom unless the world was rebuilt.
  const int before = s->RingRebuilds();
  for (int i = 0; i < 90; ++i) {
    ring.demo.SetCells(5, 10 + i % 5);
    Step(s);
  }
  EXPECT_EQ(s->RingRebuilds(), before);
  for (int i = 0; i < 120; ++i) {
    ring.demo.SetCells(5, 10 + i % 5);
    Step(s);
  }
  EXPECT_GE(s->RingRebuilds() - before, 7);
  EXPECT_LE(s->RingRebuilds() - before, 9);
  EXPECT_FALSE(s->View().entry_running());
  EXPECT_TRUE(s->IsHome());
  // The shadow map covers the ring in a power of two of texels.
  ASSERT_TRUE(s->ShadowMap());
  EXPECT_EQ(s->ShadowMap()->Width(), 1024);
  Destroy(s->gameObject());
  Engine::Tick(1.0f / 60);
  EXPECT_FALSE(Input::MultiTouchEnabled());  // leaving restores the setting found
}

TEST_F(DysonSessionTest, ANewStarRebuildsTheWorldAtOnceAndLabelsFollowTheBucket) {
  MovableRing ring;
  ring.demo.SetEnergyLeft(0.25f);
  DysonSession* s = Open(ring);
  for (int i = 0; i < 100; ++i) Step(s);  // past the entry zoom
  const float rp = s->Model().Frame().star_radius;
  const int version = s->Version();
  const float column = s->View().view_column();
  EXPECT_LT(s->StarShine(), 0.6f);
  // The bucket completes the star: the gaps widen, the world is rebuilt, the view keeps its
  // fraction of the ring, the star shows full at once in its new colours.
  ring.planet = 4;
  ring.demo.SetEnergyLeft(1);
  Step(s);
  EXPECT_EQ(s->TotalColumns(), 100 * 11);
  EXPECT_GE(s->Version(), version + 2);  // the world and the ring on the same frame
  EXPECT_NEAR(s->View().view_column(), column * 1100 / 1000, 0.2f);
  EXPECT_GT(s->Model().Frame().star_radius, rp);
  EXPECT_FLOAT_EQ(s->StarShine(), 1);
  EXPECT_EQ(s->StarBody(), (Color{0.42f, 0.36f, 0.20f, 1}));

  // Names: one per member; a member leaving loses its name at the next rebuild.
  EXPECT_EQ(s->Labels().size(), 100u);
  ASSERT_TRUE(s->Labels().contains("u5"));
  ring.demo.MutableOthers().erase(ring.demo.MutableOthers().begin() + 5);
  for (int i = 0; i < 20; ++i) Step(s);
  EXPECT_EQ(s->Labels().size(), 99u);
  EXPECT_FALSE(s->Labels().contains("u5"));
  // Zoomed out, only the player's own name stays.
  s->LookAt(s->View().view_column());
  DysonView& v = const_cast<DysonView&>(s->View());
  v.set_zoom(v.max_zoom());
  s->StepWith({.scroll_y = -1, .screen_width = 360, .screen_height = 720}, 1.0f / 60, time += 1.0f / 60);
  int shown = 0;
  for (const auto& [key, label] : s->Labels()) shown += label.get() && label->gameObject()->activeSelf();
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(s->Labels().at("me-uid")->gameObject()->activeSelf());
}

TEST_F(DysonSessionTest, MinimapLayers) {
  MovableRing ring;
  DysonSession* s = Open(ring);
  for (int i = 0; i < 120; ++i) Step(s);
  const Rect rect{-100, -100, 200, 200};
  const auto count = [&](void (*build)(ui::UiMeshBuilder&, const Rect&, const DysonSession*), const DysonSession* on) {
    ui::UiMesh mesh;
    ui::UiMeshBuilder b(mesh);
    build(b, rect, on);
    return static_cast<int>(mesh.vertices.size());
  };
  EXPECT_EQ(count(dyson_minimap::BuildMap, nullptr), 0);  // no scene: nothing
  const int full = 64 * 4;
  // Star body, drained part, rim, guide circle, then one wedge (of one or more quads) per member.
  EXPECT_GE(count(dyson_minimap::BuildMap, s), 4 * full + 100 * 4);
  EXPECT_EQ(count(dyson_minimap::BuildBack, s), 2 * full);
  // At rest the view slice is drawn with the pointer; zoomed all the way out only the pointer.
  EXPECT_GT(count(dyson_minimap::BuildFront, s), 3);
  DysonView& v = const_cast<DysonView&>(s->View());
  v.set_zoom(v.max_zoom());
  s->StepWith({.scroll_y = -1, .screen_width = 360, .screen_height = 720}, 1.0f / 60, time += 1.0f / 60);
  EXPECT_EQ(count(dyson_minimap::BuildFront, s), 3);
  // A fresh star has no drained part.
  ring.demo.SetEnergyLeft(1);
  EXPECT_EQ(count(dyson_minimap::BuildMap, s), count(dyson_minimap::BuildMap, s));
  const int fresh = count(dyson_minimap::BuildMap, s);
  ring.demo.SetEnergyLeft(0.5f);
  EXPECT_EQ(count(dyson_minimap::BuildMap, s), fresh + full);

  // Taps: the column under the finger, none at the very middle.
  struct Case {
    Vec2 p;
    std::optional<float> column;
  };
  const Case cases[] = {{{0, 50}, 0.0f}, {{50, 0}, 250.0f}, {{0, -50}, 500.0f}, {{-50, 0}, 750.0f}, {{0.5f, 0.5f}, std::nullopt}};
  for (const Case& c : cases) {
    const auto got = dyson_minimap::ColumnAt(c.p, 1000);
    ASSERT_EQ(got.has_value(), c.column.has_value());
    if (got) { EXPECT_NEAR(*got, *c.column, 1e-3); }
  }
}

TEST(DysonMinimap, AWedgeAcrossColumnZeroStaysOneWedge) {
  // Seat 0 with a left claim: its cells straddle the top of the ring.
  struct Straddle final : DysonRingSource {
    DysonMemberView own{"me", "Me", 0, 30, 4, 0, 1};
    DysonRingLayout Layout() const override { return {100, 6, 2}; }
    std::int32_t Height() const override { return 4; }
    std::int32_t CurrentPlanet() const override { return 1; }
    float EnergyLeft01() const override { return 0; }
    std::span<const DysonMemberView> Others() const override { return {}; }
    DysonMemberView Own() const override { return own; }
    std::int64_t ClaimROf(std::int32_t) const override { return 0; }
    std::optional<DysonStarLook> Star(std::int32_t) const override { return std::nullopt; }
    std::uint64_t Revision() const override { return 1; }
  } ring;
  GameObject* go = GameObject::Create("Main Camera");
  auto* camera = go->AddComponent<Camera>();
  auto* s = GameObject::Create("DysonEvent")->AddComponent<DysonSession>();
  s->Init(&ring, DysonSceneLook{}, camera);
  s->StepWith({.screen_width = 360, .screen_height = 720}, 0.3f, 1);
  ui::UiMesh mesh;
  ui::UiMeshBuilder b(mesh);
  dyson_minimap::BuildMap(b, {-100, -100, 200, 200}, s);
  // A drained star: the drained disc and its rim only (no body), the guide, and one narrow wedge.
  const std::size_t circles = 3u * 64 * 4;
  ASSERT_GE(mesh.vertices.size(), circles + 4);
  EXPECT_LE(mesh.vertices.size(), circles + 2 * 4);
  for (std::size_t i = circles; i < mesh.vertices.size(); ++i) EXPECT_GT(mesh.vertices[i].position.y, 0);
  Engine::Reset();
}

}  // namespace
}  // namespace orv::events
