#pragma once
// UTF-8 <-> UTF-16 helpers. Strings are UTF-8 std::string; anything defined on UTF-16 code units
// (ordinal sorts, character counts, hashes) goes through these.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::utf {

// Decodes the code point at pos and advances pos past it. Invalid UTF-8 yields U+FFFD and skips
// the longest invalid prefix (one U+FFFD per maximal ill-formed subpart, as conforming decoders do).
// pos must be below utf8.size().
char32_t NextCodePoint(std::string_view utf8, std::size_t& pos);
// True when the text is well-formed UTF-8 (no surrogates, nothing above U+10FFFF, shortest forms).
bool IsValidUtf8(std::string_view utf8);
// Appends the UTF-8 form of cp; surrogates and values above U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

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
inline bool EqualsOrdinalIgnoreCase(std::string_view a, std::string_view b) {
  return CompareOrdinalIgnoreCase(a, b) == 0;
}

// Simple (one-to-one) Unicode case mappings of one code point, every plane (Unicode 14 data).
// Characters whose full mapping has several code points (ß, ŉ) keep their simple mapping, which
// is usually themselves.
char32_t SimpleUpper(char32_t cp);
char32_t SimpleLower(char32_t cp);

// Invariant casing: the simple mappings, except that the dotless ı stays ı when upper-cased and the
// dotted İ stays İ when lower-cased (neither has an invariant partner).
std::string ToUpperInvariant(std::string_view utf8);
std::string ToLowerInvariant(std::string_view utf8);
// Culture casing: "tr" and "az" (alone or with a region, "tr-TR", "az-Latn-AZ"; any letter case)
// map i -> İ and ı -> I upwards, I -> ı and İ -> i downwards; other cultures use the invariant
// mapping.
std::string ToUpper(std::string_view utf8, std::string_view culture);
std::string ToLower(std::string_view utf8, std::string_view culture);
bool IsTurkicCulture(std::string_view culture);

}  // namespace orv::utf
