/*
 * Works out what a stage's popup says of the board from the loaded rows and the live score. Of
 * counts the other members to measure the climb, then looks up the score at the place above and at
 * the last place of the next band. A line whose target can't be found stays empty.
 */
#include "game/events/framework/views/event_stage_climb.h"

#include <algorithm>

#include "game/localization/localization.h"

namespace orv::events {

std::optional<BigDouble> StageClimb::ScoreForRank(const EventSystem& system, std::int32_t n) {
  if (n < 1) return std::nullopt;
  const std::string me = system.Uid();
  std::int32_t i = 0;
  for (const RowRecord& r : system.Board()) {
    // With an empty user id the own row can't be told apart, so every row counts as another
    // member's.
    if (!me.empty() && r.user_id == me) continue;
    if (++i == n) return r.best.HasScore() ? std::optional<BigDouble>(r.best.ToBigDouble()) : std::nullopt;
  }
  return std::nullopt;
}

// With an own score of 100, a target of 120 gives 21, and a target of 100 or less gives 1.
BigDouble StageClimb::GapAbove(const BigDouble& target, const BigDouble& own) {
  const BigDouble d = target - own;
  return d > BigDouble(0) ? d + BigDouble(1) : BigDouble(1);
}

std::int32_t StageClimb::Others(const EventSystem& system) {
  const std::string me = system.Uid();
  std::int32_t others = 0;
  for (const RowRecord& r : system.Board())
    if (me.empty() || r.user_id != me) ++others;
  return others;
}

StageClimbView StageClimb::Of(const EventSystem& system, std::int32_t rank_before, std::int32_t rank,
                              const std::vector<RankBand>& bands, const StageClimbTexts& texts) {
  StageClimbView v;
  if (rank < 1) return v;
  const std::int32_t others = Others(system);
  // Without an earlier rank, 9 others put the start at 10, so reaching rank 7 shows 3 places
  // climbed.
  const std::int32_t from = rank_before >= 1 ? rank_before : others + 1;
  if (from - rank > 0) v.climb = "\xE2\x96\xB2" + std::to_string(from - rank);
  auto score = [&](const BigDouble& b) { return texts.score ? texts.score(b) : b.ToString(); };
  const BigDouble own = system.LiveScore().ToBigDouble();
  // With the own row left out, the player at rank 5 has the fourth other just above.
  if (rank >= 2)
    if (auto above = ScoreForRank(system, rank - 1))
      v.next_rank_gap = Loc::Get(texts.rank_gap_key, score(GapAbove(*above, own)));
  RankRange band;
  const std::int32_t members = std::max(system.MemberCount(), others + 1);
  if (RankBands::TryFindNextAbove(bands, members, rank, band))
    if (auto target = ScoreForRank(system, band.max_rank))
      v.next_band_gap = Loc::Get(texts.band_gap_key, score(GapAbove(*target, own)), band.Label());
  return v;
}

}  // namespace orv::events
