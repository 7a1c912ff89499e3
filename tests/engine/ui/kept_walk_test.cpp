// The draw walk a root canvas keeps across frames: walked again exactly when the tree's shape
// changes or a hidden part shows, and always what a fresh walk of the tree gives.
#include <functional>

#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::Record;
using testing::UiTest;

struct Walked {
  std::vector<detail::DrawItem> items;
  std::vector<detail::ClipNode> clips;
};

void ExpectSame(const Walked& kept, const Walked& fresh) {
  ASSERT_EQ(kept.items.size(), fresh.items.size());
  for (std::size_t i = 0; i < kept.items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kept.items[i].graphic, fresh.items[i].graphic);
    EXPECT_EQ(kept.items[i].alpha, fresh.items[i].alpha);
    EXPECT_EQ(kept.items[i].clip, fresh.items[i].clip);
    EXPECT_EQ(kept.items[i].raycastable, fresh.items[i].raycastable);
  }
  ASSERT_EQ(kept.clips.size(), fresh.clips.size());
  for (std::size_t i = 0; i < kept.clips.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(kept.clips[i].to_local == fresh.clips[i].to_local);
    EXPECT_EQ(kept.clips[i].rect, fresh.clips[i].rect);
    EXPECT_EQ(kept.clips[i].parent, fresh.clips[i].parent);
  }
}

// A HUD-like tree: groups inside groups, a mask with a group under it, a nested canvas, an
// inactive subtree and a switched-off graphic.
class KeptWalkTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    canvas = MakeCanvas();
    panel = MakeImage("panel", canvas, {300, 300});
    outer = panel->gameObject()->AddComponent<CanvasGroup>();
    a = MakeImage("a", panel, {20, 20}, {-100, 100});
    view = MakeImage("view", panel, {100, 100});
    mask = view->gameObject()->AddComponent<RectMask>();
    b = MakeImage("b", view, {40, 40}, {40, 0});
    c = MakeImage("c", view, {40, 40}, {-40, 0});
    inner = c->gameObject()->AddComponent<CanvasGroup>();
    sub_root = MakeRect("sub", panel, {0, 0}, {1, 1}, {0, 0});
    nested = sub_root->gameObject()->AddComponent<Canvas>();
    d = MakeImage("d", sub_root, {10, 10}, {100, -100});
    hidden = MakeRect("hidden", canvas, {0, 0}, {1, 1}, {0, 0});
    e = MakeImage("e", hidden, {10, 10});
    hidden->gameObject()->SetActive(false);
    f = MakeImage("f", canvas, {10, 10}, {0, -200});
    f->setEnabled(false);
    canvas->UpdateNow();
  }

  Walked Kept() {
    Walked w;
    detail::WalkKept(*canvas, kept, w.items, w.clips);
    return w;
  }
  Walked Fresh() {
    Walked w;
    detail::Walk(*canvas, w.items, w.clips);
    return w;
  }

  Canvas* canvas = nullptr;
  Image *panel = nullptr, *a = nullptr, *view = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr,
        *f = nullptr;
  CanvasGroup *outer = nullptr, *inner = nullptr;
  RectMask* mask = nullptr;
  RectTransform *sub_root = nullptr, *hidden = nullptr;
  Canvas* nested = nullptr;
  detail::KeptWalk kept;
};

TEST_F(KeptWalkTest, ASteadyTreeIsWalkedOnceAndTheCanvasDrawsTheSameFromItsList) {
  ExpectSame(Kept(), Fresh());
  EXPECT_EQ(kept.walks, 1u);
  for (int frame = 0; frame < 3; ++frame) ExpectSame(Kept(), Fresh());
  EXPECT_EQ(kept.walks, 1u);

  // Through the canvas's own draw: a steady frame walks nothing and records the same batches.
  const auto first = Record(canvas);
  const std::uint64_t walks = canvas->treeWalks();
  const auto second = Record(canvas);
  EXPECT_EQ(canvas->treeWalks(), walks);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].material, second[i].material);
    EXPECT_EQ(first[i].texture, second[i].texture);
    ASSERT_EQ(first[i].vertices.size(), second[i].vertices.size());
    for (std::size_t k = 0; k < first[i].vertices.size(); ++k) {
      EXPECT_EQ(first[i].vertices[k].x, second[i].vertices[k].x);
      EXPECT_EQ(first[i].vertices[k].y, second[i].vertices[k].y);
      EXPECT_EQ(first[i].vertices[k].color, second[i].vertices[k].color);
    }
    EXPECT_EQ(first[i].indices, second[i].indices);
  }
}

TEST_F(KeptWalkTest, ShapeChangesWalkAgainAndEverythingElseIsReadLive) {
  struct Case {
    const char* what;
    std::function<void(KeptWalkTest&)> change;
    bool walks_again;
  } cases[] = {
      // The tree's shape: the list is stale and walked again.
      {"an image added", [](KeptWalkTest& t) { MakeImage("new", t.view, {10, 10}); }, true},
      {"an object destroyed", [](KeptWalkTest& t) { DestroyImmediate(t.a->gameObject()); }, true},
      {"siblings reordered", [](KeptWalkTest& t) { t.b->transform()->SetAsLastSibling(); }, true},
      {"an element reparented", [](KeptWalkTest& t) { t.b->transform()->SetParent(t.panel->transform()); }, true},
      {"a graphic added beside another",
       [](KeptWalkTest& t) { t.sub_root->gameObject()->AddComponent<Image>(); }, true},
      {"a graphic destroyed", [](KeptWalkTest& t) { DestroyImmediate(t.c); }, true},
      {"a group added", [](KeptWalkTest& t) { t.b->gameObject()->AddComponent<CanvasGroup>()->setAlpha(0.25f); }, true},
      {"a mask added", [](KeptWalkTest& t) { t.panel->gameObject()->AddComponent<RectMask>(); }, true},
      {"children reordered before their parent woke",
       [](KeptWalkTest& t) {
         // Made under an inactive element, the middle one never woke: its children's order
         // changes unreported until it wakes.
         RectTransform* sleeping = MakeRect("sleeping", t.hidden, {0, 0}, {1, 1}, {0, 0});
         Image* first = MakeImage("first", sleeping, {10, 10});
         MakeImage("second", sleeping, {12, 12});
         Walked w;
         detail::WalkKept(*t.canvas, t.kept, w.items, w.clips);
         first->transform()->SetAsLastSibling();
         t.hidden->gameObject()->SetActive(true);
       },
       true},
      // Read every frame from the kept list: nothing to walk.
      {"a subtree switched off", [](KeptWalkTest& t) { t.view->gameObject()->SetActive(false); }, false},
      // A subtree hidden at the last walk is not in the list: it is walked when it shows.
      {"an inactive subtree switched on", [](KeptWalkTest& t) { t.hidden->gameObject()->SetActive(true); }, true},
      {"a nested canvas switched on again",
       [](KeptWalkTest& t) {
         // Walked while it was off (a new image makes the walk), its subtree was left out.
         t.nested->setEnabled(false);
         MakeImage("new", t.panel, {10, 10});
         Walked w;
         detail::WalkKept(*t.canvas, t.kept, w.items, w.clips);
         t.nested->setEnabled(true);
       },
       true},
      {"a graphic switched off", [](KeptWalkTest& t) { t.a->setEnabled(false); }, false},
      {"a graphic switched on", [](KeptWalkTest& t) { t.f->setEnabled(true); }, false},
      {"a group's alpha", [](KeptWalkTest& t) { t.outer->setAlpha(0.5f); }, false},
      {"a group that ignores its parents",
       [](KeptWalkTest& t) {
         t.outer->setAlpha(0.5f);
         t.inner->setAlpha(0.75f);
         t.inner->ignoreParentGroups = true;
       },
       false},
      {"a group that blocks no raycasts", [](KeptWalkTest& t) { t.outer->blocksRaycasts = false; }, false},
      {"a group switched off",
       [](KeptWalkTest& t) {
         t.outer->setAlpha(0.5f);
         t.outer->setEnabled(false);
       },
       false},
      {"a mask switched off", [](KeptWalkTest& t) { t.mask->setEnabled(false); }, false},
      {"a mask's padding", [](KeptWalkTest& t) { t.mask->padding = {5, 6, 7, 8}; }, false},
      {"a mask moved", [](KeptWalkTest& t) { t.view->transform()->setLocalPosition({30, 40, 0}); }, false},
      {"a nested canvas switched off", [](KeptWalkTest& t) { t.nested->setEnabled(false); }, false},
      {"a nested canvas sorting on its own", [](KeptWalkTest& t) { t.nested->setOverrideSorting(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    kept = {};
    ExpectSame(Kept(), Fresh());
    const std::uint64_t before = kept.walks;
    c.change(*this);
    const std::uint64_t walked = kept.walks;
    const Walked after = Kept();
    ExpectSame(after, Fresh());
    EXPECT_EQ(kept.walks - walked, c.walks_again ? 1u : 0u);
    // The next steady frame keeps what that walk found.
    ExpectSame(Kept(), Fresh());
    EXPECT_EQ(kept.walks - before, (c.walks_again ? 1u : 0u) + (walked - before));
  }
}

TEST_F(KeptWalkTest, ATreeWithAnElementWithoutARectangleIsWalkedEveryFrame) {
  // Children of a plain object are not reported to anything the list watches.
  GameObject* plain = GameObject::Create("plain", panel->transform());
  Image* x = MakeImage("x", panel, {10, 10});
  x->transform()->SetParent(plain->transform());
  Image* y = MakeImage("y", panel, {12, 12});
  y->transform()->SetParent(plain->transform());
  ExpectSame(Kept(), Fresh());
  const std::uint64_t walks = kept.walks;
  x->transform()->SetAsLastSibling();
  ExpectSame(Kept(), Fresh());
  EXPECT_EQ(kept.walks, walks + 1);
}

// Whether both of an element's graphics (its own and its child's) are among the walked items.
bool Walks(const Walked& w, const Graphic* own, const Graphic* child) {
  int found = 0;
  for (const detail::DrawItem& it : w.items) found += it.graphic == own || it.graphic == child;
  EXPECT_NE(found, 1) << "a culled element is skipped with its subtree";
  return found == 2;
}

TEST_F(KeptWalkTest, AMaskCulledSubtreeIsSkippedWholeOnlyWhileItsBoxLiesOutsideItsMasks) {
  // `view` masks (-50, -50)-(50, 50) in its space; the row is 40 x 20 with a child inside it.
  struct Case {
    const char* what;
    Vec2 at;
    float margin;
    std::function<void(KeptWalkTest&, Image* row)> also;
    bool drawn;
  } cases[] = {
      {"inside the mask", {0, 0}, 0, nullptr, true},
      {"across the mask's edge", {0, 55}, 0, nullptr, true},
      {"touching the mask's edge", {0, 60}, 0, nullptr, true},
      {"outside the mask", {0, 80}, 0, nullptr, false},
      {"outside to the side", {-80, 0}, 0, nullptr, false},
      {"outside, its margin reaching in", {0, 80}, 25, nullptr, true},
      {"outside, the mask switched off", {0, 80}, 0, [](KeptWalkTest& t, Image*) { t.mask->setEnabled(false); }, true},
      {"outside, the cull switched off", {0, 80}, 0,
       [](KeptWalkTest&, Image* row) { row->GetComponent<MaskCull>()->setEnabled(false); }, true},
      {"outside, turned with its mask", {0, 80}, 0,
       [](KeptWalkTest& t, Image*) { t.view->transform()->setLocalRotationZ(90); }, false},
      {"outside the outer mask only", {0, 80}, 0,
       [](KeptWalkTest& t, Image*) {
         t.mask->padding = {0, 0, 0, -100};  // the inner mask now reaches up to 150
         t.panel->gameObject()->AddComponent<RectMask>();
         t.panel->rectTransform()->setSizeDelta({300, 120});  // the outer one up to 60
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    kept = {};
    Image* row = MakeImage("row", view, {40, 20}, c.at);
    Image* cell = MakeImage("cell", row, {10, 10});
    row->gameObject()->AddComponent<MaskCull>()->margin = c.margin;
    if (c.also) c.also(*this, row);
    canvas->UpdateNow();
    const Walked walked = Kept();
    ExpectSame(walked, Fresh());
    EXPECT_EQ(Walks(walked, row, cell), c.drawn);
    detail::SetMaskCulling(false);
    EXPECT_TRUE(Walks(Kept(), row, cell));
    EXPECT_TRUE(Walks(Fresh(), row, cell));
    detail::SetMaskCulling(true);
  }
}

TEST_F(KeptWalkTest, ACulledSubtreeIsNotReadAndShowsAgainWithoutAWalk) {
  Image* row = MakeImage("row", view, {40, 20}, {0, 80});
  Image* cell = MakeImage("cell", row, {10, 10});
  row->gameObject()->AddComponent<MaskCull>();
  canvas->UpdateNow();
  Record(canvas);
  const std::uint64_t walks = canvas->treeWalks();
  const std::uint64_t version = cell->meshVersion();
  cell->setColor(Color::red());
  Record(canvas);
  EXPECT_EQ(cell->meshVersion(), version) << "out of view, its mesh waits";
  // Scrolled into view: drawn at once in its new colour, from the kept list.
  row->rectTransform()->setAnchoredPosition({0, 0});
  bool red = false;
  for (const auto& batch : Record(canvas))
    for (const BatchVertex& v : batch.vertices) red = red || v.color == Color32(255, 0, 0, 255);
  EXPECT_TRUE(red);
  EXPECT_EQ(canvas->treeWalks(), walks);
  // And hit by the pointer there, not while out of view.
  EXPECT_TRUE(Walks(Fresh(), row, cell));
}

}  // namespace
}  // namespace orv::ui
