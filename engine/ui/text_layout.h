#pragma once
// Lays rich text out in a rectangle: line breaking, auto-size, alignment, line spacing, overflow,
// right-to-left lines and inline sprite glyphs. Pure maths over glyph metrics, so it runs headless.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/ui/rich_text.h"

namespace orv::ui {

class Font;

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Middle, Bottom };
enum class TextOverflow : std::uint8_t {
  Overflow,  // every line is drawn, also outside the rectangle
  Truncate,  // lines that do not fit the height are dropped (the first line always stays)
  Ellipsis,  // as Truncate, and the last kept line ends in "…" when text was cut
};

// Metrics of one glyph in em, y up from the baseline, pen at 0.
struct GlyphBox {
  float advance = 0;
  float left = 0, bottom = 0, right = 0, top = 0;  // drawn quad (may include padding)
  float pad = 0;                                   // padding of the quad around the ink
  Font* font = nullptr;                            // owner of the atlas the quad samples
  int page = -1;                                   // -1: nothing to draw
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  bool synthetic_bold = false;
  bool pending = false;  // its field is still being rasterised: nothing to draw yet
};

// Where labels get glyphs and the primary font's vertical metrics. The default implementation uses
// a Font and the global fallback list; tests plug in fixed metrics.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // False when no font has the code point.
  virtual bool Glyph(char32_t cp, bool bold, GlyphBox* out) = 0;
  virtual float Ascender() const = 0;   // em
  virtual float Descender() const = 0;  // em, negative
  virtual float LineHeight() const = 0; // em
};

// Glyphs from `primary`, then from the global fallback fonts. With `request` new glyphs may come
// back pending (see Font::RequestGlyph).
class FontGlyphSource final : public GlyphSource {
 public:
  explicit FontGlyphSource(Font* primary, bool request = false) : primary_(primary), request_(request) {}
  bool Glyph(char32_t cp, bool bold, GlyphBox* out) override;
  float Ascender() const override;
  float Descender() const override;
  float LineHeight() const override;

 private:
  Font* primary_;
  bool request_;
};

// One glyph of an inline sprite sheet: its texture rectangle and its box in em.
struct SpriteGlyph {
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;  // v0 is the top edge
  float width = 1.0f, height = 1.0f;     // em
  float bearing_x = 0.0f;                // from the pen to the left edge
  float bearing_y = 0.85f;               // from the baseline up to the top edge
  float advance = 1.05f;
};

struct TextSettings {
  float font_size = 36.0f;
  bool auto_size = false;
  float min_size = 18.0f;
  float max_size = 72.0f;
  HAlign halign = HAlign::Left;
  VAlign valign = VAlign::Top;
  bool wrap = true;
  TextOverflow overflow = TextOverflow::Overflow;
  float line_spacing = 0.0f;  // extra space between lines in hundredths of the font size
  float char_spacing = 0.0f;  // extra advance in hundredths of the font size
  bool bold = false;
  bool italic = false;
  bool right_to_left = false;
  bool rich = true;
  bool uppercase = false;
};

struct TextRect {
  float x = 0, y = 0, width = 0, height = 0;  // y up; (x, y) is the bottom-left corner
};

struct TextQuad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // bottom-left and top-right in the rect's space
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  float shear = 0;           // italic: x offset of the top edge relative to the bottom edge
  std::uint32_t color = 0;   // 0xRRGGBBAA of a colour tag, meaningful when has_color
  bool has_color = false;
  bool sprite = false;
  bool synthetic_bold = false;
  Font* font = nullptr;      // chars: the atlas owner
  int page = -1;             // chars: atlas page
  int sprite_index = -1;     // sprites: glyph index in the sheet
  float size = 0;            // pixel size the glyph is drawn at
  int line = 0;
  int item = 0;              // index into the parsed items (logical order)
  char32_t cp = 0;
};

struct TextLine {
  int first_item = 0;  // logical range [first_item, end_item)
  int end_item = 0;
  float width = 0;     // without trailing white space
  float baseline = 0;  // y of the baseline in the rect's space
  float ascent = 0, descent = 0;  // pixels above and below the baseline
  float x = 0;         // left edge of the line after alignment
};

struct TextLayout {
  std::vector<RichItem> items;
  std::vector<TextQuad> quads;  // in logical order of the items
  std::vector<TextLine> lines;  // the lines kept after overflow handling
  float font_size = 0;          // the size used (auto-size result)
  float width = 0;              // widest line
  float height = 0;             // height of the kept lines
  int total_lines = 0;          // lines before overflow handling
  bool truncated = false;       // Truncate/Ellipsis dropped text
  bool fits = true;             // the text fits the rectangle at font_size
  bool pending = false;         // some glyph's field has not arrived (it draws nothing yet)
  // The ink box of the first visible character (a glyph with ink, or a sprite).
  bool has_first_visible = false;
  float first_x0 = 0, first_y0 = 0, first_x1 = 0, first_y1 = 0;
  int first_item = -1;
};

// Lays out `text` in `rect`. `sprites` may be null (then sprite tags draw nothing but keep a
// one-em advance so that the text around them does not move when a sheet is missing).
TextLayout LayoutText(std::string_view text, const TextSettings& settings, const TextRect& rect, GlyphSource& glyphs,
                      const std::vector<SpriteGlyph>* sprites);
// The same into `out`, replacing all of it; its buffers are reused (a text laid out again every
// frame allocates nothing).
void LayoutText(std::string_view text, const TextSettings& settings, const TextRect& rect, GlyphSource& glyphs,
                const std::vector<SpriteGlyph>* sprites, TextLayout& out);

// Size the text asks for: width of its widest line unwrapped and the height of its lines wrapped
// in `wrap_width` (when wrapping is on), at font_size (max_size with auto-size).
struct TextSize {
  float width = 0, height = 0;
};
TextSize PreferredTextSize(std::string_view text, const TextSettings& settings, float wrap_width, GlyphSource& glyphs,
                           const std::vector<SpriteGlyph>* sprites);
// The height part of PreferredTextSize for wrapping text in a width > 0.
float WrappedTextHeight(std::string_view text, const TextSettings& settings, float wrap_width, GlyphSource& glyphs,
                        const std::vector<SpriteGlyph>* sprites);

}  // namespace orv::ui
