/*
 * Turns label markup into a flat list of characters and sprites, each carrying the style in force
 * where it stood. The parser decodes the UTF-8 into code points with their byte offsets, then
 * walks them once. At a "<" that could open a tag, ApplyTag either updates the shared Style or
 * refuses, and the refused text comes out as ordinary characters. Upper-casing runs last, on the
 * finished characters, so it cannot disturb the reading of tags. Stripping reuses the parser, and
 * escaping relies on its noparse mode.
 */
#include "engine/ui/rich_text.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "engine/platform/utf.h"

namespace orv::ui {
namespace {

char32_t Lower(char32_t c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

bool EqualsNoCase(std::u32string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != static_cast<char32_t>(Lower(static_cast<unsigned char>(b[i])))) return false;
  return true;
}

// One character outside ASCII empties the whole result. The value parsers refuse an empty string,
// so a tag with such a value ends up shown as text.
std::string Ascii(std::u32string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char32_t c : s) {
    if (c > 0x7F) return {};
    out.push_back(static_cast<char>(c));
  }
  return out;
}

std::u32string_view Trim(std::u32string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // One matching pair of quotes goes after the outer spaces; spaces inside the quotes stay. The
  // length test keeps a lone quote from counting as both ends.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<float> ParseNumber(std::string_view s) {
  if (s.empty() || s.size() > 16) return std::nullopt;
  // strtof needs a terminated string, which a view does not promise, hence the copy.
  std::string tmp(s);
  char* end = nullptr;
  const float v = std::strtof(tmp.c_str(), &end);
  // The whole text must be consumed, so "12abc" is refused rather than read as 12.
  if (end != tmp.c_str() + tmp.size()) return std::nullopt;
  // Written as a negated range so that NaN, which fails both comparisons, is refused along with
  // negative and infinite values.
  if (!(v >= 0.0f && v < 100000.0f)) return std::nullopt;
  return v;
}

std::optional<int> ParseIndex(std::string_view s) {
  // Nine digits reach at most 999999999, which fits a 32-bit int, so the sum below cannot
  // overflow.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// Markup state between tags. The last colour and size apply, and closing one brings back the
// enclosing value: in <color=red>a<color=blue>b</color>c the c is red again. Bold and italic need
// only a nesting depth. Each kind is tracked apart, so tags of different kinds may close in any
// order.
struct Style {
  std::vector<std::uint32_t> colors;
  std::vector<std::pair<float, float>> sizes;  // (scale, px)
  int bold = 0;
  int italic = 0;
};

// Applies the tag `body` (the text between < and >). False when it is not a tag we understand;
// then the whole tag is shown as text.
bool ApplyTag(std::u32string_view body, Style& st, bool* noparse, int* sprite, bool* line_break) {
  if (body.empty()) return false;
  if (body.front() == '/') {
    auto name = body.substr(1);
    if (EqualsNoCase(name, "color")) {
      if (!st.colors.empty()) st.colors.pop_back();
    } else if (EqualsNoCase(name, "size")) {
      if (!st.sizes.empty()) st.sizes.pop_back();
    } else if (EqualsNoCase(name, "b")) {
      st.bold = std::max(0, st.bold - 1);
    } else if (EqualsNoCase(name, "i")) {
      st.italic = std::max(0, st.italic - 1);
    } else {
      return false;
    }
    // A known closing tag counts as understood even when nothing was open, so it vanishes from the
    // text.
    return true;
  }
  if (EqualsNoCase(body, "b")) return ++st.bold, true;
  if (EqualsNoCase(body, "i")) return ++st.italic, true;
  if (EqualsNoCase(body, "br")) return *line_break = true, true;
  if (EqualsNoCase(body, "noparse")) return *noparse = true, true;

  std::u32string_view name = body, value;
  const auto eq = body.find('=');
  const auto sp = body.find(' ');
  // An "=" before any space selects the name=value form, so the value itself may hold spaces. With
  // "color =red" the space comes first, the sprite form below is tried, and the tag is refused.
  if (eq != std::u32string_view::npos && (sp == std::u32string_view::npos || eq < sp)) {
    name = body.substr(0, eq);
    value = Trim(body.substr(eq + 1));
  } else if (sp != std::u32string_view::npos) {
    // <sprite index=N>
    name = body.substr(0, sp);
    auto rest = Trim(body.substr(sp + 1));
    const auto eq2 = rest.find('=');
    if (eq2 == std::u32string_view::npos || !EqualsNoCase(Trim(rest.substr(0, eq2)), "index")) return false;
    if (!EqualsNoCase(name, "sprite")) return false;
    value = Trim(rest.substr(eq2 + 1));
  } else {
    return false;
  }
  const std::string v = Ascii(value);
  if (EqualsNoCase(name, "color")) {
    std::uint32_t rgba = 0;
    if (!ParseColor(v, &rgba)) return false;
    st.colors.push_back(rgba);
    return true;
  }
  if (EqualsNoCase(name, "size")) {
    // "150%" is stored as scale 1.5 with 0 pixels; "24" or "24px" as scale 1 with 24 pixels.
    if (!v.empty() && v.back() == '%') {
      auto n = ParseNumber(std::string_view(v).substr(0, v.size() - 1));
      if (!n) return false;
      st.sizes.emplace_back(*n / 100.0f, 0.0f);
    } else {
      std::string_view num = v;
      if (num.size() > 2 && num.substr(num.size() - 2) == "px") num.remove_suffix(2);
      auto n = ParseNumber(num);
      if (!n) return false;
      st.sizes.emplace_back(1.0f, *n);
    }
    return true;
  }
  if (EqualsNoCase(name, "sprite")) {
    auto n = ParseIndex(v);
    if (!n) return false;
    *sprite = *n;
    return true;
  }
  return false;
}

constexpr std::u32string_view kNoparseEnd = U"</noparse>";

// Only `s` is folded to lower case, so `what` must already be lower case.
bool StartsWithNoCase(std::u32string_view s, std::size_t at, std::u32string_view what) {
  if (at + what.size() > s.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i)
    if (Lower(s[at + i]) != what[i]) return false;
  return true;
}

}  // namespace

bool ParseColor(std::string_view text, std::uint32_t* rgba) {
  if (text.empty()) return false;
  if (text.front() == '#') {
    auto hex = text.substr(1);
    std::uint32_t v = 0;
    for (char c : hex) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      // More than eight digits push the top bits out of v, which does no harm because the length
      // switch then refuses them.
      v = (v << 4) | static_cast<std::uint32_t>(d);
    }
    switch (hex.size()) {
      case 6: *rgba = (v << 8) | 0xFFu; return true;
      case 8: *rgba = v; return true;
      case 3:
      case 4: {
        std::uint32_t out = 0;
        const int n = static_cast<int>(hex.size());
        for (int i = 0; i < n; ++i) {
          // Takes the digits from left to right and doubles each one, since d * 17 repeats it in
          // both halves of a byte. "#F80" becomes FF, 88, 00, and the opaque alpha added below
          // makes 0xFF8800FF.
          const std::uint32_t d = (v >> (4 * (n - 1 - i))) & 0xFu;
          out = (out << 8) | (d * 17u);
        }
        if (n == 3) out = (out << 8) | 0xFFu;
        *rgba = out;
        return true;
      }
      default: return false;
    }
  }
  static constexpr std::pair<std::string_view, std::uint32_t> kNames[] = {
      {"black", 0x000000FFu},  {"white", 0xFFFFFFFFu},  {"red", 0xFF0000FFu},    {"green", 0x00FF00FFu},
      {"blue", 0x0000FFFFu},   {"yellow", 0xFFFF00FFu}, {"orange", 0xFF8000FFu}, {"purple", 0xA020F0FFu},
      {"grey", 0x808080FFu},   {"gray", 0x808080FFu},   {"cyan", 0x00FFFFFFu},   {"magenta", 0xFF00FFFFu},
      {"lightblue", 0xADD8E6FFu}};
  std::string lower(text);
  for (auto& c : lower) c = static_cast<char>(Lower(static_cast<unsigned char>(c)));
  for (const auto& [name, value] : kNames) {
    if (name == lower) {
      *rgba = value;
      return true;
    }
  }
  return false;
}

std::vector<RichItem> ParseRichText(std::string_view utf8, const RichTextOptions& options) {
  // Code points with the byte offset each starts at (a character beyond U+FFFF takes four).
  std::u32string text;
  std::vector<std::uint32_t> offsets;
  text.reserve(utf8.size());
  offsets.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // The offset is stored before decoding because NextCodePoint moves pos on to the next
    // character.
    offsets.push_back(static_cast<std::uint32_t>(pos));
    text.push_back(utf::NextCodePoint(utf8, pos));
  }
  std::vector<RichItem> items;
  items.reserve(text.size());
  Style st;
  bool noparse = false;

  // Appends one item with a copy of the current style, so later tags do not affect it. `at` is an
  // index into the code points, which offsets turns into a byte position.
  auto push_char = [&](char32_t cp, std::size_t at) {
    RichItem it;
    it.cp = cp;
    it.source = offsets[at];
    if (!st.colors.empty()) {
      it.has_color = true;
      it.color = st.colors.back();
    }
    if (!st.sizes.empty()) {
      it.size_scale = st.sizes.back().first;
      it.size_px = st.sizes.back().second;
    }
    it.bold = st.bold > 0;
    it.italic = st.italic > 0;
    items.push_back(it);
  };

  for (std::size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (options.rich && c == '<') {
      if (noparse) {
        // Inside noparse only the closing tag has meaning; any other "<" falls through and is
        // pushed as a character.
        if (StartsWithNoCase(text, i, kNoparseEnd)) {
          noparse = false;
          i += kNoparseEnd.size() - 1;
          continue;
        }
      } else {
        const auto close = text.find('>', i + 1);
        // A tag never spans a line or holds another "<".
        const auto stop = text.find_first_of(U"<\n", i + 1);
        // In "a < b <b>" the first "<" meets another "<" before its ">", so it stays literal and
        // the second one opens the tag. At most 63 characters may stand between the brackets.
        if (close != std::u32string::npos && (stop == std::u32string::npos || close < stop) && close - i <= 64) {
          int sprite = -1;
          bool line_break = false;
          if (ApplyTag(std::u32string_view(text).substr(i + 1, close - i - 1), st, &noparse, &sprite, &line_break)) {
            if (sprite >= 0) {
              // The sprite goes through push_char to pick up the surrounding style, then its kind
              // is changed. Its source offset is that of the "<".
              push_char(0, i);
              items.back().kind = RichItem::Kind::Sprite;
              items.back().sprite = sprite;
            } else if (line_break) {
              push_char('\n', i);
            }
            // Leaves i on the ">", which the loop then steps past. After a refused tag i stays on
            // the "<", so only that character is pushed and the rest is read as usual.
            i = close;
            continue;
          }
        }
      }
    }
    if (c == '\r') continue;  // "\r\n" breaks once
    push_char(c, i);
  }

  if (options.uppercase) {
    std::u32string chars;
    chars.reserve(items.size());
    // Sprites are left out here and skipped again when writing back, which keeps the two lists in
    // step.
    for (const auto& it : items)
      if (it.kind == RichItem::Kind::Char) chars.push_back(it.cp);
    std::string u8;
    for (char32_t cp : chars) u8 += utf::FromCodePoint(cp);
    const std::u32string upper = utf::ToCodePoints(utf::ToUpperInvariant(u8));
    // Characters are put back one for one, so if the conversion changed their number, all of them
    // keep their original case.
    if (upper.size() == chars.size()) {
      std::size_t k = 0;
      for (auto& it : items)
        if (it.kind == RichItem::Kind::Char) it.cp = upper[k++];
    }
  }
  return items;
}

// Runs the parser with default options: <br> becomes a newline, sprites leave nothing, and tags it
// does not understand remain as text.
std::string StripRichText(std::string_view utf8) {
  std::string out;
  for (const auto& it : ParseRichText(utf8))
    if (it.kind == RichItem::Kind::Char) out += utf::FromCodePoint(it.cp);
  return out;
}

std::string EscapeMarkup(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (c == '<') {
      // "a<b" becomes "a<noparse><</noparse>b", which parses back to the same three characters.
      out += "<noparse><</noparse>";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace orv::ui
