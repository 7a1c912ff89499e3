/*
 * Turns reward bands, given as exact ranks or as percentages of the members, into rank ranges, and
 * finds rewards through them. Ranges does the work for the band lookups; its results point into
 * the caller's `bands`, which must outlive them.
 */
#include "wire/events/rank_bands.h"

#include <algorithm>
#include <cmath>

namespace orv::events {

std::string RankRange::Label() const {
  return min_rank == max_rank ? std::to_string(min_rank) : std::to_string(min_rank) + "-" + std::to_string(max_rank);
}

std::vector<RankRange> RankBands::Ranges(const std::vector<RankBand>& bands, std::int32_t member_count) {
  std::vector<RankRange> out;
  const std::int32_t n = std::max<std::int32_t>(0, member_count);
  // The last rank already dealt with; a percent band starts right after it, so list order matters.
  // With 50 members, bands for rank 1, rank 2 and 10 percent give 1, 2 and 3-5.
  std::int64_t covered = 0;
  for (const RankBand& b : bands) {
    if (b.rank >= 1) {
      if (n >= b.rank) out.push_back({&b, b.rank, b.rank});
      covered = std::max<std::int64_t>(covered, b.rank);
    } else if (b.to_percent > 0) {
      const auto d = static_cast<std::int64_t>(std::floor(static_cast<double>(n) * static_cast<double>(b.to_percent) / 100.0));
      const std::int64_t hi = std::min<std::int64_t>(n, d);
      // With 5 members, 10 percent rounds down to 0 and the band gets no range.
      if (hi >= covered + 1) out.push_back({&b, static_cast<std::int32_t>(covered + 1), static_cast<std::int32_t>(hi)});
      covered = std::max(covered, d);
    }
  }
  return out;
}

bool RankBands::TryFindNextAbove(const std::vector<RankBand>& bands, std::int32_t member_count, std::int32_t rank,
                                 RankRange& out) {
  out = {};
  bool found = false;
  for (const RankRange& r : Ranges(bands, member_count)) {
    // A better rank is a smaller number, so the largest max_rank below `rank` is the nearest range
    // above.
    if (r.max_rank < rank && (!found || r.max_rank > out.max_rank)) {
      out = r;
      found = true;
    }
  }
  return found;
}

std::vector<Reward> RankBands::RewardsFor(const std::vector<RankBand>& bands, std::int32_t member_count,
                                          std::int32_t rank) {
  for (const RankRange& r : Ranges(bands, member_count))
    if (r.Contains(rank)) return r.band->rewards;
  return {};
}

std::vector<Reward> RankBands::RewardsFor(const std::vector<RewardRange>& ranges, std::int32_t rank) {
  for (const RewardRange& r : ranges)
    if (r.min_rank <= rank && rank <= r.max_rank) return r.rewards;
  return {};
}

}  // namespace orv::events
