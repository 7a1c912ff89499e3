/*
 * ParseLocTable walks the text line by line, cuts each entry at its first tab and stores the value
 * as resolved by UnescapeLocValue.
 */
#include "game/localization/loc_table.h"

#include "engine/platform/utf.h"

namespace orv {

std::string UnescapeLocValue(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '\\' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      if (next == 'n' || next == 't' || next == '\\') {
        out.push_back(next == 'n' ? '\n' : next == 't' ? '\t' : '\\');
        // Skipping the escaped character keeps it from being read again: two backslashes and an n
        // give one backslash and an n, not a line feed.
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

LocTable ParseLocTable(std::string_view text) {
  // A text that is not valid UTF-8 is decoded with replacement characters, as a text resource is.
  std::string repaired;
  if (!utf::IsValidUtf8(text)) {
    repaired = utf::ToUtf8(utf::ToUtf16(text));
    // From here text views repaired, which must therefore live as long as the loop.
    text = repaired;
  }
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);

  LocTable table;
  table.reserve(1024);
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // For a last line without a line feed this sets start to size + 1, which ends the loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab == 0) continue;
    table.insert_or_assign(std::string(line.substr(0, tab)), UnescapeLocValue(line.substr(tab + 1)));
  }
  return table;
}

}  // namespace orv
