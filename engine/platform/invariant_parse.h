#pragma once
// Reading numbers written in the invariant form, as configuration texts carry them: the whole
// text (blanks around it allowed) with an optional sign, digits, and for doubles a decimal point
// and exponent; nothing else.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace orv::fmt {

// The text without leading and trailing blanks (space, tab, CR, LF).
inline std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

template <typename T>
std::optional<T> ParseInvariant(std::string_view text) {
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}
inline std::optional<double> ParseInvariantDouble(std::string_view text) { return ParseInvariant<double>(text); }
inline std::optional<std::int64_t> ParseInvariantInt64(std::string_view text) {
  return ParseInvariant<std::int64_t>(text);
}

}  // namespace orv::fmt
