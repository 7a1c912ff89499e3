#include "engine/platform/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "engine/platform/utf.h"

namespace orv::fmt {

namespace {

constexpr int kDoubleDigits = 15;
constexpr int kFloatDigits = 7;

// A decimal number as significant digits: value = 0.d1 d2 d3 ... x 10^scale. No trailing zeros;
// zero has no digits and scale 0.
struct Number {
  std::string digits;
  int scale = 0;
  bool negative = false;

  bool IsZero() const { return digits.empty(); }
};

void StripTrailingZeros(Number& n) {
  while (!n.digits.empty() && n.digits.back() == '0') n.digits.pop_back();
  if (n.digits.empty()) n.scale = 0;
}

// Parses the scientific text of std::to_chars ("d.ddde+XX") into a Number.
Number FromScientific(const char* begin, const char* end, bool negative) {
  Number n;
  n.negative = negative;
  const char* p = begin;
  for (; p < end && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') n.digits.push_back(*p);
  int exp = 0;
  if (p < end) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
  n.scale = exp + 1;
  StripTrailingZeros(n);
  return n;
}

// The value correctly rounded to `significant` digits, or its shortest round-trip digits when
// significant is 0.
Number FromDouble(double v, int significant) {
  if (v == 0) return Number{{}, 0, std::signbit(v)};
  char buf[64];
  const double a = std::fabs(v);
  const auto r = significant > 0
                     ? std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific,
                                     significant - 1)
                     : std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  return FromScientific(buf, r.ptr, v < 0);
}

Number FromFloatShortest(float v) {
  if (v == 0) return Number{{}, 0, std::signbit(v)};
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  return FromScientific(buf, r.ptr, v < 0);
}

Number FromInt(std::int64_t v) {
  Number n;
  n.negative = v < 0;
  const std::uint64_t mag = v < 0 ? ~static_cast<std::uint64_t>(v) + 1 : static_cast<std::uint64_t>(v);
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, mag);
  n.digits.assign(buf, r.ptr);
  n.scale = static_cast<int>(n.digits.size());
  StripTrailingZeros(n);
  if (n.IsZero()) n.negative = false;
  return n;
}

// Keeps the first `pos` digits (0 <= pos <= size), adding one unit in the last kept place when
// `up`, with the carry running left (999 -> 1000).
void TruncateAt(Number& n, int pos, bool up) {
  n.digits.resize(pos);
  if (!up) return;
  int i = pos;
  while (i > 0 && n.digits[i - 1] == '9') --i;
  if (i == 0) {
    n.digits.assign(1, '1');
    ++n.scale;
  } else {
    n.digits.resize(i);
    ++n.digits[i - 1];
  }
}

// Keeps the first `pos` digits, rounding the rest half away from zero (on the digits, as shown).
// A number that rounds to zero loses its sign.
void RoundAt(Number& n, int pos) {
  if (pos < 0) {
    n.digits.clear();
  } else if (pos < static_cast<int>(n.digits.size())) {
    const bool up = n.digits[pos] >= '5';
    TruncateAt(n, pos, up);
  }
  StripTrailingZeros(n);
  if (n.IsZero()) {
    n.scale = 0;
    n.negative = false;
  }
}

char DigitAt(const Number& n, std::size_t i) { return i < n.digits.size() ? n.digits[i] : '0'; }

// Integer part with optional groups of three, then `decimals` fraction digits.
void AppendFixed(std::string& out, const Number& n, int decimals, bool groups) {
  std::size_t next = 0;
  if (n.scale > 0) {
    for (int pos = n.scale; pos > 0; --pos) {
      out.push_back(DigitAt(n, next++));
      if (groups && pos > 1 && (pos - 1) % 3 == 0) out.push_back(',');
    }
  } else {
    out.push_back('0');
  }
  if (decimals > 0) {
    out.push_back('.');
    int pos = n.scale;  // zeros between the point and the first digit
    for (int i = 0; i < decimals; ++i) {
      if (pos < 0) {
        out.push_back('0');
        ++pos;
      } else {
        out.push_back(DigitAt(n, next++));
      }
    }
  }
}

void AppendExponent(std::string& out, int exp, char e, int min_digits, bool plus) {
  out.push_back(e);
  if (exp < 0) {
    out.push_back('-');
    exp = -exp;
  } else if (plus) {
    out.push_back('+');
  }
  const std::string d = std::to_string(exp);
  if (static_cast<int>(d.size()) < min_digits) out.append(min_digits - d.size(), '0');
  out += d;
}

void AppendGeneral(std::string& out, const Number& n, int max_digits, char e) {
  int pos = n.scale;
  bool scientific = false;
  if (pos > max_digits || pos < -3) {
    pos = 1;
    scientific = true;
  }
  std::size_t next = 0;
  if (pos > 0) {
    for (; pos > 0; --pos) out.push_back(DigitAt(n, next++));
  } else {
    out.push_back('0');
  }
  if (next < n.digits.size() || pos < 0) {
    out.push_back('.');
    for (; pos < 0; ++pos) out.push_back('0');
    out.append(n.digits, next);
  }
  if (scientific) AppendExponent(out, n.scale - 1, e, 2, true);
}

// A pattern that is one letter with an optional precision of digits. letter 0 means custom.
struct Standard {
  char letter = 0;
  int precision = -1;
  bool valid = true;
};

Standard ParseStandard(std::string_view p) {
  Standard s;
  if (p.empty()) {
    s.letter = 'G';
    return s;
  }
  const char c = p[0];
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return s;
  std::size_t i = 1;
  int n = 0;
  while (i < p.size() && p[i] >= '0' && p[i] <= '9') {
    n = n * 10 + (p[i] - '0');
    if (n > 99) s.valid = false;
    if (n > 1000) n = 1000;
    ++i;
  }
  if (i != p.size()) return s;  // letters followed by anything else: a custom pattern
  s.letter = c;
  s.precision = p.size() > 1 ? n : -1;
  return s;
}

enum class Kind { Double, Float, Integer };

struct Value {
  Kind kind;
  double d = 0;
  std::int64_t i = 0;
};

int SignificantDigits(Kind k) { return k == Kind::Float ? kFloatDigits : kDoubleDigits; }

Number DigitsOf(const Value& v, int significant) {
  if (v.kind == Kind::Integer) return FromInt(v.i);
  return FromDouble(v.d, significant);
}

std::optional<std::string> FormatStandard(const Value& v, const Standard& s) {
  if (!s.valid) return std::nullopt;
  const char up = static_cast<char>(s.letter & ~0x20);
  const bool is_int = v.kind == Kind::Integer;
  const int sig = SignificantDigits(v.kind);
  std::string out;
  switch (up) {
    case 'F':
    case 'N': {
      const int decimals = s.precision < 0 ? 2 : s.precision;
      Number n = DigitsOf(v, sig);
      RoundAt(n, n.scale + decimals);
      if (n.negative) out.push_back('-');
      AppendFixed(out, n, decimals, up == 'N');
      return out;
    }
    case 'P': {
      const int decimals = s.precision < 0 ? 2 : s.precision;
      Number n = DigitsOf(v, sig);
      if (!n.IsZero()) n.scale += 2;
      RoundAt(n, n.scale + decimals);
      if (n.negative) out.push_back('-');
      AppendFixed(out, n, decimals, true);
      out += " %";
      return out;
    }
    case 'C': {
      const int decimals = s.precision < 0 ? 2 : s.precision;
      Number n = DigitsOf(v, sig);
      RoundAt(n, n.scale + decimals);
      if (n.negative) out.push_back('(');
      out += "\xC2\xA4";  // the invariant currency sign
      AppendFixed(out, n, decimals, true);
      if (n.negative) out.push_back(')');
      return out;
    }
    case 'E': {
      const int decimals = s.precision < 0 ? 6 : s.precision;
      Number n = DigitsOf(v, sig);
      RoundAt(n, decimals + 1);
      if (n.negative) out.push_back('-');
      out.push_back(DigitAt(n, 0));
      if (decimals > 0) out.push_back('.');
      for (int k = 1; k <= decimals; ++k) out.push_back(DigitAt(n, k));
      AppendExponent(out, n.IsZero() ? 0 : n.scale - 1, s.letter == 'e' ? 'e' : 'E', 3, true);
      return out;
    }
    case 'G': {
      Number n;
      int max_digits;
      if (is_int && s.precision <= 0) {
        n = FromInt(v.i);
        max_digits = std::numeric_limits<int>::max();  // integers never switch to scientific
      } else {
        int p = s.precision <= 0 ? sig : s.precision;
        // More digits than the display precision holds come from the round-trip digits.
        n = is_int ? FromInt(v.i) : FromDouble(v.d, p > sig ? 17 : sig);
        max_digits = p;
        RoundAt(n, p);
      }
      if (n.negative) out.push_back('-');
      AppendGeneral(out, n, max_digits, s.letter == 'g' ? 'e' : 'E');
      return out;
    }
    case 'R': {
      if (is_int) return std::to_string(v.i);
      Number n = v.kind == Kind::Float ? FromFloatShortest(static_cast<float>(v.d))
                                       : FromDouble(v.d, 0);
      if (n.IsZero()) n.negative = false;
      const int count = static_cast<int>(n.digits.size());
      const int limit = v.kind == Kind::Float ? (count <= 7 ? 7 : 9) : (count <= 15 ? 15 : 17);
      if (n.negative) out.push_back('-');
      AppendGeneral(out, n, limit, s.letter == 'r' ? 'e' : 'E');
      return out;
    }
    case 'D': {
      if (!is_int) return std::nullopt;
      const std::uint64_t mag =
          v.i < 0 ? ~static_cast<std::uint64_t>(v.i) + 1 : static_cast<std::uint64_t>(v.i);
      std::string d = std::to_string(mag);
      if (s.precision > static_cast<int>(d.size())) d.insert(0, s.precision - d.size(), '0');
      if (v.i < 0) out.push_back('-');
      out += d;
      return out;
    }
    case 'X': {
      if (!is_int) return std::nullopt;
      const char* hex = s.letter == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
      std::uint64_t u = static_cast<std::uint64_t>(v.i);
      do {
        out.insert(out.begin(), hex[u & 15]);
        u >>= 4;
      } while (u != 0);
      if (s.precision > static_cast<int>(out.size())) out.insert(0, s.precision - out.size(), '0');
      return out;
    }
    default:
      return std::nullopt;
  }
}

// ---------------------------------------------------------------------------------------------
// Custom patterns

constexpr std::string_view kPerMille = "\xE2\x80\xB0";

bool IsPerMille(std::string_view p, std::size_t i) { return p.substr(i, 3) == kPerMille; }

// Length of the UTF-8 sequence that starts with byte c (1 for stray bytes).
std::size_t SeqLen(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF4) return 4;
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC2) return 2;
  return 1;
}

std::size_t Advance(std::string_view p, std::size_t i) {
  return std::min(p.size(), i + SeqLen(static_cast<unsigned char>(p[i])));
}

// Start of section `which` (0 positive, 1 negative, 2 zero), or 0 when it is absent or empty.
std::size_t FindSection(std::string_view p, int which) {
  if (which == 0) return 0;
  std::size_t i = 0;
  while (i < p.size()) {
    const char c = p[i++];
    if (c == '\'' || c == '"') {
      while (i < p.size() && p[i++] != c) {
      }
    } else if (c == '\\') {
      if (i < p.size()) i = Advance(p, i);
    } else if (c == ';') {
      if (--which != 0) continue;
      if (i < p.size() && p[i] != ';') return i;
      return 0;
    }
  }
  return 0;
}

// True when the 'E'/'e' at i - 1 starts an exponent ("E0", "E+0", "E-0").
bool ExponentAt(std::string_view p, std::size_t i) {
  if (i < p.size() && p[i] == '0') return true;
  return i + 1 < p.size() && (p[i] == '+' || p[i] == '-') && p[i + 1] == '0';
}

struct SectionInfo {
  int digit_count = 0;   // placeholders (0 and #)
  int decimal_pos = -1;  // placeholders before the decimal point
  int first_zero = std::numeric_limits<int>::max();  // index of the first '0' placeholder
  int last_zero = 0;                                 // index after the last '0' placeholder
  bool scientific = false;
  bool groups = false;
  int scale_adjust = 0;
};

SectionInfo ScanSection(std::string_view p, std::size_t start) {
  SectionInfo s;
  int thousand_pos = -1, thousand_count = 0;
  std::size_t i = start;
  while (i < p.size() && p[i] != ';') {
    if (IsPerMille(p, i)) {
      s.scale_adjust += 3;
      i += 3;
      continue;
    }
    const char c = p[i++];
    switch (c) {
      case '#':
        ++s.digit_count;
        break;
      case '0':
        if (s.first_zero == std::numeric_limits<int>::max()) s.first_zero = s.digit_count;
        ++s.digit_count;
        s.last_zero = s.digit_count;
        break;
      case '.':
        if (s.decimal_pos < 0) s.decimal_pos = s.digit_count;
        break;
      case ',':
        if (s.digit_count > 0 && s.decimal_pos < 0) {
          if (thousand_pos >= 0) {
            if (thousand_pos == s.digit_count) {
              ++thousand_count;
              break;
            }
            s.groups = true;
          }
          thousand_pos = s.digit_count;
          thousand_count = 1;
        }
        break;
      case '%':
        s.scale_adjust += 2;
        break;
      case '\'':
      case '"':
        while (i < p.size() && p[i++] != c) {
        }
        break;
      case '\\':
        if (i < p.size()) i = Advance(p, i);
        break;
      case 'E':
      case 'e':
        if (ExponentAt(p, i)) {
          if (p[i] == '+' || p[i] == '-') ++i;
          while (i < p.size() && p[i] == '0') ++i;
          s.scientific = true;
        }
        break;
      default:
        break;
    }
  }
  if (s.decimal_pos < 0) s.decimal_pos = s.digit_count;
  if (thousand_pos >= 0) {
    if (thousand_pos == s.decimal_pos)
      s.scale_adjust -= thousand_count * 3;  // "0," divides by a thousand per comma
    else
      s.groups = true;
  }
  return s;
}

std::string FormatCustom(Number n, std::string_view p) {
  std::size_t section = FindSection(p, n.IsZero() ? 2 : (n.negative ? 1 : 0));
  SectionInfo s;
  while (true) {
    s = ScanSection(p, section);
    if (!n.IsZero()) {
      n.scale += s.scale_adjust;
      RoundAt(n, s.scientific ? s.digit_count : n.scale + s.digit_count - s.decimal_pos);
      if (n.IsZero()) {
        // Rounded to zero: the zero section takes over when there is one.
        const std::size_t zero = FindSection(p, 2);
        if (zero != section) {
          section = zero;
          continue;
        }
      }
    } else {
      n.scale = 0;
      n.negative = false;
    }
    break;
  }

  // Positions count down from the integer digits: 1 is the units digit, 0 the first decimal.
  const int first_digit = s.first_zero < s.decimal_pos ? s.decimal_pos - s.first_zero : 0;
  const int last_digit = s.last_zero > s.decimal_pos ? s.decimal_pos - s.last_zero : 0;
  int dig_pos, adjust;
  if (s.scientific) {
    dig_pos = s.decimal_pos;
    adjust = 0;
  } else {
    dig_pos = std::max(n.scale, s.decimal_pos);
    adjust = n.scale - s.decimal_pos;  // > 0: more integer digits than placeholders
  }

  std::string out;
  if (n.negative && section == 0) out.push_back('-');
  std::size_t next = 0;
  bool decimal_written = false;
  auto has_digit = [&] { return next < n.digits.size(); };
  auto put_digit = [&](char c) {
    out.push_back(c);
    if (s.groups && dig_pos > 1 && (dig_pos - 1) % 3 == 0) out.push_back(',');
  };

  std::size_t i = section;
  while (i < p.size() && p[i] != ';') {
    const char c = p[i];
    if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
      // Integer digits beyond the placeholders all come out at the first one.
      for (; adjust > 0; --adjust, --dig_pos) put_digit(has_digit() ? n.digits[next++] : '0');
    }
    if (IsPerMille(p, i)) {
      out += kPerMille;
      i += 3;
      continue;
    }
    ++i;
    switch (c) {
      case '#':
      case '0': {
        char d = 0;
        if (adjust < 0) {
          ++adjust;
          d = dig_pos <= first_digit ? '0' : 0;
        } else {
          d = has_digit() ? n.digits[next++] : (dig_pos > last_digit ? '0' : 0);
        }
        if (d != 0) put_digit(d);
        --dig_pos;
        break;
      }
      case '.':
        if (dig_pos != 0 || decimal_written) break;  // only the first point counts
        if (last_digit < 0 || (s.decimal_pos < s.digit_count && has_digit())) {
          out.push_back('.');
          decimal_written = true;
        }
        break;
      case '%':
        out.push_back('%');
        break;
      case ',':
        break;
      case '\'':
      case '"':
        while (i < p.size() && p[i] != c) out.push_back(p[i++]);
        if (i < p.size()) ++i;
        break;
      case '\\':
        if (i < p.size()) {
          const std::size_t e = Advance(p, i);
          out.append(p.substr(i, e - i));
          i = e;
        }
        break;
      case 'E':
      case 'e': {
        if (s.scientific && ExponentAt(p, i)) {
          bool plus = false;
          if (p[i] == '+') {
            plus = true;
            ++i;
          } else if (p[i] == '-') {
            ++i;
          }
          int zeros = 0;
          while (i < p.size() && p[i] == '0') {
            ++zeros;
            ++i;
          }
          AppendExponent(out, n.IsZero() ? 0 : n.scale - s.decimal_pos, c, std::min(zeros, 10),
                         plus);
          s.scientific = false;  // only the first exponent is one
        } else {
          out.push_back(c);
          if (i < p.size() && (p[i] == '+' || p[i] == '-')) out.push_back(p[i++]);
          while (i < p.size() && p[i] == '0') out.push_back(p[i++]);
        }
        break;
      }
      default:
        out.push_back(c);
        break;
    }
  }
  return out;
}

std::optional<std::string> FormatValue(const Value& v, std::string_view pattern) {
  if (v.kind != Kind::Integer && !std::isfinite(v.d)) {
    if (std::isnan(v.d)) return std::string("NaN");
    return std::string(v.d < 0 ? "-Infinity" : "Infinity");
  }
  const Standard s = ParseStandard(pattern);
  if (s.letter != 0) return FormatStandard(v, s);
  return FormatCustom(DigitsOf(v, SignificantDigits(v.kind)), pattern);
}

std::string FormatOrFallback(const Value& v, std::string_view pattern) {
  if (auto s = FormatValue(v, pattern)) return std::move(*s);
  switch (v.kind) {
    case Kind::Integer:
      return ToInvariant(v.i);
    case Kind::Float:
      return ToInvariant(static_cast<float>(v.d));
    default:
      return ToInvariant(v.d);
  }
}

}  // namespace

double RoundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double a = std::fabs(value);
  const double f = std::floor(a);
  const double frac = a - f;  // exact: Sterbenz for a >= 1, f is 0 below
  double r = f;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(f, 2.0) != 0)) r = f + 1;
  return std::copysign(r, value);
}

double RoundHalfEven(double value, int decimals) {
  if (!std::isfinite(value) || value == 0) return value;
  if (decimals < 0) decimals = 0;
  Number n = FromDouble(value, 0);  // the decimal value as written
  const int pos = n.scale + decimals;
  if (pos >= static_cast<int>(n.digits.size())) return value;  // nothing beyond the places
  if (pos < 0) return std::copysign(0.0, value);
  const char d = n.digits[pos];
  const bool beyond = n.digits.find_first_not_of('0', pos + 1) != std::string::npos;
  const int prev = pos > 0 ? n.digits[pos - 1] - '0' : 0;
  const bool up = d > '5' || (d == '5' && (beyond || prev % 2 == 1));
  TruncateAt(n, pos, up);
  if (n.digits.empty()) return std::copysign(0.0, value);
  const std::string text = "0." + n.digits + "e" + std::to_string(n.scale);
  const double r = std::strtod(text.c_str(), nullptr);
  return value < 0 ? -r : r;
}

std::string Format(double value, std::string_view pattern) {
  return FormatOrFallback(Value{Kind::Double, value, 0}, pattern);
}
std::string Format(float value, std::string_view pattern) {
  return FormatOrFallback(Value{Kind::Float, value, 0}, pattern);
}
std::string Format(std::int64_t value, std::string_view pattern) {
  return FormatOrFallback(Value{Kind::Integer, static_cast<double>(value), value}, pattern);
}
std::optional<std::string> TryFormat(double value, std::string_view pattern) {
  return FormatValue(Value{Kind::Double, value, 0}, pattern);
}
std::optional<std::string> TryFormat(float value, std::string_view pattern) {
  return FormatValue(Value{Kind::Float, value, 0}, pattern);
}
std::optional<std::string> TryFormat(std::int64_t value, std::string_view pattern) {
  return FormatValue(Value{Kind::Integer, static_cast<double>(value), value}, pattern);
}

std::string ToInvariant(double value) { return *FormatValue(Value{Kind::Double, value, 0}, "R"); }
std::string ToInvariant(float value) { return *FormatValue(Value{Kind::Float, value, 0}, "G"); }
std::string ToInvariant(std::int64_t value) { return std::to_string(value); }

std::optional<std::string> TryComposite(std::string_view p, const std::vector<Arg>& args) {
  std::string out;
  out.reserve(p.size() + 16);
  std::size_t i = 0;
  const std::size_t n = p.size();
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  while (true) {
    // Literal text up to the next item.
    while (i < n) {
      const char c = p[i];
      if (c == '}') {
        if (i + 1 < n && p[i + 1] == '}') {
          out.push_back('}');
          i += 2;
          continue;
        }
        return std::nullopt;  // a lone closing brace
      }
      if (c == '{') {
        if (i + 1 < n && p[i + 1] == '{') {
          out.push_back('{');
          i += 2;
          continue;
        }
        break;
      }
      out.push_back(c);
      ++i;
    }
    if (i >= n) break;
    ++i;  // the opening brace
    if (i >= n || !is_digit(p[i])) return std::nullopt;
    std::size_t index = 0;
    while (i < n && is_digit(p[i])) {
      index = index * 10 + static_cast<std::size_t>(p[i] - '0');
      if (index >= 1000000) return std::nullopt;
      ++i;
    }
    if (index >= args.size()) return std::nullopt;
    while (i < n && p[i] == ' ') ++i;
    bool left = false;
    std::size_t width = 0;
    if (i < n && p[i] == ',') {
      ++i;
      while (i < n && p[i] == ' ') ++i;
      if (i < n && p[i] == '-') {
        left = true;
        ++i;
      }
      if (i >= n || !is_digit(p[i])) return std::nullopt;
      while (i < n && is_digit(p[i])) {
        width = width * 10 + static_cast<std::size_t>(p[i] - '0');
        if (width >= 1000000) return std::nullopt;
        ++i;
      }
      while (i < n && p[i] == ' ') ++i;
    }
    std::string item_format;
    if (i < n && p[i] == ':') {
      ++i;
      while (true) {
        if (i >= n) return std::nullopt;  // unterminated item
        const char c = p[i];
        if (c == '{') {
          if (i + 1 < n && p[i + 1] == '{') {
            item_format.push_back('{');
            i += 2;
            continue;
          }
          return std::nullopt;
        }
        if (c == '}') {
          if (i + 1 < n && p[i + 1] == '}') {
            item_format.push_back('}');
            i += 2;
            continue;
          }
          break;
        }
        item_format.push_back(c);
        ++i;
      }
    }
    if (i >= n || p[i] != '}') return std::nullopt;
    ++i;

    const Arg& a = args[index];
    std::string text;
    if (a.is_text) {
      text = a.text;
    } else {
      const Value v = a.is_integer ? Value{Kind::Integer, a.number, a.integer}
                                   : Value{a.is_float ? Kind::Float : Kind::Double, a.number, 0};
      auto formatted = FormatValue(v, item_format);
      if (!formatted) return std::nullopt;
      text = std::move(*formatted);
    }
    const std::size_t len = width > 0 ? utf::Utf16Length(text) : 0;
    if (len < width && !left) out.append(width - len, ' ');
    out += text;
    if (len < width && left) out.append(width - len, ' ');
  }
  return out;
}

std::string Composite(std::string_view pattern, const std::vector<Arg>& args) {
  if (auto s = TryComposite(pattern, args)) return std::move(*s);
  return std::string(pattern);
}

}  // namespace orv::fmt
