// The drone-mining settings' lookups and the bounds of an authored file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/drones/drone_mining_config.h"
#include "game/localization/localization.h"

namespace orv::drones {
namespace {

// Checks the mining settings in three states: built in code, left at their defaults, and loaded
// from JSON. The first tests fill a config by hand and query its depth, rarity and cost lookups.
// The last two go through LoadDroneMiningConfig, once with out-of-range values in a temporary
// directory and once with the game's own assets. The lookups answer odd input with a bounded value
// or a null pointer.
TEST(DroneMiningConfigTest, DepthTiersTurnDepthIntoMineLevels) {
  DroneMiningConfig c;
  c.DepthTiers = {{10, 50}, {0, 100}};
  // Ten levels of 50 cover depths 0 to 499, then each level spans 100. Depth 499 gives 499 / 50 +
  // 1 = 10, and the largest int gives (2147483647 - 500) / 100 + 11 = 21474842. A negative depth
  // counts as level 1.
  struct Case { int depth, level; } cases[] = {{-5, 1}, {0, 1}, {49, 1}, {50, 2}, {450, 10}, {499, 10},
                                                {500, 11}, {599, 11}, {600, 12}, {2147483647, 21474842}};
  for (auto [depth, level] : cases) EXPECT_EQ(c.CalculateMineLevelFromDepth(depth), level) << depth;
  struct Start { int level, depth, span; } starts[] = {{0, 0, 50}, {1, 0, 50}, {2, 50, 50}, {10, 450, 50},
                                                       {11, 500, 100}, {12, 600, 100}};
  for (auto [level, depth, span] : starts) {
    EXPECT_EQ(c.GetDepthForMineLevelStart(level), depth) << level;
    EXPECT_EQ(c.GetDepthPerLevelForMineLevel(level), span) << level;
  }
  // Past the last bounded tier the level stays at the one after it.
  c.DepthTiers = {{3, 10}};
  EXPECT_EQ(c.CalculateMineLevelFromDepth(29), 3);
  EXPECT_EQ(c.CalculateMineLevelFromDepth(1000), 4);
  // Level 9 lies beyond the three levels this tier covers, so it takes the span of the last tier.
  EXPECT_EQ(c.GetDepthPerLevelForMineLevel(9), 10);
}

TEST(DroneMiningConfigTest, DefaultsKnowOneLevelAndNoRarity) {
  const DroneMiningConfig c;
  EXPECT_EQ(c.CalculateMineLevelFromDepth(5000), 1);
  EXPECT_EQ(c.GetDepthForMineLevelStart(7), 0);
  EXPECT_EQ(c.GetDepthPerLevelForMineLevel(7), 0);
  EXPECT_EQ(c.GetRarityLevelForMineLevel(3), nullptr);
  EXPECT_EQ(c.GetMaxMineLevel(), 1);
  struct Case { int level, omnium; } milestones[] = {{1, 0}, {2, 10}, {20, 10}, {21, 25}, {60, 35}, {500, 45}};
  for (auto [level, omnium] : milestones) EXPECT_EQ(c.GetMilestoneOmnium(level), omnium) << level;
  EXPECT_EQ(c.GetOmniumCoverCost(SpaceOreType::Regolith), 0);
  EXPECT_TRUE(c.IsOreCollectible(SpaceOreType::Basalt));
  EXPECT_EQ(c.GetOreParticleColor(SpaceOreType::Basalt).A, 1.0f);
  EXPECT_EQ(c.GetToolSound(static_cast<DroneMiningToolType>(7)), nullptr);
  EXPECT_EQ(c.GetBreakSound(true).BorrowFrom, 3);
}

TEST(DroneMiningConfigTest, RarityLevelsAreTakenInListOrder) {
  DroneMiningConfig c;
  c.RarityLevels = {{5, {}}, {10, {}}, {3, {}}};
  EXPECT_EQ(c.GetRarityLevelForMineLevel(0), &c.RarityLevels[0]);  // none qualifies: the first
  EXPECT_EQ(c.GetRarityLevelForMineLevel(4), &c.RarityLevels[2]);
  EXPECT_EQ(c.GetRarityLevelForMineLevel(12), &c.RarityLevels[2]);  // the later, lower entry wins
  // The maximum is the highest MinMineLevel in the list, not that of its last entry.
  EXPECT_EQ(c.GetMaxMineLevel(), 10);
  c.OmniumRates[0].CoverCost = -4;
  EXPECT_EQ(c.GetOmniumCoverCost(c.OmniumRates[0].Ore), 0);
}

TEST(DroneMiningConfigTest, AnAuthoredFileIsBoundedOnLoad) {
  const auto dir = std::filesystem::temp_directory_path() / ("mining_cfg_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "drones");
  // The unnamed stream is destroyed at the end of this statement, so the JSON is flushed and
  // closed before the loader reads it.
  std::ofstream(dir / "drones" / "drone_mining.json")
      << R"({"GridWidth": 100000, "VisibleRows": -3, "BaselineRow": 40, "EmptinessThreshold": 7.5,
            "DrillMissileDepth": 0, "RarityLevels": [{"MinMineLevel": 1, "OreWeights": [{"OreType": "Basalt", "Weight": -9}]}]})";
  const DroneMiningConfig c = LoadDroneMiningConfig(dir.string());
  std::filesystem::remove_all(dir);
  EXPECT_EQ(c.GridWidth, 32);
  EXPECT_EQ(c.VisibleRows, 3);
  EXPECT_EQ(c.BaselineRow, 3);
  EXPECT_EQ(c.EmptinessThreshold, 1.0f);
  EXPECT_EQ(c.DrillMissileDepth, 1);
  // The entry stays in the list with its weight raised to zero. Using at() makes a dropped entry
  // throw instead of reading past the end.
  EXPECT_EQ(c.RarityLevels.at(0).OreWeights.at(0).Weight, 0.0f);
}

TEST(DroneMiningConfigTest, TheShippedWorldCanMineEveryOre) {
  const DroneMiningConfig c = LoadDroneMiningConfig(Loc::AssetDir());
  ASSERT_FALSE(c.RarityLevels.empty());
  for (const MineRarityLevel& r : c.RarityLevels) EXPECT_FALSE(r.OreWeights.empty()) << r.MinMineLevel;
  for (int i = 0; i < kSpaceOreCount; ++i) {
    const auto ore = static_cast<SpaceOreType>(i);
    EXPECT_FALSE(c.GetOreSprite(ore).empty()) << i;
    // Regolith needs a block sprite but no icon, as the shipped settings make it uncollectible.
    if (ore != SpaceOreType::Regolith) {
      EXPECT_FALSE(c.GetOreIcon(ore).empty()) << i;
    }
  }
  EXPECT_FALSE(c.IsOreCollectible(SpaceOreType::Regolith));
  EXPECT_GT(c.CalculateMineLevelFromDepth(2000), 10);
}

}  // namespace
}  // namespace orv::drones
