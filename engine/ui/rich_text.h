#pragma once
// Rich-text markup of labels. Supported tags: <color=#RRGGBB> (also #RRGGBBAA, #RGB, #RGBA and the
// common colour names) ... </color>, <size=N%> or <size=N> (pixels) ... </size>, <sprite=N>,
// <b> </b>, <i> </i>, <br> and <noparse> ... </noparse>. A tag that is not understood is shown as
// text; closing a tag that is not open is ignored.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::ui {

struct RichItem {
  enum class Kind : std::uint8_t { Char, Sprite };
  Kind kind = Kind::Char;
  bool has_color = false;
  bool bold = false;
  bool italic = false;
  char32_t cp = 0;     // Char: the code point ('\n' breaks the line)
  int sprite = -1;     // Sprite: glyph index in the label's sprite sheet
  std::uint32_t color = 0xFFFFFFFFu;  // 0xRRGGBBAA, meaningful when has_color
  float size_scale = 1.0f;  // relative to the label's size (from <size=N%>)
  float size_px = 0.0f;     // absolute size from <size=N>; 0 when relative
  std::uint32_t source = 0; // byte offset of the item in the source text
};

struct RichTextOptions {
  bool rich = true;        // false: every character is literal
  bool uppercase = false;  // invariant upper-casing of the characters (never of tags)
};

std::vector<RichItem> ParseRichText(std::string_view utf8, const RichTextOptions& options = {});

// The text with every tag removed (what a player reads).
std::string StripRichText(std::string_view utf8);

// Makes untrusted text (another player's name) display literally inside a rich-text label: every
// "<" is wrapped so that no tag can be formed from it.
std::string EscapeMarkup(std::string_view text);

// Parses "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" or a colour name into 0xRRGGBBAA.
bool ParseColor(std::string_view text, std::uint32_t* rgba);

}  // namespace orv::ui
