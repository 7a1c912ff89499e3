// Markup parsing and text layout. Layout cases run on fixed glyph metrics so that every position
// can be worked out by hand; the font cases use the Noto fonts of the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/text_layout.h"
#include "tests/support/temp_dir.h"

namespace orv::ui {
namespace {

std::string Chars(const std::vector<RichItem>& items) {
  std::string out;
  for (const auto& it : items) {
    if (it.kind == RichItem::Kind::Sprite) {
      out += "[" + std::to_string(it.sprite) + "]";
    } else if (it.cp < 0x80) {
      out.push_back(static_cast<char>(it.cp));
    } else {
      out += "?";
    }
  }
  return out;
}

TEST(RichText, TagsAndLiterals) {
  struct Case {
    const char* text;
    const char* shown;
  } cases[] = {
      {"<color=#FF0000>a</color>b", "ab"},
      {"a < b > c", "a < b > c"},
      {"<unknown>a", "<unknown>a"},
      {"<color=#GG0000>x", "<color=#GG0000>x"},
      {"</color></size>x", "x"},
      {"<sprite=3>12", "[3]12"},
      {"<sprite index=2>", "[2]"},
      {"<sprite=x>", "<sprite=x>"},
      {"<noparse><b>bold?</b></noparse>", "<b>bold?</b>"},
      {"a<br>b", "a\nb"},
      {"a\r\nb", "a\nb"},
      {"<b>x</b><i>y</i>", "xy"},
      {"<color=#FF0000 oops", "<color=#FF0000 oops"},
      {"<size=85%>5</size>", "5"},
      {"<size=abc%>5", "<size=abc%>5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Chars(ParseRichText(c.text)), c.shown) << c.text;
  }
}

TEST(RichText, StylesFollowTheTagStacks) {
  auto items = ParseRichText("<color=#FF0000>r<color=green>g</color>r</color>n<size=50%>h<size=20>p</size>h</size><b>b</b>");
  ASSERT_EQ(Chars(items), "rgrnhphb");
  EXPECT_EQ(items[0].color, 0xFF0000FFu);
  EXPECT_EQ(items[1].color, 0x00FF00FFu);
  EXPECT_EQ(items[2].color, 0xFF0000FFu);
  EXPECT_FALSE(items[3].has_color);
  EXPECT_FLOAT_EQ(items[4].size_scale, 0.5f);
  EXPECT_FLOAT_EQ(items[5].size_px, 20.0f);
  EXPECT_FLOAT_EQ(items[6].size_scale, 0.5f);
  EXPECT_FLOAT_EQ(items[6].size_px, 0.0f);
  EXPECT_TRUE(items[7].bold);
  EXPECT_FALSE(items[6].bold);
}

TEST(RichText, ColorForms) {
  struct Case {
    const char* text;
    bool ok;
    std::uint32_t rgba;
  } cases[] = {
      {"#E5F36B", true, 0xE5F36BFFu}, {"#11223344", true, 0x11223344u}, {"#F00", true, 0xFF0000FFu},
      {"#F008", true, 0xFF000088u},   {"green", true, 0x00FF00FFu},     {"GREEN", true, 0x00FF00FFu},
      {"#12345", false, 0},           {"", false, 0},                    {"chartreuse", false, 0},
  };
  for (const auto& c : cases) {
    std::uint32_t v = 0;
    EXPECT_EQ(ParseColor(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.rgba) << c.text;
    }
  }
}

TEST(RichText, EscapedUntrustedTextShowsLiterally) {
  const char* names[] = {"<color=#FF0000>Bob</color>", "</noparse><b>x", "<sprite=0>", "a<<b>>", "plain"};
  for (const char* name : names) {
    EXPECT_EQ(Chars(ParseRichText(EscapeMarkup(name))), name) << name;
    // Embedded among real markup, the escaped name cannot close or open the surrounding tags.
    auto items = ParseRichText("<color=#00FF00>" + EscapeMarkup(name) + "</color>!");
    EXPECT_EQ(Chars(items), std::string(name) + "!") << name;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) EXPECT_EQ(items[i].color, 0x00FF00FFu) << name;
    EXPECT_FALSE(items.back().has_color);
  }
}

TEST(RichText, ItemsKnowTheirByteOffsets) {
  // "é" takes two bytes, the emoji four (a surrogate pair in UTF-16).
  const auto items = ParseRichText("\xC3\xA9<b>\xF0\x9F\x98\x80</b>x<sprite=2>");
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[1].cp, U'\U0001F600');
  const std::uint32_t expected[] = {0, 5, 13, 14};
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].source, expected[i]) << i;
}

TEST(RichText, UppercaseLeavesTagsAlone) {
  auto items = ParseRichText("<color=#ff0000>abc</color> x<sprite=1>", {true, true});
  EXPECT_EQ(Chars(items), "ABC X[1]");
  EXPECT_EQ(items[0].color, 0xFF0000FFu);
  EXPECT_EQ(StripRichText("<b>Hi</b> <sprite=2>there"), "Hi there");
  // Markup off: tags are text.
  EXPECT_EQ(Chars(ParseRichText("<b>x</b>", {false, false})), "<b>x</b>");
}

// Every glyph is 0.5 em wide (1 em for 'W'); ascender 0.8, descender -0.2, line height 1.2.
class FixedGlyphs : public GlyphSource {
 public:
  bool Glyph(char32_t cp, bool bold, GlyphBox* out) override {
    if (cp == 0x1F600) return false;  // no font has it
    const float adv = cp == 'W' ? 1.0f : 0.5f;
    *out = GlyphBox{};
    out->advance = adv;
    out->left = 0;
    out->right = adv;
    out->bottom = -0.2f;
    out->top = 0.8f;
    out->page = 0;
    return true;
  }
  float Ascender() const override { return 0.8f; }
  float Descender() const override { return -0.2f; }
  float LineHeight() const override { return 1.2f; }
};

std::vector<std::string> LineTexts(const TextLayout& l) {
  std::vector<std::string> out;
  for (const auto& line : l.lines) {
    std::string s;
    for (int i = line.first_item; i < line.end_item; ++i) s += Chars({l.items[i]});
    out.push_back(s);
  }
  return out;
}

TextSettings Size10() {
  TextSettings s;
  s.font_size = 10;
  return s;
}

TEST(TextLayout, LineBreaking) {
  struct Case {
    const char* text;
    float width;
    bool wrap;
    std::vector<std::string> lines;
    bool fits;
  } cases[] = {
      {"hello world", 40, true, {"hello ", "world"}, true},
      {"hello world", 60, true, {"hello world"}, true},
      {"hello world", 40, false, {"hello world"}, false},
      {"hello   world", 40, true, {"hello   ", "world"}, true},
      {"abcdefghij", 22, true, {"abcd", "efgh", "ij"}, false},
      {"a\nb\n\nc", 100, true, {"a", "b", "", "c"}, true},
      {"well-known fact", 40, true, {"well-", "known ", "fact"}, true},
      {"x <sprite=0>99 y", 25, true, {"x ", "[0]99 ", "y"}, true},
      {"hello world", 0, true, {"hello world"}, true},  // an unsized label never wraps
  };
  FixedGlyphs glyphs;
  for (const auto& c : cases) {
    TextSettings s = Size10();
    s.wrap = c.wrap;
    auto l = LayoutText(c.text, s, TextRect{0, 0, c.width, 1000}, glyphs, nullptr);
    EXPECT_EQ(LineTexts(l), c.lines) << c.text << " @" << c.width;
    if (c.width > 0) {
      EXPECT_EQ(l.fits, c.fits) << c.text << " @" << c.width;
    }
  }
}

TEST(TextLayout, CjkBreaksBetweenCharactersButNotBeforeClosingPunctuation) {
  FixedGlyphs glyphs;
  auto l = LayoutText("中文字符", Size10(), TextRect{0, 0, 12, 100}, glyphs, nullptr);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].end_item, 2);
  // "。" may not start a line: the line breaks one character earlier.
  l = LayoutText("中文。字", Size10(), TextRect{0, 0, 12, 100}, glyphs, nullptr);
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_EQ(l.lines[0].end_item, 1);
  EXPECT_EQ(l.lines[1].end_item, 3);
  EXPECT_TRUE(l.fits);
  // Korean breaks at the spaces between words, not inside one (its syllables are CJK too).
  l = LayoutText("\ud329 \uc801\uc6a9\ub3fc\uc694", Size10(), TextRect{0, 0, 22, 100}, glyphs, nullptr);
  EXPECT_EQ(LineTexts(l), (std::vector<std::string>{"? ", "????"}));
  // Japanese breaks between words, not inside one: a run of one script is a word and the kana
  // after it belong to it; Chinese (no kana) still breaks between any two characters. A word wider
  // than its line parts where its script changes, else between two characters a line may part at.
  struct Words {
    const char* text;
    float width;
    std::vector<std::string> lines;
  } words[] = {
      {"期間ランキング", 28, {"??", "?????"}},  // not "期間ランキ" / "ング"
      {"報酬の期間", 22, {"???", "??"}},        // not "報酬の期" / "間"
      {"期間中に", 16, {"???", "?"}},           // one word wider than the line: cut where a line may start
      {"プレステージのたびに", 45, {"??????", "????"}},  // at its change of script, not "…のたび" / "に"
      {"アップグレード", 27, {"????", "???"}},  // not "アップグレ" / "ード"
      {"ロケット", 12, {"?", "??", "?"}},       // not "ロケ" / "ット"
      {"ランキング！", 27, {"????", "??"}},     // not "ランキング" / "！"
      {"排行榜期間", 16, {"???", "??"}},
  };
  for (const Words& w : words) {
    const auto laid = LayoutText(w.text, Size10(), TextRect{0, 0, w.width, 100}, glyphs, nullptr);
    EXPECT_EQ(LineTexts(laid), w.lines) << w.text;
  }
  // A number stays with the unit after it; before an opening bracket the line may still break.
  // (The lines read '?' for each character beyond ASCII.)
  struct Keep {
    const char* text;
    float width;
    std::vector<std::string> lines;
  } keeps[] = {
      {"\u4e2d12\u5206", 16, {"?", "12?"}},
      {"\u4e2d\uff085\u5206\uff09", 20, {"?", "?5??"}},
      {"\u4e2d\uff11\uff12\u5206", 16, {"?", "???"}},
      {"\u5206\u4e2d12", 16, {"??", "12"}},  // a unit before a number parts from it
  };
  for (const Keep& k : keeps) {
    const auto kept = LayoutText(k.text, Size10(), TextRect{0, 0, k.width, 100}, glyphs, nullptr);
    EXPECT_EQ(LineTexts(kept), k.lines) << k.text;
  }
  // Characters beyond U+FFFF (surrogate pairs in UTF-16) are single characters too.
  l = LayoutText("\U00020000\U00020001\U00020002", Size10(), TextRect{0, 0, 12, 100}, glyphs, nullptr);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.lines[0].end_item, 2);
  EXPECT_EQ(l.quads.size(), 3u);
  EXPECT_EQ(l.quads[2].cp, U'\U00020002');
}

TEST(TextLayout, AlignmentPlacesLinesAndBaselines) {
  struct Case {
    HAlign h;
    VAlign v;
    float line_x;
    float baseline;
  } cases[] = {
      // Rect (10, 20) 100 x 50; one line "abcd" 20 wide, 10 high (ascent 8, descent 2).
      {HAlign::Left, VAlign::Top, 10, 62},
      {HAlign::Center, VAlign::Middle, 50, 42},
      {HAlign::Right, VAlign::Bottom, 90, 22},
  };
  FixedGlyphs glyphs;
  for (const auto& c : cases) {
    TextSettings s = Size10();
    s.halign = c.h;
    s.valign = c.v;
    auto l = LayoutText("abcd", s, TextRect{10, 20, 100, 50}, glyphs, nullptr);
    ASSERT_EQ(l.lines.size(), 1u);
    EXPECT_FLOAT_EQ(l.lines[0].x, c.line_x);
    EXPECT_FLOAT_EQ(l.lines[0].baseline, c.baseline);
    ASSERT_EQ(l.quads.size(), 4u);
    EXPECT_FLOAT_EQ(l.quads[0].x0, c.line_x);
    EXPECT_FLOAT_EQ(l.quads[0].y1, c.baseline + 8);
  }
}

TEST(TextLayout, LineSpacingAndMixedSizes) {
  FixedGlyphs glyphs;
  TextSettings s = Size10();
  auto l = LayoutText("a\nb", s, TextRect{0, 0, 100, 100}, glyphs, nullptr);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_FLOAT_EQ(l.lines[0].baseline - l.lines[1].baseline, 12.0f);
  EXPECT_FLOAT_EQ(l.height, 22.0f);
  s.line_spacing = 50;  // half the font size more between lines
  l = LayoutText("a\nb", s, TextRect{0, 0, 100, 100}, glyphs, nullptr);
  EXPECT_FLOAT_EQ(l.lines[0].baseline - l.lines[1].baseline, 17.0f);
  EXPECT_FLOAT_EQ(l.height, 27.0f);
  // A line holding bigger text is taller and the line under it moves down.
  l = LayoutText("a<size=200%>B</size>\nc", Size10(), TextRect{0, 0, 100, 100}, glyphs, nullptr);
  EXPECT_FLOAT_EQ(l.lines[0].ascent, 16.0f);
  EXPECT_FLOAT_EQ(l.lines[0].baseline, 84.0f);
  EXPECT_FLOAT_EQ(l.lines[1].baseline, 84.0f - 4 - 4 - 8);
  EXPECT_FLOAT_EQ(l.quads[1].x1 - l.quads[1].x0, 10.0f);
}

TEST(TextLayout, AutoSizePicksTheLargestSizeThatFits) {
  struct Case {
    const char* text;
    float w, h;
    bool wrap;
    float expected;
  } cases[] = {
      {"hello world", 60, 12, false, 10.9f},  // width bound: 5.5 em <= 60
      {"hello world", 200, 12, false, 12.0f}, // height bound
      {"hi", 500, 500, false, 20.0f},         // capped by the maximum
      {"aa bb cc", 20, 25, true, 8.0f},       // two lines of "aa bb" at 8, three lines never fit
      {"abcdefghijklmnop", 10, 500, true, 5.0f},  // never fits, not even a quarter smaller: the minimum
      {"abcdefgh", 18, 500, true, 4.5f},     // one word fits only below the minimum: shrunk, not split
      {"hello world", 25, 500, false, 4.5f},  // a line that would run out of its box: shrunk below the minimum
  };
  FixedGlyphs glyphs;
  for (const auto& c : cases) {
    TextSettings s;
    s.auto_size = true;
    s.min_size = 5;
    s.max_size = 20;
    s.wrap = c.wrap;
    auto l = LayoutText(c.text, s, TextRect{0, 0, c.w, c.h}, glyphs, nullptr);
    EXPECT_NEAR(l.font_size, c.expected, 1e-4f) << c.text;
  }
}

TEST(TextLayout, OverflowModes) {
  FixedGlyphs glyphs;
  TextSettings s = Size10();
  // Three lines of 10, 12 and 12 px: 22 px fits two of them.
  const char* text = "aaa bbb ccc";
  auto l = LayoutText(text, s, TextRect{0, 0, 20, 25}, glyphs, nullptr);
  EXPECT_EQ(l.lines.size(), 3u);
  EXPECT_FALSE(l.truncated);
  s.overflow = TextOverflow::Truncate;
  l = LayoutText(text, s, TextRect{0, 0, 20, 25}, glyphs, nullptr);
  EXPECT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.total_lines, 3);
  EXPECT_TRUE(l.truncated);
  // The first line stays even when nothing fits.
  l = LayoutText(text, s, TextRect{0, 0, 20, 1}, glyphs, nullptr);
  EXPECT_EQ(l.lines.size(), 1u);

  s.overflow = TextOverflow::Ellipsis;
  l = LayoutText(text, s, TextRect{0, 0, 20, 25}, glyphs, nullptr);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_EQ(l.quads.back().cp, 0x2026u);
  EXPECT_EQ(l.quads.back().line, 1);
  EXPECT_LE(l.lines[1].width, 20.0f);
  // An unwrapped line too wide for the rect ends in the ellipsis where it still fits.
  s.wrap = false;
  l = LayoutText("hello world", s, TextRect{0, 0, 30, 100}, glyphs, nullptr);
  ASSERT_EQ(l.quads.size(), 6u);
  EXPECT_EQ(l.quads[5].cp, 0x2026u);
  EXPECT_FLOAT_EQ(l.lines[0].width, 30.0f);
  // Text that fits is left alone.
  l = LayoutText("hello", s, TextRect{0, 0, 30, 100}, glyphs, nullptr);
  EXPECT_EQ(l.quads.size(), 5u);
  EXPECT_FALSE(l.truncated);
}

// Every field of two layouts, bit for bit.
void ExpectSameLayout(const TextLayout& a, const TextLayout& b) {
  auto bits = [](float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
  };
  ASSERT_EQ(a.items.size(), b.items.size());
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    const RichItem &x = a.items[i], &y = b.items[i];
    EXPECT_TRUE(x.kind == y.kind && x.cp == y.cp && x.sprite == y.sprite && x.color == y.color &&
                x.has_color == y.has_color && x.bold == y.bold && x.italic == y.italic &&
                bits(x.size_scale) == bits(y.size_scale) && bits(x.size_px) == bits(y.size_px) && x.source == y.source)
        << "item " << i;
  }
  ASSERT_EQ(a.quads.size(), b.quads.size());
  for (std::size_t i = 0; i < a.quads.size(); ++i) {
    const TextQuad &x = a.quads[i], &y = b.quads[i];
    for (auto [p, q] : {std::pair{x.x0, y.x0}, {x.y0, y.y0}, {x.x1, y.x1}, {x.y1, y.y1}, {x.u0, y.u0}, {x.v0, y.v0},
                        {x.u1, y.u1}, {x.v1, y.v1}, {x.shear, y.shear}, {x.size, y.size}})
      EXPECT_EQ(bits(p), bits(q)) << "quad " << i;
    EXPECT_TRUE(x.color == y.color && x.has_color == y.has_color && x.sprite == y.sprite &&
                x.synthetic_bold == y.synthetic_bold && x.font == y.font && x.page == y.page &&
                x.sprite_index == y.sprite_index && x.line == y.line && x.item == y.item && x.cp == y.cp)
        << "quad " << i;
  }
  ASSERT_EQ(a.lines.size(), b.lines.size());
  for (std::size_t i = 0; i < a.lines.size(); ++i) {
    const TextLine &x = a.lines[i], &y = b.lines[i];
    EXPECT_TRUE(x.first_item == y.first_item && x.end_item == y.end_item && bits(x.width) == bits(y.width) &&
                bits(x.baseline) == bits(y.baseline) && bits(x.ascent) == bits(y.ascent) &&
                bits(x.descent) == bits(y.descent) && bits(x.x) == bits(y.x))
        << "line " << i;
  }
  EXPECT_EQ(bits(a.font_size), bits(b.font_size));
  EXPECT_EQ(bits(a.width), bits(b.width));
  EXPECT_EQ(bits(a.height), bits(b.height));
  EXPECT_EQ(a.total_lines, b.total_lines);
  EXPECT_EQ(a.truncated, b.truncated);
  EXPECT_EQ(a.fits, b.fits);
  EXPECT_EQ(a.pending, b.pending);
  EXPECT_EQ(a.has_first_visible, b.has_first_visible);
  EXPECT_EQ(a.first_item, b.first_item);
  for (auto [p, q] : {std::pair{a.first_x0, b.first_x0}, {a.first_y0, b.first_y0}, {a.first_x1, b.first_x1},
                      {a.first_y1, b.first_y1}})
    EXPECT_EQ(bits(p), bits(q));
}

// A layout made into one used before (a label laying out its changed text) is the layout made
// afresh, whatever the earlier one held; lines that do not wrap end at their newlines only.
TEST(TextLayout, LayingOutIntoAUsedLayoutGivesTheFreshLayout) {
  FixedGlyphs glyphs;
  std::vector<SpriteGlyph> sheet(1);
  struct Case {
    const char* what;
    const char* text;
    TextRect rect;
    std::function<void(TextSettings&)> set;
    std::vector<std::string> lines;
  } cases[] = {
      {"wrapped", "aa bb cc dd", {0, 0, 30, 100}, [](TextSettings&) {}, {"aa bb ", "cc dd"}},
      {"unwrapped with newlines", "aa bb\ncc dd\n", {0, 0, 10, 100}, [](TextSettings& s) { s.wrap = false; },
       {"aa bb", "cc dd", ""}},
      {"no width: one line", "aa bb cc", {0, 0, 0, 100}, [](TextSettings&) {}, {"aa bb cc"}},
      {"auto-size", "abcdef abcdef", {0, 0, 40, 12},
       [](TextSettings& s) {
         s.auto_size = true;
         s.min_size = 4;
         s.max_size = 30;
       },
       {"abcdef abcdef"}},  // on one line at 6.15 px: two lines fit only below 5.45
      {"unwrapped, an ellipsis on each line", "hello world\nhello world", {0, 0, 30, 100},
       [](TextSettings& s) {
         s.wrap = false;
         s.overflow = TextOverflow::Ellipsis;
       },
       {"hello", "hello"}},
      {"truncated, right to left, centred", "<color=#FF0000>aa</color> <i>bb</i> <sprite=0> cc", {5, 5, 30, 22},
       [](TextSettings& s) {
         s.overflow = TextOverflow::Ellipsis;
         s.right_to_left = true;
         s.halign = HAlign::Center;
         s.valign = VAlign::Middle;
       },
       {"aa bb"}},  // the sprite's line does not fit; the first ends in the ellipsis
      {"empty", "", {0, 0, 30, 100}, [](TextSettings&) {}, {""}},
  };
  TextLayout used;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TextSettings s = Size10();
    c.set(s);
    const TextLayout fresh = LayoutText(c.text, s, c.rect, glyphs, &sheet);
    EXPECT_EQ(LineTexts(fresh), c.lines);
    EXPECT_TRUE(std::is_sorted(fresh.quads.begin(), fresh.quads.end(),
                               [](const TextQuad& a, const TextQuad& b) { return a.item < b.item; }));
    // Into a layout left by each of the other cases.
    for (const auto& before : cases) {
      TextSettings bs = Size10();
      before.set(bs);
      LayoutText(before.text, bs, before.rect, glyphs, &sheet, used);
      LayoutText(c.text, s, c.rect, glyphs, &sheet, used);
      ExpectSameLayout(used, fresh);
    }
  }
}

TEST(TextLayout, RightToLeftMirrorsEachLine) {
  FixedGlyphs glyphs;
  TextSettings s = Size10();
  s.right_to_left = true;
  // The first character stands at the right end of its line; the lines keep their order, and a
  // wrapped paragraph's lines all end on the right (the second line is not flush left).
  auto l = LayoutText("abc de", s, TextRect{0, 0, 20, 100}, glyphs, nullptr);
  ASSERT_EQ(l.lines.size(), 2u);
  ASSERT_EQ(l.quads.size(), 5u);
  EXPECT_FLOAT_EQ(l.quads[0].x0, 10.0f);  // a
  EXPECT_FLOAT_EQ(l.quads[1].x0, 5.0f);   // b
  EXPECT_FLOAT_EQ(l.quads[2].x0, 0.0f);   // c
  EXPECT_EQ(l.quads[3].line, 1);
  EXPECT_FLOAT_EQ(l.quads[3].x0, 10.0f);  // d
  EXPECT_FLOAT_EQ(l.quads[4].x0, 5.0f);   // e
  EXPECT_FLOAT_EQ(l.lines[0].x + l.lines[0].width, l.lines[1].x + l.lines[1].width) << "both lines end on the right";
  // Left to right, the same paragraph's lines start on the left.
  s.right_to_left = false;
  l = LayoutText("abc de", s, TextRect{0, 0, 20, 100}, glyphs, nullptr);
  ASSERT_EQ(l.lines.size(), 2u);
  EXPECT_FLOAT_EQ(l.lines[1].x, 0.0f);
  s.right_to_left = true;
  // With right alignment the mirrored line hugs the right edge.
  s.halign = HAlign::Right;
  l = LayoutText("ab", s, TextRect{0, 0, 100, 100}, glyphs, nullptr);
  EXPECT_FLOAT_EQ(l.quads[0].x1, 100.0f);
  EXPECT_FLOAT_EQ(l.quads[1].x1, 95.0f);
  // Colour tags stay on their characters.
  l = LayoutText("a<color=#FF0000>b</color>", s, TextRect{0, 0, 100, 100}, glyphs, nullptr);
  EXPECT_FALSE(l.quads[0].has_color);
  EXPECT_TRUE(l.quads[1].has_color);
  EXPECT_LT(l.quads[1].x0, l.quads[0].x0);
}

TEST(TextLayout, SpriteGlyphs) {
  FixedGlyphs glyphs;
  std::vector<SpriteGlyph> sheet(2);
  sheet[1].u0 = 0.5f;
  sheet[1].width = 1.2f;
  sheet[1].height = 1.2f;
  sheet[1].bearing_y = 1.0f;
  sheet[1].advance = 1.3f;
  auto l = LayoutText("<sprite=1>25", Size10(), TextRect{0, 0, 100, 100}, glyphs, &sheet);
  ASSERT_EQ(l.quads.size(), 3u);
  EXPECT_TRUE(l.quads[0].sprite);
  EXPECT_EQ(l.quads[0].sprite_index, 1);
  EXPECT_FLOAT_EQ(l.quads[0].u0, 0.5f);
  EXPECT_FLOAT_EQ(l.quads[0].x1 - l.quads[0].x0, 12.0f);
  EXPECT_FLOAT_EQ(l.quads[1].x0, 13.0f);  // the digits follow the sprite's advance
  // The sprite reaches above the text's ascender, so the line grows to hold it.
  EXPECT_FLOAT_EQ(l.lines[0].ascent, 10.0f);
  EXPECT_FLOAT_EQ(l.quads[0].y1, 100.0f);
  // Without a sheet (or with an index past its end) the sprite keeps its room but draws nothing.
  const std::vector<SpriteGlyph>* sheets[] = {nullptr, &sheet};
  for (const auto* s : sheets) {
    l = LayoutText("<sprite=7>25", Size10(), TextRect{0, 0, 100, 100}, glyphs, s);
    ASSERT_EQ(l.quads.size(), 2u);
    EXPECT_FLOAT_EQ(l.quads[0].x0, 10.0f);
  }
}

TEST(TextLayout, PreferredSizeAndFirstVisibleCharacter) {
  FixedGlyphs glyphs;
  TextSettings s = Size10();
  auto pref = PreferredTextSize("hello world", s, 30, glyphs, nullptr);
  EXPECT_FLOAT_EQ(pref.width, 55.0f);
  EXPECT_FLOAT_EQ(pref.height, 22.0f);
  s.wrap = false;
  pref = PreferredTextSize("hello world", s, 30, glyphs, nullptr);
  EXPECT_FLOAT_EQ(pref.height, 10.0f);
  pref = PreferredTextSize("", s, 30, glyphs, nullptr);
  EXPECT_FLOAT_EQ(pref.width, 0.0f);

  auto l = LayoutText("  x", Size10(), TextRect{0, 0, 100, 100}, glyphs, nullptr);
  ASSERT_TRUE(l.has_first_visible);
  EXPECT_EQ(l.first_item, 2);
  EXPECT_FLOAT_EQ(l.first_x0, 10.0f);
  EXPECT_FLOAT_EQ(l.first_y1, 100.0f);
  l = LayoutText("   ", Size10(), TextRect{0, 0, 100, 100}, glyphs, nullptr);
  EXPECT_FALSE(l.has_first_visible);
  // Right to left, the first character is the rightmost one.
  s = Size10();
  s.right_to_left = true;
  l = LayoutText("xy", s, TextRect{0, 0, 100, 100}, glyphs, nullptr);
  EXPECT_FLOAT_EQ(l.first_x0, 5.0f);
}

TEST(TextLayout, MissingGlyphsShowTheReplacementBox) {
  FixedGlyphs glyphs;
  auto l = LayoutText("a\xF0\x9F\x98\x80" "b", Size10(), TextRect{0, 0, 100, 100}, glyphs, nullptr);
  ASSERT_EQ(l.quads.size(), 3u);
  EXPECT_FLOAT_EQ(l.quads[2].x0, 10.0f);
}

class SystemFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fonts::EnsureSystemFonts()) GTEST_SKIP() << "Noto fonts are not installed";
    saved_ = fonts::Fallbacks();
  }
  void TearDown() override {
    if (!saved_.empty()) fonts::SetFallbacks(saved_);
  }
  std::vector<std::shared_ptr<Font>> saved_;
};

TEST_F(SystemFonts, GlyphCoverageAndFallbackOrder) {
  auto latin = fonts::Default();
  ASSERT_TRUE(latin);
  EXPECT_EQ(latin->name(), fonts::kLatin);
  struct Case {
    char32_t cp;
    bool latin_has;
    std::string_view resolved_by;
  } cases[] = {
      {'A', true, fonts::kLatin},
      {0x0416, true, fonts::kLatin},          // Cyrillic Zhe
      {0xFEFB, false, fonts::kArabic},        // lam-alef ligature form
      {0x0628, false, fonts::kArabic},
      {0x3042, false, fonts::kJapanese},      // hiragana a: the first CJK font in the list
      {0xAC00, false, fonts::kJapanese},      // the Japanese face carries Hangul too
  };
  for (const auto& c : cases) {
    EXPECT_EQ(latin->HasGlyph(c.cp), c.latin_has) << std::hex << static_cast<unsigned>(c.cp);
    Font* f = fonts::Resolve(latin.get(), c.cp);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->name(), c.resolved_by);
  }
  EXPECT_EQ(fonts::Resolve(latin.get(), 0x10FFFD), nullptr);

  // Putting a language's font first changes who draws the shared ideographs.
  EXPECT_TRUE(fonts::MoveFallbackToFront(fonts::kTraditionalChinese));
  EXPECT_EQ(fonts::Fallbacks().front()->name(), fonts::kTraditionalChinese);
  EXPECT_EQ(fonts::Resolve(latin.get(), 0x4E2D)->name(), fonts::kTraditionalChinese);
  EXPECT_EQ(fonts::Fallbacks().size(), saved_.size());
  EXPECT_FALSE(fonts::MoveFallbackToFront("NoSuchFont"));
}

TEST_F(SystemFonts, AtlasIsBuiltOnDemandAsDistanceField) {
  auto font = Font::Load("atlas-probe", fonts::Default()->path());
  ASSERT_TRUE(font);
  EXPECT_EQ(font->glyph_count(), 0u);
  EXPECT_TRUE(font->pages().empty());
  const Glyph* g = font->GetGlyph('I');
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(font->GetGlyph('I'), g);  // cached
  ASSERT_EQ(font->pages().size(), 1u);
  EXPECT_GT(g->advance, 0.1f);
  EXPECT_GT(g->top, 0.6f);
  // The middle of the stem lies inside the outline (field above one half), the quad corner outside.
  const AtlasPage& page = font->pages()[0];
  const int cx = static_cast<int>((g->u0 + g->u1) * 0.5f * page.width);
  const int cy = static_cast<int>((g->v0 + g->v1) * 0.5f * page.height);
  EXPECT_GT(page.pixels[cy * page.width + cx], 128);
  EXPECT_LT(page.pixels[static_cast<int>(g->v0 * page.height) * page.width + static_cast<int>(g->u0 * page.width)], 64);
  // A space has an advance but nothing to draw; an absent glyph is null.
  const Glyph* space = font->GetGlyph(' ');
  ASSERT_NE(space, nullptr);
  EXPECT_EQ(space->page, -1);
  EXPECT_EQ(font->GetGlyph(0x4E2D), nullptr);
  // Synthetic bold is a separate, wider glyph.
  const Glyph* bold = font->GetGlyph('I', true);
  ASSERT_NE(bold, nullptr);
  EXPECT_GT(bold->advance, g->advance);
  EXPECT_GT(bold->right - bold->left, g->right - g->left);
}

// A font loaded closed (the fallbacks) opens its face at the first glyph asked for and then
// answers as one kept open: the same metrics, coverage and fields. One whose file went away in
// between has no glyphs.
TEST_F(SystemFonts, AFontLoadedClosedOpensAtItsFirstGlyph) {
  orv::test::TempDir dir;
  const std::string copy = dir.File("latin.ttf");
  std::filesystem::copy_file(fonts::Default()->path(), copy);
  auto open = Font::Load("open-probe", copy);
  auto closed = Font::Load("closed-probe", copy, 0, /*keep_open=*/false);
  ASSERT_TRUE(open && closed);
  EXPECT_EQ(closed->ascender(), open->ascender());
  EXPECT_EQ(closed->descender(), open->descender());
  EXPECT_EQ(closed->line_height(), open->line_height());
  for (char32_t cp : {U'A', U'g', U'\u0416', U'\u4E2D'}) EXPECT_EQ(closed->HasGlyph(cp), open->HasGlyph(cp));
  const Glyph* a = open->GetGlyph('R');
  const Glyph* b = closed->GetGlyph('R');
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->advance, a->advance);
  EXPECT_EQ(b->u0, a->u0);
  EXPECT_EQ(b->v1, a->v1);
  EXPECT_EQ(closed->pages()[0].pixels, open->pages()[0].pixels);

  const std::string gone = dir.File("gone.ttf");
  std::filesystem::copy_file(copy, gone);
  auto orphan = Font::Load("gone-probe", gone, 0, /*keep_open=*/false);
  ASSERT_TRUE(orphan);
  std::filesystem::remove(gone);
  EXPECT_FALSE(orphan->HasGlyph('A'));
  EXPECT_EQ(orphan->GetGlyph('A'), nullptr);
  EXPECT_EQ(orphan->RequestGlyph('B'), nullptr);
}

TEST_F(SystemFonts, LabelTextFallsBackPerCharacter) {
  FontGlyphSource src(fonts::Default().get());
  TextSettings s;
  s.font_size = 20;
  auto l = LayoutText("Aб中\xEF\xBB\xBB", s, TextRect{0, 0, 400, 100}, src, nullptr);  // A, be, zhong, U+FEFB
  ASSERT_EQ(l.quads.size(), 4u);
  EXPECT_EQ(l.quads[0].font->name(), fonts::kLatin);
  EXPECT_EQ(l.quads[1].font->name(), fonts::kLatin);
  EXPECT_EQ(l.quads[2].font->name(), fonts::Fallbacks()[1]->name());  // first CJK font (Arabic is first)
  EXPECT_EQ(l.quads[3].font->name(), fonts::kArabic);
  for (std::size_t i = 1; i < l.quads.size(); ++i) EXPECT_GT(l.quads[i].x0, l.quads[i - 1].x0);
  // Bold text prefers the bold face of the font.
  s.bold = true;
  l = LayoutText("A", s, TextRect{0, 0, 400, 100}, src, nullptr);
  ASSERT_EQ(l.quads.size(), 1u);
  EXPECT_EQ(l.quads[0].font->name(), std::string(fonts::kLatin) + "-Bold");
  EXPECT_FALSE(l.quads[0].synthetic_bold);
}

// Which font draws a character is worked out once and remembered, so a change to what decides
// it must show in the next layout: the fallback order, and a bold face given to a font later.
TEST_F(SystemFonts, LayoutsFollowTheFallbackOrderAndBoldFacesGivenLater) {
  auto probe = Font::Load("bold-probe", fonts::Default()->path());
  ASSERT_TRUE(probe);
  FontGlyphSource src(probe.get());
  TextSettings s;
  s.font_size = 20;
  auto font_of = [&](const char* text) {
    const TextLayout l = LayoutText(text, s, TextRect{0, 0, 400, 100}, src, nullptr);
    return l.quads.size() == 1 ? l.quads[0].font : nullptr;
  };
  // Every CJK font has the character: the first in the list draws it.
  const std::string first = fonts::Fallbacks()[1]->name();
  ASSERT_NE(first, fonts::kTraditionalChinese);
  ASSERT_NE(font_of("中"), nullptr);
  EXPECT_EQ(font_of("中")->name(), first);
  ASSERT_TRUE(fonts::MoveFallbackToFront(fonts::kTraditionalChinese));
  EXPECT_EQ(font_of("中")->name(), fonts::kTraditionalChinese);

  // Without a bold face bold is synthesised; with one given afterwards the face draws it.
  s.bold = true;
  TextLayout l = LayoutText("A", s, TextRect{0, 0, 400, 100}, src, nullptr);
  ASSERT_EQ(l.quads.size(), 1u);
  EXPECT_EQ(l.quads[0].font, probe.get());
  EXPECT_TRUE(l.quads[0].synthetic_bold);
  probe->SetBoldVariant(fonts::Default()->bold_variant());
  ASSERT_TRUE(probe->bold_variant());
  l = LayoutText("A", s, TextRect{0, 0, 400, 100}, src, nullptr);
  ASSERT_EQ(l.quads.size(), 1u);
  EXPECT_EQ(l.quads[0].font, probe->bold_variant().get());
  EXPECT_FALSE(l.quads[0].synthetic_bold);
}

}  // namespace
}  // namespace orv::ui
