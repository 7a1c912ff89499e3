#pragma once
// JSON forms of the values a mode's configuration file holds besides numbers and text: colours,
// 2D vectors, and the reward bands in their authored shape (Id, Rank, ToPercent, Rewards of Type
// and Amount). Read as outside input: a value of another form (a colour that is no colour text, a
// list of the wrong length, a number that is not finite) is a wrong type, so ReadConfigOver refuses
// the whole text and names the member.
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/math_types.h"
#include "engine/platform/json_record.h"
#include "game/events/shared/rank_bands.h"

namespace orv {
namespace config_values_detail {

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

}  // namespace config_values_detail

// A colour: "#RRGGBB" or "#RRGGBBAA" when 8 bits a component hold it exactly, else [r, g, b, a].
template <typename J>
void to_json(J& j, const Color& c) {
  if (Color32::FromColor(c).ToColor() == c) j = "#" + (c.a == 1 ? ToHtmlRGB(c) : ToHtmlRGBA(c));
  else j = J::array({c.r, c.g, c.b, c.a});
}
// Read from colour text ("#RGB", "#RRGGBB", "#RRGGBBAA") or [r, g, b] / [r, g, b, a].
template <typename J>
void from_json(const J& j, Color& c) {
  constexpr const char* kWhat = "a colour is \"#RRGGBB\", \"#RRGGBBAA\" or a list of 3 or 4 finite numbers";
  if (j.is_string()) {
    Color out;
    if (!ParseHtmlColor(j.template get_ref<const std::string&>(), out)) config_values_detail::Refuse(j, kWhat);
    c = out;
    return;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) config_values_detail::Refuse(j, kWhat);
  float v[4] = {0, 0, 0, 1};
  config_values_detail::Numbers(j, v, j.size(), kWhat);
  c = {v[0], v[1], v[2], v[3]};
}

// A vector: [x, y].
template <typename J>
void to_json(J& j, const Vec2& v) {
  j = J::array({v.x, v.y});
}
template <typename J>
void from_json(const J& j, Vec2& v) {
  constexpr const char* kWhat = "a vector is a list of 2 finite numbers";
  if (!j.is_array() || j.size() != 2) config_values_detail::Refuse(j, kWhat);
  float n[2] = {0, 0};
  config_values_detail::Numbers(j, n, 2, kWhat);
  v = {n[0], n[1]};
}

}  // namespace orv

namespace orv::events {

// The authored shape of a reward entry and a reward band.
template <typename J>
void to_json(J& j, const Reward& r) {
  j = J::object();
  j["Type"] = r.type;
  j["Amount"] = r.amount;
}
template <typename J>
void from_json(const J& j, Reward& r) {
  RequireJsonObject(j);
  ReadMember(j, "Type", r.type);
  ReadMember(j, "Amount", r.amount);
}
template <typename J>
void to_json(J& j, const RankBand& b) {
  j = J::object();
  j["Id"] = b.id;
  j["Rank"] = b.rank;
  j["ToPercent"] = b.to_percent;
  j["Rewards"] = b.rewards;
}
template <typename J>
void from_json(const J& j, RankBand& b) {
  RequireJsonObject(j);
  ReadMember(j, "Id", b.id);
  ReadMember(j, "Rank", b.rank);
  ReadMember(j, "ToPercent", b.to_percent);
  ReadMember(j, "Rewards", b.rewards);
}

}  // namespace orv::events
