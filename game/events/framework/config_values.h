#pragma once
// JSON forms of the values a mode's configuration file holds besides numbers and text: the reward
// bands in their authored shape (Id, Rank, ToPercent, Rewards of Type and Amount); colours and 2D
// vectors take the engine's one form (engine/core/math_json.h). Read as outside input: a value of
// another form is a wrong type, so ReadConfigOver refuses the whole text and names the member.
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/base/math_types.h"
#include "engine/core/math_json.h"
#include "engine/platform/json_record.h"
#include "wire/events/rank_bands.h"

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
