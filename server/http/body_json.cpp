#include "server/http/body_json.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace orv::server::http {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A top-level string member's value, between its quotes.
struct Member {
  std::string_view key;
  std::size_t value_begin = 0, value_end = 0;
  bool lift = false;
};

// Walks the top level of an object only as far as needed to find its members: where anything
// looks unusual (escapes in a key, a value it cannot skip), it gives up and the caller reads
// the whole text the ordinary way, which then judges it.
class TopLevel {
 public:
  explicit TopLevel(std::string_view s) : s_(s) {}

  bool Walk(std::vector<Member>& members) {
    Blanks();
    if (!Take('{')) return false;
    Blanks();
    if (Take('}')) return true;
    for (;;) {
      Member m;
      std::size_t key_begin = 0, key_end = 0;
      bool plain = false;
      if (!String(key_begin, key_end, plain) || !plain) return false;
      m.key = s_.substr(key_begin, key_end - key_begin);
      Blanks();
      if (!Take(':')) return false;
      Blanks();
      if (p_ < s_.size() && s_[p_] == '"') {
        if (!String(m.value_begin, m.value_end, plain)) return false;
        m.lift = plain && m.value_end - m.value_begin >= kLiftedStringBytes;
      } else if (!SkipValue()) {
        return false;
      }
      members.push_back(m);
      Blanks();
      if (Take('}')) return true;
      if (!Take(',')) return false;
      Blanks();
    }
  }

 private:
  void Blanks() {
    while (p_ < s_.size() && IsBlank(s_[p_])) ++p_;
  }
  bool Take(char c) {
    if (p_ >= s_.size() || s_[p_] != c) return false;
    ++p_;
    return true;
  }
  // A string from its opening quote: its contents' span, and whether every byte is printable
  // ASCII without escapes (such a string's value is its bytes as they stand).
  bool String(std::size_t& begin, std::size_t& end, bool& plain) {
    if (!Take('"')) return false;
    begin = p_;
    plain = true;
    while (p_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[p_]);
      if (c == '"') {
        end = p_++;
        return true;
      }
      if (c == '\\') {
        plain = false;
        if (++p_ >= s_.size()) return false;
      } else if (c < 0x20 || c >= 0x7F) {
        plain = false;
      }
      ++p_;
    }
    return false;
  }
  // Any other value: nested objects and arrays by depth, with their strings stepped over.
  bool SkipValue() {
    int depth = 0;
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '"') {
        std::size_t b = 0, e = 0;
        bool plain = false;
        if (!String(b, e, plain)) return false;
        continue;
      }
      if (c == '{' || c == '[') {
        ++depth;
      } else if (c == '}' || c == ']') {
        if (depth == 0) return true;  // the object's own end: the value was a scalar
        --depth;
      } else if (c == ',' && depth == 0) {
        return true;
      }
      ++p_;
    }
    return false;
  }

  std::string_view s_;
  std::size_t p_ = 0;
};

std::optional<Json> ReadWhole(std::string_view body) {
  auto j = ParseJson(body);
  if (!j || !j->is_object()) return std::nullopt;
  return j;
}

}  // namespace

std::optional<Json> ParseBodyObject(std::string_view body) {
  if (body.empty()) return Json::object();
  std::vector<Member> members;
  bool any_lifted = false;
  if (TopLevel(body).Walk(members)) {
    for (const Member& m : members) any_lifted = any_lifted || m.lift;
    // A repeated key keeps the reader's own rule for which one counts.
    if (any_lifted) {
      std::vector<std::string_view> keys;
      keys.reserve(members.size());
      for (const Member& m : members) keys.push_back(m.key);
      if (HasRepeatedKey(keys)) any_lifted = false;
    }
  }
  if (!any_lifted) return ReadWhole(body);
  // The rest with each lifted value emptied in place: the members keep their order.
  std::string rest;
  rest.reserve(1024);
  std::size_t at = 0;
  for (const Member& m : members) {
    if (!m.lift) continue;
    rest.append(body.substr(at, m.value_begin - at));
    at = m.value_end;
  }
  rest.append(body.substr(at));
  auto j = ParseJson(rest);
  // Emptying plain strings cannot make valid text invalid, nor the reverse: the reader has judged.
  if (!j || !j->is_object()) return std::nullopt;
  if (j->size() != members.size()) return ReadWhole(body);  // cannot happen; never a wrong object
  // No key repeats, so the object's members are the walked ones in the same order: each lifted
  // value goes to its place without a look-up by key (one per lifted member would be quadratic).
  auto place = j->get_ref<Json::object_t&>().begin();
  for (const Member& m : members) {
    if (m.lift) place->second = std::string(body.substr(m.value_begin, m.value_end - m.value_begin));
    ++place;
  }
  return j;
}

std::optional<Json> ParseBodyObjectBeyondRange(std::string_view body) {
  std::string text;
  text.reserve(body.size());
  bool replaced = false;
  for (std::size_t p = 0; p < body.size();) {
    const char c = body[p];
    if (c == '"') {
      // A string as it stands, escapes and all.
      const std::size_t begin = p++;
      while (p < body.size() && body[p] != '"') p += body[p] == '\\' ? 2 : 1;
      p = std::min(p + 1, body.size());
      text.append(body.substr(begin, p - begin));
      continue;
    }
    if (c != '-' && (c < '0' || c > '9')) {
      text.push_back(c);
      ++p;
      continue;
    }
    const std::size_t begin = p;
    while (p < body.size() && (body[p] == '-' || body[p] == '+' || body[p] == '.' || body[p] == 'e' ||
                               body[p] == 'E' || (body[p] >= '0' && body[p] <= '9')))
      ++p;
    const std::string number(body.substr(begin, p - begin));
    if (!std::isfinite(std::strtod(number.c_str(), nullptr))) {
      text += R"("\u0000beyond range")";
      replaced = true;
    } else {
      text += number;
    }
  }
  if (!replaced) return std::nullopt;
  return ParseBodyObject(text);
}

bool IsBeyondRange(const Json& value) {
  return value.is_string() && value.get_ref<const std::string&>() == kBeyondRange;
}

}  // namespace orv::server::http
