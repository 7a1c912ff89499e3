// What the renderer puts on screen: primitives at known pixels, blending, draw order, cameras,
// render textures, batching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/log.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_factory.h"
#include "engine/render/tilemap.h"
#include "tests/engine/render/render_fixture.h"

namespace orv::test {
namespace {

constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

using FrameTest = RenderTest;

// ---- primitives in known places --------------------------------------------------------------

TEST_F(FrameTest, QuadsCoverExactlyTheirPixels) {
  struct Case {
    const char* name;
    float x, y, w, h;
    int in_x0, in_y0, in_x1, in_y1;  // first and last covered pixel
  };
  const Case cases[] = {
      {"centred 8x8", 0, 0, 8, 8, 28, 28, 35, 35},
      {"left-top 4x2", -20, 10, 4, 2, 10, 41, 13, 42},
      {"bottom-right 6x10", 25, -25, 6, 10, 54, 2, 59, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera(Color::black());
    MakeQuad(Color::red(), c.x, c.y, c.w, c.h);
    Renderer::RenderFrame();
    EXPECT_TRUE(Near(Pixel(c.in_x0, c.in_y0), kRed));
    EXPECT_TRUE(Near(Pixel(c.in_x1, c.in_y1), kRed));
    EXPECT_TRUE(Near(Pixel(c.in_x0 - 1, c.in_y0), kBlack));
    EXPECT_TRUE(Near(Pixel(c.in_x1 + 1, c.in_y1), kBlack));
    EXPECT_TRUE(Near(Pixel(c.in_x0, c.in_y0 - 1), kBlack));
    EXPECT_TRUE(Near(Pixel(c.in_x1, c.in_y1 + 1), kBlack));
    Engine::Reset();
  }
}

// A sprite added to an atlas page already on the GPU sends its padded block, not the page; the
// page keeps no CPU copy once uploaded, and a released GPU copy is read back first, so the page
// draws the same after the context's objects are made again.
TEST_F(FrameTest, AnAtlasPageLivesOnTheGpuAndSurvivesItsRelease) {
  SpriteAtlas atlas(256, 2);
  const SpritePtr first = atlas.Add("first", PixelImage{8, 8, std::vector<Color32>(64, kRed)});
  ASSERT_TRUE(first);
  auto* page = dynamic_cast<Texture2D*>(first->GetTexture().get());
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->GpuHandle(), 0u);
  const std::uint64_t uploaded = page->UploadedBytes();
  EXPECT_EQ(uploaded, 256u * 256u * 4u);
  EXPECT_FALSE(page->IsReadable());
  EXPECT_TRUE(page->Pixels32().empty());

  const SpritePtr second = atlas.Add("second", PixelImage{10, 6, std::vector<Color32>(60, kGreen)});
  ASSERT_TRUE(second);
  ASSERT_EQ(second->GetTexture().get(), page);
  page->GpuHandle();
  EXPECT_EQ(page->UploadedBytes() - uploaded, (10u + 4u) * (6u + 4u) * 4u);
  EXPECT_TRUE(page->Pixels32().empty());

  // A block added while the GPU copy is the only one, then the copy released: both sprites and
  // the padding come back from the GPU.
  const SpritePtr third = atlas.Add("third", PixelImage{4, 4, std::vector<Color32>(16, kBlue)});
  page->ReleaseGpu();
  ASSERT_EQ(page->Pixels32().size(), 256u * 256u);
  auto at = [&](const SpritePtr& s, int dx, int dy) {
    const Rect r = s->GetRect();
    return page->Pixels32()[static_cast<std::size_t>(r.y + dy) * 256 + static_cast<std::size_t>(r.x + dx)];
  };
  EXPECT_EQ(at(first, 3, 3), kRed);
  EXPECT_EQ(at(second, 0, 0), kGreen);
  EXPECT_EQ(at(second, -2, -2), kGreen);  // padding
  EXPECT_EQ(at(third, 1, 1), kBlue);
  EXPECT_FALSE(page->NeedsImage());

  MakeCamera();
  GameObject* go = GameObject::Create("Second");
  go->transform()->setLocalScale({100, 100, 1});  // 100 pixels a unit: 10 x 6 units
  go->AddComponent<SpriteRenderer>()->SetSprite(second);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(32, 32), kGreen));
  EXPECT_TRUE(page->Pixels32().empty());  // uploaded whole again, then dropped
}

// A flag (a factory look nothing packs) keeps no CPU copy once uploaded; a released GPU copy is
// read back first, so the flag draws the same after the context's objects are made again.
TEST_F(FrameTest, AFlagLivesOnTheGpuAndSurvivesItsRelease) {
  FlagDesign design;
  design.stripes = {Color::red(), Color::blue()};  // red over blue
  const SpritePtr flag = SpriteFactory::Flag(design, 30);
  ASSERT_TRUE(flag);
  auto* tex = dynamic_cast<Texture2D*>(flag->GetTexture().get());
  ASSERT_NE(tex, nullptr);
  ASSERT_NE(tex->GpuHandle(), 0u);
  EXPECT_FALSE(tex->IsReadable());
  EXPECT_TRUE(tex->Pixels32().empty());

  tex->ReleaseGpu();
  ASSERT_EQ(tex->Pixels32().size(), 30u * 20u);
  EXPECT_TRUE(Near(tex->Pixels32()[15 * 30 + 15], kRed));  // rows run bottom-up: row 15 is in the top stripe
  EXPECT_TRUE(Near(tex->Pixels32()[4 * 30 + 15], kBlue));
  EXPECT_FALSE(tex->NeedsImage());

  MakeCamera();
  GameObject* go = GameObject::Create("Flag");
  go->transform()->setLocalScale({100, 100, 1});  // 100 pixels a unit: 30 x 20 units
  go->AddComponent<SpriteRenderer>()->SetSprite(flag);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(32, 37), kRed));
  EXPECT_TRUE(Near(Pixel(32, 27), kBlue));
  EXPECT_TRUE(tex->Pixels32().empty());  // uploaded whole again, then dropped
}

// Passes reuse a ring of fixed batch buffers: after the ring has grown to the frame's size no
// frame allocates, and each pass still draws its own geometry (a moving quad lands where it is).
TEST_F(FrameTest, PassBuffersAreReusedAcrossFrames) {
  MakeCamera(Color::black());
  SpriteRenderer* quad = MakeQuad(Color::red(), -20, 0, 8, 8);
  for (int i = 0; i < 8; ++i) Renderer::RenderFrame();
  const std::uint64_t warm = Renderer::BufferAllocations();
  for (int i = 0; i < 12; ++i) {
    const float x = -20.0f + 4.0f * static_cast<float>(i);
    quad->transform()->setPosition({x, 0, 0});
    Renderer::RenderFrame();
    const int px = 32 + static_cast<int>(x);
    EXPECT_TRUE(Near(Pixel(px, 32), kRed)) << i;
    EXPECT_TRUE(Near(Pixel(px - 5, 32), kBlack)) << i;
  }
  EXPECT_EQ(Renderer::BufferAllocations(), warm);
}

TEST_F(FrameTest, SpriteRectPivotFlipAndRotation) {
  // A 4x2 texture: left half red, right half green; the sprite uses all of it at 1 px per unit.
  auto tex = Texture2D::Create(4, 2);
  tex->SetFilterMode(FilterMode::Point);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel32(x, y, x < 2 ? kRed : kGreen);
  tex->Apply();

  struct Case {
    const char* name;
    Vec2 pivot;
    bool flip_x;
    float rotation;
    Vec2 probe_red, probe_green;  // world points
  };
  const Case cases[] = {
      {"centre pivot", {0.5f, 0.5f}, false, 0, {-1.5f, 0.5f}, {1.5f, 0.5f}},
      {"bottom-left pivot", {0, 0}, false, 0, {0.5f, 0.5f}, {3.5f, 0.5f}},
      {"flipped about the pivot", {0.5f, 0.5f}, true, 0, {1.5f, 0.5f}, {-1.5f, 0.5f}},
      {"rotated a quarter turn", {0.5f, 0.5f}, false, 90, {0.5f, -1.5f}, {0.5f, 1.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera();
    GameObject* go = GameObject::Create("Sprite");
    go->transform()->setLocalScale({2, 2, 1});  // 8x4 world units
    go->transform()->setRotationZ(c.rotation);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(Sprite::Create(tex, Rect(0, 0, 4, 2), c.pivot, 1.0f));
    sr->flipX = c.flip_x;
    Renderer::RenderFrame();
    auto pixel_at = [&](Vec2 w) { return Pixel(32 + static_cast<int>(std::floor(w.x * 2)), 32 + static_cast<int>(std::floor(w.y * 2))); };
    EXPECT_TRUE(Near(pixel_at(c.probe_red), kRed));
    EXPECT_TRUE(Near(pixel_at(c.probe_green), kGreen));
    Engine::Reset();
  }
}

TEST_F(FrameTest, SlicedSpriteKeepsItsBorders) {
  // 8x8 texture: a 2-pixel blue frame around a red centre; drawn sliced at 32x16 world units with
  // 1 pixel per unit... so the borders stay 2 units thick whatever the size.
  auto tex = Texture2D::Create(8, 8);
  tex->SetFilterMode(FilterMode::Point);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) tex->SetPixel32(x, y, (x < 2 || y < 2 || x >= 6 || y >= 6) ? kBlue : kRed);
  tex->Apply();
  MakeCamera(Color::black());
  GameObject* go = GameObject::Create("Panel");
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->SetSprite(Sprite::Create(tex, Rect(0, 0, 8, 8), {0.5f, 0.5f}, 1.0f, {2, 2, 2, 2}));
  sr->SetDrawMode(SpriteDrawMode::Sliced);
  sr->SetSize({32, 16});
  Renderer::RenderFrame();
  // Panel spans pixels 16..47 x 24..39.
  EXPECT_TRUE(Near(Pixel(16, 30), kBlue));
  EXPECT_TRUE(Near(Pixel(17, 30), kBlue));
  EXPECT_TRUE(Near(Pixel(18, 30), kRed));
  EXPECT_TRUE(Near(Pixel(45, 30), kRed));
  EXPECT_TRUE(Near(Pixel(46, 30), kBlue));
  EXPECT_TRUE(Near(Pixel(32, 25), kBlue));
  EXPECT_TRUE(Near(Pixel(32, 26), kRed));
  EXPECT_TRUE(Near(Pixel(32, 38), kBlue));
  EXPECT_TRUE(Near(Pixel(15, 30), kBlack));
  Bounds b = sr->WorldBounds();
  EXPECT_FLOAT_EQ(b.Size().x, 32);
  EXPECT_FLOAT_EQ(b.Size().y, 16);
}

// ---- blending ---------------------------------------------------------------------------------

TEST_F(FrameTest, BlendModesOverAKnownBackground) {
  // Background (0.5, 0.5, 1); source red at alpha 0.5.
  struct Case {
    const char* name;
    BlendMode mode;
    Color32 want;
  };
  const Case cases[] = {
      {"alpha", BlendMode::Alpha, {191, 64, 128, 255}},
      {"additive", BlendMode::Additive, {255, 128, 255, 255}},
      {"premultiplied", BlendMode::Premultiplied, {255, 64, 128, 255}},
      {"multiply", BlendMode::Multiply, {128, 0, 0, 255}},
      {"opaque", BlendMode::Opaque, {255, 0, 0, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera({0.5f, 0.5f, 1, 1});
    auto* q = MakeQuad({1, 0, 0, 0.5f}, 0, 0);
    auto mat = Material::Create();
    mat->SetBlendMode(c.mode);
    q->SetSharedMaterial(mat);
    Renderer::RenderFrame();
    EXPECT_TRUE(NearRgb(Pixel(32, 32), c.want));
    Engine::Reset();
  }
}

TEST_F(FrameTest, BlendFactorsFromMaterialFloats) {
  // Shaders with custom blending read "_SrcBlend" / "_DstBlend": One + One adds.
  MakeCamera({0.5f, 0.5f, 1, 1});
  auto* q = MakeQuad({1, 0, 0, 0.5f}, 0, 0);
  auto mat = Material::Create(Shader::Find("Particles/Unlit"));
  ASSERT_EQ(mat->GetBlendMode(), BlendMode::Custom);
  mat->SetFloat("_SrcBlend", static_cast<float>(BlendFactor::One));
  mat->SetFloat("_DstBlend", static_cast<float>(BlendFactor::One));
  q->SetSharedMaterial(mat);
  Renderer::RenderFrame();
  EXPECT_TRUE(NearRgb(Pixel(32, 32), {255, 128, 255, 255}));
}

// ---- draw order -------------------------------------------------------------------------------

TEST_F(FrameTest, SortingLayersOrdersDepthAndGroups) {
  // Red A and green B overlap at the centre; which one shows?
  struct Side {
    const char* layer;
    int order;
    float z;
    int queue;  // -1: the shader's
  };
  struct Case {
    const char* name;
    Side a, b;
    bool group_a;      // A sits under a SortingGroup with this order
    int group_order;
    Color32 want;
  };
  const Case cases[] = {
      {"higher order on top", {"Default", 0, 0, -1}, {"Default", 1, 0, -1}, false, 0, kGreen},
      {"order beats creation", {"Default", 5, 0, -1}, {"Default", 1, 0, -1}, false, 0, kRed},
      {"layer beats order", {"Front", -10, 0, -1}, {"Default", 100, 0, -1}, false, 0, kRed},
      {"layer below Default", {"Background", 100, 0, -1}, {"Default", 0, 0, -1}, false, 0, kGreen},
      {"nearer z on top", {"Default", 0, -1, -1}, {"Default", 0, 0, -1}, false, 0, kRed},
      {"farther z below", {"Default", 0, 1, -1}, {"Default", 0, 0, -1}, false, 0, kGreen},
      {"ties keep creation order", {"Default", 0, 0, -1}, {"Default", 0, 0, -1}, false, 0, kGreen},
      {"group order lifts its members", {"Default", 0, 0, -1}, {"Default", 5, 0, -1}, true, 10, kRed},
      {"group order caps its members", {"Default", 100, 0, -1}, {"Default", 1, 0, -1}, true, 0, kGreen},
      {"opaque queue draws first", {"Default", 100, 0, 2000}, {"Default", 0, 0, -1}, false, 0, kGreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SortingLayers::Reset();
    SortingLayers::Add("Front");
    SortingLayers::AddBelow("Background", "Default");
    MakeCamera();
    auto setup = [](SpriteRenderer* r, const Side& s) {
      r->SetSortingLayerName(s.layer);
      r->SetSortingOrder(s.order);
      if (s.queue >= 0) {
        auto m = Material::Create();
        m->SetRenderQueue(s.queue);
        r->SetSharedMaterial(m);
      }
    };
    auto* a = MakeQuad(Color::red(), 0, 0, 8, 8, c.a.z);
    if (c.group_a) {
      GameObject* g = GameObject::Create("Group");
      g->AddComponent<SortingGroup>()->SetSortingOrder(c.group_order);
      a->transform()->SetParent(g->transform());
    }
    auto* b = MakeQuad(Color::green(), 0, 0, 8, 8, c.b.z);
    setup(a, c.a);
    setup(b, c.b);
    Renderer::RenderFrame();
    EXPECT_TRUE(Near(Pixel(32, 32), c.want));
    Engine::Reset();
  }
}

// ---- the frame loop --------------------------------------------------------------------------

class MoveInLateUpdate : public Component {
 public:
  void LateUpdate() override { transform()->setPosition({20, 0, 0}); }
};

TEST_F(FrameTest, EngineFramesDrawAfterLateUpdate) {
  Renderer::Install();  // idempotent: the render system stays installed across Engine::Reset
  ASSERT_TRUE(Renderer::Installed());
  MakeCamera();
  auto* q = MakeQuad(Color::red(), 0, 0);
  q->gameObject()->AddComponent<MoveInLateUpdate>();
  auto* hidden = MakeQuad(Color::green(), 500, 0);
  std::uint64_t before = Renderer::FrameCount();
  FixedStepDriver driver;
  driver.RunFrames(1);
  EXPECT_EQ(Renderer::FrameCount(), before + 1);
  EXPECT_TRUE(Near(Pixel(52, 32), kRed));  // drawn where LateUpdate put it
  EXPECT_TRUE(Near(Pixel(32, 32), kBlack));
  EXPECT_TRUE(q->IsVisible());
  EXPECT_FALSE(hidden->IsVisible());  // culled: outside every camera's view
  Renderer::Uninstall();
  driver.RunFrames(1);
  EXPECT_EQ(Renderer::FrameCount(), before + 1);
}

// ---- cameras ------------------------------------------------------------------------------------

TEST_F(FrameTest, CamerasWithRectsMasksAndDepth) {
  int la = RenderLayers::Add("LayerA"), lb = RenderLayers::Add("LayerB"), lc = RenderLayers::Add("LayerC");
  ASSERT_GE(la, 0);
  auto* left = MakeCamera(Color::blue());
  left->rect = {0, 0, 0.5f, 1};
  left->cullingMask = RenderLayers::GetMask({"LayerA"});
  auto* right = MakeCamera(Color::black());
  right->rect = {0.5f, 0, 0.5f, 1};
  right->cullingMask = RenderLayers::GetMask({"LayerB"});
  auto* overlay = MakeCamera();
  overlay->clearFlags = CameraClearFlags::DepthOnly;
  overlay->cullingMask = RenderLayers::Bit(lc);
  overlay->depth = 5;
  auto* off = MakeCamera(Color::white());
  off->setEnabled(false);

  MakeQuad(Color::red(), 0, 0, 8, 8)->gameObject()->setLayer(la);
  MakeQuad(Color::green(), 0, 0, 8, 8)->gameObject()->setLayer(lb);
  MakeQuad(Color::white(), 0, 20, 4, 4)->gameObject()->setLayer(lc);

  Renderer::RenderFrame();
  // Each half is 32 px wide with the same view height: world (0, 0) at its own centre.
  EXPECT_TRUE(Near(Pixel(16, 32), kRed));
  EXPECT_TRUE(Near(Pixel(48, 32), kGreen));
  EXPECT_TRUE(Near(Pixel(2, 2), kBlue));
  EXPECT_TRUE(Near(Pixel(62, 2), kBlack));
  EXPECT_TRUE(Near(Pixel(32, 52), kWhite));  // the overlay camera drew over both
  EXPECT_EQ(Renderer::LastFrameStats().cameras, 3);
}

// Last frame's pixels never show through where this frame's first screen pass does not clear.
TEST_F(FrameTest, EachFrameStartsFromACleanScreen) {
  struct Case {
    const char* name;
    Rect rect;
    CameraClearFlags clear;
    int probe_x, probe_y;  // a pixel the second frame's camera does not clear
  };
  const Case cases[] = {
      {"a camera over the left half", {0, 0, 0.5f, 1}, CameraClearFlags::SolidColor, 48, 32},
      {"a camera over the top band", {0, 0.75f, 1, 0.25f}, CameraClearFlags::SolidColor, 32, 8},
      {"a whole-screen camera that clears only depth", {0, 0, 1, 1}, CameraClearFlags::DepthOnly, 32, 32},
      {"a whole-screen camera that does not clear", {0, 0, 1, 1}, CameraClearFlags::Nothing, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera(Color::red());
    Renderer::RenderFrame();
    ASSERT_TRUE(Near(Pixel(c.probe_x, c.probe_y), kRed));
    Engine::Reset();
    Camera* view = MakeCamera(Color::blue());
    view->rect = c.rect;
    view->clearFlags = c.clear;
    Renderer::RenderFrame();
    EXPECT_TRUE(Near(Pixel(c.probe_x, c.probe_y), kBlack));
    Engine::Reset();
  }
}

TEST_F(FrameTest, RenderTextureRoundTrip) {
  int layer = RenderLayers::Add("Offscreen");
  auto rt = RenderTexture::Create(16, 16, 24);
  rt->SetFilterMode(FilterMode::Point);
  GameObject* cam_go = GameObject::Create("RT Camera");
  cam_go->transform()->setPosition({100, 0, -10});
  auto* rt_cam = cam_go->AddComponent<Camera>();
  rt_cam->orthographicSize = 8;
  rt_cam->backgroundColor = Color::clear();
  rt_cam->cullingMask = RenderLayers::Bit(layer);
  rt_cam->SetTargetTexture(rt);
  rt_cam->depth = -1;
  // Quadrants: bottom-left red, bottom-right green, top-left blue, top-right white.
  const struct {
    float x, y;
    Color c;
  } quads[] = {{96, -4, Color::red()}, {104, -4, Color::green()}, {96, 4, Color::blue()}, {104, 4, Color::white()}};
  for (const auto& q : quads) MakeQuad(q.c, q.x, q.y)->gameObject()->setLayer(layer);

  auto* main = MakeCamera(Color::black());
  main->cullingMask = ~RenderLayers::Bit(layer);
  GameObject* shown = GameObject::Create("Shown");
  shown->transform()->setLocalScale({2, 2, 1});  // 32x32 px on screen
  shown->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Create(rt, 1.0f));

  Renderer::RenderFrame();
  ASSERT_TRUE(rt->IsCreated());
  EXPECT_EQ(rt->DepthBits(), 24);
  std::vector<Color32> px = rt->ReadPixels();
  ASSERT_EQ(px.size(), 256u);
  auto at = [&](int x, int y) { return px[static_cast<std::size_t>(y) * 16 + x]; };
  EXPECT_TRUE(Near(at(4, 4), kRed));
  EXPECT_TRUE(Near(at(12, 4), kGreen));
  EXPECT_TRUE(Near(at(4, 12), kBlue));
  EXPECT_TRUE(Near(at(12, 12), kWhite));
  // On screen, the texture keeps its orientation.
  EXPECT_TRUE(NearRgb(Pixel(24, 24), kRed));
  EXPECT_TRUE(NearRgb(Pixel(40, 24), kGreen));
  EXPECT_TRUE(NearRgb(Pixel(24, 40), kBlue));
  EXPECT_TRUE(NearRgb(Pixel(40, 40), kWhite));
}

TEST_F(FrameTest, RenderTextureDepthFallbackAndRefusal) {
  struct Case {
    int w, h, depth;
    bool ok;
    int got_depth;
  };
  const Case cases[] = {{16, 16, 24, true, 24}, {16, 16, 16, true, 16}, {16, 16, 0, true, 0},
                        {1 << 20, 4, 24, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " depth " + std::to_string(c.depth));
    RenderTexture rt(c.w, c.h, c.depth);
    EXPECT_EQ(rt.Create(), c.ok);
    EXPECT_EQ(rt.IsCreated(), c.ok);
    EXPECT_EQ(rt.DepthBits(), c.got_depth);
  }
  // A camera whose target cannot be created draws nothing and leaves the screen alone; the
  // refusal is reported once, not again every frame.
  auto* cam = MakeCamera(Color::red());
  cam->SetTargetTexture(RenderTexture::Create(1 << 20, 4));
  int warnings = 0;
  log::SetSink([&](log::Level, const std::string& line) { warnings += line.find("RenderTexture") != std::string::npos; });
  EXPECT_FALSE(Renderer::RenderCamera(*cam));
  for (int frame = 0; frame < 3; ++frame) Renderer::RenderFrame();
  EXPECT_FALSE(Renderer::RenderCamera(*cam));
  log::SetSink({});
  EXPECT_EQ(warnings, 1);
  // A new size is a new request.
  cam->TargetTexture()->Resize(16, 16);
  EXPECT_TRUE(Renderer::RenderCamera(*cam));
}

// ---- meshes -------------------------------------------------------------------------------------

MeshRenderer* MakeMesh(MeshPtr mesh, Vec3 position = {}) {
  GameObject* go = GameObject::Create("Mesh");
  go->transform()->setPosition(position);
  auto* mr = go->AddComponent<MeshRenderer>();
  mr->SetMesh(std::move(mesh));
  return mr;
}

MeshPtr ColouredQuad(float half, Color32 c) {
  auto m = Mesh::Create();
  const Vec3 v[] = {{-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
  const Color32 cols[] = {c, c, c, c};
  const std::int32_t tri[] = {0, 1, 2, 2, 3, 0};
  m->SetVertices(v);
  m->SetColors(std::span<const Color32>(cols));
  EXPECT_TRUE(m->SetTriangles(tri));
  return m;
}

TEST_F(FrameTest, MeshesDrawAtTheirTransformAndUpdate) {
  MakeCamera();
  auto mesh = ColouredQuad(4, kGreen);
  mesh->MarkDynamic();
  MakeMesh(mesh, {10, 0, 0});
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(42, 32), kGreen));
  EXPECT_TRUE(Near(Pixel(32, 32), kBlack));

  const Color32 blue[] = {kBlue, kBlue, kBlue, kBlue};
  mesh->SetColors(std::span<const Color32>(blue));
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(42, 32), kBlue));

  // Explicit bounds far from the view get the mesh culled.
  mesh->SetBounds({{500, 500, 0}, {1, 1, 0}});
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(42, 32), kBlack));
}

TEST_F(FrameTest, IndicesPastTheVerticesDrawNothingUntilMended) {
  // Shrinking the vertices under indices set before leaves indices that point past the buffer:
  // the mesh must not be drawn from them.
  MakeCamera();
  auto mesh = ColouredQuad(4, kGreen);
  MakeMesh(mesh);
  Renderer::RenderFrame();
  ASSERT_TRUE(Near(Pixel(32, 32), kGreen));
  const Vec3 three[] = {{-4, -4, 0}, {-4, 4, 0}, {4, 4, 0}};
  mesh->SetVertices(three);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(32, 32), kBlack));
  EXPECT_EQ(Renderer::LastFrameStats().draw_calls, 0);
  // Indices that fit again draw again.
  const std::int32_t tri[] = {0, 1, 2};
  const Color32 greens[] = {kGreen, kGreen, kGreen};
  mesh->SetColors(std::span<const Color32>(greens));
  ASSERT_TRUE(mesh->SetTriangles(tri));
  Renderer::RenderFrame();
  EXPECT_EQ(Renderer::LastFrameStats().draw_calls, 1);
  EXPECT_TRUE(Near(Pixel(30, 33), kGreen));  // inside the remaining upper-left triangle
}

TEST_F(FrameTest, ThirtyTwoBitIndicesReachFarVertices) {
  MakeCamera();
  const int n = 70000;
  std::vector<Vec3> v(n, Vec3{});
  std::vector<Color32> c(n, kRed);
  v[n - 4] = {-4, -4, 0};
  v[n - 3] = {-4, 4, 0};
  v[n - 2] = {4, 4, 0};
  v[n - 1] = {4, -4, 0};
  const std::uint32_t tri[] = {n - 4, n - 3, n - 2, n - 2, n - 1, n - 4};
  auto mesh = Mesh::Create();
  mesh->SetVertices(v);
  mesh->SetColors(std::span<const Color32>(c));
  EXPECT_FALSE(mesh->SetIndices(std::span<const std::uint32_t>(tri)));  // 16-bit cannot reach them
  ASSERT_TRUE(mesh->SetIndexFormat(IndexFormat::UInt32));
  ASSERT_TRUE(mesh->SetIndices(std::span<const std::uint32_t>(tri)));
  MakeMesh(mesh);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(32, 32), kRed));
}

// ---- textures -----------------------------------------------------------------------------------

TEST_F(FrameTest, FilterAndWrapModes) {
  // A 2x1 texture (black | white) over a mesh 32 px wide whose u runs 0..2: the texture shows
  // twice with Repeat, once then its edge with Clamp.
  struct Case {
    const char* name;
    FilterMode filter;
    WrapMode wrap;
    int want[4];  // red channel at 1/8, 3/8, 5/8, 7/8 of the width
  };
  const Case cases[] = {
      {"point repeat", FilterMode::Point, WrapMode::Repeat, {0, 255, 0, 255}},
      {"point clamp", FilterMode::Point, WrapMode::Clamp, {0, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera();
    auto tex = Texture2D::Create(2, 1);
    tex->SetPixel32(0, 0, kBlack);
    tex->SetPixel32(1, 0, kWhite);
    tex->SetFilterMode(c.filter);
    tex->SetWrapMode(c.wrap);
    tex->Apply();
    auto mesh = ColouredQuad(16, kWhite);
    const Vec2 uv[] = {{0, 0}, {0, 1}, {2, 1}, {2, 0}};
    mesh->SetUVs(0, uv);
    auto* mr = MakeMesh(mesh);
    auto mat = Material::Create();
    mat->SetMainTexture(tex);
    mr->SetSharedMaterial(mat);
    Renderer::RenderFrame();
    for (int i = 0; i < 4; ++i) {
      int x = 16 + (2 * i + 1) * 32 / 8;
      EXPECT_NEAR(Pixel(x, 32).r, c.want[i], 3) << "sample " << i;
    }
    Engine::Reset();
  }
  // Bilinear blends between texel centres: halfway between them is grey.
  MakeCamera();
  auto tex = Texture2D::Create(2, 1);
  tex->SetPixel32(0, 0, kBlack);
  tex->SetPixel32(1, 0, kWhite);
  tex->SetWrapMode(WrapMode::Clamp);
  tex->Apply();
  GameObject* go = GameObject::Create("Blend");
  go->transform()->setLocalScale({16, 16, 1});  // 32x16 px
  go->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Create(tex, 1.0f));
  Renderer::RenderFrame();
  EXPECT_NEAR(Pixel(32, 32).r, 128, 10);
}

TEST_F(FrameTest, MipmapsAverageMinifiedTextures) {
  // A one-pixel checkerboard squeezed into 4 pixels across: with mips it averages to grey,
  // without them point sampling picks pure black or white. The chain is built level by level
  // here, so odd and non-square sizes and the alpha-only format each get their case.
  struct Case {
    const char* name;
    bool mips;
    FilterMode filter;
    bool grey;
    int width = 64, height = 64;
    TextureFormat format = TextureFormat::RGBA32;
  };
  const Case cases[] = {{"trilinear with mips", true, FilterMode::Trilinear, true},
                        {"point without mips", false, FilterMode::Point, false},
                        {"odd and wide with mips", true, FilterMode::Trilinear, true, 65, 33},
                        {"alpha only with mips", true, FilterMode::Trilinear, true, 64, 32, TextureFormat::Alpha8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera();
    auto tex = Texture2D::Create(c.width, c.height, c.format, c.mips);
    const bool alpha = c.format == TextureFormat::Alpha8;
    std::vector<Color32> px(c.width * c.height);
    std::vector<std::uint8_t> a(c.width * c.height);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) {
        px[y * c.width + x] = ((x + y) & 1) ? kWhite : kBlack;
        a[y * c.width + x] = ((x + y) & 1) ? 255 : 0;
      }
    if (alpha) ASSERT_TRUE(tex->SetPixels8(0, 0, c.width, c.height, a));
    else ASSERT_TRUE(tex->SetPixels32(px));
    tex->SetFilterMode(c.filter);
    tex->Apply(true, true);  // uploaded, then the CPU copy goes
    EXPECT_FALSE(tex->IsReadable());
    EXPECT_FALSE(tex->SetPixel32(0, 0, kRed));
    GameObject* go = GameObject::Create("Checker");
    go->transform()->setLocalScale({4.0f / c.width, 4.0f / c.width, 1});
    go->AddComponent<SpriteRenderer>()->SetSprite(Sprite::Create(tex, 1.0f));
    Renderer::RenderFrame();
    int r = Pixel(32, 32).r;
    if (c.grey)
      EXPECT_NEAR(r, 128, 12);
    else
      EXPECT_TRUE(r < 8 || r > 247) << r;
    Engine::Reset();
  }
}

// ---- tilemaps ------------------------------------------------------------------------------------

TEST_F(FrameTest, TwoTilemapLayersOnOneGrid) {
  MakeCamera();
  GameObject* grid_go = GameObject::Create("Grid");
  grid_go->transform()->setPosition({-16, -16, 0});
  grid_go->AddComponent<Grid>()->cellSize = {4, 4, 0};
  auto* inside = GameObject::Create("Inside", grid_go->transform())->AddComponent<Tilemap>();
  auto* stroke = GameObject::Create("Stroke", grid_go->transform())->AddComponent<Tilemap>();
  stroke->SetSortingOrder(1);

  auto fill = std::make_shared<Tile>();  // no sprite: fills its cell
  auto dot = std::make_shared<Tile>();
  dot->sprite = Sprite::Create(Texture2D::White(), 0.5f);  // 2x2 units, centred on the cell
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      inside->SetTile({x, y}, fill);
      inside->SetTileFlags({x, y}, TileFlags::None);
      inside->SetColor({x, y}, x < 4 ? Color::red() : Color::green());
    }
  stroke->SetTile({0, 0}, dot);
  Renderer::RenderFrame();
  // Cell (0, 0) covers pixels 16..19; its dot covers 17..18.
  EXPECT_TRUE(Near(Pixel(16, 16), kRed));
  EXPECT_TRUE(Near(Pixel(17, 17), kWhite));
  EXPECT_TRUE(Near(Pixel(18, 18), kWhite));
  EXPECT_TRUE(Near(Pixel(19, 19), kRed));
  EXPECT_TRUE(Near(Pixel(37, 17), kGreen));
  EXPECT_TRUE(Near(Pixel(47, 47), kGreen));
  EXPECT_TRUE(Near(Pixel(48, 48), kBlack));

  // A cell's colour change shows in the next frame; the map tint multiplies every cell.
  inside->SetColor({7, 7}, Color::blue());
  inside->color = {1, 1, 1, 1};
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(46, 46), kBlue));
  inside->color = {0.5f, 0.5f, 0.5f, 1};
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(37, 17), {0, 128, 0, 255}));
  // Layers draw by sorting order, not creation: moved below the fill, the dot is hidden.
  stroke->SetSortingOrder(-1);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(17, 17), {128, 0, 0, 255}));
}

// ---- materials, shaders, batching ---------------------------------------------------------------

TEST_F(FrameTest, PropertyBlocksOverrideOnlyTheirRenderer) {
  MakeCamera();
  auto mat = Material::Create();
  mat->SetMainColor({0, 0, 1, 1});
  auto* a = MakeQuad(Color::white(), -10, 0);
  auto* b = MakeQuad(Color::white(), 10, 0);
  a->SetSharedMaterial(mat);
  b->SetSharedMaterial(mat);
  MaterialPropertyBlock block;
  block.SetColor("_Color", Color::red());
  a->SetPropertyBlock(block);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(22, 32), kRed));
  EXPECT_TRUE(Near(Pixel(42, 32), kBlue));
  EXPECT_EQ(Renderer::LastFrameStats().draw_calls, 2);
  // Removing the block lets the two batch again.
  a->SetPropertyBlock(MaterialPropertyBlock{});
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(22, 32), kBlue));
  EXPECT_EQ(Renderer::LastFrameStats().draw_calls, 1);
}

TEST_F(FrameTest, BatchingMergesEqualNeighbours) {
  auto tex_a = Texture2D::Create(1, 1), tex_b = Texture2D::Create(1, 1);
  tex_a->SetPixel32(0, 0, kWhite);
  tex_b->SetPixel32(0, 0, kWhite);
  struct Case {
    const char* name;
    bool two_textures;
    bool alternate_orders;  // interleave orders so the textures cannot be grouped
    int draw_calls;
  };
  const Case cases[] = {{"one texture", false, false, 1},
                        {"two textures grouped by the sort", true, false, 2},
                        {"two textures interleaved by order", true, true, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera();
    for (int i = 0; i < 40; ++i) {
      auto* q = MakeQuad(Color::white(), -20.0f + i, 0, 1, 1);
      q->SetSprite(Sprite::Create(c.two_textures && (i & 1) ? tex_b : tex_a, 1.0f));
      if (c.alternate_orders) q->SetSortingOrder(i);
    }
    Renderer::RenderFrame();
    EXPECT_EQ(Renderer::LastFrameStats().draw_calls, c.draw_calls);
    EXPECT_EQ(Renderer::LastFrameStats().renderers, 40);
    Engine::Reset();
  }
}

TEST_F(FrameTest, CustomShaderReadsMaterialAndGlobalValues) {
  ShaderDesc d;
  d.name = "Test/Values";
  d.vertex = R"(
in vec3 a_position;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
uniform mat4 _Shift;
void main() { gl_Position = orv_MatrixVP * (orv_ObjectToWorld * (_Shift * vec4(a_position, 1.0))); }
)";
  d.fragment = R"(
precision highp float;
uniform float _Gain;
uniform vec4 _GlobalTint;
uniform vec4 _Palette[2];
out vec4 o_color;
void main() {
#ifdef USE_SECOND
  vec4 base = _Palette[1];
#else
  vec4 base = _Palette[0];
#endif
  o_color = vec4(base.rgb * _Gain * _GlobalTint.rgb, 1.0);
}
)";
  d.properties = {{"_Gain", PropertyType::Float, {1, 0, 0, 0}, "white"}};
  d.blend = BlendMode::Opaque;
  ASSERT_TRUE(Shader::Register(d));
  auto shader = Shader::Find("Test/Values");
  ASSERT_TRUE(shader);

  struct Case {
    const char* name;
    bool second;
    float gain;
    Color32 want;
  };
  const Case cases[] = {{"first palette entry", false, 1, {255, 0, 0, 255}},
                        {"keyword picks the second", true, 1, {0, 255, 0, 255}},
                        {"gain scales", true, 0.5f, {0, 128, 0, 255}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeCamera();
    Shader::SetGlobalVector("_GlobalTint", {1, 1, 1, 1});
    auto mat = Material::Create(shader);
    const Vec4 palette[] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    mat->SetVectorArray("_Palette", palette);
    mat->SetFloat("_Gain", c.gain);
    mat->SetMatrix("_Shift", Matrix4x4::Translate({20, 0, 0}));
    if (c.second) mat->EnableKeyword("USE_SECOND");
    auto* q = MakeQuad(Color::white(), 0, 0);
    q->SetSharedMaterial(mat);
    Renderer::RenderFrame();
    EXPECT_TRUE(Near(Pixel(52, 32), c.want));  // shifted 20 px right by the matrix
    EXPECT_TRUE(Near(Pixel(32, 32), kBlack));
    Engine::Reset();
  }
  // Without the global value the tint reads zero: black.
  Shader::ClearGlobals();
  MakeCamera(Color::white());
  auto mat = Material::Create(shader);
  const Vec4 palette[] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  mat->SetVectorArray("_Palette", palette);
  MakeQuad(Color::white(), 0, 0)->SetSharedMaterial(mat);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(32, 32), kBlack));
}

TEST_F(FrameTest, ShortVectorArraysLeaveNoValuesOfAnEarlierDraw) {
  // Two materials on one shader: the first fills both palette entries, the second only the first.
  // The second's missing entry reads zero, not what the first draw left in the program.
  ShaderDesc d;
  d.name = "Test/PaletteTail";
  d.vertex = R"(
in vec3 a_position;
uniform mat4 orv_MatrixVP;
uniform mat4 orv_ObjectToWorld;
void main() { gl_Position = orv_MatrixVP * (orv_ObjectToWorld * vec4(a_position, 1.0)); }
)";
  d.fragment = R"(
precision highp float;
uniform vec4 _Palette[2];
out vec4 o_color;
void main() { o_color = vec4(_Palette[1].rgb, 1.0); }
)";
  d.blend = BlendMode::Opaque;
  auto shader = Shader::Register(d);
  MakeCamera(Color::white());
  auto full = Material::Create(shader);
  const Vec4 two[] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
  full->SetVectorArray("_Palette", two);
  auto partial = Material::Create(shader);
  const Vec4 one[] = {{0, 0, 1, 1}};
  partial->SetVectorArray("_Palette", one);
  MakeQuad(Color::white(), -10, 0)->SetSharedMaterial(full);
  MakeQuad(Color::white(), 10, 0)->SetSharedMaterial(partial);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(22, 32), kGreen));
  EXPECT_TRUE(Near(Pixel(42, 32), kBlack));
}

TEST_F(FrameTest, BrokenShaderDrawsNothingWhileOthersDraw) {
  ShaderDesc d;
  d.name = "Test/Broken";
  d.vertex = "void main() { gl_Position = vec4(0.0); }";
  d.fragment = "this is not glsl";
  auto broken = Shader::Register(d);
  MakeCamera();
  MakeQuad(Color::red(), -10, 0)->SetSharedMaterial(Material::Create(broken));
  MakeQuad(Color::green(), 10, 0);
  Renderer::RenderFrame();
  EXPECT_TRUE(broken->Failed());
  EXPECT_TRUE(Near(Pixel(22, 32), kBlack));
  EXPECT_TRUE(Near(Pixel(42, 32), kGreen));
}

TEST_F(FrameTest, GlowLineShaderAddsLight) {
  auto glow = Shader::Find("Orvantis/FxGlowLine");
  ASSERT_TRUE(glow);
  // A texture with a full core and halo: white light added over the background.
  auto tex = Texture2D::Create(1, 1);
  tex->SetPixel32(0, 0, {255, 255, 255, 255});
  MakeCamera({0, 0, 0.5f, 1});
  auto mat = Material::Create(glow);
  mat->SetColor("_BaseColor", Color::white());
  auto* q = MakeQuad({1, 0, 0, 1}, 0, 0);
  q->SetSprite(Sprite::Create(tex, 1.0f));  // a sprite's texture is the main texture it draws with
  q->SetSharedMaterial(mat);
  Renderer::RenderFrame();
  Color32 p = Pixel(32, 32);
  EXPECT_GE(p.r, 250);
  EXPECT_GE(p.b, 250);  // the background's blue is still there: light was added
  // Half the halo adds half as much.
  tex->SetPixel32(0, 0, {0, 255, 255, 128});
  tex->Apply();
  Renderer::RenderFrame();
  p = Pixel(32, 32);
  EXPECT_NEAR(p.r, 128, 3);
  EXPECT_NEAR(p.b, 128, 3);
}

}  // namespace
}  // namespace orv::test
