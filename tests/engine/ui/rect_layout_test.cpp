// Rectangles inside canvases, the canvas fitting and the layout components on real objects.
#include <functional>

#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::UiTest;

constexpr float kTol = 1e-3f;

#define EXPECT_VEC_NEAR(a, b)         \
  do {                                \
    EXPECT_NEAR((a).x, (b).x, kTol);  \
    EXPECT_NEAR((a).y, (b).y, kTol);  \
  } while (0)

TEST_F(UiTest, OverlayCanvasCoversTheScreenThroughItsScaler) {
  struct Case {
    int w, h;
    bool scaler;
    Vec2 canvas_size;
    float factor;
  } cases[] = {
      {480, 720, false, {480, 720}, 1},
      {1080, 1920, false, {1080, 1920}, 1},
      {1080, 1920, true, {480, 1920 / 2.25f}, 2.25f},
      {960, 1440, true, {480, 720}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.w);
    Input::SetScreenSize(c.w, c.h);
    Canvas* canvas = MakeCanvas(c.scaler);
    EXPECT_NEAR(canvas->scaleFactor(), c.factor, kTol);
    auto* rt = canvas->GetComponent<RectTransform>();
    EXPECT_VEC_NEAR(rt->rect().size(), c.canvas_size);
    Vec3 corners[4];
    rt->GetWorldCorners(corners);
    EXPECT_VEC_NEAR(corners[0], Vec2(0, 0));  // overlays are in screen pixels
    EXPECT_VEC_NEAR(corners[2], Vec2(static_cast<float>(c.w), static_cast<float>(c.h)));
    DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(UiTest, ChildrenFollowTheirAnchorsWhenTheScreenChanges) {
  Canvas* canvas = MakeCanvas();
  // A 100 x 50 bar pinned 10 px below the top edge, stretched across with 20 px margins.
  RectTransform* bar = MakeRect("bar", canvas, {0, 1}, {1, 1}, {-40, 50}, {0, -10}, {0.5f, 1});
  RectTransform* corner = MakeRect("corner", bar, {1, 0}, {1, 0}, {10, 10}, {0, 0}, {1, 0});
  Vec3 c[4];
  bar->GetWorldCorners(c);
  EXPECT_VEC_NEAR(c[0], Vec2(20, 660));
  EXPECT_VEC_NEAR(c[2], Vec2(460, 710));
  corner->GetWorldCorners(c);
  EXPECT_VEC_NEAR(c[2], Vec2(460, 670));

  Input::SetScreenSize(600, 800);
  driver.RunFrames(1);  // the canvas refits in its late update
  bar->GetWorldCorners(c);
  EXPECT_VEC_NEAR(c[0], Vec2(20, 740));
  EXPECT_VEC_NEAR(c[2], Vec2(580, 790));
  corner->GetWorldCorners(c);
  EXPECT_VEC_NEAR(c[0], Vec2(570, 740));
  EXPECT_VEC_NEAR(bar->anchoredPosition(), Vec2(0, -10));
}

TEST_F(UiTest, MovingTheTransformReadsBackAsAnchoredPosition) {
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("r", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 50}, {10, 20});
  EXPECT_VEC_NEAR(rt->transform()->localPosition(), Vec2(10, 20));
  rt->transform()->setLocalPosition({30, -5, 0});  // what a position tween does
  EXPECT_VEC_NEAR(rt->anchoredPosition(), Vec2(30, -5));
  rt->setSizeDelta({80, 80});  // keeps the moved position
  EXPECT_VEC_NEAR(rt->transform()->localPosition(), Vec2(30, -5));
  rt->SetSizeWithCurrentAnchors(Axis::Horizontal, 120);
  EXPECT_NEAR(rt->rect().width, 120, kTol);
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 40);
  Vec3 c[4];
  rt->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 5, kTol);
  EXPECT_NEAR(c[2].x, 45, kTol);
  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
  rt->GetWorldCorners(c);
  EXPECT_NEAR(c[2].y, 710, kTol);
  EXPECT_NEAR(c[0].y, 680, kTol);
}

TEST_F(UiTest, ScreenPointToLocalPointInBothCanvasModes) {
  Canvas* overlay = MakeCanvas();
  RectTransform* box = MakeRect("box", overlay, {0, 0}, {0, 0}, {100, 100}, {50, 50}, {0.5f, 0.5f});
  Vec2 local;
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(box, {60, 70}, nullptr, &local));
  EXPECT_VEC_NEAR(local, Vec2(10, 20));
  EXPECT_TRUE(RectangleContainsScreenPoint(box, {99, 1}, nullptr));
  EXPECT_FALSE(RectangleContainsScreenPoint(box, {101, 1}, nullptr));

  // A camera canvas: the camera shows 10 world units top to bottom on the 720 px screen.
  GameObject* cam_go = GameObject::Create("cam");
  cam_go->transform()->setPosition({3, 4, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  cam->orthographicSize = 5;
  GameObject* cgo = CreateUiObject("camera canvas");
  auto* canvas = cgo->AddComponent<Canvas>();
  canvas->setRenderMode(RenderMode::ScreenSpaceCamera);
  canvas->setWorldCamera(cam);
  canvas->planeDistance = 20;
  canvas->UpdateNow();
  EXPECT_EQ(canvas->EffectiveMode(), RenderMode::ScreenSpaceCamera);
  Vec3 c[4];
  canvas->GetComponent<RectTransform>()->GetWorldCorners(c);
  EXPECT_NEAR(c[0].y, -1, kTol);  // 4 - 5
  EXPECT_NEAR(c[2].y, 9, kTol);
  EXPECT_NEAR(c[0].z, 10, kTol);  // in front of the camera by the plane distance
  RectTransform* inner = MakeRect("inner", canvas, {0, 0}, {0, 0}, {100, 100}, {50, 50});
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(inner, {60, 70}, cam, &local));
  EXPECT_VEC_NEAR(local, Vec2(10, 20));
  const Vec2 back = WorldToScreenPoint(cam, inner->transform()->position());
  EXPECT_VEC_NEAR(back, Vec2(50, 50));
  // Without a camera a camera canvas acts as an overlay.
  canvas->setWorldCamera(nullptr);
  EXPECT_EQ(canvas->EffectiveMode(), RenderMode::ScreenSpaceOverlay);
}

TEST_F(UiTest, SortingOrderIsClamped) {
  Canvas* c = MakeCanvas();
  c->setSortingOrder(40000);
  EXPECT_EQ(c->sortingOrder(), Canvas::kMaxSortingOrder);
  c->setSortingOrder(-40000);
  EXPECT_EQ(c->sortingOrder(), Canvas::kMinSortingOrder);
  c->setSortingOrder(12);
  EXPECT_EQ(c->sortingOrder(), 12);
}

// ---------------------------------------------------------------- layout components

struct Row {
  RectTransform* rt;
  LayoutElement* le;
};

Row MakeRow(Component* parent, float pref_w, float pref_h, float flex_w = -1) {
  RectTransform* rt = UiTest::MakeRect("row", parent, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 10});
  auto* le = rt->gameObject()->AddComponent<LayoutElement>();
  le->preferredWidth = pref_w;
  le->preferredHeight = pref_h;
  le->flexibleWidth = flex_w;
  return {rt, le};
}

TEST_F(UiTest, VerticalGroupWithFitterStacksRowsFromTheTop) {
  Canvas* canvas = MakeCanvas();
  RectTransform* content = MakeRect("content", canvas, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->padding = {10, 10, 8, 8};
  group->spacing = 12;
  group->childForceExpandHeight = false;
  auto* fitter = content->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  std::vector<Row> rows;
  for (float h : {100.0f, 50.0f, 150.0f}) rows.push_back(MakeRow(content, 200, h));
  canvas->UpdateNow();
  // Heights 8 + 100 + 12 + 50 + 12 + 150 + 8.
  EXPECT_NEAR(content->rect().height, 340, kTol);
  const float tops[] = {-8, -120, -182};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(rows[i].rt->anchoredPosition().y + rows[i].rt->rect().yMax(), tops[i], kTol) << i;
    EXPECT_NEAR(rows[i].rt->rect().width, 460, kTol) << i;  // controlled and expanded across
  }
  // A row switched off leaves the layout at the next pass; an ignored one stays where it is.
  rows[1].rt->gameObject()->SetActive(false);
  rows[2].le->ignoreLayout = true;
  rows[2].le->Changed();
  canvas->UpdateNow();
  EXPECT_NEAR(content->rect().height, 116, kTol);
  // Forced rebuild after changing the input directly.
  rows[0].le->preferredHeight = 60;
  LayoutRebuilder::ForceRebuildLayoutImmediate(content);
  EXPECT_NEAR(content->rect().height, 76, kTol);
}

// Rows of the lists below: `Nested` holds a bar laid out by its own group, `Fitted` has no graphic
// and holds a fitted column of `lines` images.
enum class Shape { Plain, Imaged, Nested, Fitted };
constexpr Shape kShapes[] = {Shape::Plain, Shape::Imaged, Shape::Nested, Shape::Fitted};
constexpr float kRowHeights[] = {40, 60, 80, 100};

RectTransform* MakeShapedRow(RectTransform* content, Shape shape, float h, int lines = 3) {
  Row row = MakeRow(content, 200, h);
  if (shape == Shape::Imaged || shape == Shape::Nested) row.rt->gameObject()->AddComponent<Image>();
  if (shape == Shape::Nested) {
    RectTransform* bar = UiTest::MakeRect("bar", row.rt, {0, 0}, {1, 1}, {});
    bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
    for (int i = 0; i < 2; ++i) UiTest::MakeImage("icon", bar, {20, 20});
  }
  if (shape == Shape::Fitted) {
    RectTransform* column = UiTest::MakeRect("column", row.rt, {0, 1}, {1, 1}, {});
    column->gameObject()->AddComponent<VerticalLayoutGroup>();
    column->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;
    for (int i = 0; i < lines; ++i)
      UiTest::MakeImage("line", column, {20, 20})->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 15;
  }
  return row.rt;
}

RectTransform* MakeList(Canvas* canvas) {
  RectTransform* content = UiTest::MakeRect("content", canvas, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->childForceExpandHeight = false;
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  return content;
}

// A row destroyed with everything under it leaves the list as if it had never been there, whatever
// the row holds: the rectangles under it skip their own layout marks, the row's marks the list.
TEST_F(UiTest, AListClosesUpOverARowDestroyedWithItsTree) {
  for (const Shape gone : kShapes)
    for (const bool immediate : {false, true}) {
      SCOPED_TRACE(static_cast<int>(gone) * 2 + immediate);
      TearDown();
      SetUp();
      Canvas* canvas = MakeCanvas();
      RectTransform* content = MakeList(canvas);
      std::vector<RectTransform*> rows;
      for (int i = 0; i < 4; ++i) rows.push_back(MakeShapedRow(content, kShapes[i], kRowHeights[i]));
      canvas->UpdateNow();
      const int at = static_cast<int>(gone);
      if (immediate) {
        DestroyImmediate(rows[at]->gameObject());
      } else {
        Destroy(rows[at]->gameObject());
        driver.RunFrames(1);
      }
      canvas->UpdateNow();
      // The same list built without the row.
      RectTransform* fresh = MakeList(canvas);
      std::vector<RectTransform*> kept;
      for (int i = 0; i < 4; ++i)
        if (i != at) kept.push_back(MakeShapedRow(fresh, kShapes[i], kRowHeights[i]));
      canvas->UpdateNow();
      EXPECT_NEAR(content->rect().height, fresh->rect().height, kTol);
      ASSERT_EQ(content->transform()->childCount(), 3);
      for (int i = 0; i < 3; ++i) {
        auto* rt = content->transform()->GetChild(i)->gameObject()->GetComponent<RectTransform>();
        EXPECT_NEAR(rt->anchoredPosition().y, kept[static_cast<std::size_t>(i)]->anchoredPosition().y, kTol) << i;
      }
    }
}

// A row switched off leaves the list at the next pass, and comes back laid out as it was changed
// while off, whatever it holds: the rectangles of a switched-off tree skip their layout marks.
TEST_F(UiTest, ARowSwitchedOffLeavesTheListAndComesBackAsItWasChangedMeanwhile) {
  // Each row's height and (for the fitted row) lines; `at` is switched off, changed, switched on.
  const auto make_list = [](Canvas* canvas, int at, bool changed, bool with_row) {
    RectTransform* content = MakeList(canvas);
    for (int i = 0; i < 4; ++i) {
      if (i == at && !with_row) continue;
      const bool grown = i == at && changed;
      MakeShapedRow(content, kShapes[i], kRowHeights[i] + (grown ? 30 : 0), grown ? 4 : 3);
    }
    return content;
  };
  // Heights and tops of the rows and of what is under them, in tree order.
  const auto shape_of = [](RectTransform* content) {
    std::vector<float> out{content->rect().height};
    std::vector<RectTransform*> todo{content};
    while (!todo.empty()) {
      RectTransform* rt = todo.back();
      todo.pop_back();
      Transform* t = rt->transform();
      for (int i = t->childCount() - 1; i >= 0; --i) {
        GameObject* go = t->GetChild(i)->gameObject();
        if (!go->activeInHierarchy()) continue;
        auto* child = go->GetComponent<RectTransform>();
        out.push_back(child->rect().height);
        out.push_back(child->anchoredPosition().y);
        todo.push_back(child);
      }
    }
    return out;
  };
  const auto expect_same = [](const std::vector<float>& a, const std::vector<float>& b) {
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], kTol) << i;
  };
  for (int at = 0; at < 4; ++at) {
    SCOPED_TRACE(at);
    TearDown();
    SetUp();
    Canvas* canvas = MakeCanvas();
    RectTransform* content = make_list(canvas, at, false, true);
    canvas->UpdateNow();
    GameObject* row = content->transform()->GetChild(at)->gameObject();
    row->SetActive(false);
    canvas->UpdateNow();
    RectTransform* without = make_list(canvas, at, false, false);
    canvas->UpdateNow();
    expect_same(shape_of(content), shape_of(without));
    // Changed while off: taller, and the fitted row's column one line longer.
    row->GetComponent<LayoutElement>()->preferredHeight += 30;
    row->GetComponent<LayoutElement>()->Changed();
    if (kShapes[at] == Shape::Fitted)
      MakeImage("line", row->transform()->GetChild(0)->gameObject()->GetComponent<RectTransform>(), {20, 20})
          ->gameObject()->AddComponent<LayoutElement>()->preferredHeight = 15;
    canvas->UpdateNow();
    row->SetActive(true);
    canvas->UpdateNow();
    RectTransform* fresh = make_list(canvas, at, true, true);
    canvas->UpdateNow();
    expect_same(shape_of(content), shape_of(fresh));
  }
}

// Until the end of its frame a list whose destroy was asked for is still drawn, so it is still
// laid out: only a destroy under way drops the marks.
TEST_F(UiTest, AListDueToBeDestroyedIsLaidOutUntilItGoes) {
  Canvas* canvas = MakeCanvas();
  RectTransform* content = MakeRect("content", canvas, {0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1});
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->childForceExpandHeight = false;
  content->gameObject()->AddComponent<ContentSizeFitter>()->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  for (float h : {40.0f, 60.0f}) MakeRow(content, 200, h);
  canvas->UpdateNow();
  EXPECT_NEAR(content->rect().height, 100, kTol);
  Destroy(content->gameObject());
  group->spacing = 20;
  group->SetDirty();
  canvas->UpdateNow();
  EXPECT_NEAR(content->rect().height, 120, kTol);
}

TEST_F(UiTest, HorizontalGroupSharesTheWidth) {
  Canvas* canvas = MakeCanvas();
  RectTransform* bar = MakeRect("bar", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 40});
  auto* group = bar->gameObject()->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  group->childForceExpandWidth = false;
  group->childForceExpandHeight = true;
  group->childAlignment = Alignment::MiddleCenter;
  Row a = MakeRow(bar, 50, 20);
  Row b = MakeRow(bar, 50, 20, 1);  // takes the spare width
  canvas->UpdateNow();
  EXPECT_NEAR(a.rt->rect().width, 50, kTol);
  EXPECT_NEAR(b.rt->rect().width, 240, kTol);
  EXPECT_NEAR(a.rt->rect().height, 40, kTol);
  Vec3 c[4];
  b.rt->GetWorldCorners(c);
  EXPECT_NEAR(c[2].x, 240 + 150, kTol);  // the bar's right edge
  // Without flexible children the pair is centred.
  b.le->flexibleWidth = 0;
  b.le->Changed();
  group->childControlHeight = false;
  canvas->UpdateNow();
  a.rt->GetWorldCorners(c);
  EXPECT_NEAR(c[0].x, 240 - 55, kTol);
  EXPECT_NEAR(a.rt->rect().height, 40, kTol);  // no longer controlled: kept
}

TEST_F(UiTest, GridWithFixedColumnsAndFitter) {
  Canvas* canvas = MakeCanvas();
  RectTransform* grid_rt = MakeRect("grid", canvas, {0, 1}, {0, 1}, {0, 0}, {0, 0}, {0, 1});
  auto* grid = grid_rt->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = {100, 50};
  grid->spacing = {10, 10};
  grid->constraint = GridConstraint::FixedColumnCount;
  grid->constraintCount = 3;
  grid->padding = {5, 5, 5, 5};
  auto* fitter = grid_rt->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->horizontalFit = ContentSizeFitter::Fit::PreferredSize;
  fitter->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 7; ++i) cells.push_back(MakeRect("cell", grid_rt, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1}));
  canvas->UpdateNow();
  EXPECT_NEAR(grid_rt->rect().width, 10 + 320, kTol);
  EXPECT_NEAR(grid_rt->rect().height, 10 + 170, kTol);
  Vec3 c[4];
  cells[4]->GetWorldCorners(c);  // second row, second column
  EXPECT_NEAR(c[1].x, 5 + 110, kTol);
  EXPECT_NEAR(c[1].y, 720 - 5 - 60, kTol);
  EXPECT_NEAR(cells[6]->rect().width, 100, kTol);
  // A new child joins at the next pass.
  RectTransform* extra = MakeRect("cell", grid_rt, {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 1});
  canvas->UpdateNow();
  extra->GetWorldCorners(c);
  EXPECT_NEAR(c[1].x, 5 + 110, kTol);
  EXPECT_NEAR(c[1].y, 720 - 5 - 120, kTol);
}

TEST_F(UiTest, FitterSizesToWrappedLabelText) {
  if (!fonts::EnsureSystemFonts()) GTEST_SKIP() << "no fonts";
  Canvas* canvas = MakeCanvas();
  RectTransform* rt = MakeRect("text", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 10});
  auto* label = rt->gameObject()->AddComponent<Label>();
  label->setFontSize(20);
  label->setText("A label long enough to wrap over several lines");
  auto* fitter = rt->gameObject()->AddComponent<ContentSizeFitter>();
  fitter->verticalFit = ContentSizeFitter::Fit::PreferredSize;
  canvas->UpdateNow();
  const float h = rt->rect().height;
  EXPECT_GT(h, 2 * 20.0f);  // at least two lines
  EXPECT_NEAR(h, label->preferredHeight(), kTol);
  EXPECT_NEAR(rt->rect().width, 200, kTol);
  label->setText("Short");
  canvas->UpdateNow();
  EXPECT_LT(rt->rect().height, h / 1.5f);
}

// What a node reads of its object (its interface parts) and of its children (their rectangles) is
// kept until that object's components or children change: after every change below it is what
// the object holds now, and a change on another object leaves it as it was.
TEST_F(UiTest, ANodeHoldsWhatItsObjectAndChildrenHoldAfterEveryChange) {
  struct Case {
    const char* what;
    std::function<void(RectTransform* node, RectTransform* other)> change;
  } cases[] = {
      {"a graphic added", [](RectTransform* n, RectTransform*) { n->gameObject()->AddComponent<Image>(); }},
      {"a graphic destroyed",
       [](RectTransform* n, RectTransform*) { DestroyImmediate(n->gameObject()->GetComponent<Image>()); }},
      {"a group added", [](RectTransform* n, RectTransform*) { n->gameObject()->AddComponent<CanvasGroup>(); }},
      {"a layout group added", [](RectTransform* n, RectTransform*) { n->gameObject()->AddComponent<VerticalLayoutGroup>(); }},
      {"a child added", [](RectTransform* n, RectTransform*) { MakeRect("new", n, {0, 0}, {1, 1}, {}); }},
      {"a child without a rectangle added",
       [](RectTransform* n, RectTransform*) { GameObject::Create("plain", n->transform()); }},
      {"a child destroyed", [](RectTransform* n, RectTransform*) { DestroyImmediate(n->transform()->GetChild(0)->gameObject()); }},
      {"a child destroyed and another made in its place",
       [](RectTransform* n, RectTransform*) {
         // The new object may take the old one's address and its place in the list; it has a
         // rectangle where the old one had none.
         DestroyImmediate(n->transform()->GetChild(2)->gameObject());
         GameObject* go = GameObject::Create("again", nullptr);
         go->AddComponent<RectTransform>();
         go->transform()->SetParent(n->transform(), false);
       }},
      {"a child's rectangle destroyed",
       [](RectTransform* n, RectTransform*) { DestroyImmediate(n->transform()->GetChild(0)->gameObject()->GetComponent<RectTransform>()); }},
      {"a rectangle added to a plain child",
       [](RectTransform* n, RectTransform*) { n->transform()->GetChild(2)->gameObject()->AddComponent<RectTransform>(); }},
      {"children reordered", [](RectTransform* n, RectTransform*) { n->transform()->GetChild(0)->SetAsLastSibling(); }},
      {"a child moved away", [](RectTransform* n, RectTransform* o) { n->transform()->GetChild(1)->SetParent(o->transform()); }},
      {"a child moved in", [](RectTransform* n, RectTransform* o) { o->transform()->GetChild(0)->SetParent(n->transform()); }},
      {"a graphic added elsewhere", [](RectTransform*, RectTransform* o) { o->gameObject()->AddComponent<Image>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Canvas* canvas = MakeCanvas();
    RectTransform* node = MakeImage("node", canvas, {100, 100})->rectTransform();
    RectTransform* other = MakeRect("other", canvas, {0, 0}, {1, 1}, {});
    MakeRect("a", node, {0, 0}, {1, 1}, {});
    MakeRect("b", node, {0, 0}, {1, 1}, {});
    GameObject::Create("plain", node->transform());
    MakeRect("o", other, {0, 0}, {1, 1}, {});
    (void)node->node();
    (void)other->node();
    c.change(node, other);
    for (RectTransform* rt : {node, other}) {
      const RectTransform::Node& n = rt->node();
      GameObject* go = rt->gameObject();
      std::vector<Graphic*> graphics = go->GetComponents<Graphic>();
      EXPECT_EQ(n.graphics, graphics);
      EXPECT_EQ(n.group, go->GetComponent<CanvasGroup>());
      EXPECT_EQ(n.layout_groups, go->GetComponents<LayoutGroup>());
      const int kids = rt->transform()->childCount();
      ASSERT_EQ(n.child_rects.size(), static_cast<std::size_t>(kids));
      for (int i = 0; i < kids; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(n.child_transforms[static_cast<std::size_t>(i)], rt->transform()->GetChild(i));
        EXPECT_EQ(n.child_rects[static_cast<std::size_t>(i)],
                  rt->transform()->GetChild(i)->gameObject()->GetComponent<RectTransform>());
      }
    }
  }
}

}  // namespace
}  // namespace orv::ui
