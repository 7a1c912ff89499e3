#pragma once
// The tuning of the weekly exotic weapon: when the feature opens, the weekly rotation's offset, how
// many exotic blocks a planet carries, the star, mastery and evolution thresholds, the packs, and
// the colours of the exotic block. The built-in values are the shipped game's; assets/exotic/
// exotic.json may carry others and is read through `LoadExoticConfig`.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"

namespace orv {

struct ExoticConfig {
  static constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();
  // A content file never grows the star table past this.
  static constexpr std::size_t kMaxStars = 16;

  std::int32_t UnlockGalaxy = 10;
  std::int64_t StartUnix = 1795392000;  // Monday 2026-11-23 00:00:00 UTC
  std::int32_t RotationOffset = 4;
  float BlockPercent = 0.5f;
  float BlockPercentPerPlanet = 0.05f;
  float BlockPercentPerGalaxy = 0.05f;
  float MaxBlockPercent = 4;
  std::int64_t ShardsPerBlock = 1;
  Color BlockColor{0.616f, 1, 0.341f, 1};
  Color BlockHitFlash{0.16f, 0.42f, 0.1f, 1};
  Color BlockIdleColor{0.95f, 1, 0.88f, 1};
  std::vector<std::int64_t> StarShards{7000, 20000, 80000, 200000, 450000};
  std::vector<float> StarDamage{8, 16, 40, 80, 160};
  std::int32_t FirstEvolutionStar = 3;
  std::int32_t SecondEvolutionStar = 5;
  std::int64_t MasteryShards = 250000;
  float MasteryDamagePerLevel = 0.05f;
  float PackMultiplier = 2;
  float EpicPackMultiplier = 3;
  std::int64_t PackShards = 7000;
  std::int64_t EpicPackShards = 20000;
  std::int64_t SmallShardPackShards = 40000;
  std::int64_t MediumShardPackShards = 120000;
  std::int64_t LargeShardPackShards = 250000;
  // The inline shard glyph of the rich-text labels: an index into the icon set.
  std::int32_t ShardSpriteIndex = 0;

  std::int32_t StarCount() const { return static_cast<std::int32_t>(StarShards.size()); }
  // Cumulative shards of a star; the largest long for star 0 and below and past the table.
  std::int64_t ShardsForStar(std::int32_t star) const;
  // 1 without a table or below star 1; the last entry past the table; never below 0.01.
  float DamageAtStar(std::int32_t star) const;
};

// Reads assets/exotic/exotic.json over the built-in values. A missing, oversized or unreadable file
// keeps the built-in values (and says so in the log); numbers out of their sense are kept to it.
ExoticConfig LoadExoticConfig(const std::string& assets_dir);
// The same from a file's text; nullopt when it is not a readable configuration.
std::optional<ExoticConfig> ParseExoticConfig(std::string_view text);

}  // namespace orv
