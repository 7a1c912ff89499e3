// Recording a camera pass without GL: batching, index rebasing, meshes and culling.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"

namespace orv {
namespace {

class DrawRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::SetScreenSize(64, 64);
    GameObject* go = GameObject::Create("Camera");
    go->transform()->setPosition({0, 0, -10});
    camera_ = go->AddComponent<Camera>();
    camera_->orthographicSize = 32;
  }
  void TearDown() override { Engine::Reset(); }

  static SpriteRenderer* Sprite(const TexturePtr& tex, float x, int order = 0) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->setPosition({x, 0, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::Create(tex, 1.0f));
    sr->SetSortingOrder(order);
    return sr;
  }

  Camera* camera_ = nullptr;
  DrawRecorder rec_;
};

TEST_F(DrawRecorderTest, NeighboursOfOneTextureShareABatchWithAbsoluteIndices) {
  auto a = Texture2D::Create(2, 2), b = Texture2D::Create(2, 2);
  Sprite(a, -10, 0);
  Sprite(a, 0, 0);
  Sprite(b, 10, 1);
  EXPECT_EQ(rec_.RecordCamera(*camera_), 3);
  ASSERT_EQ(rec_.Commands().size(), 2u);
  EXPECT_EQ(rec_.Commands()[0].texture, a.get());
  EXPECT_EQ(rec_.Commands()[0].index_count, 12u);
  EXPECT_EQ(rec_.Commands()[1].texture, b.get());
  EXPECT_EQ(rec_.Commands()[1].index_start, 12u);
  EXPECT_EQ(rec_.DrawCalls(), 2);
  ASSERT_EQ(rec_.Vertices().size(), 12u);
  // The third quad's first triangle starts at its own first vertex.
  EXPECT_EQ(rec_.Indices()[12], 8u);
  EXPECT_EQ(rec_.Indices()[17], 8u);
  EXPECT_FLOAT_EQ(rec_.Vertices()[8].x, 9.0f);  // a 2-unit sprite centred on x = 10
}

TEST_F(DrawRecorderTest, TrianglesAreRebasedAndAMeshEndsTheBatch) {
  auto tex = Texture2D::Create(2, 2);
  DrawState st;
  st.texture = tex.get();
  rec_.Begin(*camera_, camera_->ViewBounds());
  rec_.Quads(st, 1);
  DrawContext::Geometry g = rec_.Triangles(st, 3, 3);
  g.indices[0] = 0, g.indices[1] = 1, g.indices[2] = 2;
  auto mesh = Mesh::Create();
  mesh->SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh->SetIndices(std::vector<std::uint32_t>{0, 1, 2});
  rec_.DrawMesh(st, *mesh, Matrix4x4());
  rec_.Quads(st, 1);
  rec_.Finish();
  ASSERT_EQ(rec_.Commands().size(), 3u);
  EXPECT_EQ(rec_.Commands()[0].index_count, 9u);
  EXPECT_EQ(rec_.Commands()[1].mesh, mesh.get());
  EXPECT_EQ(rec_.Commands()[2].index_start, 9u);
  EXPECT_EQ(rec_.Indices()[6], 4u);
  EXPECT_EQ(rec_.Indices()[8], 6u);
  EXPECT_EQ(rec_.Indices()[9], 7u);
  EXPECT_EQ(rec_.VertexCount(), 4 + 3 + 4 + 3);
}

TEST_F(DrawRecorderTest, DifferentOverridesSplitBatchesAndEqualOnesShareACopy) {
  auto tex = Texture2D::Create(2, 2);
  MaterialPropertyBlock red, blue;
  red.SetColor("_Color", Color::red());
  blue.SetColor("_Color", Color::blue());
  Sprite(tex, -10)->SetPropertyBlock(red);
  Sprite(tex, 0)->SetPropertyBlock(red);
  Sprite(tex, 10, 1)->SetPropertyBlock(blue);
  rec_.RecordCamera(*camera_);
  ASSERT_EQ(rec_.Commands().size(), 2u);
  ASSERT_NE(rec_.Commands()[0].block, nullptr);
  EXPECT_EQ(rec_.Commands()[0].block->Find(PropertyId("_Color"))->vec.x, 1.0f);
  EXPECT_EQ(rec_.Commands()[1].block->Find(PropertyId("_Color"))->vec.z, 1.0f);
}

// The recorder's copies of overrides are reused from one recording to the next: each recording
// reads its own values, and a texture in an override is not held past the recording after it.
TEST_F(DrawRecorderTest, OverrideCopiesFollowEachRecordingAndReleaseTextures) {
  auto tex = Texture2D::Create(2, 2);
  SpriteRenderer* a = Sprite(tex, -10);
  SpriteRenderer* b = Sprite(tex, 10, 1);
  std::weak_ptr<Texture> extra_seen;
  const float reds[] = {1.f, 0.25f, 0.5f};
  for (float red : reds) {
    SCOPED_TRACE(red);
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color(red, 0, 0, 1));
    auto extra = Texture2D::Create(1, 1);
    extra_seen = extra;
    block.SetTexture("_Extra", extra);
    a->SetPropertyBlock(block);
    block.SetColor("_Color", Color(0, 0, red, 1));
    b->SetPropertyBlock(block);
    extra.reset();
    rec_.RecordCamera(*camera_);
    ASSERT_EQ(rec_.Commands().size(), 2u);
    EXPECT_EQ(rec_.Commands()[0].block->Find(PropertyId("_Color"))->vec.x, red);
    EXPECT_EQ(rec_.Commands()[1].block->Find(PropertyId("_Color"))->vec.z, red);
    EXPECT_NE(rec_.Commands()[0].block, rec_.Commands()[1].block);
  }
  a->SetPropertyBlock({});
  b->SetPropertyBlock({});
  rec_.RecordCamera(*camera_);
  EXPECT_EQ(rec_.Commands()[0].block, nullptr);
  EXPECT_TRUE(extra_seen.expired());
}

TEST_F(DrawRecorderTest, CulledAndInactiveRenderersAreNotRecorded) {
  auto tex = Texture2D::Create(2, 2);
  Sprite(tex, 0);
  Sprite(tex, 500);                           // outside the view
  Sprite(tex, 5)->gameObject()->SetActive(false);
  EXPECT_EQ(rec_.RecordCamera(*camera_), 1);
  EXPECT_EQ(rec_.Vertices().size(), 4u);
}

}  // namespace
}  // namespace orv
