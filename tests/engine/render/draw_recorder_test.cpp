// Recording a camera pass without GL: batching, index rebasing, meshes and culling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"

namespace orv {
namespace {

// Fixture for recording through one camera. The screen is 64 by 64 pixels and the orthographic
// size, half the view's height, is 32, so one world unit is one pixel and the view reaches 32
// units each way from the origin.
class DrawRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::SetScreenSize(64, 64);
    GameObject* go = GameObject::Create("Camera");
    go->transform()->setPosition({0, 0, -10});
    camera_ = go->AddComponent<Camera>();
    camera_->orthographicSize = 32;
  }
  // gtest builds a new fixture object for each test, but the engine's objects are global: without
  // the reset, one test's sprites would still be there for the next test's camera. camera_ must
  // not be used after this.
  void TearDown() override { Engine::Reset(); }

  // Makes a renderer at (x, 0) whose sprite has one pixel to a unit, so a 2x2 texture covers x - 1
  // to x + 1. A higher order is recorded later, which lets a test decide which sprites become
  // neighbours.
  static SpriteRenderer* Sprite(const TexturePtr& tex, float x, int order = 0) {
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->setPosition({x, 0, 0});
    auto* sr = go->AddComponent<SpriteRenderer>();
    // The helper has the same name as the Sprite class. Lookup of a name before :: ignores
    // functions, so this still finds the class.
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
  // Order 1 puts this sprite after both sprites of texture a, so those two stay adjacent and can
  // share a command.
  Sprite(b, 10, 1);
  EXPECT_EQ(rec_.RecordCamera(*camera_), 3);
  ASSERT_EQ(rec_.Commands().size(), 2u);
  EXPECT_EQ(rec_.Commands()[0].texture, a.get());
  // Two quads of six indices each; the next command's range therefore starts at 12.
  EXPECT_EQ(rec_.Commands()[0].index_count, 12u);
  EXPECT_EQ(rec_.Commands()[1].texture, b.get());
  EXPECT_EQ(rec_.Commands()[1].index_start, 12u);
  EXPECT_EQ(rec_.DrawCalls(), 2);
  ASSERT_EQ(rec_.Vertices().size(), 12u);
  // The third quad's first triangle starts at its own first vertex.
  EXPECT_EQ(rec_.Indices()[12], 8u);
  // The quad's second triangle closes on the vertex its first one started from. Two quads of four
  // vertices come before it, hence 8 and not 0.
  EXPECT_EQ(rec_.Indices()[17], 8u);
  EXPECT_FLOAT_EQ(rec_.Vertices()[8].x, 9.0f);  // a 2-unit sprite centred on x = 10
}

// Squares of one state run together in one instanced draw; a batch of vertices, another state or
// a shader without the standard inputs ends the run (the last leaves the caller to write quads).
TEST_F(DrawRecorderTest, SquaresOfOneStateRunTogetherAndAnythingElseEndsTheRun) {
  auto a = Texture2D::Create(2, 2), b = Texture2D::Create(2, 2);
  ShaderDesc own;
  own.name = "Test/OwnInputs";
  own.vertex = "in highp vec3 a_position;\nvoid main() { gl_Position = vec4(a_position, 1.0); }\n";
  own.fragment = "precision mediump float;\nout vec4 o;\nvoid main() { o = vec4(1.0); }\n";
  const MaterialPtr plain = Material::Create(Shader::Register(own));
  ASSERT_FALSE(plain->GetShader()->DrawsSquares());
  ASSERT_TRUE(Material::DefaultSprite()->GetShader()->DrawsSquares());

  rec_.Begin(*camera_, camera_->ViewBounds());
  // Asks for n squares and fills the slots that come back. Each x is the call's base plus the slot
  // number, so a square found in the finished list can be traced to its call. A returned 0 means
  // that nothing was asked for or that the request was refused.
  auto squares = [&](Texture* t, int n, float x) {
    std::span<Square> s = rec_.Squares({nullptr, t, nullptr}, n);
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = {x + static_cast<float>(i), 0, 0, 1, {}};
    return s.size();
  };
  EXPECT_EQ(squares(a.get(), 3, 0), 3u);
  EXPECT_EQ(squares(a.get(), 2, 10), 2u);
  // An empty request must neither add a command nor end the run of five built by the two calls
  // above.
  EXPECT_EQ(squares(a.get(), 0, 0), 0u);
  EXPECT_EQ(rec_.Quads({nullptr, a.get(), nullptr}, 1).size(), 4u);
  // Same state as the first run, but the quad came between, so this square needs a command of its
  // own to keep the draw order.
  EXPECT_EQ(squares(a.get(), 1, 20), 1u);
  EXPECT_EQ(squares(b.get(), 1, 30), 1u);
  EXPECT_TRUE(rec_.Squares({plain.get(), a.get(), nullptr}, 4).empty());
  rec_.Finish();

  struct Want {
    bool squares;
    Texture* texture;
    std::uint32_t start, count;
  };
  // Starts count within separate lists: the quad's six indices begin at 0 although five squares
  // precede it, and the next square begins at 5 although the quad precedes it. The refused request
  // leaves no entry.
  const Want want[] = {{true, a.get(), 0, 5}, {false, a.get(), 0, 6}, {true, a.get(), 5, 1}, {true, b.get(), 6, 1}};
  ASSERT_EQ(rec_.Commands().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const DrawRecorder::Command& c = rec_.Commands()[i];
    EXPECT_EQ(c.squares, want[i].squares);
    EXPECT_EQ(c.texture, want[i].texture);
    EXPECT_EQ(c.squares ? c.square_start : c.index_start, want[i].start);
    EXPECT_EQ(c.squares ? c.square_count : c.index_count, want[i].count);
  }
  ASSERT_EQ(rec_.SquareList().size(), 7u);
  // Slots 0 to 2 hold the first call's squares, so slot 3 is the first of the second call, and
  // slot 5 is the one added after the quad.
  EXPECT_FLOAT_EQ(rec_.SquareList()[3].x, 10.f);
  EXPECT_FLOAT_EQ(rec_.SquareList()[5].x, 20.f);
  EXPECT_EQ(rec_.DrawCalls(), 4);
  // Each of the seven squares counts as four vertices, and the quad adds its own four: 32 in all.
  EXPECT_EQ(rec_.VertexCount(), 4 * 7 + 4);
  // The next recording starts without squares.
  rec_.Begin(*camera_, camera_->ViewBounds());
  rec_.Finish();
  EXPECT_TRUE(rec_.SquareList().empty());
}

TEST_F(DrawRecorderTest, TrianglesAreRebasedAndAMeshEndsTheBatch) {
  auto tex = Texture2D::Create(2, 2);
  DrawState st;
  st.texture = tex.get();
  rec_.Begin(*camera_, camera_->ViewBounds());
  rec_.Quads(st, 1);
  DrawContext::Geometry g = rec_.Triangles(st, 3, 3);
  // The caller numbers indices from its own first vertex. The quad before it took vertices 0 to 3,
  // so these must read 4, 5 and 6 in the finished list.
  g.indices[0] = 0, g.indices[1] = 1, g.indices[2] = 2;
  auto mesh = Mesh::Create();
  mesh->SetVertices(std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  mesh->SetIndices(std::vector<std::uint32_t>{0, 1, 2});
  rec_.DrawMesh(st, *mesh, Matrix4x4());
  rec_.Quads(st, 1);
  rec_.Finish();
  ASSERT_EQ(rec_.Commands().size(), 3u);
  // Quad and triangle share a state and so a command: 6 + 3 indices.
  EXPECT_EQ(rec_.Commands()[0].index_count, 9u);
  EXPECT_EQ(rec_.Commands()[1].mesh, mesh.get());
  EXPECT_EQ(rec_.Commands()[2].index_start, 9u);
  EXPECT_EQ(rec_.Indices()[6], 4u);
  EXPECT_EQ(rec_.Indices()[8], 6u);
  // The last quad starts at vertex 7, after 4 + 3. The mesh's three vertices do not shift it,
  // though they do count in VertexCount below.
  EXPECT_EQ(rec_.Indices()[9], 7u);
  EXPECT_EQ(rec_.VertexCount(), 4 + 3 + 4 + 3);
}

TEST_F(DrawRecorderTest, DifferentOverridesSplitBatchesAndEqualOnesShareACopy) {
  auto tex = Texture2D::Create(2, 2);
  MaterialPropertyBlock red, blue;
  red.SetColor("_Color", Color::red());
  blue.SetColor("_Color", Color::blue());
  Sprite(tex, -10)->SetPropertyBlock(red);
  // Set separately from the first sprite's block but with equal contents; the two must still land
  // in one command, leaving two commands for three sprites.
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
  // Watches the override's texture without keeping it alive, so its expiry shows when the last
  // owner has let go.
  std::weak_ptr<Texture> extra_seen;
  // The values differ from round to round, so a reused copy that kept the last round's colour
  // would fail the checks.
  const float reds[] = {1.f, 0.25f, 0.5f};
  for (float red : reds) {
    SCOPED_TRACE(red);
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color(red, 0, 0, 1));
    auto extra = Texture2D::Create(1, 1);
    extra_seen = extra;
    block.SetTexture("_Extra", extra);
    a->SetPropertyBlock(block);
    // Changes the block after the first renderer took it. The check on that renderer's red below
    // holds only if it kept its own values.
    block.SetColor("_Color", Color(0, 0, red, 1));
    b->SetPropertyBlock(block);
    extra.reset();
    rec_.RecordCamera(*camera_);
    ASSERT_EQ(rec_.Commands().size(), 2u);
    EXPECT_EQ(rec_.Commands()[0].block->Find(PropertyId("_Color"))->vec.x, red);
    EXPECT_EQ(rec_.Commands()[1].block->Find(PropertyId("_Color"))->vec.z, red);
    EXPECT_NE(rec_.Commands()[0].block, rec_.Commands()[1].block);
  }
  // Clearing both renderers drops their references to the last round's texture. What remains is
  // the recorder's copy, which the next recording has to release.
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

// A renderer whose OnEnable leaves out its base class's: it can never be told switched off.
class OwnEnableSprite final : public SpriteRenderer {
 public:
  void OnEnable() override { ++enables; }
  // Reaches 1 when the component is added to an active object and 2 when it is switched off and on
  // again.
  int enables = 0;
};

// Tells whether two recordings match in material, texture, index ranges, indices and vertices.
// Overrides, meshes and squares are not compared; the test below draws plain sprites, which use
// none of them.
bool SameRecording(const DrawRecorder& a, const DrawRecorder& b) {
  // Sizes come first because the loop, std::equal and memcmp all read b for as many elements as a
  // has.
  if (a.Commands().size() != b.Commands().size() || a.Vertices().size() != b.Vertices().size() ||
      a.Indices().size() != b.Indices().size())
    return false;
  for (std::size_t i = 0; i < a.Commands().size(); ++i) {
    const DrawRecorder::Command &x = a.Commands()[i], &y = b.Commands()[i];
    if (x.material != y.material || x.texture != y.texture || x.index_start != y.index_start ||
        x.index_count != y.index_count)
      return false;
  }
  return std::equal(a.Indices().begin(), a.Indices().end(), b.Indices().begin()) &&
         std::memcmp(a.Vertices().data(), b.Vertices().data(), a.Vertices().size_bytes()) == 0;
}

// A pass skips renderers their OnDisable marked switched off, and those never enabled once their
// class is known to reach the base's OnEnable; every way back to drawing is seen, and the
// recording equals a walk over every renderer after each change.
TEST_F(DrawRecorderTest, SwitchedOffRenderersAreSkippedAndEveryWayBackIsSeen) {
  auto tex = Texture2D::Create(2, 2);
  GameObject* parent = GameObject::Create("Parent");
  GameObject* other = GameObject::Create("Other");
  SpriteRenderer* child = Sprite(tex, -20);
  child->transform()->SetParent(parent->transform());
  SpriteRenderer* plain = Sprite(tex, 0);
  GameObject* own_go = GameObject::Create("Own");
  own_go->transform()->setPosition({20, 0, 0});
  auto* own = own_go->AddComponent<OwnEnableSprite>();
  own->SetSprite(Sprite::Create(tex, 1.0f));
  SpriteRenderer* later = nullptr;
  SpriteRenderer* pooled = nullptr;

  // All() and MayDraw() run in parallel: entry i of the second is the mark for renderer i, and 0
  // means a pass passes it by. A renderer that is not in the list counts as not skipped.
  auto skipped = [](const RendererComponent* r) {
    const auto& all = RendererComponent::All();
    for (std::size_t i = 0; i < all.size(); ++i)
      if (all[i] == r) return RendererComponent::MayDraw()[i] == 0;
    return false;
  };
  struct Step {
    const char* what;
    std::function<void()> change;
    int drawn;
    std::function<bool()> skips;  // the renderer the step switched off is not visited
  };
  // The steps build on each other, so their order matters: each count follows from the scene the
  // earlier steps left. The scene starts with three renderers that draw: child, plain and own.
  const Step steps[] = {
      {"all on", [] {}, 3, [] { return true; }},
      {"component disabled", [&] { plain->setEnabled(false); }, 2, [&] { return skipped(plain); }},
      {"component enabled", [&] { plain->setEnabled(true); }, 3, [&] { return !skipped(plain); }},
      {"object inactive", [&] { plain->gameObject()->SetActive(false); }, 2, [&] { return skipped(plain); }},
      {"disabled while inactive", [&] { plain->setEnabled(false); }, 2, [&] { return skipped(plain); }},
      {"object active, still disabled", [&] { plain->gameObject()->SetActive(true); }, 2, [&] { return skipped(plain); }},
      {"enabled on an active object", [&] { plain->setEnabled(true); }, 3, [&] { return !skipped(plain); }},
      {"parent inactive", [&] { parent->SetActive(false); }, 2, [&] { return skipped(child); }},
      {"moved under an active parent", [&] { child->transform()->SetParent(other->transform()); }, 3,
       [&] { return !skipped(child); }},
      {"moved back under the inactive one", [&] { child->transform()->SetParent(parent->transform()); }, 2,
       [&] { return skipped(child); }},
      {"parent active", [&] { parent->SetActive(true); }, 3, [&] { return !skipped(child); }},
      {"an override without the base's: off", [&] { own->setEnabled(false); }, 2, [&] { return !skipped(own); }},
      {"an override without the base's: on", [&] { own->setEnabled(true); }, 3, [&] { return own->enables == 2; }},
      {"added to an inactive object",
       [&] {
         GameObject* go = GameObject::Create("Later");
         // Switched off before the component is added, so the renderer starts out without having
         // been enabled.
         go->SetActive(false);
         later = go->AddComponent<SpriteRenderer>();
         later->SetSprite(Sprite::Create(tex, 1.0f));
       },
       3, [] { return true; }},
      {"that object active", [&] { later->gameObject()->SetActive(true); }, 4, [&] { return !skipped(later); }},
      {"made under an inactive object (pooled)",
       [&] {
         // Takes child out, 4 to 3, and the new renderer below starts under an inactive parent.
         // Switching the parent on again brings both in, 3 to 5.
         parent->SetActive(false);
         GameObject* go = GameObject::Create("Pooled", parent->transform());
         pooled = go->AddComponent<SpriteRenderer>();
         pooled->SetSprite(Sprite::Create(tex, 1.0f));
       },
       3, [&] { return skipped(pooled); }},
      {"its parent active", [&] { parent->SetActive(true); }, 5, [&] { return !skipped(pooled); }},
      {"an override without the base's, never enabled",
       [&] {
         GameObject* go = GameObject::Create("OwnPooled");
         go->SetActive(false);
         // From here own means this second renderer; the first stays in the scene and still draws.
         // This one is visited but not drawn, so the count stays at 5 until its object is active.
         own = go->AddComponent<OwnEnableSprite>();
         own->SetSprite(Sprite::Create(tex, 1.0f));
       },
       5, [&] { return !skipped(own); }},
      {"that object active", [&] { own->gameObject()->SetActive(true); }, 6, [&] { return !skipped(own); }},
      {"destroyed", [&] { DestroyImmediate(plain->gameObject()); }, 5, [] { return true; }},
      {"its slot taken by a new one", [&] { Sprite(tex, 5); }, 6, [] { return true; }},
  };
  // A recorder of its own, so the full walk does not overwrite the recording it is compared with.
  DrawRecorder full;
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(rec_.RecordCamera(*camera_), step.drawn) << step.what;
    EXPECT_TRUE(step.skips()) << step.what;
    Renderer::SetSkipSwitchedOff(false);
    EXPECT_EQ(full.RecordCamera(*camera_), step.drawn) << step.what;
    // The switch is shared by all recorders. Left off, the next step's first recording would also
    // visit every renderer, and the comparison would show nothing.
    Renderer::SetSkipSwitchedOff(true);
    EXPECT_TRUE(SameRecording(rec_, full)) << step.what;
  }
}

}  // namespace
}  // namespace orv
