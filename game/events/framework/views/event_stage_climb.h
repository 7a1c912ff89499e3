#pragma once
// What a cleared stage's popup tells of the board: the places climbed from the rank held before
// the stage to the rank now, and the score still missing to pass the member just above and to
// reach the nearest reward band above. Shared by the modes whose stages end in that popup.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/framework/event_system.h"
#include "wire/events/rank_bands.h"

namespace orv::events {

struct StageClimbView {
  std::string climb;                          // "▲3", empty when no place was climbed
  std::string next_rank_gap, next_band_gap;  // empty: hidden
};

struct StageClimbTexts {
  std::string rank_gap_key;  // {0}: the score missing
  std::string band_gap_key;  // {0}: the score missing, {1}: the band's label
  std::function<std::string(const BigDouble&)> score;
};

class StageClimb {
 public:
  // The best of the n-th other member in the server's order (the own entry left out), none when
  // there is no such member or it has no score.
  static std::optional<BigDouble> ScoreForRank(const EventSystem& system, std::int32_t n);
  // What passing `target` takes from `own`: the difference plus one when positive, else one (an
  // equal score ranks ahead).
  static BigDouble GapAbove(const BigDouble& target, const BigDouble& own);
  // The members other than the player on the loaded board.
  static std::int32_t Others(const EventSystem& system);
  // The view for the climb from `rank_before` (below 1: from under the last member) to `rank`
  // (below 1: nothing to tell).
  static StageClimbView Of(const EventSystem& system, std::int32_t rank_before, std::int32_t rank,
                           const std::vector<RankBand>& bands, const StageClimbTexts& texts);
};

}  // namespace orv::events
