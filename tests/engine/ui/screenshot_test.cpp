// A sample canvas drawn for real (headless GL) and checked pixel by pixel: backgrounds, a panel,
// a sliced frame, a radial fill, text and a clipped scroll area, over a world camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/ui_shaders.h"
#include "tests/support/gl_screen.h"

namespace orv::ui {
namespace {

constexpr int kW = 240, kH = 360;

class UiScreenshotTest : public test_support::HeadlessScreenTest<kW, kH> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Window::IsOpen());
    test_support::ResetUiScene(kW, kH);
  }
  void TearDown() override {
    anim::Tweens::Clear();
    Engine::Reset();
  }
  static Color32 Pixel(const std::vector<Color32>& px, int x, int y) {
    return px[static_cast<std::size_t>(y) * kW + x];
  }
  static bool Near(Color32 a, Color32 b, int tol = 3) {
    auto d = [](int p, int q) { return p > q ? p - q : q - p; };
    return d(a.r, b.r) <= tol && d(a.g, b.g) <= tol && d(a.b, b.b) <= tol;
  }

  static RectTransform* Rect(const char* name, Component* parent, Vec2 amin, Vec2 amax, Vec2 size, Vec2 pos,
                             Vec2 pivot = {0.5f, 0.5f}) {
    auto* rt = CreateUiObject(name, parent->transform())->GetComponent<RectTransform>();
    rt->setAnchors(amin, amax);
    rt->setPivot(pivot);
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(pos);
    return rt;
  }
  static Image* Img(RectTransform* rt, Color c) {
    auto* img = rt->gameObject()->AddComponent<Image>();
    img->setColor(c);
    return img;
  }
  FixedStepDriver driver{1.0 / 30.0};
};

TEST_F(UiScreenshotTest, SampleCanvas) {
  // A world camera clears to green and draws a sprite; the overlay canvas goes on top of it.
  GameObject* cam_go = GameObject::Create("Main Camera");
  cam_go->setTag("MainCamera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = kH / 2.0f;
  cam->backgroundColor = {0, 0.5f, 0, 1};

  GameObject* cgo = CreateUiObject("Canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  auto* scaler = cgo->AddComponent<CanvasScaler>();
  scaler->setReferenceResolution({480, 720});  // the canvas is 480 x 720 units on 240 x 360 pixels

  // Top bar: dark blue, stretched across the top 100 units.
  Img(Rect("bar", canvas, {0, 1}, {1, 1}, {0, 100}, {0, 0}, {0.5f, 1}), {0.1f, 0.1f, 0.4f, 1});
  // A sliced frame with a 16 px white border and a transparent middle.
  auto frame_tex = Texture2D::Create(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const bool border = x < 8 || y < 8 || x >= 24 || y >= 24;
      frame_tex->SetPixel32(x, y, border ? Color32(255, 255, 255, 255) : Color32(0, 0, 0, 0));
    }
  frame_tex->Apply();
  auto frame_sprite = Sprite::Create(frame_tex, ::orv::Rect(0, 0, 32, 32), {0.5f, 0.5f}, 100, Vec4(8, 8, 8, 8));
  Image* frame = Img(Rect("frame", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200}, {0, 0}), Color::white());
  frame->setSprite(frame_sprite);
  frame->setType(ImageType::Sliced);
  // A half radial fill, bottom-left quarter of the screen, from the top clockwise: the right half.
  Image* ring = Img(Rect("ring", canvas, {0, 0}, {0, 0}, {160, 160}, {120, 120}), {1, 0.8f, 0, 1});
  ring->setType(ImageType::Filled);
  ring->setFillMethod(FillMethod::Radial360);
  ring->setFillOrigin(FillOrigin::RadialTop);
  ring->setFillAmount(0.5f);
  // A title in the bar.
  RectTransform* title_rt = Rect("title", canvas, {0, 1}, {1, 1}, {0, 100}, {0, 0}, {0.5f, 1});
  auto* title = title_rt->gameObject()->AddComponent<Label>();
  title->setText("Orvantis <color=#FF4040>UI</color>");
  title->setFontSize(56);
  title->setAlignment(HAlign::Center, VAlign::Middle);
  // A clipped scroll area at the bottom right: its content is far taller than the view.
  RectTransform* view = Rect("view", canvas, {1, 0}, {1, 0}, {160, 160}, {-100, 100});
  view->gameObject()->AddComponent<RectMask>();
  auto* scroll = view->gameObject()->AddComponent<ScrollView>();
  RectTransform* content = Rect("content", view, {0, 1}, {1, 1}, {0, 1000}, {0, 0}, {0.5f, 1});
  scroll->setContent(content);
  Img(Rect("tall", content, {0, 0}, {1, 1}, {0, 0}, {0, 0}), {0.8f, 0.2f, 0.8f, 1});

  driver.RunFrames(3);
  int w = 0, h = 0;
  const auto px = Renderer::ReadScreenPixels(&w, &h);
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);

  // Pixel rows run bottom-up; one pixel is two canvas units.
  EXPECT_TRUE(Near(Pixel(px, 5, 200), {0, 128, 0, 255}));        // the world camera's clear shows through
  EXPECT_TRUE(Near(Pixel(px, 5, kH - 5), {26, 26, 102, 255}));   // the bar
  EXPECT_TRUE(Near(Pixel(px, 120 - 73, 180), {255, 255, 255, 255}));  // the frame's left border
  EXPECT_TRUE(Near(Pixel(px, 120, 180), {0, 128, 0, 255}));      // its hollow middle
  EXPECT_TRUE(Near(Pixel(px, 60 + 20, 60), {255, 204, 0, 255}));  // the fill's right half
  EXPECT_TRUE(Near(Pixel(px, 60 - 20, 60), {0, 128, 0, 255}));    // its empty left half
  EXPECT_TRUE(Near(Pixel(px, 190, 50), {204, 51, 204, 255}));    // inside the scroll view
  EXPECT_TRUE(Near(Pixel(px, 190, 5), {0, 128, 0, 255}));        // the content below the view is clipped
  // The title draws bright glyph pixels (white and red) on the bar, and leaves bar pixels between.
  int white = 0, red = 0, bar = 0;
  for (int y = kH - 45; y < kH - 5; ++y) {
    for (int x = 20; x < kW - 20; ++x) {
      const Color32 c = Pixel(px, x, y);
      if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
      if (c.r > 200 && c.g < 120 && c.b < 120) ++red;
      if (Near(c, {26, 26, 102, 255})) ++bar;
    }
  }
  EXPECT_GT(white, 100);
  EXPECT_GT(red, 30);
  EXPECT_GT(bar, 1000);

  const std::string path = std::string(ORV_BINARY_DIR) + "/ui_sample_canvas.png";
  EXPECT_TRUE(Renderer::CaptureScreenshot(path));
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(UiScreenshotTest, CameraCanvasSortsWithTheWorld) {
  GameObject* cam_go = GameObject::Create("Main Camera");
  cam_go->setTag("MainCamera");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = kH / 2.0f;  // one world unit per pixel
  cam->backgroundColor = {0, 0, 0, 1};
  // A red world quad over the left half of the screen centre.
  GameObject* quad = GameObject::Create("quad");
  quad->transform()->setPosition({-30, 0, 0});
  quad->transform()->setLocalScale({60, 60, 1});
  auto* sr = quad->AddComponent<SpriteRenderer>();
  sr->SetSprite(Sprite::Create(Texture2D::White(), 1.0f));
  sr->color = Color::red();
  // A camera canvas with a blue square at the centre, overlapping the quad's right part.
  GameObject* cgo = CreateUiObject("Camera Canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->setWorldCamera(cam);
  canvas->planeDistance = 5;
  Img(Rect("square", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {40, 40}, {0, 0}), Color::blue());
  struct Case {
    int canvas_order, sprite_order;
    Color32 overlap;
  } cases[] = {{1, 0, {0, 0, 255, 255}}, {0, 1, {255, 0, 0, 255}}};
  for (const auto& c : cases) {
    canvas->setSortingOrder(c.canvas_order);
    sr->SetSortingOrder(c.sprite_order);
    driver.RunFrames(1);
    int w = 0, h = 0;
    const auto px = Renderer::ReadScreenPixels(&w, &h);
    EXPECT_TRUE(Near(Pixel(px, kW / 2 - 5, kH / 2), c.overlap)) << c.canvas_order;  // both cover it
    EXPECT_TRUE(Near(Pixel(px, kW / 2 + 15, kH / 2), {0, 0, 255, 255}));           // only the canvas
    EXPECT_TRUE(Near(Pixel(px, kW / 2 - 50, kH / 2), {255, 0, 0, 255}));           // only the quad
  }
}

// Rows of a panel, icons from one texture and labels, some of them cut by a mask.
void BuildMixedCanvas(Canvas* canvas) {
  auto tex = Texture2D::Create(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) tex->SetPixel32(x, y, Color32(static_cast<std::uint8_t>(x * 16), 90, static_cast<std::uint8_t>(y * 16), 255));
  tex->Apply();
  auto icon = Sprite::Create(tex, 100);
  auto* view = CreateUiObject("view", canvas->transform())->GetComponent<RectTransform>();
  view->setSizeDelta({440, 500});
  view->gameObject()->AddComponent<RectMask>();
  for (int i = 0; i < 6; ++i) {
    auto* row = CreateUiObject("row", view->transform())->GetComponent<RectTransform>();
    row->setSizeDelta({420, 90});
    row->setAnchoredPosition({0, 220.0f - i * 100});  // the first and last rows are cut by the mask
    row->gameObject()->AddComponent<Image>()->setColor({0.08f, 0.10f, 0.18f, 0.92f});
    auto* ic = CreateUiObject("icon", row->transform())->GetComponent<RectTransform>();
    ic->setSizeDelta({70, 70});
    ic->setAnchoredPosition({-160, 0});
    auto* img = ic->gameObject()->AddComponent<Image>();
    img->setSprite(icon);
    img->setColor({1, 1, 1, 0.8f});
    auto* lrt = CreateUiObject("label", row->transform())->GetComponent<RectTransform>();
    lrt->setSizeDelta({300, 80});
    lrt->setAnchoredPosition({50, 0});
    auto* label = lrt->gameObject()->AddComponent<Label>();
    label->setFontSize(34);
    label->setText("Drill <color=#FFD94D>" + std::to_string(1000 + i * 37) + "</color>");
  }
}

TEST_F(UiScreenshotTest, BatchedDrawingMatchesDrawingEachPartOnItsOwn) {
  fonts::EnsureSystemFonts();
  GameObject* cgo = CreateUiObject("Canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  cgo->AddComponent<CanvasScaler>()->setReferenceResolution({480, 720});
  BuildMixedCanvas(canvas);
  driver.RunFrames(2);
  int w = 0, h = 0;
  const auto batched = Renderer::ReadScreenPixels(&w, &h);
  const int batched_calls = Renderer::LastFrameStats().draw_calls;
  detail::SetUiBatching(false);
  driver.RunFrames(1);
  const auto separate = Renderer::ReadScreenPixels(&w, &h);
  const int separate_calls = Renderer::LastFrameStats().draw_calls;
  detail::SetUiBatching(true);
  ASSERT_EQ(batched.size(), separate.size());
  int worst = 0, differing = 0;
  for (std::size_t i = 0; i < batched.size(); ++i) {
    const Color32 a = batched[i], b = separate[i];
    const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
    worst = std::max(worst, d);
    differing += d > 0;
  }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(batched_calls, 1);
  EXPECT_GT(separate_calls, 12);
  EXPECT_LT(differing, 50);
}

TEST_F(UiScreenshotTest, KeptGeometryRedrawsAsAFullRebuildDoes) {
  fonts::EnsureSystemFonts();
  GameObject* cgo = CreateUiObject("Canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  cgo->AddComponent<CanvasScaler>()->setReferenceResolution({480, 720});
  BuildMixedCanvas(canvas);
  driver.RunFrames(2);
  // A frame that changes a few things: one text, one tint, one row moved; the rest is kept.
  std::vector<Label*> labels = canvas->gameObject()->GetComponentsInChildren<Label>();
  std::vector<Image*> images = canvas->gameObject()->GetComponentsInChildren<Image>();
  ASSERT_GE(labels.size(), 3u);
  labels[2]->setText("Drill <color=#FF4040>9,999</color>");
  images[1]->setTint({1, 0.5f, 0.5f, 1});
  images[3]->GetComponent<RectTransform>()->setAnchoredPosition({12, 20});
  driver.RunFrames(1);
  int w = 0, h = 0;
  const auto kept = Renderer::ReadScreenPixels(&w, &h);
  // Everything rebuilt from scratch: layout, meshes and their submitted geometry.
  for (Graphic* g : canvas->gameObject()->GetComponentsInChildren<Graphic>()) g->SetVerticesDirty();
  canvas->MarkLayoutDirty();
  driver.RunFrames(1);
  const auto rebuilt = Renderer::ReadScreenPixels(&w, &h);
  ASSERT_EQ(kept.size(), rebuilt.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) differing += !(kept[i] == rebuilt[i]);
  EXPECT_EQ(differing, 0u);
}

TEST_F(UiScreenshotTest, AtlasPagesUploadOnlyTheGlyphsAddedSinceTheLastFrame) {
  fonts::EnsureSystemFonts();
  auto font = Font::Load("upload-probe", fonts::Default()->path());
  ASSERT_TRUE(font);
  GameObject* cgo = CreateUiObject("Canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  auto* label = Rect("label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 60}, {0, 0})->gameObject()->AddComponent<Label>();
  label->setFont(font);
  label->setFontSize(40);
  label->setText("A");
  driver.RunFrames(1);
  auto* page = dynamic_cast<Texture2D*>(AtlasTexture(font.get(), 0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Format(), TextureFormat::Alpha8);
  // The first upload allocates the page: one byte per pixel.
  EXPECT_EQ(page->UploadedBytes(), static_cast<std::uint64_t>(Font::kPageSize) * Font::kPageSize);

  const std::uint64_t before = page->UploadedBytes();
  label->setText("AB");
  driver.RunFrames(1);
  const Glyph* b = font->GetGlyph(U'B');
  ASSERT_NE(b, nullptr);
  const auto box = static_cast<std::uint64_t>(std::lround((b->u1 - b->u0) * Font::kPageSize)) *
                   static_cast<std::uint64_t>(std::lround((b->v1 - b->v0) * Font::kPageSize));
  EXPECT_EQ(page->UploadedBytes() - before, box);
  // A frame that adds no glyph uploads nothing.
  driver.RunFrames(1);
  EXPECT_EQ(page->UploadedBytes() - before, box);
}

// An atlas page lives on the GPU alone once uploaded: neither the font nor the texture keeps its
// pixels, and later glyphs go as blocks. When the GPU copy is released (the context going away)
// it is read back first, the next frame uploads the whole page again, and the text draws as
// before, new glyphs included.
TEST_F(UiScreenshotTest, AtlasPagesKeepNoPixelsOfTheirOwnAndComeBackAfterARelease) {
  fonts::EnsureSystemFonts();
  auto font = Font::Load("release-probe", fonts::Default()->path());
  ASSERT_TRUE(font);
  GameObject* cgo = CreateUiObject("Canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  auto* label = Rect("label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 60}, {0, 0})->gameObject()->AddComponent<Label>();
  label->setFont(font);
  label->setFontSize(40);
  label->setText("Ore");
  driver.RunFrames(1);
  auto* page = dynamic_cast<Texture2D*>(AtlasTexture(font.get(), 0));
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->IsReadable());
  EXPECT_TRUE(page->Pixels8().empty());
  EXPECT_TRUE(font->pages()[0].pixels.empty());
  label->setText("Ores");  // a glyph written straight to the GPU copy
  driver.RunFrames(1);
  EXPECT_TRUE(page->Pixels8().empty());
  EXPECT_TRUE(font->pages()[0].pixels.empty());
  EXPECT_TRUE(font->pages()[0].blocks.empty());
  int w = 0, h = 0;
  const auto before = Renderer::ReadScreenPixels(&w, &h);

  Renderer::ReleaseGpu();
  EXPECT_FALSE(page->NeedsImage());
  EXPECT_EQ(page->Pixels8().size(), static_cast<std::size_t>(Font::kPageSize) * Font::kPageSize);
  const std::uint64_t uploaded = page->UploadedBytes();
  driver.RunFrames(1);
  EXPECT_EQ(page->UploadedBytes() - uploaded, static_cast<std::uint64_t>(Font::kPageSize) * Font::kPageSize);
  EXPECT_TRUE(page->Pixels8().empty());
  const auto after = Renderer::ReadScreenPixels(&w, &h);
  ASSERT_EQ(before.size(), after.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < before.size(); ++i) differing += !(before[i] == after[i]);
  EXPECT_EQ(differing, 0u);

  // A glyph added after the refill goes to the GPU copy as its own block again.
  const std::uint64_t refilled = page->UploadedBytes();
  label->setText("Ores!");
  driver.RunFrames(1);
  const Glyph* bang = font->GetGlyph(U'!');
  ASSERT_NE(bang, nullptr);
  const auto box = static_cast<std::uint64_t>(std::lround((bang->u1 - bang->u0) * Font::kPageSize)) *
                   static_cast<std::uint64_t>(std::lround((bang->v1 - bang->v0) * Font::kPageSize));
  EXPECT_EQ(page->UploadedBytes() - refilled, box);
  EXPECT_TRUE(page->Pixels8().empty());
}

}  // namespace
}  // namespace orv::ui
