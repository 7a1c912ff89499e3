#pragma once
// Invariant-culture number formatting ("." decimal separator, "," group separator) with the
// patterns the game uses, composite templates and half-to-even rounding.
//
// Display rounding: a double is first taken to 15 significant digits (a float to 7), correctly
// rounded; that decimal text is then rounded to the places a pattern shows, halves away from zero.
// So 2.675 (stored as 2.67499999999999982...) shows "2.68" with "F2" and "0.##", and 0.125 shows
// "0.13". A value that rounds to zero shows no minus sign ("-0.001" with "0.00" is "0.00").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::fmt {

// Rounds to the nearest integer, ties to even (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);
// Rounds to `decimals` places, ties to even on the decimal value as written (0.125 -> "0.12").
double RoundHalfEven(double value, int decimals);

// Standard numeric format strings: "F2", "N0", "D3", "P1", "E2", "G", "X".
// Custom patterns: "0.##", "00", "#,##0.0", "0%"; literal text in quotes and \-escapes.
// Unknown patterns fall back to the shortest round-trip text.
//
// Standard formats (a letter and an optional precision of at most 99):
//   F/f fixed, N/n grouped ("1,234.50"), P/p percent ("12.5 %", with a space as the invariant
//   culture writes it), E/e scientific ("1.234500E+004"), G/g general (15 significant digits for a
//   double, 7 for a float, all digits for an integer), R/r shortest round-trip, C/c currency
//   ("¤1,234.50", negative "(¤1,234.50)"), and for integers only D/d (minimum digits) and X/x
//   (hexadecimal of the two's complement). Empty means G.
// Custom patterns: 0 and # digit placeholders, the first "." as decimal point, "," for groups
//   (between placeholders) or for dividing by 1000 (right before the point or at the end), % and ‰,
//   E0 / E+0 / E-0 / e0 / e+0 / e-0 exponents, 'literal' and "literal" text, \ escapes, and up to
//   three sections "positive;negative;zero".
// Non-finite values give "NaN", "Infinity" and "-Infinity" whatever the pattern.
std::string Format(double value, std::string_view pattern);
std::string Format(float value, std::string_view pattern);
std::string Format(std::int64_t value, std::string_view pattern);
inline std::string Format(int value, std::string_view pattern) {
  return Format(static_cast<std::int64_t>(value), pattern);
}
// As Format, but nullopt when the pattern is an unknown standard format ("Z", "D2" for a double)
// or its precision is above 99.
std::optional<std::string> TryFormat(double value, std::string_view pattern);
std::optional<std::string> TryFormat(float value, std::string_view pattern);
std::optional<std::string> TryFormat(std::int64_t value, std::string_view pattern);

// Shortest text that reads back to the same double ("0.1", "1E+20" as in the invariant "R" form:
// scientific once the decimal exponent reaches 15, or 17 for values needing 16 or 17 digits, and
// below 1E-05).
std::string ToInvariant(double value);
std::string ToInvariant(std::int64_t value);
// The general form of a float: 7 significant digits, trailing zeros dropped ("0.1", "0.3333333").
std::string ToInvariant(float value);

// One argument of a composite template: a number or a text.
struct Arg {
  Arg(std::string_view s) : is_text(true), text(s) {}
  Arg(const std::string& s) : is_text(true), text(s) {}
  Arg(const char* s) : is_text(true), text(s) {}
  Arg(double v) : number(v) {}
  Arg(float v) : number(v), is_float(true) {}
  Arg(bool v) : is_text(true), text(v ? "True" : "False") {}
  Arg(char c) : is_text(true), text(1, c) {}
  Arg(int v) : number(static_cast<double>(v)), integer(v), is_integer(true) {}
  Arg(long v) : number(static_cast<double>(v)), integer(v), is_integer(true) {}
  Arg(long long v) : number(static_cast<double>(v)), integer(v), is_integer(true) {}
  Arg(unsigned v) : number(v), integer(v), is_integer(true) {}
  bool is_text = false;
  std::string text;
  double number = 0;
  std::int64_t integer = 0;
  bool is_integer = false;
  bool is_float = false;  // formatted with a float's 7 significant digits
};

// Composite formatting: "{0}", "{1:0.#}", "{0,5}", "{0,-5:F2}", "{{" and "}}" for braces.
// nullopt when the template is malformed or names an argument index that is not given.
// An item is "{" index [spaces] ["," [spaces] ["-"] width [spaces]] [":" format] "}"; inside the
// format part "{{" and "}}" stand for braces. Alignment pads with spaces to the width in UTF-16
// code units (right-aligned, or left with "-"). A text argument ignores its format part; a number
// with an unknown standard format makes the template malformed. No format: "G" for numbers.
std::optional<std::string> TryComposite(std::string_view pattern, const std::vector<Arg>& args);
// As TryComposite, but a malformed template yields the template itself (never throws).
std::string Composite(std::string_view pattern, const std::vector<Arg>& args);

}  // namespace orv::fmt
