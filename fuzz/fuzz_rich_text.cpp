// Rich-text markup: parsing never fails and keeps every item tied to its source; escaped text
// (another player's name) always shows exactly its characters, with no style and no sprite.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/utf.h"
#include "engine/ui/rich_text.h"
#include "fuzz/fuzz_check.h"

namespace {

using orv::ui::RichItem;

std::u32string Chars(const std::vector<RichItem>& items) {
  std::u32string out;
  for (const auto& it : items)
    if (it.kind == RichItem::Kind::Char) out.push_back(it.cp);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orv::ui;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const auto items = ParseRichText(text);
  std::uint32_t last = 0;
  for (const auto& it : items) {
    ORV_FUZZ_CHECK(it.source < size);
    ORV_FUZZ_CHECK(it.source >= last);  // items follow the text
    last = it.source;
    ORV_FUZZ_CHECK(it.kind != RichItem::Kind::Sprite || it.sprite >= 0);
    ORV_FUZZ_CHECK(it.size_scale >= 0.0f && it.size_scale < 1000.0f);
    ORV_FUZZ_CHECK(it.size_px >= 0.0f && it.size_px < 100000.0f);
    ORV_FUZZ_CHECK(it.cp <= 0x10FFFF);
  }

  // Without markup every code point is a character, carriage returns aside.
  std::u32string literal;
  for (char32_t cp : orv::utf::ToCodePoints(text))
    if (cp != '\r') literal.push_back(cp);
  const auto plain = ParseRichText(text, {.rich = false});
  ORV_FUZZ_CHECK(Chars(plain) == literal && plain.size() == literal.size());

  const auto escaped = ParseRichText(EscapeMarkup(text));
  ORV_FUZZ_CHECK(Chars(escaped) == literal && escaped.size() == literal.size());
  for (const auto& it : escaped) ORV_FUZZ_CHECK(!it.has_color && !it.bold && !it.italic && it.size_scale == 1.0f);

  // Upper case changes characters, never the items or their styles.
  const auto upper = ParseRichText(text, {.uppercase = true});
  ORV_FUZZ_CHECK(upper.size() == items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    ORV_FUZZ_CHECK(upper[i].kind == items[i].kind && upper[i].source == items[i].source &&
                   upper[i].color == items[i].color && upper[i].bold == items[i].bold);

  const std::string stripped = StripRichText(text);
  ORV_FUZZ_CHECK(orv::utf::IsValidUtf8(stripped));
  std::uint32_t rgba = 0;
  (void)ParseColor(text, &rgba);
  return 0;
}
