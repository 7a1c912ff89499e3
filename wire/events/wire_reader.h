#pragma once
// Reads members of a received JSON object by type: an absent or null member keeps the value, one
// of the wrong type (or an integer outside the target's range) fails the read and names itself.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/platform/json_record.h"

namespace orv::events {

struct WireReader {
  std::string* error = nullptr;
  bool ok = true;

  bool Bad(const std::string& name) {
    if (ok && error) *error = name;
    ok = false;
    return false;
  }
  const Json* Find(const Json& o, const char* n) {
    if (!o.is_object()) return nullptr;
    auto it = o.find(n);
    if (it == o.end() || it->is_null()) return nullptr;
    return &*it;
  }
  void Text(const Json& o, const char* n, std::string& v) {
    if (const Json* x = Find(o, n)) x->is_string() ? void(v = x->get<std::string>()) : void(Bad(n));
  }
  void Flag(const Json& o, const char* n, bool& v) {
    if (const Json* x = Find(o, n)) x->is_boolean() ? void(v = x->get<bool>()) : void(Bad(n));
  }
  template <typename I>
  void Int(const Json& o, const char* n, I& v) {
    const Json* x = Find(o, n);
    if (!x) return;
    if (!x->is_number_integer()) return void(Bad(n));
    const auto i = x->get<std::int64_t>();
    if (x->is_number_unsigned() && x->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
      return void(Bad(n));
    if (i < std::numeric_limits<I>::min() || i > std::numeric_limits<I>::max()) return void(Bad(n));
    v = static_cast<I>(i);
  }
  const Json* Object(const Json& o, const char* n) {
    const Json* x = Find(o, n);
    if (x && !x->is_object()) return Bad(n), nullptr;
    return x;
  }
  const Json* List(const Json& o, const char* n) {
    const Json* x = Find(o, n);
    if (x && !x->is_array()) return Bad(n), nullptr;
    return x;
  }
  // A number; for a float target one beyond its range fails (the narrowing would be undefined).
  template <typename F>
  void Real(const Json& o, const char* n, F& v) {
    const Json* x = Find(o, n);
    if (!x) return;
    if (!x->is_number()) return void(Bad(n));
    const double d = x->get<double>();
    if (std::isfinite(d) && std::abs(d) > static_cast<double>(std::numeric_limits<F>::max())) return void(Bad(n));
    v = static_cast<F>(d);
  }
};

}  // namespace orv::events
