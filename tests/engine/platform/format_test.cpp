/*
 * Pins down number formatting with tables of value, pattern and expected text, covering custom
 * patterns, one-letter standard formats, round-trip text, half-even rounding and composite
 * templates. TryFormat and TryComposite report a bad pattern as an empty optional, while Format
 * then falls back to the round-trip text and Composite to the template itself. The argument's type
 * matters: under a custom pattern a double is first read to 15 significant digits and a float to
 * 7, while an integer keeps all its digits.
 */
#include "engine/platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace orv::fmt {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct DoubleCase {
  double value;
  const char* pattern;
  const char* want;
};

// Uses the double overload for each row. EXPECT lets the remaining rows run after a mismatch, and
// the message names the value and pattern that failed.
void ExpectAll(const std::vector<DoubleCase>& cases) {
  for (const DoubleCase& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern), c.want) << c.value << " with \"" << c.pattern << "\"";
}

// A 0 forces a digit and a # shows one only if it is significant, so 5 under "00" gives "05" and
// 1.0 under "0.##" loses its point too. Integer digits beyond the pattern are kept, as 123 under
// "00" shows, and rounding may add one: 999.96 under "0.0" becomes "1000.0".
TEST(Format, CustomDigitPlaceholders) {
  ExpectAll({
      {1.5, "0.##", "1.5"},
      {1.0, "0.##", "1"},
      {1.234, "0.##", "1.23"},
      {0.0, "0.##", "0"},
      {-1.5, "0.##", "-1.5"},
      {0.5, "0.#", "0.5"},
      {12.25, "0.#", "12.3"},
      {5.0, "00", "05"},
      {123.0, "00", "123"},
      {7.0, "000", "007"},
      {0.75, "0.0", "0.8"},
      {999.96, "0.0", "1000.0"},
      {2.0, "0.00", "2.00"},
      {-0.5, "0.00", "-0.50"},
      {0.123456789, "0.######", "0.123457"},
      {0.1 + 0.2, "0.######", "0.3"},
      {1234567.0, "0", "1234567"},
      {0.4, "0", "0"},
      {0.5, "#", "1"},
      {0.4, "#", ""},  // nothing to show and no forced digit
      {0.25, ".##", ".25"},
      {0.5, "#.##", ".5"},
      {3.0, "#.00", "3.00"},
  });
}

// Rounding has two steps: the value is written with 15 significant digits, then that decimal text
// is rounded at the last place shown. 1.005 first reads 1.00500000000000 and then gives 1.01,
// whereas rounding the stored binary value directly would give 1.00. F and N follow the same path
// as custom patterns.
TEST(Format, DisplayRoundingTakesFifteenDigitsThenHalvesAwayFromZero) {
  ExpectAll({
      {2.675, "0.00", "2.68"},   // stored as 2.67499999999999982...; 15 digits read 2.675
      {1.005, "0.00", "1.01"},   // stored as 1.00499999999999989...
      {0.125, "0.00", "0.13"},   // an exact half goes away from zero
      {-0.125, "0.00", "-0.13"},
      {2.5, "0", "3"},
      {3.5, "0", "4"},
      {-2.5, "0", "-3"},
      {1.45, "0.0", "1.5"},
      {0.995, "0.##", "1"},
      {9.995, "0.00", "10.00"},
      {2.675, "F2", "2.68"},
      {1.005, "F2", "1.01"},
      {2.5, "F0", "3"},
      {-2.5, "F0", "-3"},
      {0.125, "F2", "0.13"},
      {999.5, "N0", "1,000"},
      {-999.5, "N0", "-1,000"},
      {12.345, "F2", "12.35"},
      {999.999, "F2", "1000.00"},
  });
}

// The sign is settled after scaling and rounding. Under P0, -0.0001 becomes -0.01 percent, which
// rounds to 0 and is shown without a minus.
TEST(Format, NegativeValuesThatRoundToZeroLoseTheirSign) {
  ExpectAll({
      {-0.001, "0.00", "0.00"},
      {-0.001, "0.##", "0"},
      {-0.4, "0", "0"},
      {-0.0, "0.0", "0.0"},
      {-0.001, "F2", "0.00"},
      {-0.001, "N1", "0.0"},
      {-0.0, "F0", "0"},
      {-0.0001, "P0", "0 %"},
  });
}

// A comma between digit placeholders groups thousands, while each comma right after the last
// integer placeholder divides by 1000: 1500000 under "0,,.0" is divided twice and gives "1.5".
// Digits fill placeholders from the right and the surplus goes in front, so 123456 under "00-00"
// gives "1234-56". Some literals are split in two because a hex escape would swallow a following
// 0.
TEST(Format, CustomGroupsScalingPercentAndLiterals) {
  ExpectAll({
      {1234567.891, "#,##0", "1,234,568"},
      {1234.5, "#,##0.0", "1,234.5"},
      {999.0, "#,##0", "999"},
      {0.0, "#,##0", "0"},
      {-1234567.0, "#,##0", "-1,234,567"},
      {1234567.0, "#,#", "1,234,567"},
      {1234.0, "0,000", "1,234"},
      {12.0, "0,000", "0,012"},
      {1234567.0, "0,,", "1"},
      {1500000.0, "0,,.0", "1.5"},
      {1500000.0, "0.0,,", "1500000.0"},  // commas after the point neither group nor scale
      {1500000.0, "#,##0,", "1,500"},
      {0.256, "0%", "26%"},
      {0.125, "0.0%", "12.5%"},
      {0.0125, "0.0\xE2\x80\xB0", "12.5\xE2\x80\xB0"},
      {5.0, "0' CR'", "5 CR"},
      {5.0, "0 \"pts\"", "5 pts"},
      {5.0, "\\#0", "#5"},
      {5.0, "0\\%", "5%"},  // an escaped percent does not scale
      {5.0, "~0x", "~5x"},
      {123456.0, "00-00", "1234-56"},
      {5.0, "\xE2\x82\xAC" "0", "\xE2\x82\xAC" "5"},
      {1.5, "F2x", "F2x"},  // not a standard format: letters are literals
  });
}

// Sections apply to positive, negative and zero values in that order. A negative section writes
// its own sign, so -5 under "0;(0)" is "(5)" with no minus. The choice depends on the rounded
// value: -0.001 at one decimal is zero and moves to the third section, or to the first if there
// are only two.
TEST(Format, CustomSections) {
  ExpectAll({
      {5.0, "0;(0);zero", "5"},
      {-5.0, "0;(0);zero", "(5)"},
      {0.0, "0;(0);zero", "zero"},
      {-0.001, "0.0;(0.0);zero", "zero"},   // rounds to zero: the zero section
      {0.001, "0.0;(0.0);zero", "zero"},
      {-5.0, "0;(0)", "(5)"},
      {-0.01, "0.0;(0.0)", "0.0"},          // two sections: the zero comes from the first
      {-5.0, "0;;zero", "-5"},              // empty negative section: the first one, signed
      {0.0, "0;-0", "0"},
      {5.0, "'a;b'0", "a;b5"},              // a quoted ; separates nothing
  });
}

// The placeholders before the point fix how many integer digits the mantissa has, so 12345 under
// "00.0e+0" is "12.3e+3". With e+ the exponent's sign is written even when positive; with e- or a
// bare e only a minus appears. The zeros after it set the least number of exponent digits.
TEST(Format, CustomScientific) {
  ExpectAll({
      {0.35, "0.###e+0", "3.5e-1"},
      {12345.0, "0.###e+0", "1.235e+4"},
      {0.0, "0.###e+0", "0e+0"},
      {-0.00012, "0.###e+0", "-1.2e-4"},
      {1.0, "0.###e+0", "1e+0"},
      {12345.0, "0.00E+00", "1.23E+04"},
      {12345.0, "0.0e0", "1.2e4"},
      {0.00012, "0.0E-0", "1.2E-4"},
      {12345.0, "0.0E-0", "1.2E4"},
      {12345.0, "00.0e+0", "12.3e+3"},
      {5.0, "0e", "5e"},  // no digit after e: a literal
  });
}

// The number after the letter is the precision; without one F, N, P and C show two decimals and E
// six. The case of E carries over to the output. G turns scientific when the exponent is below -4
// or reaches the precision: 1234.5678 has exponent 3, so G3 gives "1.23E+03" while g6 stays plain.
TEST(Format, StandardFormats) {
  ExpectAll({
      {1234.5678, "F2", "1234.57"},
      {1.0, "F", "1.00"},
      {0.5, "F0", "1"},
      {1234.5678, "f1", "1234.6"},
      {1234.5, "N2", "1,234.50"},
      {-1234.5, "N1", "-1,234.5"},
      {1234567.891, "N0", "1,234,568"},
      {0.5, "N", "0.50"},
      {0.256, "P0", "26 %"},
      {0.25, "P", "25.00 %"},
      {-0.125, "P1", "-12.5 %"},
      {12.5, "P0", "1,250 %"},
      {1234.5678, "E2", "1.23E+003"},
      {1234.5678, "e", "1.234568e+003"},
      {0.0, "E1", "0.0E+000"},
      {-0.000123, "E0", "-1E-004"},
      {0.1 + 0.2, "G", "0.3"},
      {1e20, "G", "1E+20"},
      {1e15, "G", "1E+15"},
      {123456789012345.0, "G", "123456789012345"},
      {0.0001, "G", "0.0001"},
      {0.00001, "G", "1E-05"},
      {1234.5678, "G3", "1.23E+03"},
      {1234.5678, "g6", "1234.57"},
      {-2.5, "G", "-2.5"},
      {12.5, "C", "\xC2\xA4" "12.50"},
      {-1234.5, "C0", "(\xC2\xA4" "1,235)"},
      {0.1, "R", "0.1"},
      {1.0 / 3.0, "R", "0.3333333333333333"},
  });
}

// The pattern has no influence here: no decimals, percent sign or grouping is added to the symbol.
TEST(Format, NonFiniteValuesUseTheirSymbols) {
  for (const char* pattern : {"F2", "0.##", "N0", "G", "P0", ""}) {
    EXPECT_EQ(Format(std::nan(""), pattern), "NaN") << pattern;
    EXPECT_EQ(Format(kInf, pattern), "Infinity") << pattern;
    EXPECT_EQ(Format(-kInf, pattern), "-Infinity") << pattern;
  }
}

// 16777216 has eight digits, one more than a float's seven, so its general form is rounded and
// turns scientific.
TEST(Format, FloatsUseSevenSignificantDigits) {
  struct Case {
    float value;
    const char* pattern;
    const char* want;
  };
  const Case cases[] = {
      {0.1f, "0.##########", "0.1"},  // the double of 0.1f would show 0.1000000015
      {2.675f, "0.00", "2.68"},       // stored as 2.67499995...; 7 digits read 2.675000
      {2.5f, "0.00", "2.50"},
      {16777216.0f, "G", "1.677722E+07"},
      {1.0f / 3.0f, "G", "0.3333333"},
      {123.456f, "F1", "123.5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern), c.want) << c.value << " with " << c.pattern;
  // The cast selects the double overload, so 15 digits are read and the float's binary error
  // becomes visible.
  EXPECT_EQ(Format(static_cast<double>(0.1f), "0.##########"), "0.1000000015");
  EXPECT_EQ(ToInvariant(0.1f), "0.1");
  EXPECT_EQ(ToInvariant(1.0f / 3.0f), "0.3333333");
}

// The digits must come from the integer itself, since a double would turn 9007199254740993 into
// 9007199254740992. The lowest 64-bit value is included because its magnitude does not fit the
// signed type, so plain negation would overflow. D pads behind the sign, and X shows a negative
// value as its 64-bit two's complement.
TEST(Format, IntegersKeepEveryDigit) {
  struct Case {
    std::int64_t value;
    const char* pattern;
    const char* want;
  };
  const Case cases[] = {
      {1234567, "#,##0", "1,234,567"},
      {5, "00", "05"},
      {5, "0.##", "5"},
      {5, "F2", "5.00"},
      {1234, "N0", "1,234"},
      {-1234, "N2", "-1,234.00"},
      {5, "P0", "500 %"},
      {1000, "G", "1000"},
      {1234567, "G3", "1.23E+06"},
      {5, "D3", "005"},
      {-5, "D3", "-005"},
      {12345, "D2", "12345"},
      {255, "X", "FF"},
      {255, "x4", "00ff"},
      {-1, "X", "FFFFFFFFFFFFFFFF"},
      {12345, "E2", "1.23E+004"},
      {std::numeric_limits<std::int64_t>::min(), "0", "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), "#,##0", "9,223,372,036,854,775,807"},
      {9007199254740993, "0", "9007199254740993"},  // not representable as a double
      {0, "0;(0);zero", "zero"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, c.pattern), c.want) << c.value << " with " << c.pattern;
  EXPECT_EQ(Format(7, "00"), "07");  // plain int
}

TEST(Format, UnknownStandardFormatsAreReported) {
  struct Case {
    const char* pattern;
  };
  // D2 and X are refused only because the value is a double; the integer overload accepts both.
  for (const char* pattern : {"Z", "B2", "F100", "D2", "X"}) {
    EXPECT_FALSE(TryFormat(1.5, pattern).has_value()) << pattern;
    EXPECT_EQ(Format(1.5, pattern), "1.5") << pattern;  // falls back to the round-trip text
  }
  EXPECT_FALSE(TryFormat(std::int64_t{5}, "Z").has_value());
  EXPECT_EQ(*TryFormat(std::int64_t{5}, "D2"), "05");
  // Comparing the start of the text is enough to show that precision 99 is accepted, one below the
  // refused F100.
  EXPECT_EQ(TryFormat(1.5, "F99")->substr(0, 5), "1.500");
}

// Writes the fewest digits that still identify the double. 1e15 goes scientific, while
// 9007199254740992, just as many places long, stays plain because all its digits are significant.
// The literal ending in 993 is already rounded to 992 by the compiler.
TEST(Format, RoundTripText) {
  struct Case {
    double value;
    const char* want;
  };
  const Case cases[] = {
      {0.0, "0"},
      {-0.0, "0"},
      {1.0, "1"},
      {-2.5, "-2.5"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {123456789012345.0, "123456789012345"},
      {1e15, "1E+15"},
      {1e20, "1E+20"},
      {1.5e-5, "1.5E-05"},
      {0.0001, "0.0001"},
      {5e-324, "5E-324"},
      {1.7976931348623157e308, "1.7976931348623157E+308"},
      {9007199254740993.0, "9007199254740992"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInvariant(c.value), c.want) << c.want;
  EXPECT_EQ(ToInvariant(std::int64_t{-42}), "-42");
  // The text reads back to the same double.
  for (double v : {0.1, 1.0 / 3.0, 2.675, 1e-300, 6.02214076e23, -123.456})
    EXPECT_EQ(std::stod(ToInvariant(v)), v);
}

// A tie goes to the even neighbour, unlike in Format: 2.5 gives 2 here and "3" there. Just below 2
// to the power 52 doubles are 0.5 apart, so 4503599627370495.5 is a true tie and goes up to the
// even 4503599627370496.
TEST(Format, RoundHalfEven) {
  struct Case {
    double value, want;
  };
  const Case whole[] = {
      {2.5, 2},   {3.5, 4},   {-2.5, -2},  {-3.5, -4},  {0.5, 0},     {1.5, 2},
      {2.4999, 2}, {2.5001, 3}, {100.5, 100}, {101.5, 102}, {-0.4, -0.0}, {1e300, 1e300},
      {4503599627370495.5, 4503599627370496},
  };
  for (const Case& c : whole) EXPECT_EQ(RoundHalfEven(c.value), c.want) << c.value;
  // NaN compares unequal to itself, so it cannot be a row of the table.
  EXPECT_TRUE(std::isnan(RoundHalfEven(std::nan(""))));

  struct PlacesCase {
    double value;
    int decimals;
    double want;
  };
  // 0.125 at two places lies halfway between 0.12 and 0.13 and goes to 0.12, while 0.135 goes to
  // 0.14. 1.2501 at one place is past the tie and goes up.
  const PlacesCase places[] = {
      {0.125, 2, 0.12},  {0.135, 2, 0.14}, {-0.125, 2, -0.12}, {2.675, 2, 2.68},
      {1.005, 2, 1.0},   {9.995, 2, 10.0}, {123.456, 0, 123},  {0.0001, 2, 0.0},
      {1.25, 1, 1.2},    {1.35, 1, 1.4},   {1.2501, 1, 1.3},   {0.05, 1, 0.0},
      {7.0, 3, 7.0},     {14400.36, 0, 14400},
  };
  for (const PlacesCase& c : places)
    EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.want) << c.value << " to " << c.decimals;
}

// A placeholder is an index, an optional width and an optional format. A positive width pads on
// the left, a negative one on the right, and neither cuts longer text. "{{{0}}}" reads as an
// escaped brace, the placeholder and another escaped brace, hence "{7}"; inside a format a doubled
// closing brace is likewise one literal brace.
TEST(Composite, FillsPlaceholders) {
  struct Case {
    const char* pattern;
    std::vector<Arg> args;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"{0}", {5}, "5"},
      {"Galaxy {0} Planet {1}", {3, 12}, "Galaxy 3 Planet 12"},
      {"{1} {0} {1}", {"a", "b"}, "b a b"},
      {"{0:0.#}", {1.25}, "1.3"},
      {"{0:0.##}%", {12.5}, "12.5%"},
      {"{0:00}:{1:00}", {5, 7}, "05:07"},
      {"{0:F2}", {2.675}, "2.68"},
      {"{0:N0} CR", {1234567}, "1,234,567 CR"},
      {"(+{0:P0} over ${1:0.##})", {0.25, 3.456}, "(+25 % over $3.46)"},
      {"{0:0.###e+0}", {0.35}, "3.5e-1"},
      {"{0,5}|", {42}, "   42|"},
      {"{0,-5}|", {42}, "42   |"},
      {"{0,-6:F2}|", {3.14159}, "3.14  |"},
      {"{0,2}", {"long"}, "long"},
      {"{0,3}", {"\xC3\xA9"}, "  \xC3\xA9"},  // width counts UTF-16 units, not bytes
      {"{0 }", {1}, "1"},
      {"{0 , 4 :0}", {1}, "   1"},
      {"{{{0}}}", {7}, "{7}"},
      {"{{0}}", {7}, "{0}"},
      {"{0:0'}}'}", {5}, "5}"},
      {"{0}", {"text"}, "text"},
      {"{0:F2}", {"text"}, "text"},  // texts ignore the format
      {"{0}", {0.1f}, "0.1"},        // a float's general form
      {"{0}", {0.1 + 0.2}, "0.3"},   // a double's general form: 15 digits
      {"{0}", {1e20}, "1E+20"},
      {"{0}", {true}, "True"},
      {"{0}", {'x'}, "x"},
      {"{0}", {std::string("owned")}, "owned"},
      {"{0}{1}", {std::int64_t{-9000000000}, 2u}, "-90000000002"},
      {"no placeholders", {1}, "no placeholders"},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    const auto got = TryComposite(c.pattern, c.args);
    // Stops the test here on failure, because the next line dereferences the optional.
    ASSERT_TRUE(got.has_value()) << c.pattern;
    EXPECT_EQ(*got, c.want) << c.pattern;
    EXPECT_EQ(Composite(c.pattern, c.args), c.want) << c.pattern;
  }
}

TEST(Composite, ReportsMalformedTemplates) {
  const char* cases[] = {
      "{",        "}",        "a}b",     "{0",       "{0:F2",   "{a}",     "{ 0}",   "{-1}",
      "{1}",      "{0,}",     "{0,-}",   "{0,x}",    "{0;F2}",  "{0:Z}",   "{0:{}",  "{0:F{0}}",
      "{0}}",     "x{0}{",    "{0,1000000}",         "{1000000}",
  };
  // One argument makes "{1}" out of range, and it has to be a number for "{0:Z}" to fail, since
  // texts ignore their format. Spaces are accepted after an index but not before it, so "{ 0}" is
  // malformed.
  const std::vector<Arg> args = {1.5};
  for (const char* c : cases) {
    EXPECT_FALSE(TryComposite(c, args).has_value()) << c;
    EXPECT_EQ(Composite(c, args), c) << c;  // the template itself, never a throw
  }
  EXPECT_FALSE(TryComposite("{0}", {}).has_value());
}

}  // namespace
}  // namespace orv::fmt
