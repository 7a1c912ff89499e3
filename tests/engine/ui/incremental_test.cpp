// Incremental interface work: layout passes limited to the subtrees that changed.
#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::Record;
using testing::UiTest;

struct Panel {
  HorizontalLayoutGroup* group;
  Label* readout;
  std::vector<RectTransform*> children;
};

// A panel with a horizontal group of two icons and a readout whose width follows its text.
Panel MakePanel(Component* parent, float y) {
  Panel p;
  RectTransform* rt = UiTest::MakeRect("panel", parent, {0, 1}, {1, 1}, {-20, 40}, {0, y}, {0.5f, 1});
  p.group = rt->gameObject()->AddComponent<HorizontalLayoutGroup>();
  p.group->childForceExpandWidth = false;
  p.group->spacing = 4;
  for (int i = 0; i < 2; ++i) {
    auto* icon = CreateUiObject("icon", rt->transform());
    icon->AddComponent<Image>();
    icon->AddComponent<LayoutElement>()->preferredWidth = 30;
    p.children.push_back(icon->GetComponent<RectTransform>());
  }
  auto* lgo = CreateUiObject("readout", rt->transform());
  p.readout = lgo->AddComponent<Label>();
  p.readout->setFontSize(20);
  p.readout->setText("1");
  p.children.push_back(lgo->GetComponent<RectTransform>());
  auto* tail = CreateUiObject("tail", rt->transform());
  tail->AddComponent<Image>();
  tail->AddComponent<LayoutElement>()->preferredWidth = 30;
  p.children.push_back(tail->GetComponent<RectTransform>());
  return p;
}

std::vector<Vec2> Placements(const Panel& p) {
  std::vector<Vec2> out;
  for (RectTransform* c : p.children) {
    out.push_back(c->anchoredPosition());
    out.push_back(c->rect().size());
  }
  return out;
}

class IncrementalLayoutTest : public UiTest {};

TEST_F(IncrementalLayoutTest, ATextChangeLaysOutOnlyItsGroupAndMatchesAFullPass) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  Panel a = MakePanel(canvas, -10), b = MakePanel(canvas, -60);
  canvas->UpdateNow();
  const int a0 = a.group->passes(), b0 = b.group->passes();

  a.readout->setText("1,234,567");
  canvas->UpdateNow();
  EXPECT_EQ(a.group->passes(), a0 + 1);
  EXPECT_EQ(b.group->passes(), b0);
  // The tail moved right by the readout's new width, exactly as a full pass places it.
  const std::vector<Vec2> incremental = Placements(a);
  canvas->MarkLayoutDirty();
  canvas->UpdateNow();
  EXPECT_EQ(Placements(a), incremental);
  EXPECT_EQ(b.group->passes(), b0 + 1);

  // Nothing changed: no group runs.
  canvas->UpdateNow();
  EXPECT_EQ(a.group->passes(), a0 + 2);
  EXPECT_EQ(b.group->passes(), b0 + 1);
}

// A panel element with a canvas of its own (as HUD panels that sort apart) comes up inside a
// group: that group is laid out again, as a full pass places it, and the rest of the tree is not.
TEST_F(IncrementalLayoutTest, ANestedCanvasComingUpLaysOutOnlyItsGroupAndMatchesAFullPass) {
  fonts::EnsureSystemFonts();
  struct Case {
    const char* name;
    void (*hide)(GameObject*, Canvas*);
    void (*show)(GameObject*, Canvas*);
    bool shifts;  // the badge joins the group's children
  };
  const Case cases[] = {
      {"object shown", [](GameObject* go, Canvas*) { go->SetActive(false); },
       [](GameObject* go, Canvas*) { go->SetActive(true); }, true},
      {"canvas switched on", [](GameObject*, Canvas* c) { c->setEnabled(false); },
       [](GameObject*, Canvas* c) { c->setEnabled(true); }, false},
      {"made on a shown object", nullptr, nullptr, false},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Canvas* canvas = MakeCanvas();
    Panel a = MakePanel(canvas, -10), b = MakePanel(canvas, -60);
    // The badge goes between the readout and the tail.
    GameObject* badge = CreateUiObject("badge", a.group->transform());
    badge->transform()->SetSiblingIndex(2);
    badge->AddComponent<Image>();
    badge->AddComponent<LayoutElement>()->preferredWidth = 50;
    Canvas* own = tc.show ? badge->AddComponent<Canvas>() : nullptr;
    if (tc.hide) tc.hide(badge, own);
    canvas->UpdateNow();
    const int a0 = a.group->passes(), b0 = b.group->passes();
    const Vec2 tail_before = a.children.back()->anchoredPosition();

    if (tc.show) {
      tc.show(badge, own);
    } else {
      badge->AddComponent<Canvas>();
    }
    canvas->UpdateNow();
    EXPECT_EQ(a.group->passes(), a0 + 1);
    EXPECT_EQ(b.group->passes(), b0);
    const std::vector<Vec2> incremental = Placements(a);
    const Vec2 badge_at = badge->GetComponent<RectTransform>()->anchoredPosition();
    canvas->MarkLayoutDirty();
    canvas->UpdateNow();
    EXPECT_EQ(Placements(a), incremental);
    EXPECT_EQ(badge->GetComponent<RectTransform>()->anchoredPosition(), badge_at);
    // Shown inside the group, the badge pushed the tail right by its width and the spacing.
    if (tc.shifts) { EXPECT_NEAR(incremental[6].x - tail_before.x, 54.0f, 1e-3f); }
    DestroyImmediate(canvas->gameObject());
  }
}

TEST_F(IncrementalLayoutTest, ElementsOutsideGroupsComeAndGoWithoutALayoutPass) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  Panel a = MakePanel(canvas, -10);
  canvas->UpdateNow();
  const int a0 = a.group->passes();
  // A pop-up text: created, re-parented onto the canvas, re-texted, hidden, destroyed.
  GameObject* popup = CreateUiObject("popup");
  popup->AddComponent<Label>()->setText("+5");
  popup->transform()->SetParent(canvas->transform(), false);
  popup->GetComponent<Label>()->setText("+6");
  popup->GetComponent<RectTransform>()->setSizeDelta({80, 30});
  canvas->UpdateNow();
  popup->SetActive(false);
  canvas->UpdateNow();
  DestroyImmediate(popup);
  canvas->UpdateNow();
  EXPECT_EQ(a.group->passes(), a0);
}

TEST_F(IncrementalLayoutTest, ResizingAPlainParentLaysOutTheGroupsInside) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  RectTransform* frame = MakeRect("frame", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 200});
  Panel a = MakePanel(frame, 0);
  a.group->childAlignment = Alignment::UpperRight;
  canvas->UpdateNow();
  const Vec2 before = a.children.back()->anchoredPosition();
  frame->setSizeDelta({400, 200});
  canvas->UpdateNow();
  // Right-aligned children follow the wider panel.
  EXPECT_NEAR(a.children.back()->anchoredPosition().x - before.x, 100.0f, 1e-3f);
}

TEST_F(IncrementalLayoutTest, NestedGroupsLayOutFromTheOutermost) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  RectTransform* column = MakeRect("column", canvas, {0, 0}, {1, 1}, {0, 0});
  auto* outer = column->gameObject()->AddComponent<VerticalLayoutGroup>();
  outer->childForceExpandHeight = false;
  outer->childControlHeight = true;
  Panel a = MakePanel(column, 0);
  Panel b = MakePanel(column, 0);
  canvas->UpdateNow();
  const int o0 = outer->passes(), a0 = a.group->passes();
  a.readout->setText("two\nlines");
  canvas->UpdateNow();
  EXPECT_EQ(outer->passes(), o0 + 1);
  EXPECT_EQ(a.group->passes(), a0 + 1);
  // The second panel moved down by the taller first one.
  auto* art = a.group->GetComponent<RectTransform>();
  auto* brt = b.group->GetComponent<RectTransform>();
  EXPECT_NEAR(brt->anchoredPosition().y, art->anchoredPosition().y - art->rect().height, 1e-3f);
}

TEST_F(IncrementalLayoutTest, AGroupQueuedInOneCanvasIsLaidOutByTheCanvasItMovesTo) {
  fonts::EnsureSystemFonts();
  Canvas* a = MakeCanvas(false, "A");
  Canvas* b = MakeCanvas(false, "B");
  Panel p = MakePanel(a, -10);
  a->UpdateNow();
  const int p0 = p.group->passes();
  p.readout->setText("queued in A");
  p.group->transform()->SetParent(b->transform(), false);
  a->setEnabled(false);  // A never runs its pass
  b->UpdateNow();
  EXPECT_EQ(p.group->passes(), p0 + 1);
}

TEST_F(IncrementalLayoutTest, NativeSizesFollowTheCanvasScalerTheImageIsUnder) {
  auto tex = Texture2D::Create(64, 32);
  auto sprite = Sprite::Create(tex, 100);
  Canvas* a = MakeCanvas(true, "A");
  Canvas* b = MakeCanvas(true, "B");
  b->GetComponent<CanvasScaler>()->setReferencePixelsPerUnit(50);
  Image* img = MakeImage("img", a, {10, 10});
  img->setSprite(sprite);
  EXPECT_EQ(img->NativeSize(), Vec2(64, 32));
  img->transform()->SetParent(b->transform(), false);
  EXPECT_EQ(img->NativeSize(), Vec2(32, 16));
  // Settings written straight into the scaler, and its switch, are read live.
  b->GetComponent<CanvasScaler>()->settings.reference_pixels_per_unit = 200;
  EXPECT_EQ(img->NativeSize(), Vec2(128, 64));
  b->GetComponent<CanvasScaler>()->setEnabled(false);
  EXPECT_EQ(img->NativeSize(), Vec2(64, 32));
  DestroyImmediate(b->GetComponent<CanvasScaler>());
  EXPECT_EQ(img->NativeSize(), Vec2(64, 32));
}

TEST_F(IncrementalLayoutTest, ADroppedFontsAtlasIsNeitherReadNorHandedToTheNextFont) {
  fonts::EnsureSystemFonts();
  Canvas* canvas = MakeCanvas();
  Label* label = MakeRect("l", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 50})->gameObject()->AddComponent<Label>();
  label->setText("Ore");
  std::vector<std::uint32_t> seen;  // texture ids are never reused, addresses may be
  for (int i = 0; i < 4; ++i) {
    // Fonts of one size, dropped in turn: the allocator tends to hand out the same address.
    auto font = Font::Load("transient", fonts::Default()->path());
    label->setFont(font);
    Record(canvas);
    ASSERT_EQ(font->pages().size(), 1u) << i;
    const std::uint32_t page = AtlasTexture(font.get(), 0)->Id();
    for (std::uint32_t t : seen) EXPECT_NE(page, t);
    seen.push_back(page);
    label->setFont(nullptr);
  }
  // The dropped fonts' pages are released at the next draw, without reading the fonts.
  EXPECT_EQ(Record(canvas).size(), 1u);
}

// Off-thread rasterisation is process-wide: each case switches it on and back off.
class OffThreadGlyphsTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    fonts::EnsureSystemFonts();
    fonts::SetRasteriseOffThread(true);
  }
  void TearDown() override {
    fonts::FinishRasterising();
    fonts::SetRasteriseOffThread(false);
    UiTest::TearDown();
  }
  Label* MakeLabel(Canvas* canvas, std::shared_ptr<Font> font, const std::string& text) {
    auto* label = MakeRect("label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 60})->gameObject()->AddComponent<Label>();
    label->setFont(std::move(font));
    label->setFontSize(30);
    label->setText(text);
    return label;
  }
  static std::vector<BatchVertex> TextVertices(const std::vector<testing::RecordingContext::Batch>& batches) {
    std::vector<BatchVertex> out;
    for (const auto& b : batches)
      if (b.material == TextMaterial()) out.insert(out.end(), b.vertices.begin(), b.vertices.end());
    return out;
  }
};

TEST_F(OffThreadGlyphsTest, TextLaysOutAtOnceAndDrawsGlyphsAsTheyArrive) {
  Canvas* canvas = MakeCanvas();
  auto font = Font::Load("async-probe", fonts::Default()->path());
  Label* label = MakeLabel(canvas, font, "Ore");
  // The advances are known before any field: sizes and layout do not wait.
  const float width = label->preferredWidth();
  EXPECT_GT(width, 30.0f);
  EXPECT_TRUE(label->CurrentLayout().pending);
  fonts::FinishRasterising();
  const auto arrived = TextVertices(Record(canvas));
  EXPECT_EQ(arrived.size(), 12u);  // three glyph quads
  EXPECT_FALSE(label->CurrentLayout().pending);
  EXPECT_EQ(label->preferredWidth(), width);

  // The same text rasterised on the spot draws the same quads.
  fonts::SetRasteriseOffThread(false);
  Label* sync = MakeLabel(canvas, Font::Load("sync-probe", fonts::Default()->path()), "Ore");
  canvas->UpdateNow();
  const auto all = TextVertices(Record(canvas));
  ASSERT_EQ(all.size(), 24u);
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(all[i].x, all[i + 12].x);
    EXPECT_EQ(all[i].y, all[i + 12].y);
  }
  EXPECT_FALSE(sync->CurrentLayout().pending);
}

TEST_F(OffThreadGlyphsTest, CallersThatNeedGeometryGetItAndDroppedFontsAreSafe) {
  Canvas* canvas = MakeCanvas();
  Label* label = MakeLabel(canvas, Font::Load("ink-probe", fonts::Default()->path()), "W");
  Rect ink;
  ASSERT_TRUE(label->FirstVisibleCharacter(&ink));
  EXPECT_GT(ink.width, 5.0f);
  // A font dropped while its fields are in flight: the late fields are discarded.
  {
    auto doomed = Font::Load("doomed", fonts::Default()->path());
    for (char32_t c = 'a'; c <= 'z'; ++c) doomed->RequestGlyph(c);
  }
  fonts::FinishRasterising();
  EXPECT_FALSE(fonts::GlyphsPending());
}

}  // namespace
}  // namespace orv::ui
