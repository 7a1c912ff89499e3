#pragma once
// One language's key/value table and its text format: UTF-8, one "key<TAB>value" per line, "#"
// comments, \n \t \\ escapes in values, the later of two equal keys wins.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace orv {

struct LocKeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Keys compare exactly (byte-wise equality of UTF-8 is ordinal equality of UTF-16).
using LocTable = std::unordered_map<std::string, std::string, LocKeyHash, std::equal_to<>>;

// Parses a table text. A leading byte-order mark is skipped; LF and CRLF endings both work; empty
// lines, comment lines, lines without a tab and lines with an empty key are skipped. Keys and values
// are not trimmed. Invalid UTF-8 is read as U+FFFD.
LocTable ParseLocTable(std::string_view text);

// The value with its escapes resolved: \n line feed, \t tab, \\ backslash; any other backslash
// stays as written.
std::string UnescapeLocValue(std::string_view raw);

}  // namespace orv
