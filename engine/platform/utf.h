#pragma once
// UTF-8 <-> UTF-16 helpers. Strings are UTF-8 std::string; anything defined on UTF-16 code units
// (ordinal sorts, character counts, hashes) goes through these.
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::utf {

// Invalid UTF-8 sequences become U+FFFD.
std::u16string ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view utf16);
std::string FromCodePoint(char32_t cp);
std::u32string ToCodePoints(std::string_view utf8);

// Number of UTF-16 code units of a UTF-8 text.
std::size_t Utf16Length(std::string_view utf8);
// Ordinal comparison by UTF-16 code units: <0, 0, >0.
int CompareOrdinal(std::string_view a, std::string_view b);
struct OrdinalLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareOrdinal(a, b) < 0; }
};
// Ordinal comparison ignoring case (simple invariant upper-case mapping per code unit).
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);

// Invariant casing (full Unicode simple mappings of the BMP).
std::string ToUpperInvariant(std::string_view utf8);
std::string ToLowerInvariant(std::string_view utf8);
// Culture casing: "tr" and "az" map i <-> İ and ı <-> I; other cultures use the invariant mapping.
std::string ToUpper(std::string_view utf8, std::string_view culture);
std::string ToLower(std::string_view utf8, std::string_view culture);

}  // namespace orv::utf
