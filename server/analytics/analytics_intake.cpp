#include "server/analytics/analytics_intake.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <string>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/platform/utf.h"
#include "server/analytics/list_room.h"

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

// The first byte from q on (before end) outside the class: 16 at a time where SSE2 is there
// (the classes are ranges of ASCII, so signed compares tell them), the table for the rest.
const char* SkipSnake(const char* q, const char* end) {
#if defined(__SSE2__)
  for (; end - q >= 16; q += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i lower = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('a' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('z' + 1)));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    const __m128i under = _mm_cmpeq_epi8(c, _mm_set1_epi8('_'));
    const unsigned in = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(lower, digit), under)));
    if (in != 0xFFFF) return q + __builtin_ctz(~in);
  }
#endif
  while (q != end && kSnake.is[static_cast<unsigned char>(*q)]) ++q;
  return q;
}
const char* SkipPlain(const char* q, const char* end) {
#if defined(__SSE2__)
  for (; end - q >= 16; q += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // Above 0x1F as signed bytes: printable ASCII and DEL, not controls nor bytes from 0x80.
    const __m128i printable = _mm_cmpgt_epi8(c, _mm_set1_epi8(0x1F));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('"')), _mm_cmpeq_epi8(c, _mm_set1_epi8('\\')));
    const unsigned in = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
    if (in != 0xFFFF) return q + __builtin_ctz(~in);
  }
#endif
  while (q != end && kPlain.is[static_cast<unsigned char>(*q)]) ++q;
  return q;
}

bool IsSnakeName(std::string_view s) {
  if (s.empty() || s.size() > AnalyticsIntake::kMaxNameBytes || !(s[0] >= 'a' && s[0] <= 'z')) return false;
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

// Depths: 1 the body, 2 the events list, 3 an event, 4 its parameters. Driven by the Scanner
// below with the events of a SAX reader; strings come as views valid until the next event.
class Reader {
 public:
  // `expected`: the body's size, about the normalised list's. `copy_whole`: events as sent are
  // copied whole, not written out.
  Reader(AnalyticsBatch& b, std::size_t expected, bool copy_whole) : b_(b), copy_whole_(copy_whole) {
    b_.events_json = analytics_room::Take();
    b_.events_json.reserve(expected);
    b_.events_json.push_back('[');
  }

  // The number's text as sent, for its normalised copy (set by the scanner before each number).
  std::string_view number_text;
  // Set by the scanner before each key: it was read as a lower snake_case name of at most 64
  // bytes, without escapes (else the reader judges it itself).
  bool key_is_name = false;
  // Set by the scanner: where in the body the object being opened starts (its brace) or the one
  // being closed ends (past its brace); that whitespace was skipped since the reader cleared it;
  // that the last text that was not plain had no escape (its bytes as sent are its JSON text).
  const char* at = nullptr;
  bool spaced = false;
  bool text_as_sent = false;

  bool null() { return Value(nullptr); }
  bool boolean(bool v) {
    as_sent_ = false;  // written as 1 or 0
    return Value(std::int64_t{v ? 1 : 0});
  }
  bool number_integer(std::int64_t v) { return Value(v); }
  bool number_unsigned(std::uint64_t v) {
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return Fail("a number is too large");
    return Value(static_cast<std::int64_t>(v));
  }
  bool number_float(double v, std::string_view text) {
    if (!std::isfinite(v)) return Fail("a number is not finite");
    float_text_ = text;
    return Value(v);
  }
  // `plain`: the text as sent had only printable ASCII and no escape, so it is its own JSON text.
  bool string(std::string_view v, bool plain) {
    if (!plain && !text_as_sent) as_sent_ = false;
    return plain ? Value(Plain{v}) : Value(v);
  }

  // An event refused as sent but for its form (whitespace, member order, a flag, an escape, a
  // missing params) asks to be read again from its start, written out; true once, then the
  // scanner reads it again.
  bool TakeRewind() {
    if (!rewind_) return false;
    rewind_ = false;
    write_next_ = true;
    --b_.count;
    return true;
  }

  // Inside the events list, between its events.
  bool InEventList() const { return in_events_ && depth_ == 2; }
  // An event the scanner matched in the client's form, all of it checked: its bytes
  // [from, to) are its normalised text. False, taking nothing, past the batch's bound (the
  // general way refuses it) or when events are to be written out.
  bool EventAsSent(const char* from, const char* to) {
    if (!copy_whole_ || b_.count >= AnalyticsIntake::kMaxEvents) return false;
    std::string& out = b_.events_json;
    if (++b_.count > 1) out += ',';
    out.append(from, static_cast<std::size_t>(to - from));
    return true;
  }

  bool start_object() {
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
      seen_params_ = in_place_ = false;
      // Most events come as the list holds them (the client's order, compact, nothing to
      // normalise): such an event is only checked, then copied whole from the body.
      copying_ = copy_whole_ && !write_next_;
      write_next_ = false;
      as_sent_ = true;
      spaced = false;
      member_ = 0;
      event_start_ = at;
      return true;
    }
    if (depth_ == 4 && key_ == "params" && !seen_params_) {
      seen_params_ = true;
      param_count_ = 0;
      if (copying_) return true;
      // Name and ts already read (the order the game sends): the event is written up to its
      // parameters now and they go straight after, else they wait in params_.
      if (!name_.empty() && ts_ >= 0) {
        in_place_ = true;
        OpenEvent();
        params_out_ = &b_.events_json;
      } else {
        params_.clear();
        params_out_ = &params_;
      }
      *params_out_ += '{';
      return true;
    }
    return Fail(Where() + "must be flat");
  }
  bool end_object() {
    if (depth_ == 3) {
      if (name_.empty()) return Fail(Where() + "needs a lower snake_case name of at most 64 bytes");
      if (ts_ < 0) return Fail(Where() + "needs ts, a non-negative integer");
      std::string& out = b_.events_json;
      if (copying_) {
        // Name, ts and params in that order, each as sent and nothing between: the event's
        // bytes are its normalised text.
        --depth_;
        if (as_sent_ && member_ == 3 && !spaced) {
          if (b_.count > 1) out += ',';
          out.append(event_start_, static_cast<std::size_t>(at - event_start_));
          return true;
        }
        rewind_ = true;
        return false;
      }
      if (!in_place_) {
        OpenEvent();
        out += params_;
      }
      out += '}';
    } else if (depth_ == 4 && !copying_) {
      *params_out_ += '}';
    }
    --depth_;
    return true;
  }
  bool start_array() {
    ++depth_;
    if (depth_ == 1) return Fail("the body must be a JSON object", true);
    if (depth_ == 2 && key_ == "events" && !seen_events_) {
      seen_events_ = in_events_ = true;
      return true;
    }
    return Fail(depth_ == 2 ? "events must be a list" : Where() + "must be flat");
  }
  bool end_array() {
    if (depth_ == 2) in_events_ = false;
    --depth_;
    return true;
  }
  bool key(std::string_view k) {
    key_ = k;
    if (depth_ == 1) return k == "events" ? true : Fail("the body holds only events");
    if (depth_ == 3) {
      static constexpr std::string_view kMembers[] = {"name", "ts", "params"};
      if (k != kMembers[0] && k != kMembers[1] && k != kMembers[2]) return Fail(Where() + "holds only name, ts and params");
      if (!key_is_name || member_ >= 3 || k != kMembers[member_]) as_sent_ = false;
      ++member_;
      return true;
    }
    if (depth_ == 4) {
      if (!key_is_name && !IsSnakeName(k)) return Fail(Where() + "parameter names are lower snake_case");
      if (++param_count_ > AnalyticsIntake::kMaxParams) return Fail(Where() + "has more than 40 parameters");
      if (copying_) {
        if (!key_is_name) as_sent_ = false;
        return true;
      }
      std::string& out = *params_out_;
      if (param_count_ > 1) out += ',';
      AppendName(out, k);
      out += ':';
    }
    return true;
  }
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

 private:
  struct Plain {
    std::string_view text;
  };

  // The event's members before its parameters.
  void OpenEvent() {
    std::string& out = b_.events_json;
    if (b_.count > 1) out += ',';
    out += "{\"name\":";
    AppendName(out, name_);
    out += ",\"ts\":";
    AppendInteger(out, ts_);
    out += ",\"params\":";
  }

  template <class V>
  bool Value(const V& v) {
    constexpr bool is_text = std::is_same_v<V, std::string_view> || std::is_same_v<V, Plain>;
    if (depth_ == 0) return Fail("the body must be a JSON object", true);
    if (depth_ == 3) {
      if (key_ == "name") {
        if constexpr (is_text) {
          if (IsSnakeName(Text(v)) && name_.empty()) {
            name_ = Text(v);
            return true;
          }
        }
        return Fail(Where() + "name must be lower snake_case of at most 64 bytes");
      }
      if (key_ == "ts") {
        if constexpr (std::is_same_v<V, std::int64_t>) {
          if (v >= 0 && ts_ < 0) {
            ts_ = v;
            if (v == 0 && number_text != "0") as_sent_ = false;  // "-0"
            return true;
          }
        }
        return Fail(Where() + "ts must be a non-negative integer");
      }
      return Fail(Where() + "params must be an object");
    }
    if (depth_ == 4) {
      if (copying_) {
        if constexpr (is_text) {
          if (Text(v).size() > AnalyticsIntake::kMaxTextBytes) return Fail(Where().append(key_) + " is longer than " + std::to_string(AnalyticsIntake::kMaxTextBytes) + " bytes");
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          if (v == 0 && number_text != "0") as_sent_ = false;  // "-0", or a flag
        } else if constexpr (!std::is_same_v<V, double>) {
          return Fail(Where().append(key_) + " must be text, a number or a flag");
        }
        return true;
      }
      std::string& out = *params_out_;
      if constexpr (is_text) {
        if (Text(v).size() > AnalyticsIntake::kMaxTextBytes) return Fail(Where().append(key_) + " is longer than " + std::to_string(AnalyticsIntake::kMaxTextBytes) + " bytes");
        if constexpr (std::is_same_v<V, Plain>) {
          out += '"';
          out.append(v.text);
          out += '"';
        } else {
          AppendString(out, v);
        }
      } else if constexpr (std::is_same_v<V, std::int64_t>) {
        AppendInteger(out, v, number_text);
      } else if constexpr (std::is_same_v<V, double>) {
        out += float_text_;
      } else {
        return Fail(Where().append(key_) + " must be text, a number or a flag");
      }
      return true;
    }
    return Fail(depth_ == 1 ? "events must be a list" : Where() + "must be an object");
  }
  static std::string_view Text(std::string_view v) { return v; }
  static std::string_view Text(Plain v) { return v.text; }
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
  const bool copy_whole_;
  int depth_ = 0;
  bool in_events_ = false, seen_events_ = false, seen_params_ = false;
  bool in_place_ = false;  // this event's parameters are written straight into the list
  // The member's name being read: the body's bytes or the scanner's buffer, held until the next name.
  std::string_view key_;
  std::string name_, params_, float_text_;
  std::string* params_out_ = &params_;
  std::int64_t ts_ = -1;
  std::size_t param_count_ = 0;
  // The event is being checked to be copied whole (else written out as read); nothing read so
  // far differs from its normalised text; its members so far; where it starts in the body.
  bool copying_ = false, as_sent_ = false;
  bool rewind_ = false;      // it was not as sent: read it again, written out
  bool write_next_ = false;  // the event read next is the one read again
  int member_ = 0;
  const char* event_start_ = nullptr;
};


// The JSON grammar (RFC 8259, as strict as nlohmann's parser: UTF-8 checked, no lone surrogate, no
// leading zeros, nothing after the value) in one pass over the bytes, handing the reader the
// events nlohmann's SAX parser would: that parser's per-character input adapter cost most of a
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
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  void Space() {
    if (p_ == end_ || !IsSpace(*p_)) return;  // compact text: nothing to skip
    r_.spaced = true;
    while (p_ != end_ && IsSpace(*p_)) ++p_;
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
        std::string_view plain;
        if (PlainString(plain)) return r_.string(plain, true);
        text_.clear();
        return String(text_) ? r_.string(text_, false) : r_.NotJson();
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
    r_.at = p_++;
    if (!r_.start_object()) return false;
    Space();
    if (p_ != end_ && *p_ == '}') {
      r_.at = ++p_;
      return r_.end_object();
    }
    for (;;) {
      Space();
      std::string_view key;
      if (p_ == end_ || *p_ != '"' || !Key(key)) return r_.NotJson();
      if (!r_.key(key)) return false;
      Space();
      if (p_ == end_ || *p_ != ':') return r_.NotJson();
      ++p_;
      if (!Value()) return false;
      bool closed = false;
      if (!Next('}', closed)) return r_.NotJson();
      if (closed) {
        r_.at = p_;
        return r_.end_object();
      }
    }
  }

  bool Array() {
    ++p_;
    if (!r_.start_array()) return false;
    Space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return r_.end_array();
    }
    const bool events = r_.InEventList();
    for (;;) {
      const char* element = p_;
      // An event the reader could not copy whole is read once more, written out.
      if (!(events && ClientEvent()) && !Value() && !(r_.TakeRewind() && (p_ = element, Value()))) return false;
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
  // An event in the client's form, {"name":N,"ts":T,"params":{K:V,...}} without whitespace: N
  // and each K a lower snake_case name of at most 64 bytes, T an integer of at most 18
  // digits, each V plain text of at most 256 bytes, an integer of at most 18 digits (not
  // -0) or a decimal number whose exponent has at most two digits (finite), at most 40 of them.
  // Matched byte by byte, it is every check the general way makes, and its bytes are its
  // normalised text, so the reader copies it. Anything else reads nothing: the general way
  // judges it.
  bool ClientEvent() {
    const char* q = p_;
    const auto word = [&](std::string_view w) {
      if (static_cast<std::size_t>(end_ - q) < w.size() || std::memcmp(q, w.data(), w.size()) != 0) return false;
      q += w.size();
      return true;
    };
    // A name up to its closing quote, which is passed.
    const auto name = [&] {
      const char* start = q;
      q = SkipSnake(q, end_);
      if (q == start || *start < 'a' || *start > 'z' || static_cast<std::size_t>(q - start) > AnalyticsIntake::kMaxNameBytes ||
          q == end_ || *q != '"')
        return false;
      ++q;
      return true;
    };
    // Digits without a leading zero, at most 18 (below 2^63), at least one.
    const auto digits = [&] {
      const char* start = q;
      if (q == end_ || *q < '0' || *q > '9') return false;
      if (*q++ != '0')
        while (q != end_ && *q >= '0' && *q <= '9') ++q;
      return q - start <= 18;
    };
    const auto number = [&] {
      const bool negative = q != end_ && *q == '-';
      if (negative) ++q;
      const char* start = q;
      if (!digits()) return false;
      bool integer = true;
      if (q != end_ && *q == '.') {
        integer = false;
        ++q;
        const char* fraction = q;
        while (q != end_ && *q >= '0' && *q <= '9') ++q;
        if (q == fraction) return false;
      }
      if (q != end_ && (*q == 'e' || *q == 'E')) {
        integer = false;
        ++q;
        if (q != end_ && (*q == '+' || *q == '-')) ++q;
        const char* exponent = q;
        while (q != end_ && *q >= '0' && *q <= '9') ++q;
        if (q == exponent || q - exponent > 2) return false;
      }
      return !(integer && negative && q - start == 1 && *start == '0');  // -0 is stored as 0
    };
    if (!word(R"({"name":")") || !name() || !word(R"(,"ts":)") || !digits() || !word(R"(,"params":{)")) return false;
    if (q != end_ && *q == '}') {
      ++q;
    } else {
      for (std::size_t count = 1;; ++count) {
        if (count > AnalyticsIntake::kMaxParams || !word("\"") || !name() || !word(":") || q == end_) return false;
        if (*q == '"') {
          const char* start = ++q;
          q = SkipPlain(q, end_);
          if (q == end_ || *q != '"' || static_cast<std::size_t>(q - start) > AnalyticsIntake::kMaxTextBytes) return false;
          ++q;
        } else if (!number()) {
          return false;
        }
        if (q == end_ || (*q != ',' && *q != '}')) return false;
        if (*q++ == '}') break;
      }
    }
    if (!word("}") || !r_.EventAsSent(p_, q)) return false;
    p_ = q;
    return true;
  }

  // A member's name: most are lower snake_case, told in the same pass that reads them and
  // handed on as the body's bytes.
  bool Key(std::string_view& key) {
    const char* start = p_ + 1;
    const char* q = SkipSnake(start, end_);
    if (q != end_ && *q == '"' && q != start && *start >= 'a' && *start <= 'z' &&
        static_cast<std::size_t>(q - start) <= AnalyticsIntake::kMaxNameBytes) {
      key = std::string_view(start, static_cast<std::size_t>(q - start));
      p_ = q + 1;
      r_.key_is_name = true;
      return true;
    }
    key_.clear();
    r_.key_is_name = false;
    if (!String(key_)) return false;
    key = key_;
    return true;
  }

  // A string of printable ASCII without escapes (most of a batch's): its bytes as sent, which
  // are also its JSON text. False, reading nothing, for any other.
  bool PlainString(std::string_view& out) {
    const char* q = SkipPlain(p_ + 1, end_);
    if (q == end_ || *q != '"') return false;
    out = std::string_view(p_ + 1, static_cast<std::size_t>(q - p_ - 1));
    p_ = q + 1;
    return true;
  }

  bool String(std::string& out) {
    ++p_;  // the opening quote
    r_.text_as_sent = true;
    for (;;) {
      const char* run = p_;
      p_ = SkipPlain(p_, end_);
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
      r_.text_as_sent = false;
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
    // The integer part's value as it is read: 19 digits cannot overflow 64 bits.
    std::uint64_t acc = 0;
    const char* digits = p_;
    if (*p_ == '0') ++p_;
    else
      for (; digit(); ++p_) acc = acc * 10 + static_cast<std::uint64_t>(*p_ - '0');
    const bool exact = p_ - digits <= 19;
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
      constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
      if (exact && !negative) return r_.number_unsigned(acc);
      if (exact && acc <= kMinMagnitude)
        return r_.number_integer(acc == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                      : -static_cast<std::int64_t>(acc));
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

namespace {

AnalyticsBatch ReadBody(std::string_view body, bool copy_whole) {
  AnalyticsBatch b;
  Reader reader(b, body.size(), copy_whole);
  const bool parsed = Scanner(body, reader).Run();
  if (!reader.Finish(parsed)) {
    b.events_json.clear();
    if (!b.too_large) b.count = 0;
  }
  return b;
}

}  // namespace

AnalyticsBatch AnalyticsIntake::Read(std::string_view body) { return ReadBody(body, true); }
AnalyticsBatch AnalyticsIntake::ReadWrittenOut(std::string_view body) { return ReadBody(body, false); }

}  // namespace orv::server
