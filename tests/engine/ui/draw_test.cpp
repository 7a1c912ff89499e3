// What canvases hand to the renderer: order, fading, masking, image geometry and text parts.
#include <cmath>

#include "tests/engine/ui/ui_fixture.h"
#include "engine/ui/ui_shaders.h"

namespace orv::ui {
namespace {

using testing::Record;
using testing::RecordingContext;
using testing::UiTest;

float PolygonArea(const std::vector<Vec2>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Vec2& u = p[i];
    const Vec2& v = p[(i + 1) % p.size()];
    a += static_cast<double>(u.x) * v.y - static_cast<double>(v.x) * u.y;
  }
  return static_cast<float>(std::abs(a) / 2);
}

// Area covered by the triangles of a batch list, in world units.
float CoveredArea(const std::vector<RecordingContext::Batch>& batches) {
  double area = 0;
  for (const auto& b : batches) {
    for (std::size_t i = 0; i + 2 < b.indices.size(); i += 3) {
      const auto& p = b.vertices[b.indices[i]];
      const auto& q = b.vertices[b.indices[i + 1]];
      const auto& r = b.vertices[b.indices[i + 2]];
      area += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) / 2.0;
    }
  }
  return static_cast<float>(area);
}

TEST_F(UiTest, GraphicsDrawInHierarchyOrderWithGroupAlpha) {
  Canvas* canvas = MakeCanvas();
  Image* back = MakeImage("back", canvas, {200, 200}, {}, Color(1, 0, 0, 1));
  Image* mid = MakeImage("mid", back, {100, 100}, {}, Color(0, 1, 0, 1));
  Image* front = MakeImage("front", back, {50, 50}, {}, Color(0, 0, 1, 1));
  auto batches = Record(canvas);
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].vertices[0].color, Color32(255, 0, 0, 255));
  EXPECT_EQ(batches[1].vertices[0].color, Color32(0, 255, 0, 255));
  EXPECT_EQ(batches[2].vertices[0].color, Color32(0, 0, 255, 255));
  EXPECT_NEAR(batches[0].vertices[0].x, 140, 1e-3f);  // world = screen pixels
  // Sibling order decides too.
  front->transform()->SetAsFirstSibling();
  batches = Record(canvas);
  EXPECT_EQ(batches[1].vertices[0].color, Color32(0, 0, 255, 255));

  struct Case {
    float outer, inner;
    bool ignore_parent;
    int drawn;
    std::uint8_t mid_alpha;
  } cases[] = {
      {1.0f, 0.5f, false, 3, 128},
      {0.5f, 0.5f, false, 3, 64},
      {0.5f, 1.0f, true, 3, 255},  // the inner group ignores the outer one
      {0.0f, 1.0f, false, 0, 0},   // nothing under a fully transparent group draws
  };
  auto* outer = back->gameObject()->AddComponent<CanvasGroup>();
  auto* inner = mid->gameObject()->AddComponent<CanvasGroup>();
  for (const auto& c : cases) {
    outer->setAlpha(c.outer);
    inner->setAlpha(c.inner);
    inner->ignoreParentGroups = c.ignore_parent;
    batches = Record(canvas);
    EXPECT_EQ(canvas->lastDrawnGraphics(), c.drawn) << c.outer << " " << c.inner;
    for (const auto& b : batches) {
      if (b.vertices[0].color.g == 255 && b.vertices[0].color.r == 0) {
        EXPECT_EQ(b.vertices[0].color.a, c.mid_alpha);
      }
    }
  }
}

TEST_F(UiTest, RectMaskClipsAndCulls) {
  Canvas* canvas = MakeCanvas();
  RectTransform* view = MakeRect("view", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
  view->gameObject()->AddComponent<RectMask>();
  struct Case {
    const char* what;
    Vec2 pos;
    Vec2 size;
    float area;
    int drawn;
  } cases[] = {
      {"inside", {0, 0}, {40, 40}, 1600, 1},
      {"half out to the right", {50, 0}, {100, 100}, 5000, 1},
      {"corner overlap", {75, 75}, {100, 100}, 25 * 25, 1},
      {"outside", {200, 0}, {50, 50}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image* img = MakeImage("img", view, c.size, c.pos);
    auto batches = Record(canvas);
    EXPECT_EQ(canvas->lastDrawnGraphics(), c.drawn);
    EXPECT_NEAR(CoveredArea(batches), c.area, 0.5f);
    for (const auto& b : batches) {
      for (const auto& v : b.vertices) {
        EXPECT_GE(v.x, 190 - 1e-3f);
        EXPECT_LE(v.x, 290 + 1e-3f);
        EXPECT_GE(v.y, 310 - 1e-3f);
        EXPECT_LE(v.y, 410 + 1e-3f);
      }
    }
    DestroyImmediate(img->gameObject());
  }
  // A rotated mask clips in its own space: an upright square that covers the turned mask is cut
  // down to the mask exactly.
  view->transform()->setLocalRotationZ(45);
  Image* big = MakeImage("big", view, {300, 300});
  big->transform()->setLocalRotationZ(-45);
  auto batches = Record(canvas);
  EXPECT_NEAR(CoveredArea(batches), 10000, 1.0f);
  EXPECT_GT(batches[0].vertices.size(), 4u);
}

TEST_F(UiTest, SlicedFilledAndAspectImages) {
  Canvas* canvas = MakeCanvas();
  auto tex = Texture2D::Create(32, 32);
  auto sliced = Sprite::Create(tex, Rect(0, 0, 32, 32), {0.5f, 0.5f}, 100, Vec4(8, 8, 8, 8));
  Image* img = MakeImage("sliced", canvas, {100, 60});
  img->setSprite(sliced);
  img->setType(ImageType::Sliced);
  auto batches = Record(canvas);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].vertices.size(), 36u);  // nine quads
  std::vector<float> xs, us;
  for (const auto& v : batches[0].vertices) {
    xs.push_back(v.x - 240);
    us.push_back(v.u);
  }
  for (float x : {-50.0f, -42.0f, 42.0f, 50.0f}) EXPECT_NE(std::find(xs.begin(), xs.end(), x), xs.end()) << x;
  for (float u : {0.0f, 0.25f, 0.75f, 1.0f}) EXPECT_NE(std::find(us.begin(), us.end(), u), us.end()) << u;
  img->setFillCenter(false);
  EXPECT_EQ(Record(canvas)[0].vertices.size(), 32u);
  // Borders wider than the image shrink together.
  img->rectTransform()->setSizeDelta({10, 60});
  img->setFillCenter(true);
  batches = Record(canvas);
  float min_x = 1e9f, max_x = -1e9f;
  for (const auto& v : batches[0].vertices) {
    min_x = std::min(min_x, v.x);
    max_x = std::max(max_x, v.x);
  }
  EXPECT_NEAR(max_x - min_x, 10, 1e-3f);
  EXPECT_NEAR(img->LayoutInput(Axis::Horizontal).min, 16, 1e-3f);

  // Preserve aspect: a 2:1 sprite in a square shows 100 x 50, centred.
  auto wide = Sprite::Create(Texture2D::Create(32, 16), 100);
  Image* a = MakeImage("aspect", canvas, {100, 100});
  a->setSprite(wide);
  a->setPreserveAspect(true);
  EXPECT_NEAR(a->Mesh().vertices[1].position.y - a->Mesh().vertices[0].position.y, 50, 1e-3f);
  EXPECT_NEAR(a->Mesh().vertices[0].position.y, -25, 1e-3f);
  EXPECT_EQ(a->NativeSize(), Vec2(32, 16));

  // Linear fills.
  a->setPreserveAspect(false);
  a->setType(ImageType::Filled);
  a->setFillMethod(FillMethod::Horizontal);
  a->setFillOrigin(FillOrigin::Right);
  a->setFillAmount(0.25f);
  const UiMesh& m = a->Mesh();
  EXPECT_NEAR(m.vertices[0].position.x, 25, 1e-3f);
  EXPECT_NEAR(m.vertices[2].position.x, 50, 1e-3f);
  EXPECT_NEAR(m.vertices[0].uv.x, 0.75f, 1e-5f);
  a->setFillAmount(0);
  EXPECT_TRUE(a->Mesh().indices.empty());
  a->setFillAmount(2);  // clamped
  EXPECT_EQ(a->fillAmount(), 1.0f);
}

TEST_F(UiTest, RawImageShowsItsUvRectangle) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("raw", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
  auto* raw = rt->gameObject()->AddComponent<RawImage>();
  auto tex = Texture2D::Create(128, 64);
  raw->setTexture(tex);
  raw->setUvRect(Rect(0.25f, 0.5f, 0.5f, 0.5f));
  raw->SetNativeSize();
  EXPECT_EQ(rt->sizeDelta(), Vec2(64, 32));
  auto batches = Record(canvas);
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].texture, tex.get());
  EXPECT_FLOAT_EQ(batches[0].vertices[0].u, 0.25f);
  EXPECT_FLOAT_EQ(batches[0].vertices[0].v, 0.5f);
  EXPECT_FLOAT_EQ(batches[0].vertices[2].u, 0.75f);
  EXPECT_FLOAT_EQ(batches[0].vertices[2].v, 1.0f);
  EXPECT_NEAR(batches[0].vertices[2].x - batches[0].vertices[0].x, 64, 1e-3f);
  // Without a texture it draws white.
  raw->setTexture(nullptr);
  EXPECT_EQ(Record(canvas)[0].texture, Texture2D::White().get());
}

// Whether a sprite part joins the batch is kept while its mesh is unchanged: a new uv rectangle
// that leaves the batching range takes it out at once, and one back inside brings it back.
TEST_F(UiTest, SpritePartLeavesAndRejoinsTheBatchWhenItsUvsChange) {
  Canvas* canvas = MakeCanvas();
  MakeImage("solid", canvas, {10, 10}, {-20, 0});
  RectTransform* rt = MakeRect("raw", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10}, {20, 0});
  auto* raw = rt->gameObject()->AddComponent<RawImage>();
  auto tex = Texture2D::Create(16, 16);
  raw->setTexture(tex);
  const Material* batch = detail::UiBatchMaterial(nullptr);
  const Material* sprite = Material::DefaultSprite().get();
  struct Case {
    Rect uv;
    const Material* raw_material;
  } cases[] = {
      {Rect(0, 0, 1, 1), batch},
      {Rect(0, 0, 4, 1), sprite},  // u up to 4: outside the range the batch shader reads
      {Rect(0, 0, 4, 1), sprite},  // the same mesh again: answered from the cache
      {Rect(0.5f, 0, 1, 1), batch},
  };
  for (const Case& c : cases) {
    raw->setUvRect(c.uv);
    const auto batches = Record(canvas);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].material, c.raw_material) << c.uv.width;
    EXPECT_EQ(batches[1].texture, tex.get());
    EXPECT_FLOAT_EQ(batches[1].vertices[2].u, c.uv.xMax());
  }
}

TEST(RadialFill, Polygons) {
  const Rect r(0, 0, 10, 10);
  struct Case {
    const char* what;
    FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    float area;
    Vec2 inside;   // a point that must be covered
    Vec2 outside;  // one that must not
  } cases[] = {
      {"360 from the top, a quarter clockwise", FillMethod::Radial360, FillOrigin::RadialTop, 0.25f, true, 25, {7, 8}, {3, 8}},
      {"360 from the top, a quarter anticlockwise", FillMethod::Radial360, FillOrigin::RadialTop, 0.25f, false, 25, {3, 8}, {7, 8}},
      {"360 full", FillMethod::Radial360, FillOrigin::RadialBottom, 1.0f, true, 100, {1, 1}, {20, 20}},
      {"360 from the bottom, half anticlockwise", FillMethod::Radial360, FillOrigin::RadialBottom, 0.5f, false, 50, {8, 5}, {2, 5}},
      {"90 from the bottom left, half", FillMethod::Radial90, FillOrigin::BottomLeft, 0.5f, true, 50, {2, 8}, {8, 2}},
      {"90 from the top right, full", FillMethod::Radial90, FillOrigin::TopRight, 1.0f, true, 100, {1, 1}, {20, 20}},
      {"180 from the bottom, half", FillMethod::Radial180, FillOrigin::RadialBottom, 0.5f, true, 50, {2, 8}, {8, 8}},
      {"180 from the left, a quarter", FillMethod::Radial180, FillOrigin::RadialLeft, 0.25f, true, 12.5f, {1, 9}, {4, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto poly = RadialFillPolygon(r, c.method, c.origin, c.amount, c.clockwise);
    ASSERT_GE(poly.size(), 3u);
    EXPECT_NEAR(PolygonArea(poly), c.area, 1e-2f);
    UiMesh mesh;
    UiMeshBuilder b(mesh);
    for (const Vec2& p : poly) b.AddVertex(p, {});
    for (int i = 1; i + 1 < static_cast<int>(poly.size()); ++i) b.AddTriangle(0, i, i + 1);
    EXPECT_TRUE(MeshContains(mesh, c.inside));
    EXPECT_FALSE(MeshContains(mesh, c.outside));
  }
  EXPECT_TRUE(RadialFillPolygon(r, FillMethod::Radial360, 0, 0.0f, true).empty());
}

TEST_F(UiTest, LabelsDrawAtlasGlyphsAndSheetSprites) {
  if (!fonts::EnsureSystemFonts()) GTEST_SKIP() << "no fonts";
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 60});
  auto* label = rt->gameObject()->AddComponent<Label>();
  label->setFontSize(30);
  label->setColor(Color::white());
  auto sheet_tex = Texture2D::Create(64, 32);
  auto sheet = SpriteSheet::FromGrid(sheet_tex, 2, 1);
  label->setSpriteSheet(sheet);
  label->setText("<color=#FF0000>A</color>b<sprite=1>");
  auto batches = Record(canvas);
  // Glyphs and the inline sprite share one state of the batching material: the sheet is its
  // sprite page, the glyphs' atlas page its font page, and the glyph uvs select the text mode.
  ASSERT_EQ(batches.size(), 2u);
  const Texture* page = AtlasTexture(label->CurrentLayout().quads[0].font, label->CurrentLayout().quads[0].page);
  EXPECT_EQ(batches[0].material, detail::UiBatchMaterial(page));
  EXPECT_EQ(batches[1].material, batches[0].material);
  EXPECT_EQ(batches[0].texture, sheet_tex.get());
  EXPECT_EQ(batches[1].texture, sheet_tex.get());
  EXPECT_EQ(batches[0].vertices.size(), 8u);
  EXPECT_GT(batches[0].vertices[0].u, 3.0f);
  EXPECT_EQ(batches[0].vertices[0].color, Color32(255, 0, 0, 255));
  EXPECT_EQ(batches[0].vertices[4].color, Color32(255, 255, 255, 255));
  EXPECT_NEAR(batches[1].vertices[0].u, 0.5f, 1e-5f);  // the second cell
  // The atlas texture holds the distance field the glyphs were cut from.
  EXPECT_GT(page->Width(), 0);
  // Without its own sheet the label uses the default one; without either the sprite is skipped.
  label->setSpriteSheet(nullptr);
  EXPECT_EQ(Record(canvas).size(), 1u);
  SpriteSheet::SetDefault(sheet);
  EXPECT_EQ(Record(canvas).size(), 2u);
  SpriteSheet::SetDefault(nullptr);
}

TEST_F(UiTest, NestedCanvasesAndCameraCanvasesDrawForTheirOwnPass) {
  Canvas* canvas = MakeCanvas();
  MakeImage("a", canvas, {10, 10});
  RectTransform* popup = MakeRect("popup", canvas, {0, 0}, {1, 1}, {0, 0});
  MakeImage("b", popup, {10, 10});
  auto* nested = popup->gameObject()->AddComponent<Canvas>();
  EXPECT_EQ(Record(canvas).size(), 2u);  // drawn inline
  EXPECT_TRUE(Record(nested).empty());
  nested->setOverrideSorting(true);
  nested->setSortingOrder(5);
  EXPECT_EQ(Record(canvas).size(), 1u);
  EXPECT_EQ(Record(nested).size(), 1u);

  GameObject* cam_go = GameObject::Create("cam");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  GameObject* cgo = CreateUiObject("camera canvas");
  auto* cc = cgo->AddComponent<Canvas>();
  cc->setRenderMode(RenderMode::ScreenSpaceCamera);
  cc->setWorldCamera(cam);
  MakeImage("c", cc, {10, 10});
  EXPECT_TRUE(Record(cc).empty());  // not for the overlay camera
  RecordingContext ctx(*cam);
  cc->Submit(ctx);
  EXPECT_EQ(ctx.batches.size(), 1u);
  RecordingContext other(*cam);
  canvas->Submit(other);
  EXPECT_TRUE(other.batches.empty());  // overlays are not drawn by world cameras
}

TEST_F(UiTest, CodeFilledMeshRebuildsWhenMarkedAndHitTestsItsTriangles) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("mesh", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
  auto* g = rt->gameObject()->AddComponent<UiMeshGraphic>();
  int fills = 0;
  float size = 10;
  g->populate = [&](UiMeshBuilder& b, const Rect& r) {
    ++fills;
    // One triangle in the lower-left half.
    const int v = b.AddVertex({r.xMin(), r.yMin()}, {255, 255, 255, 255});
    b.AddVertex({r.xMin(), r.yMin() + size}, {255, 255, 255, 255});
    b.AddVertex({r.xMin() + size, r.yMin()}, {255, 255, 255, 255});
    b.AddTriangle(v, v + 1, v + 2);
  };
  g->hitTest = UiMeshGraphic::HitTest::Triangles;
  Record(canvas);
  Record(canvas);
  EXPECT_EQ(fills, 1);
  size = 100;
  g->MarkDirty();
  auto batches = Record(canvas);
  EXPECT_EQ(fills, 2);
  EXPECT_NEAR(CoveredArea(batches), 5000, 0.5f);
  EXPECT_TRUE(g->HitTestLocal({-40, -40}));
  EXPECT_FALSE(g->HitTestLocal({40, 40}));
  rt->setSizeDelta({50, 50});  // a new size refills
  Record(canvas);
  EXPECT_EQ(fills, 3);
  // Collapsed to a point (an empty gauge), the triangle covers nothing, also for hits.
  size = 0;
  g->MarkDirty();
  Record(canvas);
  for (Vec2 p : {Vec2{-25, -25}, Vec2{0, 0}, Vec2{20, 20}}) EXPECT_FALSE(g->HitTestLocal(p)) << p.x;
}

// A graphic cut by a mask keeps its cut geometry from frame to frame; a change of the mask's
// placement, rectangle or padding, of the graphic's placement or of its tint cuts it again, as a
// graphic drawn for the first time in that state is cut.
TEST_F(UiTest, ClippedGraphicsKeepTheirCutUntilTheMaskOrTheGraphicChanges) {
  struct State {
    Vec2 mask_pos{0, 0};
    Vec2 mask_size{100, 100};
    Vec4 padding{};
    Vec2 image_pos{60, 30};
    float alpha = 1.0f;
  };
  struct Tree {
    Canvas* canvas;
    RectTransform* view;
    RectMask* mask;
    Image* image;
    CanvasGroup* group;
  };
  auto apply = [](Tree& t, const State& s) {
    t.view->setAnchoredPosition(s.mask_pos);
    t.view->setSizeDelta(s.mask_size);
    t.mask->padding = s.padding;
    t.image->rectTransform()->setAnchoredPosition(s.image_pos);
    t.group->setAlpha(s.alpha);
    t.canvas->UpdateNow();
  };
  auto build = [&](const State& s) {
    Tree t;
    t.canvas = MakeCanvas();
    t.view = MakeRect("view", t.canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 100});
    t.mask = t.view->gameObject()->AddComponent<RectMask>();
    t.image = MakeImage("img", t.view, {80, 80}, {}, Color(1, 0.5f, 0.25f, 1));
    t.group = t.image->gameObject()->AddComponent<CanvasGroup>();
    apply(t, s);
    return t;
  };
  auto vertices = [](const std::vector<RecordingContext::Batch>& batches) {
    std::vector<float> out;
    for (const auto& b : batches) {
      for (const auto& v : b.vertices) {
        out.insert(out.end(), {v.x, v.y, v.z, v.u, v.v});
        out.insert(out.end(), {static_cast<float>(v.color.r), static_cast<float>(v.color.g), static_cast<float>(v.color.b),
                               static_cast<float>(v.color.a)});
      }
      for (std::uint32_t i : b.indices) out.push_back(static_cast<float>(i));
    }
    return out;
  };
  const State before;
  struct Case {
    const char* what;
    State after;
  } cases[] = {
      {"nothing", before},
      {"the mask moved", {{10, -5}, {100, 100}, {}, {60, 30}, 1}},
      {"the mask resized", {{0, 0}, {120, 90}, {}, {60, 30}, 1}},
      {"the mask's padding", {{0, 0}, {100, 100}, {4, 8, 12, 2}, {60, 30}, 1}},
      {"the graphic moved", {{0, 0}, {100, 100}, {}, {40, -45}, 1}},
      {"the graphic faded", {{0, 0}, {100, 100}, {}, {60, 30}, 0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Tree kept = build(before);
    const auto first = vertices(Record(kept.canvas));
    EXPECT_EQ(vertices(Record(kept.canvas)), first);  // a steady frame
    apply(kept, c.after);
    const auto changed = vertices(Record(kept.canvas));
    DestroyImmediate(kept.canvas->gameObject());
    Tree fresh = build(c.after);
    EXPECT_EQ(changed, vertices(Record(fresh.canvas)));
    DestroyImmediate(fresh.canvas->gameObject());
  }
}

}  // namespace
}  // namespace orv::ui
