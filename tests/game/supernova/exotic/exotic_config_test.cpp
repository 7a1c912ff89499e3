/*
 * Checks the exotic tuning from its lookups up to its file. The star tables are probed with
 * out-of-range stars and bad entries, then JSON text is parsed over the built-in values, and
 * finally whole files are loaded. Parsing rejects malformed text, while loading falls back to the
 * built-in tuning when the file is missing.
 */
#include <gtest/gtest.h>

#include <limits>

#include "game/localization/localization.h"
#include "game/supernova/exotic/exotic_config.h"

namespace orv::test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

// Stars count from 1. A star outside the table has an unreachable threshold; its damage is 1 below
// the table and the last entry above it. Bad entries are lifted to a floor: shards of 0 or -5
// become 1, damage of 0 becomes 0.01.
TEST(ExoticConfigTest, StarThresholdsAndDamageReadTheirTables) {
  ExoticConfig c;
  c.StarShards = {7000, 0, -5, 200000, 450000};
  c.StarDamage = {8, 0, 40, 80, 160};
  struct Case { std::int32_t star; std::int64_t shards; float damage; };
  for (const auto [star, shards, damage] :
       {Case{-1, kMax, 1}, Case{0, kMax, 1}, Case{1, 7000, 8}, Case{2, 1, 0.01f}, Case{3, 1, 40},
        Case{5, 450000, 160}, Case{6, kMax, 160}, Case{9, kMax, 160}}) {
    EXPECT_EQ(c.ShardsForStar(star), shards) << star;
    EXPECT_FLOAT_EQ(c.DamageAtStar(star), damage) << star;
  }
  c.StarDamage.clear();
  EXPECT_FLOAT_EQ(c.DamageAtStar(3), 1);
  c.StarShards.clear();
  EXPECT_EQ(c.StarCount(), 0);
  EXPECT_EQ(c.ShardsForStar(1), kMax);
}

// Compares the shipped file with the defaults in code, so changing one without the other fails
// here.
TEST(ExoticConfigTest, TheShippedFileCarriesTheBuiltInTuning) {
  const ExoticConfig built_in;
  const ExoticConfig shipped = LoadExoticConfig(Loc::AssetDir());
  EXPECT_EQ(shipped.UnlockGalaxy, built_in.UnlockGalaxy);
  EXPECT_EQ(shipped.StartUnix, built_in.StartUnix);
  EXPECT_EQ(shipped.StarShards, built_in.StarShards);
  EXPECT_EQ(shipped.StarDamage, built_in.StarDamage);
  EXPECT_FLOAT_EQ(shipped.BlockIdleColor.g, built_in.BlockIdleColor.g);
  EXPECT_EQ(shipped.LargeShardPackShards, built_in.LargeShardPackShards);
  EXPECT_GT(shipped.ShardSpriteIndex, 0);  // the file names the shard glyph
}

// Eighteen stars are cut to kMaxStars, 500 percent to 100, and colour parts to the range 0 to 1.
// Unknown keys are ignored.
TEST(ExoticConfigTest, AFileIsReadOverTheBuiltInValuesAndKeptToItsBounds) {
  const auto c = ParseExoticConfig(
      R"({"UnlockGalaxy": 12, "StarShards": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18],
          "MaxBlockPercent": 500, "BlockColor": {"r": 2, "g": -1, "b": 0.5, "a": 1}, "ShardSpriteIndex": -4,
          "Unknown": true})");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->UnlockGalaxy, 12);
  EXPECT_EQ(c->StartUnix, ExoticConfig{}.StartUnix);  // absent keeps the built-in value
  EXPECT_EQ(c->StarCount(), static_cast<std::int32_t>(ExoticConfig::kMaxStars));
  EXPECT_FLOAT_EQ(c->MaxBlockPercent, 100);
  EXPECT_FLOAT_EQ(c->BlockColor.r, 1);
  EXPECT_FLOAT_EQ(c->BlockColor.g, 0);
  EXPECT_EQ(c->ShardSpriteIndex, 0);

  // A field of the wrong type rejects the whole text instead of keeping that field's default.
  for (const char* bad : {"", "[]", "{\"StarShards\": \"many\"}", "{\"UnlockGalaxy\": {}}", "not json"})
    EXPECT_FALSE(ParseExoticConfig(bad)) << bad;
}

TEST(ExoticConfigTest, AMissingFileKeepsTheBuiltInTuning) {
  const ExoticConfig c = LoadExoticConfig("/nonexistent/assets");
  EXPECT_EQ(c.StarShards, ExoticConfig{}.StarShards);
}

}  // namespace
}  // namespace orv::test
