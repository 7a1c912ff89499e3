// Label components on canvases and in the world, with the system's fonts.
#include <cmath>
#include <functional>
#include <iterator>

#include "tests/engine/ui/ui_fixture.h"

namespace orv::ui {
namespace {

using testing::Record;
using testing::RecordingContext;
using testing::UiTest;

// Checks labels from measurement to drawn vertices: the tests set text and styles, read the layout
// back, and record what a canvas or camera would draw. Labels sit at the centre of the canvas, so
// one that is 300 px wide runs from -150 to 150 in its own coordinates, and expected positions are
// written against those edges. The order of the fallback fonts belongs to no single label and some
// tests change it, so the fixture saves it before each test and puts it back afterwards.
class LabelTest : public UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    // GTEST_SKIP returns from SetUp at once, leaving saved_ empty and canvas null. The test body
    // is then not run, but TearDown still is.
    if (!fonts::EnsureSystemFonts()) GTEST_SKIP() << "Noto fonts are not installed";
    saved_ = fonts::Fallbacks();
    canvas = MakeCanvas();
  }
  void TearDown() override {
    // After a skipped SetUp the list is empty, and setting it would replace the fallback order
    // instead of restoring it.
    if (!saved_.empty()) fonts::SetFallbacks(saved_);
    UiTest::TearDown();
  }
  Label* MakeLabel(Vec2 size, std::string_view text, float font_size = 30) {
    RectTransform* rt = MakeRect("label", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, size);
    auto* l = rt->gameObject()->AddComponent<Label>();
    l->setFontSize(font_size);
    l->setText(text);
    return l;
  }
  Canvas* canvas = nullptr;
  std::vector<std::shared_ptr<Font>> saved_;
};

TEST_F(LabelTest, PreferredSizeAndAutoSize) {
  Label* l = MakeLabel({200, 50}, "Credits per second");
  const float w = l->preferredWidth();
  EXPECT_GT(w, 200);  // wider than its rectangle on one line
  EXPECT_GT(l->preferredHeight(), 2 * 30 * 1.0f);  // wraps into the 200 px width
  l->setWordWrap(false);
  // With wrapping off one line is left, as high as the font size times the font's line height
  // factor.
  EXPECT_NEAR(l->preferredHeight(), 30 * fonts::Default()->line_height(), 0.5f);
  // A width of 0 sets no limit here: the answer is the full one-line width measured at the start.
  EXPECT_NEAR(l->GetPreferredValues("Credits per second", 0).x, w, 1e-3f);

  l->setAutoSize(true);
  l->setAutoSizeRange(10, 40);
  // Wrapping is still off, so the line has to shrink to fit. At size 30 it was wider than 200 px,
  // hence a result below 30.
  const float fitted = l->activeFontSize();
  EXPECT_GE(fitted, 10);
  EXPECT_LT(fitted, 30);
  EXPECT_LE(l->CurrentLayout().width, 200 + 1e-3f);
  // A change of the rectangle alone must fit the size again. The text may now grow, but not past
  // the upper end of the range.
  l->rectTransform()->setSizeDelta({1000, 50});
  EXPECT_GT(l->activeFontSize(), fitted);
  EXPECT_LE(l->activeFontSize(), 40);
}

TEST_F(LabelTest, FirstVisibleCharacterAndRightToLeft) {
  Label* l = MakeLabel({300, 60}, "   Hi");
  Rect r;
  ASSERT_TRUE(l->FirstVisibleCharacter(&r));
  EXPECT_GT(r.xMin(), -150 + 20);  // after the leading spaces
  Vec3 world[4];
  ASSERT_TRUE(l->FirstVisibleCharacterWorld(world));
  // The label's centre lies at x = 240 in the world, so a local x of -120 becomes 120.
  EXPECT_NEAR(world[0].x, 240 + r.xMin(), 1e-3f);
  // The spaces now fall to the right of the word, leaving just the "i" between the left edge at
  // -150 and the "H".
  l->setRightToLeft(true);
  ASSERT_TRUE(l->FirstVisibleCharacter(&r));
  EXPECT_LT(r.xMin(), -150 + 40);  // right to left, the first character is drawn rightmost
  // Right-aligned, the first character touches the right edge (leading spaces would sit there).
  l->setText("Hi");
  l->setAlignment(HAlign::Right, VAlign::Middle);
  ASSERT_TRUE(l->FirstVisibleCharacter(&r));
  EXPECT_GT(r.xMax(), 150 - 5);
  // Spaces produce nothing visible, which the return value reports.
  l->setText("   ");
  EXPECT_FALSE(l->FirstVisibleCharacter(&r));
}

TEST_F(LabelTest, PreparedArabicRunsRightToLeftInTheArabicFont) {
  // Lam-alef and beh in their presentation forms, as the localisation prepares them.
  Label* l = MakeLabel({300, 60}, "\uFEFB\uFE91\uFE8E");
  l->setRightToLeft(true);
  const TextLayout& lay = l->CurrentLayout();
  // Each presentation form is one code point and gives one quad; the lam-alef ligature is not
  // split into two letters.
  ASSERT_EQ(lay.quads.size(), 3u);
  for (const auto& q : lay.quads) EXPECT_EQ(q.font->name(), fonts::kArabic);
  // Quads keep the order of the text while their positions run the other way, so the first has the
  // largest x.
  EXPECT_GT(lay.quads[0].x0, lay.quads[1].x0);
  EXPECT_GT(lay.quads[1].x0, lay.quads[2].x0);
}

TEST_F(LabelTest, PlainTextUpperCaseAndStyles) {
  Label* l = MakeLabel({400, 60}, "");
  const std::string name = "<color=#FF0000>Eve</color>";
  // Shown literally whether the label reads markup or not, also when that changes afterwards.
  struct Case {
    const char* what;
    bool rich_before, rich_after;
  } cases[] = {{"rich label", true, true}, {"plain label", false, false}, {"rich text switched on later", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    l->setText("");
    // One setting is made before SetPlainText and one after it, so the text must stay literal
    // through a later change of the rich text switch.
    l->setRichText(c.rich_before);
    l->SetPlainText(name);
    l->setRichText(c.rich_after);
    EXPECT_EQ(l->text(), name);
    const TextLayout& lay = l->CurrentLayout();
    // The name is ASCII without spaces, so its 26 bytes must give 26 glyphs: 15 for the opening
    // tag, 3 for "Eve" and 8 for the closing tag.
    EXPECT_EQ(lay.quads.size(), name.size());
    for (const auto& q : lay.quads) EXPECT_FALSE(q.has_color);
  }
  l->setRichText(true);
  // The label already holds this very string, but as plain text. Setting it again must still count
  // as a change, since it now lays out as the 3 glyphs of "Eve".
  l->setText(name);  // ordinary text reads markup again
  EXPECT_EQ(l->CurrentLayout().quads.size(), 3u);

  l->setText("istanbul");
  l->setFontStyle(kStyleUpperCase | kStyleBold);
  EXPECT_TRUE(l->HasStyle(kStyleUpperCase));
  EXPECT_TRUE(l->HasStyle(kStyleBold));
  EXPECT_FALSE(l->HasStyle(kStyleItalic));
  const TextLayout& up = l->CurrentLayout();
  ASSERT_FALSE(up.quads.empty());
  // The quad carries the code point after the case change, here the plain dotless capital I.
  EXPECT_EQ(up.quads[0].cp, U'I');
  // Bold comes from a font of its own, recognised by its name.
  EXPECT_EQ(up.quads[0].font->name(), std::string(fonts::kLatin) + "-Bold");
}

TEST_F(LabelTest, ReorderedFallbacksRedrawTheLabel) {
  Label* l = MakeLabel({300, 60}, "中");
  auto first = Record(canvas);
  ASSERT_EQ(first.size(), 1u);
  Texture* jp = first[0].texture;
  // No setter of the label is called between the two recordings, so the label has to notice the
  // new font order by itself.
  ASSERT_TRUE(fonts::MoveFallbackToFront(fonts::kTraditionalChinese));
  auto second = Record(canvas);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(second[0].texture, jp);
  EXPECT_EQ(l->CurrentLayout().quads[0].font->name(), fonts::kTraditionalChinese);
}

// What a canvas draws: each batch's texture and every vertex, in drawing order.
using Drawn = std::pair<std::vector<const Texture*>, std::vector<float>>;
// Each vertex is flattened to nine floats, so two drawings compare with a plain ==. The comparison
// is exact, and textures are compared by pointer.
Drawn DrawnGeometry(Canvas* canvas) {
  Drawn out;
  for (const auto& b : Record(canvas)) {
    out.first.push_back(b.texture);
    for (const BatchVertex& v : b.vertices)
      out.second.insert(out.second.end(), {v.x, v.y, v.z, v.u, v.v, static_cast<float>(v.color.r),
                                           static_cast<float>(v.color.g), static_cast<float>(v.color.b),
                                           static_cast<float>(v.color.a)});
  }
  return out;
}

// The mesh is kept while nothing it shows changes and rebuilt for every change, whether made
// through the label's setters or outside it (the fonts' fallback order, the sprite sheet's glyphs).
TEST_F(LabelTest, AChangeRedrawsTheLabelAndASteadyFrameKeepsItsMesh) {
  auto sheet = SpriteSheet::FromGrid(Texture2D::Create(64, 32), 2, 1, 1);  // one glyph of two cells
  struct Case {
    const char* what;
    std::function<void(Label*)> change;
  } cases[] = {
      {"text", [](Label* l) { l->setText("ab<b>d</b><sprite=1>"); }},
      {"font size", [](Label* l) { l->setFontSize(40); }},
      {"character spacing", [](Label* l) { l->setCharacterSpacing(25); }},
      {"alignment", [](Label* l) { l->setAlignment(HAlign::Right, VAlign::Top); }},
      {"upper case", [](Label* l) { l->setFontStyle(kStyleUpperCase); }},
      {"markup off", [](Label* l) { l->setRichText(false); }},
      {"colour", [](Label* l) { l->setColor(Color(0, 1, 0, 1)); }},
      {"rectangle", [](Label* l) { l->rectTransform()->setSizeDelta({200, 60}); }},
      {"sheet gains the sprite asked for", [&](Label*) { sheet->glyphs.push_back(sheet->glyphs[0]); }},
      {"fallback order", [](Label*) { ASSERT_TRUE(fonts::MoveFallbackToFront(fonts::kTraditionalChinese)); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The sheet is shared by all cases and one of them adds a glyph. Cutting it back to one leaves
    // <sprite=1>, which counts from 0, without its glyph at the start of every case.
    sheet->glyphs.resize(1);
    Label* l = MakeLabel({300, 60}, "ab<b>c</b><sprite=1>中");
    l->setSpriteSheet(sheet);
    const Drawn before = DrawnGeometry(canvas);
    // Read after the first drawing, so that it belongs to a mesh that is already built.
    const std::uint64_t version = l->meshVersion();
    EXPECT_EQ(DrawnGeometry(canvas), before);
    EXPECT_EQ(l->meshVersion(), version) << "rebuilt without a change";
    c.change(l);
    const Drawn after = DrawnGeometry(canvas);
    // Both checks are needed: a new version alone could be a rebuild with the same result, and the
    // drawing shows that the change reached the vertices.
    EXPECT_NE(l->meshVersion(), version);
    EXPECT_NE(after, before);
    Destroy(l->gameObject());
    // The frame after Destroy lets the label leave the canvas, so the next case records its own
    // label alone.
    driver.RunFrames(1);
  }
}

// A text mesh: a part for each run of glyphs on one texture, in the glyphs' order, and each
// glyph's quad as its four corners (bottom-left, top-left, top-right, bottom-right) in its colour.
TEST_F(LabelTest, TextMeshesHaveAPartPerRunOfOneTexture) {
  auto sheet = SpriteSheet::FromGrid(Texture2D::Create(64, 32), 2, 1);
  Label* l = MakeLabel({900, 60}, "Ab<sprite=1>c\u4E2D<i><color=#FF000080>d</color></i>");
  l->setSpriteSheet(sheet);
  const Color color(0.2f, 0.4f, 0.6f, 0.5f);
  const TextLayout& lay = l->CurrentLayout();
  // A, b, the sprite, c, the Chinese character and d; the tags themselves make no quads.
  ASSERT_EQ(lay.quads.size(), 6u);
  UiMesh mesh;
  TextBlock::BuildMesh(lay, sheet.get(), color, 2.0f, mesh);

  Font* latin = fonts::Default().get();
  Font* cjk = lay.quads[4].font;
  ASSERT_NE(cjk, latin);
  Texture* latin_page = AtlasTexture(latin, lay.quads[0].page);
  // Runs are not merged across a different texture, or glyphs would be drawn out of order. The
  // Latin page therefore appears three times, for "Ab", "c" and "d".
  struct Part {
    Texture* texture;
    const Material* material;
    std::uint32_t quads;
  } expected[] = {{latin_page, TextMaterial(), 2},
                  {sheet->texture.get(), Material::DefaultSprite().get(), 1},
                  {latin_page, TextMaterial(), 1},
                  {AtlasTexture(cjk, lay.quads[4].page), TextMaterial(), 1},
                  {latin_page, TextMaterial(), 1}};
  ASSERT_EQ(mesh.parts.size(), std::size(expected));
  std::uint32_t start = 0;
  for (std::size_t i = 0; i < mesh.parts.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mesh.parts[i].texture, expected[i].texture);
    EXPECT_EQ(mesh.parts[i].material, expected[i].material);
    // Parts follow each other without gaps at six indices a quad, so they start at 0, 12, 18, 24
    // and 30.
    EXPECT_EQ(mesh.parts[i].index_start, start);
    EXPECT_EQ(mesh.parts[i].index_count, 6 * expected[i].quads);
    start += 6 * expected[i].quads;
  }
  ASSERT_EQ(mesh.vertices.size(), 4 * lay.quads.size());
  ASSERT_EQ(mesh.indices.size(), 6 * lay.quads.size());
  const Color32 base = Color32::FromColor(color);
  for (std::size_t k = 0; k < lay.quads.size(); ++k) {
    SCOPED_TRACE(k);
    const TextQuad& q = lay.quads[k];
    Color32 c = base;
    // Sprites keep their own colours: they are tinted white and take just the alpha of the label.
    if (q.sprite) c = Color32(255, 255, 255, base.a);
    // A colour tag replaces the label's colour, but its alpha is multiplied by the label's: 0x80
    // is 128, and half of that is 64.
    if (q.has_color) c = Color32(255, 0, 0, static_cast<std::uint8_t>(std::lround(128 / 255.0f * 0.5f * 255)));
    // For text v is flipped, for sprites it is taken as it is. In both, v1 belongs to the bottom
    // edge and v0 to the top.
    const float vb = q.sprite ? q.v1 : 1 - q.v1, vt = q.sprite ? q.v0 : 1 - q.v0;
    // Positions are scaled by the 2.0 given to BuildMesh. The shear moves the two top corners
    // sideways and leaves the bottom ones in place.
    const UiVertex want[4] = {{{2 * q.x0, 2 * q.y0}, c, {q.u0, vb}},
                              {{2 * q.x0 + 2 * q.shear, 2 * q.y1}, c, {q.u0, vt}},
                              {{2 * q.x1 + 2 * q.shear, 2 * q.y1}, c, {q.u1, vt}},
                              {{2 * q.x1, 2 * q.y0}, c, {q.u1, vb}}};
    for (int v = 0; v < 4; ++v) {
      const UiVertex& got = mesh.vertices[4 * k + v];
      EXPECT_EQ(got.position, want[v].position);
      EXPECT_EQ(got.uv, want[v].uv);
      EXPECT_TRUE(got.color == want[v].color);
    }
    const std::uint32_t b = static_cast<std::uint32_t>(4 * k);
    const std::vector<std::uint32_t> quad(mesh.indices.begin() + 6 * k, mesh.indices.begin() + 6 * k + 6);
    // Two triangles share the diagonal from bottom-left to top-right; the second quad, for
    // example, has 4, 5, 6, 6, 7, 4.
    EXPECT_EQ(quad, (std::vector<std::uint32_t>{b, b + 1, b + 2, b + 2, b + 3, b}));
  }
  // Without a real lean here, the shear terms above would be compared as zeros.
  EXPECT_NE(lay.quads[5].shear, 0.0f);  // the italic glyph leans
}

TEST_F(LabelTest, WorldLabelsMeasureAndDrawInWorldUnits) {
  GameObject* cam_go = GameObject::Create("cam");
  cam_go->transform()->setPosition({0, 0, -10});
  auto* cam = cam_go->AddComponent<Camera>();
  GameObject* go = GameObject::Create("name tag");
  go->transform()->setPosition({5, 2, 0});
  auto* wl = go->AddComponent<WorldLabel>();
  wl->rectSize = {30, 2};
  wl->setText("Ag8");
  const Vec2 pref = wl->PreferredSize();
  // No font size was set, so the 10 is the size a new world label starts with.
  EXPECT_NEAR(pref.y, 10 * WorldLabel::kUnitsPerPoint * fonts::Default()->line_height(), 1e-3f);
  EXPECT_GT(pref.x, 1.0f);
  // The preferred width follows the text, not the 30 units of the rectangle.
  EXPECT_LT(pref.x, 3.0f);
  wl->SetSortingOrder(7);
  EXPECT_EQ(wl->SortingOrder(), 7);
  RecordingContext ctx(*cam);
  wl->Submit(ctx);
  ASSERT_EQ(ctx.batches.size(), 1u);
  float min_x = 1e9f, max_x = -1e9f;
  for (const auto& v : ctx.batches[0].vertices) {
    min_x = std::min(min_x, v.x);
    max_x = std::max(max_x, v.x);
    EXPECT_NEAR(v.y, 2, 1.5f);
  }
  // The text is under 3 units wide in a rectangle of 30, so drawing it from either side would put
  // its middle far outside this tolerance.
  EXPECT_NEAR((min_x + max_x) / 2, 5, 0.3f);  // centred on the object
  wl->SetPlainText("<b>x</b>");
  // A fresh context, because the first one still holds the batch of the old text.
  RecordingContext ctx2(*cam);
  wl->Submit(ctx2);
  EXPECT_EQ(ctx2.batches[0].vertices.size(), 8u * 4);  // every character drawn
}

}  // namespace
}  // namespace orv::ui
