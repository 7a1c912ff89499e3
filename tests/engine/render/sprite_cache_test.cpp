// Sprites keep their quads and the renderer keeps its draw order from frame to frame: a scene
// edited after some cached frames must draw exactly what the same scene built afresh draws.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/render/draw_recorder.h"
#include "tests/engine/render/render_fixture.h"

namespace orv::test {
namespace {

class SpriteCacheTest : public RenderTest {
 protected:
  struct Scene {
    std::vector<SpriteRenderer*> sprites;
    SpritePtr stripes, sliced;
  };

  // A mix of sprites that overlap, so any change to quads or order shows in the pixels.
  static Scene Build() {
    Scene s;
    auto tex = Texture2D::Create(4, 4);
    tex->SetFilterMode(FilterMode::Point);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        tex->SetPixel32(x, y, Color32{static_cast<std::uint8_t>(60 * x + 40), static_cast<std::uint8_t>(60 * y + 40), 90, 255});
    tex->Apply();
    s.stripes = Sprite::Create(tex, 0.5f);  // 8 x 8 world units
    s.sliced = Sprite::Create(tex, Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 1.0f, {1, 1, 1, 1});
    for (int i = 0; i < 12; ++i) {
      GameObject* go = GameObject::Create("Sprite");
      go->transform()->setPosition({-24.0f + 4.5f * i, -20.0f + 3.0f * (i % 5), 0});
      go->transform()->setRotationZ(15.0f * i);
      auto* sr = go->AddComponent<SpriteRenderer>();
      if (i % 4 == 3) {
        sr->SetSprite(s.sliced);
        sr->SetDrawMode(SpriteDrawMode::Sliced);
        sr->SetSize({10, 6});
      } else {
        sr->SetSprite(s.stripes);
      }
      sr->SetSortingOrder(i % 3);
      sr->color = {1, 1 - 0.05f * i, 1, 0.85f};
      s.sprites.push_back(sr);
    }
    return s;
  }

  // Edits of every kind a cached quad or order depends on.
  static void Edit(Scene& s) {
    s.sprites[0]->transform()->setPosition({5, 5, 0});
    s.sprites[1]->color = Color::red();
    s.sprites[2]->flipX = true;
    s.sprites[3]->SetSize({14, 4});
    s.sprites[4]->SetSprite(s.sliced);
    s.sprites[4]->SetDrawMode(SpriteDrawMode::Sliced);
    s.sprites[5]->SetSortingOrder(-1);
    s.sprites[6]->gameObject()->SetActive(false);
    s.sprites[7]->transform()->setLocalScale({2, 1, 1});
    s.sprites[8]->transform()->setRotationZ(200);
    Destroy(s.sprites[9]->gameObject());
    GameObject* go = GameObject::Create("Late");
    go->transform()->setPosition({0, -4, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(s.stripes);
    sr->SetSortingOrder(1);
  }

  static std::vector<Color32> Draw() {
    Renderer::RenderFrame();
    int w = 0, h = 0;
    return Renderer::ReadScreenPixels(&w, &h);
  }
};

TEST_F(SpriteCacheTest, EditedCachedSceneDrawsLikeTheSameSceneBuiltAfresh) {
  MakeCamera(Color::black());
  Scene s = Build();
  Draw();
  Draw();  // quads and order now come from the caches
  Edit(s);
  FixedStepDriver(1.0 / 60).RunFrames(1);  // the destroy lands
  const std::vector<Color32> cached = Draw();
  Engine::Reset();

  MakeCamera(Color::black());
  Scene fresh = Build();
  Edit(fresh);
  FixedStepDriver(1.0 / 60).RunFrames(1);
  const std::vector<Color32> want = Draw();
  ASSERT_EQ(cached.size(), want.size());
  int differing = 0;
  for (std::size_t i = 0; i < want.size(); ++i) differing += Near(cached[i], want[i], 0) ? 0 : 1;
  EXPECT_EQ(differing, 0);
  // The edits are visible at all: the frame differs from the unedited scene.
  Engine::Reset();
  MakeCamera(Color::black());
  Build();
  const std::vector<Color32> unedited = Draw();
  int changed = 0;
  for (std::size_t i = 0; i < want.size(); ++i) changed += Near(unedited[i], want[i], 0) ? 0 : 1;
  EXPECT_GT(changed, 100);
}

// Renderers that come or go while the others keep their order: the newcomers join the kept
// order where a sort of the whole scene puts them, ties on every key included.
TEST_F(SpriteCacheTest, RenderersComingAndGoingTakeTheFreshSortsPlaces) {
  auto newcomer = [](Scene& s, Vec3 at, int order) {
    GameObject* go = GameObject::Create("Late");
    go->transform()->setPosition(at);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(s.stripes);
    sr->SetSortingOrder(order);
    sr->color = {0.4f, 1, 0.6f, 0.8f};
  };
  struct Case {
    const char* name;
    std::function<void(Scene&)> edit;
  };
  const Case cases[] = {
      {"one comes between orders", [&](Scene& s) { newcomer(s, {-10, -18, 0}, 1); }},
      {"one goes", [](Scene& s) { s.sprites[4]->gameObject()->SetActive(false); }},
      {"one goes, two come", [&](Scene& s) {
         s.sprites[7]->gameObject()->SetActive(false);
         newcomer(s, {3, -15, 0}, 0);
         newcomer(s, {-20, -12, 0}, 2);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine::Reset();
    MakeCamera(Color::black());
    Scene kept = Build();
    Draw();
    Draw();
    c.edit(kept);
    const std::vector<Color32> got = Draw();
    Engine::Reset();
    MakeCamera(Color::black());
    Scene fresh = Build();
    c.edit(fresh);
    const std::vector<Color32> want = Draw();
    ASSERT_EQ(got.size(), want.size());
    int differing = 0;
    for (std::size_t i = 0; i < want.size(); ++i) differing += Near(got[i], want[i], 0) ? 0 : 1;
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(SpriteCacheTest, DrawOrderIsSortedOnlyWhenItMayHaveChanged) {
  Camera* cam = MakeCamera();
  Scene s = Build();
  DrawRecorder rec;
  rec.RecordCamera(*cam);
  const std::uint64_t sorts = Renderer::OrderSorts();
  struct Case {
    const char* name;
    std::function<void()> change;
    bool sorts;
  };
  const Case cases[] = {
      {"still frame", [] {}, false},
      {"moved in the plane", [&] { s.sprites[2]->transform()->setPosition({1, 1, 0}); }, false},
      {"recoloured", [&] { s.sprites[3]->color = Color::blue(); }, false},
      {"new sorting order", [&] { s.sprites[4]->SetSortingOrder(7); }, true},
      {"hidden", [&] { s.sprites[5]->gameObject()->SetActive(false); }, true},
      {"shown again", [&] { s.sprites[5]->gameObject()->SetActive(true); }, true},
      {"moved out of view", [&] { s.sprites[6]->transform()->setPosition({500, 0, 0}); }, true},
  };
  std::uint64_t before = sorts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    rec.RecordCamera(*cam);
    EXPECT_EQ(Renderer::OrderSorts() - before, c.sorts ? 1u : 0u);
    before = Renderer::OrderSorts();
    // The kept order is the order a fresh sort gives: each renderer's quads follow the sort keys.
    rec.RecordCamera(*cam);
    EXPECT_EQ(Renderer::OrderSorts(), before);
  }
  // A second camera over the same renderers keeps an order of its own.
  Camera* other = MakeCamera(Color::black(), 3, 3);
  rec.RecordCamera(*other);
  before = Renderer::OrderSorts();
  for (int i = 0; i < 3; ++i) {
    rec.RecordCamera(*cam);
    rec.RecordCamera(*other);
  }
  EXPECT_EQ(Renderer::OrderSorts(), before);
}

}  // namespace
}  // namespace orv::test
