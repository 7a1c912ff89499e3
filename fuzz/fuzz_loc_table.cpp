// Localisation tables: any text parses to keys and values that are valid UTF-8, keys are never
// empty and never hold a tab or a line break, and a table written back in the table format (values
// escaped) parses to the same table.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/platform/utf.h"
#include "fuzz/fuzz_check.h"
#include "game/localization/loc_table.h"

namespace {

std::string EscapeValue(std::string_view value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else out.push_back(c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const orv::LocTable table = orv::ParseLocTable(text);

  // A comment first, so that no key is taken for a byte-order mark.
  std::string written = "# written back\n";
  orv::LocTable expected;
  for (const auto& [key, value] : table) {
    ORV_FUZZ_CHECK(!key.empty() && key.front() != '#');
    ORV_FUZZ_CHECK(key.find_first_of("\t\n") == std::string::npos);
    ORV_FUZZ_CHECK(orv::utf::IsValidUtf8(key) && orv::utf::IsValidUtf8(value));
    // The format has no escape for a carriage return before the line end.
    if (!value.empty() && value.back() == '\r') continue;
    written += key + '\t' + EscapeValue(value) + '\n';
    expected.emplace(key, value);
  }
  ORV_FUZZ_CHECK(orv::ParseLocTable(written) == expected);

  const std::string unescaped = orv::UnescapeLocValue(text);
  ORV_FUZZ_CHECK(unescaped.size() <= size);
  return 0;
}
