/*
 * Reads the exotic tuning from a JSON content file and answers per-star lookups on it.
 * LoadExoticConfig checks the file and reads it, ParseExoticConfig lays its members over a record
 * filled from the built-in configuration, and ConfigOf bounds the result. A file that is absent,
 * too large or unreadable ends in a warning and the built-in values, so the loader has no failure
 * result. A new field belongs in the record, its ORV_RECORD list, FileOf and ConfigOf alike:
 * without FileOf its absent value would be zero, and without ConfigOf the file's value would be
 * lost.
 */
#include "game/supernova/exotic/exotic_config.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace orv {

namespace {

// The content file is a few hundred bytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

struct ColourRecord {
  float r = 1, g = 1, b = 1, a = 1;
};
ORV_RECORD(ColourRecord, r, g, b, a)

// The file's members are the configuration's fields by name; absent members keep the built-in value.
struct ExoticConfigFile {
  // The zeros from here on do not reach a configuration, because FileOf overwrites each field
  // before the JSON is read.
  std::int32_t UnlockGalaxy = 0;
  std::int64_t StartUnix = 0;
  std::int32_t RotationOffset = 0;
  float BlockPercent = 0, BlockPercentPerPlanet = 0, BlockPercentPerGalaxy = 0, MaxBlockPercent = 0;
  std::int64_t ShardsPerBlock = 0;
  ColourRecord BlockColor, BlockHitFlash, BlockIdleColor;
  std::vector<std::int64_t> StarShards;
  std::vector<float> StarDamage;
  std::int32_t FirstEvolutionStar = 0, SecondEvolutionStar = 0;
  std::int64_t MasteryShards = 0;
  float MasteryDamagePerLevel = 0, PackMultiplier = 0, EpicPackMultiplier = 0;
  std::int64_t PackShards = 0, EpicPackShards = 0, SmallShardPackShards = 0, MediumShardPackShards = 0,
               LargeShardPackShards = 0;
  std::int32_t ShardSpriteIndex = 0;
};
ORV_RECORD(ExoticConfigFile, UnlockGalaxy, StartUnix, RotationOffset, BlockPercent, BlockPercentPerPlanet,
           BlockPercentPerGalaxy, MaxBlockPercent, ShardsPerBlock, BlockColor, BlockHitFlash, BlockIdleColor,
           StarShards, StarDamage, FirstEvolutionStar, SecondEvolutionStar, MasteryShards, MasteryDamagePerLevel,
           PackMultiplier, EpicPackMultiplier, PackShards, EpicPackShards, SmallShardPackShards,
           MediumShardPackShards, LargeShardPackShards, ShardSpriteIndex)

ColourRecord ToRecord(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// One non-finite channel discards the whole colour, since clamp would let NaN through. Finite
// channels are clamped one by one: (2, 0.5, -1, 1) becomes (1, 0.5, 0, 1).
Color ToColour(const ColourRecord& c, const Color& fallback) {
  for (float v : {c.r, c.g, c.b, c.a})
    if (!std::isfinite(v)) return fallback;
  return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
          std::clamp(c.a, 0.0f, 1.0f)};
}

// A non-finite number keeps the built-in value.
float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

ExoticConfigFile FileOf(const ExoticConfig& c) {
  ExoticConfigFile f;
  f.UnlockGalaxy = c.UnlockGalaxy;
  f.StartUnix = c.StartUnix;
  f.RotationOffset = c.RotationOffset;
  f.BlockPercent = c.BlockPercent;
  f.BlockPercentPerPlanet = c.BlockPercentPerPlanet;
  f.BlockPercentPerGalaxy = c.BlockPercentPerGalaxy;
  f.MaxBlockPercent = c.MaxBlockPercent;
  f.ShardsPerBlock = c.ShardsPerBlock;
  f.BlockColor = ToRecord(c.BlockColor);
  f.BlockHitFlash = ToRecord(c.BlockHitFlash);
  f.BlockIdleColor = ToRecord(c.BlockIdleColor);
  f.StarShards = c.StarShards;
  f.StarDamage = c.StarDamage;
  f.FirstEvolutionStar = c.FirstEvolutionStar;
  f.SecondEvolutionStar = c.SecondEvolutionStar;
  f.MasteryShards = c.MasteryShards;
  f.MasteryDamagePerLevel = c.MasteryDamagePerLevel;
  f.PackMultiplier = c.PackMultiplier;
  f.EpicPackMultiplier = c.EpicPackMultiplier;
  f.PackShards = c.PackShards;
  f.EpicPackShards = c.EpicPackShards;
  f.SmallShardPackShards = c.SmallShardPackShards;
  f.MediumShardPackShards = c.MediumShardPackShards;
  f.LargeShardPackShards = c.LargeShardPackShards;
  f.ShardSpriteIndex = c.ShardSpriteIndex;
  return f;
}

ExoticConfig ConfigOf(const ExoticConfigFile& f) {
  const ExoticConfig d;
  ExoticConfig c;
  c.UnlockGalaxy = f.UnlockGalaxy;
  c.StartUnix = f.StartUnix;
  c.RotationOffset = f.RotationOffset;
  c.BlockPercent = Finite(f.BlockPercent, d.BlockPercent);
  c.BlockPercentPerPlanet = Finite(f.BlockPercentPerPlanet, d.BlockPercentPerPlanet);
  c.BlockPercentPerGalaxy = Finite(f.BlockPercentPerGalaxy, d.BlockPercentPerGalaxy);
  // Finite runs before the clamp, so NaN or an infinity gives the built-in cap, while a finite 150
  // becomes 100.
  c.MaxBlockPercent = std::clamp(Finite(f.MaxBlockPercent, d.MaxBlockPercent), 0.0f, 100.0f);
  c.ShardsPerBlock = f.ShardsPerBlock;
  c.BlockColor = ToColour(f.BlockColor, d.BlockColor);
  c.BlockHitFlash = ToColour(f.BlockHitFlash, d.BlockHitFlash);
  c.BlockIdleColor = ToColour(f.BlockIdleColor, d.BlockIdleColor);
  c.StarShards = f.StarShards;
  if (c.StarShards.size() > ExoticConfig::kMaxStars) c.StarShards.resize(ExoticConfig::kMaxStars);
  // c starts as the built-in configuration, so without the clear the file's entries would be
  // appended to the built-in list.
  c.StarDamage.clear();
  // A non-finite entry becomes 1 instead of being skipped, which keeps later entries at their own
  // star. Entries past kMaxStars are dropped.
  for (std::size_t i = 0; i < f.StarDamage.size() && i < ExoticConfig::kMaxStars; ++i)
    c.StarDamage.push_back(Finite(f.StarDamage[i], 1));
  c.FirstEvolutionStar = f.FirstEvolutionStar;
  c.SecondEvolutionStar = f.SecondEvolutionStar;
  c.MasteryShards = f.MasteryShards;
  c.MasteryDamagePerLevel = Finite(f.MasteryDamagePerLevel, d.MasteryDamagePerLevel);
  c.PackMultiplier = Finite(f.PackMultiplier, d.PackMultiplier);
  c.EpicPackMultiplier = Finite(f.EpicPackMultiplier, d.EpicPackMultiplier);
  c.PackShards = f.PackShards;
  c.EpicPackShards = f.EpicPackShards;
  c.SmallShardPackShards = f.SmallShardPackShards;
  c.MediumShardPackShards = f.MediumShardPackShards;
  c.LargeShardPackShards = f.LargeShardPackShards;
  // A negative index becomes 0; no upper limit is applied here.
  c.ShardSpriteIndex = std::max(0, f.ShardSpriteIndex);
  return c;
}

}  // namespace

// Stars count from 1, so star 2 reads entry 1. A star outside the range costs kMaxLong, and an
// entry of 0 or less still costs 1, so the result is always positive.
std::int64_t ExoticConfig::ShardsForStar(std::int32_t star) const {
  if (star <= 0 || star > StarCount()) return kMaxLong;
  return std::max<std::int64_t>(1, StarShards[static_cast<std::size_t>(star - 1)]);
}

// Unlike ShardsForStar, a star past the end takes the last entry: with {1, 1.5, 2}, star 5 reads
// index min(5, 3) - 1 = 2 and gives 2. The 0.01 floor keeps a zero or negative entry from yielding
// no damage.
float ExoticConfig::DamageAtStar(std::int32_t star) const {
  if (StarDamage.empty() || star <= 0) return 1;
  const auto n = static_cast<std::int32_t>(StarDamage.size());
  return std::max(0.01f, StarDamage[static_cast<std::size_t>(std::min(star, n) - 1)]);
}

std::optional<ExoticConfig> ParseExoticConfig(std::string_view text) {
  auto j = ParseJson(text);
  if (!j || !j->is_object()) return std::nullopt;
  try {
    // Filled before from_json so that members the text omits hold the built-in values:
    // {"BlockPercent": 5} changes that one field.
    ExoticConfigFile f = FileOf(ExoticConfig{});
    from_json(*j, f);
    return ConfigOf(f);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

ExoticConfig LoadExoticConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/exotic/exotic.json";
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // Has to precede the size test: on an error file_size returns the largest uintmax_t, and a
  // missing file would be reported as too large.
  if (ec) {
    log::Warn("Exotic", "No exotic configuration at " + path + "; the built-in tuning applies.");
    return {};
  }
  if (size > kMaxFileBytes) {
    log::Warn("Exotic", "The exotic configuration at " + path + " is too large; the built-in tuning applies.");
    return {};
  }
  // A failed read and a refused parse both fall through to the one warning below.
  if (const auto text = ReadTextFile(path))
    if (auto cfg = ParseExoticConfig(*text)) return std::move(*cfg);
  log::Warn("Exotic", "The exotic configuration at " + path + " cannot be read; the built-in tuning applies.");
  return {};
}

}  // namespace orv
