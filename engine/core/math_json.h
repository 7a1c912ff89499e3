#pragma once
// The one JSON form of a colour and of a 2D vector, for every record that holds one (template
// functions of one signature must have one body in the whole program). A colour is written as
// {"r", "g", "b", "a"} and read from that object (the members present, over the value held), from
// colour text ("#RGB", "#RRGGBB", "#RRGGBBAA") or from [r, g, b] / [r, g, b, a]; a vector is [x, y].
// Anything else, or a number that is not finite, is a wrong type (nlohmann's type_error), so a
// record reader refuses the whole text and names the member.
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/base/math_types.h"
#include "engine/platform/json_record.h"

namespace orv {
namespace math_json_detail {

template <typename J>
[[noreturn]] void Refuse(const J& j, const char* what) {
  throw nlohmann::json::type_error::create(302, what, &j);
}

// `n` finite numbers of a list into out; the list's length is checked by the caller.
template <typename J>
void Numbers(const J& j, float* out, std::size_t n, const char* what) {
  for (std::size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) Refuse(j, what);
    const double d = j[i].template get<double>();
    if (!std::isfinite(d) || std::abs(d) > 1e30) Refuse(j, what);
    out[i] = static_cast<float>(d);
  }
}

}  // namespace math_json_detail

template <typename J>
void to_json(J& j, const Color& c) {
  j = J::object();
  j["r"] = c.r;
  j["g"] = c.g;
  j["b"] = c.b;
  j["a"] = c.a;
}

template <typename J>
void from_json(const J& j, Color& c) {
  constexpr const char* kWhat =
      "a colour is {\"r\", \"g\", \"b\", \"a\"}, \"#RRGGBB\", \"#RRGGBBAA\" or a list of 3 or 4 finite numbers";
  if (j.is_object()) {
    ReadMember(j, "r", c.r);
    ReadMember(j, "g", c.g);
    ReadMember(j, "b", c.b);
    ReadMember(j, "a", c.a);
    return;
  }
  if (j.is_string()) {
    Color out;
    if (!ParseHtmlColor(j.template get_ref<const std::string&>(), out)) math_json_detail::Refuse(j, kWhat);
    c = out;
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) math_json_detail::Refuse(j, kWhat);
  float v[4] = {0, 0, 0, 1};
  math_json_detail::Numbers(j, v, j.size(), kWhat);
  c = {v[0], v[1], v[2], v[3]};
}

template <typename J>
void to_json(J& j, const Vec2& v) {
  j = J::array({v.x, v.y});
}

template <typename J>
void from_json(const J& j, Vec2& v) {
  constexpr const char* kWhat = "a vector is a list of 2 finite numbers";
  if (!j.is_array() || j.size() != 2) math_json_detail::Refuse(j, kWhat);
  float n[2] = {0, 0};
  math_json_detail::Numbers(j, n, 2, kWhat);
  v = {n[0], n[1]};
}

}  // namespace orv
