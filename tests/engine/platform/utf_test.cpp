/*
 * Pins the UTF-8 and UTF-16 helpers with tables of literal bytes: conversion both ways,
 * replacement of ill-formed input, ordinal comparison, casing and validation. Several tables feed
 * one input to more than one function, so that converting, counting and validating must agree on
 * it. Ill-formed input is never an error in the conversions; it turns into U+FFFD, and IsValidUtf8
 * is the function that reports it. Casing is tested per code point, on whole strings and under
 * Turkic cultures.
 */
#include "engine/platform/utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orv::utf {
namespace {

// Code units as hex, for readable failures.
std::string Units(std::u16string_view s) {
  std::string out;
  // Four hex digits, a space and the terminator need six bytes, so a 16-bit unit fits.
  char buf[8];
  for (char16_t c : s) {
    std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
    out += buf;
  }
  return out;
}

TEST(Utf, ConvertsWellFormedTextBothWays) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  // Literals such as "\xAC" "5" are split because a hex escape swallows every hex digit after it;
  // joined, it would read as the single escape AC5.
  const Case cases[] = {
      {"", u""},
      {"plain ascii", u"plain ascii"},
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"\xE2\x82\xAC" "5", u"\u20AC5"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // a surrogate pair
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xEF\xBF\xBD", u"\uFFFD"},
      {"\xE0\xA4\xB9\xD8\xB9 \xE6\x97\xA5", u"\u0939\u0639 \u65E5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Units(ToUtf16(c.utf8)), Units(c.utf16)) << c.utf8;
    EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
    // The length counts UTF-16 units, not characters or bytes: the four bytes F0 9F 98 80 count as
    // 2.
    EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size()) << c.utf8;
    EXPECT_TRUE(IsValidUtf8(c.utf8)) << c.utf8;
  }
}

// A sequence that starts well and breaks off gives one replacement for the whole part, so E2 82
// becomes a single U+FFFD. Where the second byte can never follow the lead, each byte is replaced
// on its own: E0 must be followed by A0 to BF, so E0 80 AF gives three.
TEST(Utf, ReplacesEachMaximalIllFormedSubpartWithOneReplacement) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
      {"invalid lead", "\xFF\xFE", u"\uFFFD\uFFFD"},
      {"truncated pair", "\xC3", u"\uFFFD"},
      {"truncated triple", "\xE2\x82", u"\uFFFD"},
      {"triple cut by ascii", "\xE2\x82" "A", u"\uFFFDA"},
      {"truncated quad", "\xF0\x9F\x98", u"\uFFFD"},
      {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"overlong triple", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead then new lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Units(ToUtf16(c.utf8)), Units(c.utf16)) << c.name;
    EXPECT_EQ(Utf16Length(c.utf8), c.utf16.size()) << c.name;
    EXPECT_FALSE(IsValidUtf8(c.utf8)) << c.name;
    // Every expected character here lies below U+10000 and takes one UTF-16 unit, so the number of
    // code points equals the number of units.
    EXPECT_EQ(ToCodePoints(c.utf8).size(), c.utf16.size()) << c.name;
  }
}

TEST(Utf, LoneSurrogatesBecomeReplacements) {
  struct Case {
    std::u16string utf16;
    std::string utf8;
  };
  const Case cases[] = {
      {u"\xD800", "\xEF\xBF\xBD"},
      {u"\xDC00" "a", "\xEF\xBF\xBD" "a"},
      {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},  // high, then a proper pair
      {u"a\xDBFF", "a\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.utf16), c.utf8);
  // A surrogate and a value past U+10FFFF are not encodable, so both come back as the bytes of
  // U+FFFD.
  EXPECT_EQ(FromCodePoint(0xD800), "\xEF\xBF\xBD");
  EXPECT_EQ(FromCodePoint(0x110000), "\xEF\xBF\xBD");
  EXPECT_EQ(FromCodePoint(0x1F600), "\xF0\x9F\x98\x80");
  EXPECT_EQ(ToCodePoints("a\xF0\x9F\x98\x80"), (std::u32string{U'a', U'\U0001F600'}));
}

TEST(Utf, NextCodePointAdvancesPastEachSequence) {
  const std::string s = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFF";
  std::size_t pos = 0;
  std::vector<std::pair<char32_t, std::size_t>> seen;
  // The loop ends only if every call moves pos forward, on bad bytes too: the final FF yields
  // U+FFFD and takes pos from 10 to 11. Each pair holds the code point and the position after it.
  while (pos < s.size()) {
    const char32_t cp = NextCodePoint(s, pos);
    seen.emplace_back(cp, pos);
  }
  const std::vector<std::pair<char32_t, std::size_t>> want = {
      {U'a', 1}, {0xE9, 3}, {0x20AC, 6}, {0x1F600, 10}, {0xFFFD, 11}};
  EXPECT_EQ(seen, want);
}

TEST(Utf, OrdinalComparisonFollowsUtf16CodeUnits) {
  struct Case {
    std::string a, b;
    int sign;
  };
  const Case cases[] = {
      {"", "", 0},
      {"", "a", -1},
      {"a", "b", -1},
      {"B", "a", -1},  // upper case sorts first
      {"abc", "ab", 1},
      {"caf\xC3\xA9", "cafe", 1},
      // U+1F600 is D83D DE00 in UTF-16, below U+E000..U+FFFF; its UTF-8 bytes sort above them.
      {"\xF0\x9F\x98\x80", "\xEE\x80\x80", -1},
      {"\xF0\x9F\x98\x80", "\xEF\xBF\xBD", -1},
      {"\xF0\x9F\x98\x80", "\xED\x9F\xBF", 1},  // but above U+D7FF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
      {"x\xF0\x9F\x98\x80", "x\xEE\x80\x80", -1},
  };
  for (const Case& c : cases) {
    const int r = CompareOrdinal(c.a, c.b);
    // Only the sign of the result is pinned, so it is reduced to -1, 0 or 1. Swapping the
    // arguments must flip that sign, which a sort relies on.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    const int back = CompareOrdinal(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.b << " vs " << c.a;
  }
  // The case that makes byte order wrong.
  EXPECT_GT(std::string("\xF0\x9F\x98\x80"), std::string("\xEE\x80\x80"));

  // Sorted by first UTF-16 unit, the keys run 0042, 0061, 0062, D83D, E000, so the emoji comes
  // before U+E000.
  std::vector<std::string> keys = {"\xEE\x80\x80", "b", "\xF0\x9F\x98\x80", "B", "a"};
  std::sort(keys.begin(), keys.end(), OrdinalLess{});
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "b", "\xF0\x9F\x98\x80", "\xEE\x80\x80"}));
}

// Both sides are compared through their upper case. That is why the two lower-case sigmas are
// equal: U+03C3 and U+03C2 both map to U+03A3, although their lower-case forms differ.
TEST(Utf, OrdinalIgnoreCaseFoldsWithTheInvariantUpperCase) {
  struct Case {
    std::string a, b;
    bool equal;
  };
  const Case cases[] = {
      {"orvantis.Galaxy", "ORVANTIS.galaxy", true},
      {"caf\xC3\xA9", "CAF\xC3\x89", true},
      {"\xD0\xBF\xD1\x80\xD0\xB8", "\xD0\x9F\xD0\xA0\xD0\x98", true},  // при / ПРИ
      {"\xCF\x83", "\xCF\x82", true},                                  // σ and final ς both Σ
      {"\xC4\xB1", "I", false},                                        // dotless ı has no partner
      {"stra\xC3\x9F" "e", "STRASSE", false},                          // ß is not SS here
      {"abc", "abd", false},
      {"abc", "ab", false},
  };
  for (const Case& c : cases) EXPECT_EQ(EqualsOrdinalIgnoreCase(c.a, c.b), c.equal) << c.a;
  // Folding changes the order here: a plain ordinal comparison puts "BANANA" first, since B is 42
  // and a is 61 in hex.
  EXPECT_LT(CompareOrdinalIgnoreCase("apple", "BANANA"), 0);
  EXPECT_GT(CompareOrdinalIgnoreCase("b", "A"), 0);
}

// Simple mappings turn one code point into exactly one other, so the sharp s cannot grow into SS
// and stays. They need not round-trip either: the micro sign uppers to U+039C, but is its own
// lower case.
TEST(Utf, InvariantCasingUsesSimpleMappingsAcrossScripts) {
  struct Case {
    std::string in, upper, lower;
  };
  const Case cases[] = {
      {"Hello, World 42", "HELLO, WORLD 42", "hello, world 42"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                // été
      {"\xC3\xBF", "\xC5\xB8", "\xC3\xBF"},                                           // ÿ / Ÿ
      {"\xC2\xB5", "\xCE\x9C", "\xC2\xB5"},                                           // µ -> Μ
      {"stra\xC3\x9F" "e", "STRA\xC3\x9F" "E", "stra\xC3\x9F" "e"},                   // ß stays
      {"\xC7\x85", "\xC7\x84", "\xC7\x86"},                                           // ǅ
      {"\xCE\xB1\xCF\x82", "\xCE\x91\xCE\xA3", "\xCE\xB1\xCF\x82"},                   // ας
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2",
       "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},                           // Привет
      {"\xD5\xA1", "\xD4\xB1", "\xD5\xA1"},                                           // Armenian ա
      {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                   // Deseret
      {"\xE6\x97\xA5\xD8\xB9", "\xE6\x97\xA5\xD8\xB9", "\xE6\x97\xA5\xD8\xB9"},       // no case
      {"i\xC4\xB1I\xC4\xB0", "I\xC4\xB1I\xC4\xB0", "i\xC4\xB1i\xC4\xB0"},             // iıIİ
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUpperInvariant(c.in), c.upper) << c.in;
    EXPECT_EQ(ToLowerInvariant(c.in), c.lower) << c.in;
  }
}

TEST(Utf, TurkicCulturesCaseTheDottedAndDotlessI) {
  // "istanbul ılık" / "İSTANBUL ILIK"
  const std::string lower = "istanbul \xC4\xB1l\xC4\xB1k";
  const std::string upper = "\xC4\xB0STANBUL ILIK";
  // The language part alone decides, in any letter case and with either separator before the
  // region.
  for (const char* culture : {"tr", "tr-TR", "TR", "az", "az-Latn-AZ", "tr_TR"}) {
    EXPECT_EQ(ToUpper(lower, culture), upper) << culture;
    EXPECT_EQ(ToLower(upper, culture), lower) << culture;
  }
  // "tra" and "t" show that the language part must match as a whole, and "fr-TR" that a Turkish
  // region does not make the culture Turkic. Under these cultures both special letters stay
  // unchanged.
  for (const char* culture : {"", "en-US", "de", "tra", "t", "fr-TR"}) {
    EXPECT_FALSE(IsTurkicCulture(culture)) << culture;
    EXPECT_EQ(ToUpper("i\xC4\xB1", culture), "I\xC4\xB1") << culture;
    EXPECT_EQ(ToLower("I\xC4\xB0", culture), "i\xC4\xB0") << culture;
  }
  // Everything else follows the ordinary mappings under Turkish too.
  EXPECT_EQ(ToUpper("\xC3\xA7\xC5\x9F\xC4\x9F\xC3\xB6\xC3\xBC", "tr"),
            "\xC3\x87\xC5\x9E\xC4\x9E\xC3\x96\xC3\x9C");  // çşğöü
}

TEST(Utf, SimpleMappingsLeaveUncasedCodePointsAlone) {
  struct Case {
    char32_t cp, upper, lower;
  };
  // Some mappings go one way only. U+017F uppers to S, but S lowers to an ordinary s. U+2C65 and
  // U+023A are a pair with different UTF-8 lengths, three bytes and two, so casing can change the
  // size of a string. Surrogates and the last code point map to themselves.
  const Case cases[] = {
      {U'a', U'A', U'a'},       {U'Z', U'Z', U'z'},        {U'5', U'5', U'5'},
      {0x0100, 0x0100, 0x0101}, {0x0101, 0x0100, 0x0101},  // even/odd Latin Extended-A pairs
      {0x017F, U'S', 0x017F},                             // long s
      {0x1E9E, 0x1E9E, 0x00DF},                           // capital sharp s lowers to ß
      {0x2C65, 0x023A, 0x2C65},
      {0xFF41, 0xFF21, 0xFF41},  // full-width a
      {0xD800, 0xD800, 0xD800},
      {0x10FFFF, 0x10FFFF, 0x10FFFF},
  };
  for (const Case& c : cases) {
    // The cast makes a failure print the code point as a number, which std::hex then shows in
    // hexadecimal.
    EXPECT_EQ(static_cast<std::uint32_t>(SimpleUpper(c.cp)), static_cast<std::uint32_t>(c.upper))
        << std::hex << static_cast<std::uint32_t>(c.cp);
    EXPECT_EQ(static_cast<std::uint32_t>(SimpleLower(c.cp)), static_cast<std::uint32_t>(c.lower))
        << std::hex << static_cast<std::uint32_t>(c.cp);
  }
}


// The check reads ASCII a block at a time: each sequence is judged the same wherever it falls
// against the block edges, inside long ASCII runs, and next to other non-ASCII text.
TEST(Utf, ValidityDoesNotDependOnWhereASequenceFalls) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"two-byte", "\xC3\xA9", true},
      {"three-byte", "\xE2\x82\xAC", true},
      {"four-byte", "\xF0\x9F\x98\x80", true},
      {"genuine replacement", "\xEF\xBF\xBD", true},
      {"highest", "\xF4\x8F\xBF\xBF", true},
      {"stray continuation", "\x80", false},
      {"invalid lead", "\xFF", false},
      {"overlong two-byte", "\xC0\xAF", false},
      {"overlong C1", "\xC1\xBF", false},
      {"overlong three-byte", "\xE0\x80\xAF", false},
      {"overlong four-byte", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"last surrogate", "\xED\xBF\xBF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"truncated two-byte", "\xC3", false},
      {"truncated three-byte", "\xE2\x82", false},
      {"truncated four-byte", "\xF0\x9F\x98", false},
      {"lead then ascii", "\xE2" "A", false},
  };
  for (const Case& c : cases) {
    // Prefixes of 0 to 33 bytes place the sequence at each offset of a block of up to 32 bytes and
    // just past it. With 15 bytes before, a three-byte sequence fills positions 15 to 17 and
    // crosses a 16-byte edge. The lengths after it vary whether text ends at once or runs on.
    for (std::size_t before = 0; before <= 33; ++before) {
      for (std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{20}}) {
        const std::string text = std::string(before, 'a') + c.bytes + std::string(after, 'b');
        EXPECT_EQ(IsValidUtf8(text), c.valid) << c.name << ", " << before << " bytes before, " << after << " after";
        // Beside a valid non-ASCII character in the same block, and with a truncation at the end.
        EXPECT_EQ(IsValidUtf8("\xC3\xA9" + text), c.valid) << c.name << " at " << before;
        // Only valid text is tried with a cut-off ending, since the other cases are already false
        // without it. E2 82 lacks its third byte, so a check that skips the end of the input would
        // wrongly pass.
        if (c.valid) {
          EXPECT_FALSE(IsValidUtf8(text + "\xE2\x82")) << c.name << " at " << before;
        }
      }
    }
  }
  EXPECT_TRUE(IsValidUtf8(""));
  EXPECT_TRUE(IsValidUtf8(std::string(1000, 'x')));
  // NUL and 7F are the two ends of the ASCII range, and both count as valid. The NUL is built with
  // an explicit length because a literal would end there.
  EXPECT_TRUE(IsValidUtf8(std::string(1, '\0') + std::string(40, '\x7F')));
}

}  // namespace
}  // namespace orv::utf
