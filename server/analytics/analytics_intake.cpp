#include "server/analytics/analytics_intake.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/platform/utf.h"

namespace orv::server {
namespace {

// Byte classes, one table lookup a byte on the paths every byte of a batch takes.
struct ByteTable {
  bool is[256] = {};
};
constexpr ByteTable SnakeBytes() {
  ByteTable t;
  for (int c = 'a'; c <= 'z'; ++c) t.is[c] = true;
  for (int c = '0'; c <= '9'; ++c) t.is[c] = true;
  t.is[static_cast<unsigned char>('_')] = true;
  return t;
}
// What a JSON string holds as it is: printable ASCII but the quote and the backslash.
constexpr ByteTable PlainStringBytes() {
  ByteTable t;
  for (int c = 0x20; c < 0x80; ++c) t.is[c] = c != '"' && c != '\\';
  return t;
}
constexpr ByteTable kSnake = SnakeBytes();
constexpr ByteTable kPlain = PlainStringBytes();

bool IsSnakeName(const std::string& s) {
  if (s.empty() || s.size() > AnalyticsIntake::kMaxNameChars || !(s[0] >= 'a' && s[0] <= 'z')) return false;
  for (char c : s)
    if (!kSnake.is[static_cast<unsigned char>(c)]) return false;
  return true;
}

// JSON text of a string the parser has already checked (valid UTF-8): runs that need no escape
// are copied whole.
void AppendString(std::string& out, std::string_view s) {
  static const char* const kHex = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c != '"' && c != '\\' && c >= 0x20) continue;  // UTF-8 bytes too
    out.append(s.data() + run, i - run);
    run = i + 1;
    if (c < 0x20) {
      const char esc[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
      out.append(esc, sizeof esc);
    } else {
      const char esc[] = {'\\', static_cast<char>(c)};
      out.append(esc, sizeof esc);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out += '"';
}

// A lower snake_case name needs no escape.
void AppendName(std::string& out, std::string_view s) {
  out += '"';
  out.append(s);
  out += '"';
}

// Depths: 1 the body, 2 the events list, 3 an event, 4 its parameters.
class Reader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // `expected`: the body's size, about the normalised list's.
  Reader(AnalyticsBatch& b, std::size_t expected) : b_(b) {
    b_.events_json.reserve(expected);
    b_.events_json = "[";
  }

  // The number's text as sent, for its normalised copy (set by the scanner before each number).
  std::string_view number_text;
  // Set by the scanner before each key: it was read as a lower snake_case name of at most 64
  // characters, without escapes (else the reader judges it itself).
  bool key_is_name = false;

  bool null() override { return Value(nullptr); }
  bool boolean(bool v) override { return Value(std::int64_t{v ? 1 : 0}); }
  bool number_integer(number_integer_t v) override { return Value(std::int64_t{v}); }
  bool number_unsigned(number_unsigned_t v) override {
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return Fail("a number is too large");
    return Value(static_cast<std::int64_t>(v));
  }
  bool number_float(number_float_t v, const string_t& text) override {
    if (!std::isfinite(v)) return Fail("a number is not finite");
    float_text_ = text;
    return Value(v);
  }
  bool string(string_t& v) override { return Value(v); }
  bool binary(binary_t&) override { return Fail("binary values are not taken"); }

  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 1) return true;
    if (depth_ == 3 && in_events_) {
      if (++b_.count > AnalyticsIntake::kMaxEvents) {
        b_.too_large = true;
        return Fail("a batch holds at most " + std::to_string(AnalyticsIntake::kMaxEvents) + " events");
      }
      name_.clear();
      ts_ = -1;
      params_ = "{}";
      seen_params_ = false;
      return true;
    }
    if (depth_ == 4 && key_ == "params" && !seen_params_) {
      seen_params_ = true;
      params_ = "{";
      param_count_ = 0;
      return true;
    }
    return Fail(Where() + "must be flat");
  }
  bool end_object() override {
    if (depth_ == 3) {
      if (name_.empty()) return Fail(Where() + "needs a lower snake_case name of at most 64 characters");
      if (ts_ < 0) return Fail(Where() + "needs ts, a non-negative integer");
      std::string& out = b_.events_json;
      if (b_.count > 1) out += ',';
      out += "{\"name\":";
      AppendName(out, name_);
      out += ",\"ts\":";
      AppendInteger(out, ts_);
      out += ",\"params\":";
      out += params_;
      out += '}';
    } else if (depth_ == 4) {
      params_ += '}';
    }
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    if (depth_ == 1) return Fail("the body must be a JSON object", true);
    if (depth_ == 2 && key_ == "events" && !seen_events_) {
      seen_events_ = in_events_ = true;
      return true;
    }
    return Fail(depth_ == 2 ? "events must be a list" : Where() + "must be flat");
  }
  bool end_array() override {
    if (depth_ == 2) in_events_ = false;
    --depth_;
    return true;
  }
  bool key(string_t& k) override {
    key_ = k;
    if (depth_ == 1) return k == "events" ? true : Fail("the body holds only events");
    if (depth_ == 3) {
      if (k != "name" && k != "ts" && k != "params") return Fail(Where() + "holds only name, ts and params");
      return true;
    }
    if (depth_ == 4) {
      if (!key_is_name && !IsSnakeName(k)) return Fail(Where() + "parameter names are lower snake_case");
      if (++param_count_ > AnalyticsIntake::kMaxParams) return Fail(Where() + "has more than 40 parameters");
      if (param_count_ > 1) params_ += ',';
      AppendName(params_, k);
      params_ += ':';
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return NotJson(); }
  bool NotJson() {
    if (b_.error.empty()) {
      b_.not_json = true;
      b_.error = "not JSON";
    }
    return false;
  }

  bool Finish(bool parsed) {
    if (!parsed) return false;
    if (!seen_events_) return Fail("events must be a list");
    b_.events_json += ']';
    return true;
  }
  bool root_is_object = false;

 private:
  template <class V>
  bool Value(const V& v) {
    if (depth_ == 0) return Fail("the body must be a JSON object", true);
    if (depth_ == 3) {
      if (key_ == "name") {
        if constexpr (std::is_same_v<V, std::string>) {
          if (IsSnakeName(v) && name_.empty()) {
            name_ = v;
            return true;
          }
        }
        return Fail(Where() + "name must be lower snake_case of at most 64 characters");
      }
      if (key_ == "ts") {
        if constexpr (std::is_same_v<V, std::int64_t>) {
          if (v >= 0 && ts_ < 0) {
            ts_ = v;
            return true;
          }
        }
        return Fail(Where() + "ts must be a non-negative integer");
      }
      return Fail(Where() + "params must be an object");
    }
    if (depth_ == 4) {
      if constexpr (std::is_same_v<V, std::string>) {
        if (v.size() > AnalyticsIntake::kMaxTextChars) return Fail(Where().append(key_) + " is too long");
        AppendString(params_, v);
      } else if constexpr (std::is_same_v<V, std::int64_t>) {
        AppendInteger(params_, v, number_text);
      } else if constexpr (std::is_same_v<V, double>) {
        params_ += float_text_;
      } else {
        return Fail(Where().append(key_) + " must be text, a number or a flag");
      }
      return true;
    }
    return Fail(depth_ == 1 ? "events must be a list" : Where() + "must be an object");
  }
  // The decimal text of an integer: the one sent when it is there (a JSON integer has no leading
  // zero, so it is the canonical text, but for "-0"), else written out (a flag's 1 or 0).
  static void AppendInteger(std::string& out, std::int64_t v, std::string_view text = {}) {
    if (!text.empty() && v != 0) {
      out.append(text);
      return;
    }
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    out.append(buf, static_cast<std::size_t>(end - buf));
  }
  bool Fail(const std::string& why, bool not_object = false) {
    if (b_.error.empty()) b_.error = why;
    if (not_object) b_.not_json = true;
    return false;
  }
  std::string Where() const { return "event " + std::to_string(b_.count == 0 ? 0 : b_.count - 1) + ": "; }

  AnalyticsBatch& b_;
  int depth_ = 0;
  bool in_events_ = false, seen_events_ = false, seen_params_ = false;
  // The member's name being read: the scanner's buffer, which holds it until the next name.
  std::string_view key_;
  std::string name_, params_, float_text_;
  std::int64_t ts_ = -1;
  std::size_t param_count_ = 0;
};


// The JSON grammar (RFC 8259, as strict as nlohmann's parser: UTF-8 checked, no lone surrogate, no
// leading zeros, nothing after the value) in one pass over the bytes, handing the reader the same
// events nlohmann's SAX parser does: that parser's per-character input adapter cost most of a
// batch. Stops at the first event the reader refuses.
class Scanner {
 public:
  Scanner(std::string_view text, Reader& r) : p_(text.data()), end_(text.data() + text.size()), r_(r) {}

  bool Run() {
    if (!Value()) return false;
    Space();
    return p_ == end_ || r_.NotJson();
  }

 private:
  void Space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() || std::string_view(p_, word.size()) != word) return false;
    p_ += word.size();
    return true;
  }

  bool Value() {
    Space();
    if (p_ == end_) return r_.NotJson();
    switch (*p_) {
      case '{': return Object();
      case '[': return Array();
      case '"': {
        text_.clear();
        return String(text_) ? r_.string(text_) : r_.NotJson();
      }
      case 't': return Literal("true") ? r_.boolean(true) : r_.NotJson();
      case 'f': return Literal("false") ? r_.boolean(false) : r_.NotJson();
      case 'n': return Literal("null") ? r_.null() : r_.NotJson();
      default: return Number();
    }
  }

  // After a member or an element: a comma (another follows) or the closing bracket (`closed`).
  bool Next(char close, bool& closed) {
    Space();
    if (p_ == end_ || (*p_ != ',' && *p_ != close)) return false;
    closed = *p_++ == close;
    return true;
  }

  bool Object() {
    ++p_;
    if (!r_.start_object(std::size_t(-1))) return false;
    Space();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return r_.end_object();
    }
    for (;;) {
      Space();
      if (p_ == end_ || *p_ != '"' || !Key()) return r_.NotJson();
      if (!r_.key(key_)) return false;
      Space();
      if (p_ == end_ || *p_ != ':') return r_.NotJson();
      ++p_;
      if (!Value()) return false;
      bool closed = false;
      if (!Next('}', closed)) return r_.NotJson();
      if (closed) return r_.end_object();
    }
  }

  bool Array() {
    ++p_;
    if (!r_.start_array(std::size_t(-1))) return false;
    Space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return r_.end_array();
    }
    for (;;) {
      if (!Value()) return false;
      bool closed = false;
      if (!Next(']', closed)) return r_.NotJson();
      if (closed) return r_.end_array();
    }
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }
  bool Hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = Hex(p_[i]);
      if (h < 0) return false;
      out = out << 4 | static_cast<std::uint32_t>(h);
    }
    p_ += 4;
    return true;
  }
  // One UTF-8 sequence of RFC 3629 at p_ (no overlong form, no surrogate, at most U+10FFFF).
  bool Utf8(std::string& out) {
    const auto b = [&](std::ptrdiff_t i) { return static_cast<unsigned char>(p_[i]); };
    const unsigned char c = b(0);
    std::ptrdiff_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else return false;
    if (end_ - p_ < n || b(1) < lo || b(1) > hi) return false;
    for (std::ptrdiff_t i = 2; i < n; ++i)
      if (b(i) < 0x80 || b(i) > 0xBF) return false;
    out.append(p_, static_cast<std::size_t>(n));
    p_ += n;
    return true;
  }
  // A member's name: most are lower snake_case, told in the same pass that reads them.
  bool Key() {
    const char* start = p_ + 1;
    const char* q = start;
    while (q != end_ && kSnake.is[static_cast<unsigned char>(*q)]) ++q;
    if (q != end_ && *q == '"' && q != start && *start >= 'a' && *start <= 'z' &&
        static_cast<std::size_t>(q - start) <= AnalyticsIntake::kMaxNameChars) {
      key_.assign(start, q);
      p_ = q + 1;
      r_.key_is_name = true;
      return true;
    }
    key_.clear();
    r_.key_is_name = false;
    return String(key_);
  }

  bool String(std::string& out) {
    ++p_;  // the opening quote
    for (;;) {
      const char* run = p_;
      while (p_ != end_ && kPlain.is[static_cast<unsigned char>(*p_)]) ++p_;
      out.append(run, static_cast<std::size_t>(p_ - run));
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        if (!Utf8(out)) return false;
        continue;
      }
      if (++p_ == end_) return false;  // after the backslash
      switch (*p_++) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          std::uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            std::uint32_t low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          utf::AppendUtf8(out, static_cast<char32_t>(cp));
          break;
        }
        default: return false;
      }
    }
  }

  bool Number() {
    const char* start = p_;
    const auto digit = [&] { return p_ != end_ && *p_ >= '0' && *p_ <= '9'; };
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (!digit()) return r_.NotJson();
    if (*p_ == '0') ++p_;
    else
      while (digit()) ++p_;
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      ++p_;
      if (!digit()) return r_.NotJson();
      while (digit()) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!digit()) return r_.NotJson();
      while (digit()) ++p_;
    }
    const std::string_view text(start, static_cast<std::size_t>(p_ - start));
    r_.number_text = text;
    struct Clear {
      Reader& r;
      ~Clear() { r.number_text = {}; }
    } clear{r_};
    if (integer) {
      // As nlohmann reads them: a positive integer is unsigned, a negative one signed, and one out
      // of their range a floating-point number.
      if (negative) {
        std::int64_t v = 0;
        const auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) return r_.number_integer(v);
      } else {
        std::uint64_t v = 0;
        const auto [end, ec] = std::from_chars(start, p_, v);
        if (ec == std::errc() && end == p_) return r_.number_unsigned(v);
      }
    }
    const std::string copy(text);  // strtod reads a terminated string; rare here
    const double v = std::strtod(copy.c_str(), nullptr);
    if (!std::isfinite(v)) return r_.NotJson();  // nlohmann's "number overflow"
    return r_.number_float(v, copy);
  }

  const char* p_;
  const char* end_;
  Reader& r_;
  std::string key_, text_;  // reused: a batch has hundreds of each
};

}  // namespace

AnalyticsBatch AnalyticsIntake::Read(std::string_view body) {
  AnalyticsBatch b;
  Reader reader(b, body.size());
  const bool parsed = Scanner(body, reader).Run();
  if (!reader.Finish(parsed)) {
    b.events_json.clear();
    if (!b.too_large) b.count = 0;
  }
  return b;
}

}  // namespace orv::server
