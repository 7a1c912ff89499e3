// Text layout: the first bytes choose the settings and the rectangle, the rest is the label text.
// Every layout is well formed (lines and quads inside the items, finite geometry, overflow and
// auto-size within their bounds) with fixed metrics and with the Noto fonts the tests use.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/text_layout.h"
#include "fuzz/fuzz_check.h"

namespace {

using namespace orv::ui;

// Fixed metrics: narrow and wide glyphs, one code point no font has.
class FixedGlyphs final : public GlyphSource {
 public:
  bool Glyph(char32_t cp, bool bold, GlyphBox* out) override {
    if (cp == 0x1F600) return false;
    const float adv = cp == 'W' ? 1.0f : cp < 0x80 ? 0.5f : 0.9f;
    *out = GlyphBox{};
    out->advance = adv;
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

bool Finite(float v) { return std::isfinite(v); }

void Check(const TextLayout& l, const TextSettings& s, const TextRect& rect, std::size_t sprites) {
  const int items = static_cast<int>(l.items.size());
  ORV_FUZZ_CHECK(Finite(l.width) && Finite(l.height) && Finite(l.font_size));
  ORV_FUZZ_CHECK(static_cast<int>(l.lines.size()) <= l.total_lines || (l.total_lines == 0 && l.lines.empty()));
  if (s.overflow == TextOverflow::Overflow) ORV_FUZZ_CHECK(static_cast<int>(l.lines.size()) == l.total_lines);
  else if (l.total_lines > 0) ORV_FUZZ_CHECK(!l.lines.empty());  // the first line always stays
  if (s.overflow == TextOverflow::Truncate && !l.truncated)
    ORV_FUZZ_CHECK(static_cast<int>(l.lines.size()) == l.total_lines);
  if (s.auto_size) {
    const float lo = std::max(0.0f, std::min(s.min_size, s.max_size));
    ORV_FUZZ_CHECK(l.font_size >= lo * 0.75f - 1e-3f && l.font_size <= std::max(lo, s.max_size));
    // Below the minimum (down to three quarters of it) only where that size fits and no ellipsis was asked.
    if (l.font_size < lo) ORV_FUZZ_CHECK(l.fits && s.overflow != TextOverflow::Ellipsis);
  }
  int prev_end = 0;
  for (const auto& line : l.lines) {
    ORV_FUZZ_CHECK(line.first_item >= prev_end || line.first_item == line.end_item);
    ORV_FUZZ_CHECK(line.first_item <= line.end_item && line.end_item <= items);
    ORV_FUZZ_CHECK(Finite(line.width) && Finite(line.baseline) && Finite(line.x));
    if (line.end_item > line.first_item) prev_end = line.end_item;
  }
  int prev_item = -1;
  for (const auto& q : l.quads) {
    ORV_FUZZ_CHECK(q.item >= 0 && q.item < items && q.item >= prev_item);
    prev_item = q.item;
    ORV_FUZZ_CHECK(q.line >= 0 && q.line < static_cast<int>(l.lines.size()));
    ORV_FUZZ_CHECK(Finite(q.x0) && Finite(q.x1) && Finite(q.y0) && Finite(q.y1) && Finite(q.shear));
    ORV_FUZZ_CHECK(q.x0 <= q.x1 && q.y0 <= q.y1);
    if (q.sprite) ORV_FUZZ_CHECK(q.sprite_index >= 0 && static_cast<std::size_t>(q.sprite_index) < sprites);
  }
  if (l.has_first_visible) ORV_FUZZ_CHECK(l.first_item >= 0 && l.first_item < items);
  (void)rect;
}

std::shared_ptr<Font> g_latin;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (fonts::EnsureSystemFonts()) {
    g_latin = fonts::Default();
    // Latin and Arabic only: the atlases of the CJK faces would grow past the memory limit of a
    // long run, and they add no code path of their own.
    std::vector<std::shared_ptr<Font>> arabic;
    if (auto f = fonts::Find(fonts::kArabic)) arabic.push_back(f);
    fonts::SetFallbacks(arabic);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  TextSettings s;
  const std::uint8_t flags = data[0];
  s.font_size = static_cast<float>(static_cast<std::int8_t>(data[1])) * 0.75f;
  s.auto_size = flags & 1;
  s.min_size = static_cast<float>(data[2] & 0x3F);
  s.max_size = static_cast<float>(data[2] >> 2);
  s.halign = static_cast<HAlign>((data[3] & 3) % 3);
  s.valign = static_cast<VAlign>((data[3] >> 2 & 3) % 3);
  s.overflow = static_cast<TextOverflow>((data[3] >> 4 & 3) % 3);
  s.wrap = flags & 2;
  s.bold = flags & 4;
  s.italic = flags & 8;
  s.right_to_left = flags & 16;
  s.rich = !(flags & 32);
  s.uppercase = flags & 64;
  // Line spacing from -64 to +63 hundredths: the range labels use, lines never overlap completely.
  s.line_spacing = static_cast<float>(static_cast<std::int8_t>(data[4]) / 2);
  s.char_spacing = static_cast<float>(static_cast<std::int8_t>(data[5])) * 0.5f;
  const TextRect rect{0, 0, static_cast<float>(data[6]) * 4.0f, static_cast<float>(data[7]) * 2.0f};
  const std::string_view text(reinterpret_cast<const char*>(data + 8), size - 8);
  const std::vector<SpriteGlyph> sheet(3);

  FixedGlyphs fixed;
  FontGlyphSource noto(g_latin.get());
  GlyphSource& glyphs = (flags & 128) && g_latin ? static_cast<GlyphSource&>(noto) : fixed;
  const bool with_sheet = data[3] & 64;
  const auto* sprites = with_sheet ? &sheet : nullptr;

  const TextLayout layout = LayoutText(text, s, rect, glyphs, sprites);
  Check(layout, s, rect, with_sheet ? sheet.size() : 0);
  const TextSize preferred = PreferredTextSize(text, s, rect.width, glyphs, sprites);
  ORV_FUZZ_CHECK(Finite(preferred.width) && Finite(preferred.height));
  // Negative spacing is relative to the label's size, so lines of small <size> text may overlap
  // past zero; without it no block has a negative height.
  if (s.line_spacing >= 0) ORV_FUZZ_CHECK(preferred.height >= 0 && layout.height >= 0);
  return 0;
}
