#include "server/analytics/analytics_intake.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

namespace orv::server {
namespace {

bool IsSnakeName(const std::string& s) {
  if (s.empty() || s.size() > AnalyticsIntake::kMaxNameChars || !(s[0] >= 'a' && s[0] <= 'z')) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// JSON text of a string the parser has already checked (valid UTF-8).
void AppendString(std::string& out, const std::string& s) {
  static const char* const kHex = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  out += '"';
}

// Depths: 1 the body, 2 the events list, 3 an event, 4 its parameters.
class Reader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  explicit Reader(AnalyticsBatch& b) : b_(b) { b_.events_json = "["; }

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
      if (b_.count > 1) b_.events_json += ',';
      b_.events_json += "{\"name\":";
      AppendString(b_.events_json, name_);
      b_.events_json += ",\"ts\":" + std::to_string(ts_) + ",\"params\":" + params_ + "}";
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
      if (!IsSnakeName(k)) return Fail(Where() + "parameter names are lower snake_case");
      if (++param_count_ > AnalyticsIntake::kMaxParams) return Fail(Where() + "has more than 40 parameters");
      if (param_count_ > 1) params_ += ',';
      AppendString(params_, k);
      params_ += ':';
    }
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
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
        if (v.size() > AnalyticsIntake::kMaxTextChars) return Fail(Where() + key_ + " is too long");
        AppendString(params_, v);
      } else if constexpr (std::is_same_v<V, std::int64_t>) {
        params_ += std::to_string(v);
      } else if constexpr (std::is_same_v<V, double>) {
        params_ += float_text_;
      } else {
        return Fail(Where() + key_ + " must be text, a number or a flag");
      }
      return true;
    }
    return Fail(depth_ == 1 ? "events must be a list" : Where() + "must be an object");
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
  std::string key_, name_, params_, float_text_;
  std::int64_t ts_ = -1;
  std::size_t param_count_ = 0;
};

}  // namespace

AnalyticsBatch AnalyticsIntake::Read(std::string_view body) {
  AnalyticsBatch b;
  Reader reader(b);
  const bool parsed = nlohmann::json::sax_parse(body, &reader, nlohmann::json::input_format_t::json, true, false);
  if (!reader.Finish(parsed)) {
    b.events_json.clear();
    if (!b.too_large) b.count = 0;
  }
  return b;
}

}  // namespace orv::server
