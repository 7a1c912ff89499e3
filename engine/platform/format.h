#pragma once
// Invariant-culture number formatting ("." decimal separator, "," group separator) with the
// patterns the game uses, composite templates and half-to-even rounding.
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
std::string Format(double value, std::string_view pattern);
std::string Format(std::int64_t value, std::string_view pattern);

// Shortest text that reads back to the same double ("0.1", "1E+20" as in the invariant "R" form).
std::string ToInvariant(double value);
std::string ToInvariant(std::int64_t value);

// One argument of a composite template: a number or a text.
struct Arg {
  Arg(std::string_view s) : is_text(true), text(s) {}
  Arg(const std::string& s) : is_text(true), text(s) {}
  Arg(const char* s) : is_text(true), text(s) {}
  Arg(double v) : number(v) {}
  Arg(float v) : number(v) {}
  Arg(int v) : number(static_cast<double>(v)), integer(v), is_integer(true) {}
  Arg(long v) : number(static_cast<double>(v)), integer(v), is_integer(true) {}
  Arg(long long v) : number(static_cast<double>(v)), integer(v), is_integer(true) {}
  Arg(unsigned v) : number(v), integer(v), is_integer(true) {}
  bool is_text = false;
  std::string text;
  double number = 0;
  std::int64_t integer = 0;
  bool is_integer = false;
};

// Composite formatting: "{0}", "{1:0.#}", "{0,5}", "{0,-5:F2}", "{{" and "}}" for braces.
// nullopt when the template is malformed or names an argument index that is not given.
std::optional<std::string> TryComposite(std::string_view pattern, const std::vector<Arg>& args);
// As TryComposite, but a malformed template yields the template itself (never throws).
std::string Composite(std::string_view pattern, const std::vector<Arg>& args);

}  // namespace orv::fmt
