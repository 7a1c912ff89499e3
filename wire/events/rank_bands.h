#pragma once
// Placement rewards by rank band. The event modes give bands as exact ranks or as a slice of the
// bucket down to a percentage; the tournament gives explicit rank ranges per league. Both become
// concrete inclusive rank ranges for a bucket of a given size.
#include <cstdint>
#include <string>
#include <vector>

namespace orv::events {

struct Reward {
  std::string type;  // "Gem", "ChestTournament", ...; unknown types are skipped by the client
  std::int32_t amount = 0;
  friend bool operator==(const Reward&, const Reward&) = default;
};

// rank >= 1: that rank alone; otherwise the ranks down to to_percent of the bucket.
struct RankBand {
  std::string id;
  std::int32_t rank = 0;
  float to_percent = 0;
  std::vector<Reward> rewards;
};

struct RankRange {
  const RankBand* band = nullptr;
  std::int32_t min_rank = 0, max_rank = 0;

  bool Contains(std::int32_t rank) const { return min_rank <= rank && rank <= max_rank; }
  std::string Label() const;  // "3" or "11-20"
  friend bool operator==(const RankRange& a, const RankRange& b) {
    return a.band == b.band && a.min_rank == b.min_rank && a.max_rank == b.max_rank;
  }
};

// The tournament's form: ranks min_rank..max_rank of a league's bucket.
struct RewardRange {
  std::int32_t min_rank = 0, max_rank = 0;
  std::vector<Reward> rewards;
};

class RankBands {
 public:
  // A ladder from the top: exact ranks first, then each percentage band beginning below every rank
  // handed out so far. A band that adds no new rank in a small bucket yields no range.
  static std::vector<RankRange> Ranges(const std::vector<RankBand>& bands, std::int32_t member_count);
  // The range nearest above `rank` (entirely better); false when none.
  static bool TryFindNextAbove(const std::vector<RankBand>& bands, std::int32_t member_count, std::int32_t rank,
                               RankRange& out);
  // The rewards of a final rank (empty when no band holds it).
  static std::vector<Reward> RewardsFor(const std::vector<RankBand>& bands, std::int32_t member_count,
                                        std::int32_t rank);
  static std::vector<Reward> RewardsFor(const std::vector<RewardRange>& ranges, std::int32_t rank);
};

}  // namespace orv::events
