#pragma once
// The drone-mining settings the collection reads: laser regeneration and capacity, the tools' gem
// prices, omnium's cover costs and exchange rates, the offers' omnium and ore multipliers and the
// mine-level milestones. Read once from assets/drones/drone_mining.json; absent members keep the
// built-in values below.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/drones/drone_config.h"

namespace orv::drones {

enum class DroneMiningToolType : std::int32_t { Laser = 0, DrillMissile = 1, NovaBeam = 2 };
// "laser", "drill_missile", "nova_beam"; "unknown" otherwise.
std::string DroneToolId(DroneMiningToolType tool);

struct OmniumOreRate {
  SpaceOreType Ore = SpaceOreType::Regolith;
  std::int32_t CoverCost = 1;
  std::int32_t ExchangeOreIn = 1;
  std::int32_t ExchangeOmniumOut = 1;
};
ORV_RECORD(OmniumOreRate, Ore, CoverCost, ExchangeOreIn, ExchangeOmniumOut)

struct MineLevelMilestone {
  std::int32_t FromLevel = 2;
  std::int32_t ToLevel = 0;  // below 1: no upper bound
  std::int32_t Omnium = 10;
};
ORV_RECORD(MineLevelMilestone, FromLevel, ToLevel, Omnium)

// Depth -> mine level: the tier ends at MaxMineLevel (below 1: the open-ended last tier), and every
// level inside it spans DepthPerLevel rows.
struct MineLevelDepthTier {
  std::int32_t MaxMineLevel = 0;
  std::int32_t DepthPerLevel = 50;
};
ORV_RECORD(MineLevelDepthTier, MaxMineLevel, DepthPerLevel)

struct SpaceOreWeight {
  SpaceOreType OreType = SpaceOreType::Regolith;
  float Weight = 100.0f;
};
ORV_RECORD(SpaceOreWeight, OreType, Weight)

struct MineRarityLevel {
  std::int32_t MinMineLevel = 1;
  std::vector<SpaceOreWeight> OreWeights;
};
ORV_RECORD(MineRarityLevel, MinMineLevel, OreWeights)

struct MiningColor {
  float R = 1.0f, G = 1.0f, B = 1.0f, A = 1.0f;
};
ORV_RECORD(MiningColor, R, G, B, A)

// A block's look: `Sprite` names the generated block picture; an ore without one is never spawned.
struct SpaceOreConfig {
  SpaceOreType OreType = SpaceOreType::Regolith;
  std::string Sprite;
  bool IsCollectible = true;
  MiningColor ParticleColor;
  std::vector<std::string> HitSounds;
  float HitSoundVolume = 1.0f;
};
ORV_RECORD(SpaceOreConfig, OreType, Sprite, IsCollectible, ParticleColor, HitSounds, HitSoundVolume)

struct SpaceOreSprite {
  SpaceOreType OreType = SpaceOreType::Regolith;
  std::string Sprite;
};
ORV_RECORD(SpaceOreSprite, OreType, Sprite)

// Sounds borrowed from the main game: a weapon kind's fire clips or a block kind's break clips, by
// the kind's number; a VolumeScale of 0 or less mutes the entry.
struct BorrowedSoundEntry {
  std::int32_t BorrowFrom = 0;
  float VolumeScale = 1.0f;
};
ORV_RECORD(BorrowedSoundEntry, BorrowFrom, VolumeScale)
using ToolSoundEntry = BorrowedSoundEntry;   // BorrowFrom: a weapon kind
using BreakSoundEntry = BorrowedSoundEntry;  // BorrowFrom: a block kind

struct DroneMiningConfig {
  // The mining world.
  std::int32_t GridWidth = 9;
  std::int32_t VisibleRows = 9;
  std::int32_t BaselineRow = 8;  // 1-based row of the window whose mining scrolls the world
  float CellSize = 1.0f;
  float BlockScale = 1.09f;
  float EmptinessThreshold = 0.4f;
  std::vector<MineLevelDepthTier> DepthTiers;
  std::vector<MineRarityLevel> RarityLevels;
  std::int32_t StartingDrillMissileCount = 5;
  std::int32_t StartingNovaBeamCount = 5;
  std::int32_t DrillMissileDepth = 8;
  float DrillMissileCascadeInterval = 0.15f;
  std::int32_t NovaBeamRows = 5;
  float NovaBeamShotInterval = 0.06f;
  ToolSoundEntry LaserSound{0, 4.0f};
  ToolSoundEntry NovaSound{6, 1.0f};
  ToolSoundEntry DrillSound{2, 3.0f};
  float DrillMissilePitchStep = 0.035f;
  BreakSoundEntry RockBreakSound{0, 1.0f};
  BreakSoundEntry OreBreakSound{3, 1.0f};
  std::int32_t LaserAdRewardCount = 10;
  std::int32_t DrillMissileAdRewardCount = 1;
  std::int32_t NovaBeamAdRewardCount = 1;
  std::int32_t DailyLaserAdLimit = 6;
  std::int32_t DailyDrillMissileAdLimit = 6;
  std::int32_t DailyNovaBeamAdLimit = 6;
  std::int32_t AttackRangeCells = 3;
  float ShipScale = 1.0f;
  float CameraScrollSpeed = 3.0f;
  std::vector<SpaceOreConfig> OreConfigs;
  std::vector<SpaceOreSprite> OreIcons;
  float OmniumBlockChance = 0.015f;
  std::int32_t OmniumBlockMinAmount = 1;
  std::int32_t OmniumBlockMaxAmount = 5;
  float AutoMineShotInterval = 0.1f;
  float AutoMineSpeedMultiplier = 3.0f;

  std::int32_t LaserRegenIntervalMinutes = 5;
  std::int32_t MaxLaserCount = 30;
  std::int32_t StartingLaserCount = 30;
  std::vector<OmniumOreRate> OmniumRates{
      {SpaceOreType::Basalt, 1, 4, 1},   {SpaceOreType::Carbonite, 2, 2, 1}, {SpaceOreType::Ferrite, 4, 1, 1},
      {SpaceOreType::Aurium, 8, 1, 2},   {SpaceOreType::Viridium, 16, 1, 4}, {SpaceOreType::Pyronium, 24, 1, 6},
      {SpaceOreType::Lumite, 32, 1, 8}};
  std::int32_t ExchangeGemsPerOmnium = 10;
  std::int32_t OmniumSpriteIndex = 0;
  std::int32_t SmallOfferOreMultiplier = 2;
  std::int32_t LargeOfferOreMultiplier = 2;
  std::int32_t SmallOfferOmnium = 500;
  std::int32_t LargeOfferOmnium = 3000;
  std::int32_t SmallOfferGems = 300;
  std::int32_t LargeOfferGems = 1500;
  std::int32_t DrillMissileGemPrice = 50;
  std::int32_t NovaBeamGemPrice = 50;
  std::vector<MineLevelMilestone> Milestones{{2, 20, 10}, {21, 40, 25}, {41, 60, 35}, {61, 0, 45}};

  // The ore's rate, or null.
  const OmniumOreRate* GetOmniumRate(SpaceOreType ore) const;
  // Omnium per missing unit of the ore, at least 0; 0 without a rate.
  std::int32_t GetOmniumCoverCost(SpaceOreType ore) const;
  std::int32_t GetMilestoneOmnium(std::int32_t level) const;

  // The mining world's lookups; each takes the first matching entry in list order.
  const ToolSoundEntry* GetToolSound(DroneMiningToolType tool) const;
  const BreakSoundEntry& GetBreakSound(bool is_collectible) const;
  const SpaceOreConfig* GetOreConfig(SpaceOreType ore) const;
  // Empty when the ore has no block sprite or no icon.
  std::string GetOreSprite(SpaceOreType ore) const;
  std::string GetOreIcon(SpaceOreType ore) const;
  MiningColor GetOreParticleColor(SpaceOreType ore) const;
  bool IsOreCollectible(SpaceOreType ore) const;
  std::int32_t GetMaxMineLevel() const;
  // The last entry whose MinMineLevel <= level, else the first; null when there is none.
  const MineRarityLevel* GetRarityLevelForMineLevel(std::int32_t level) const;
  std::int32_t CalculateMineLevelFromDepth(std::int32_t depth) const;
  std::int32_t GetDepthForMineLevelStart(std::int32_t level) const;
  std::int32_t GetDepthPerLevelForMineLevel(std::int32_t level) const;
};
ORV_RECORD(DroneMiningConfig, GridWidth, VisibleRows, BaselineRow, CellSize, BlockScale, EmptinessThreshold,
           DepthTiers, RarityLevels, StartingDrillMissileCount, StartingNovaBeamCount, DrillMissileDepth,
           DrillMissileCascadeInterval, NovaBeamRows, NovaBeamShotInterval, LaserSound, NovaSound, DrillSound,
           DrillMissilePitchStep, RockBreakSound, OreBreakSound, LaserAdRewardCount, DrillMissileAdRewardCount,
           NovaBeamAdRewardCount, DailyLaserAdLimit, DailyDrillMissileAdLimit, DailyNovaBeamAdLimit,
           AttackRangeCells, ShipScale, CameraScrollSpeed, OreConfigs, OreIcons, OmniumBlockChance,
           OmniumBlockMinAmount, OmniumBlockMaxAmount, AutoMineShotInterval, AutoMineSpeedMultiplier,
           LaserRegenIntervalMinutes, MaxLaserCount, StartingLaserCount, OmniumRates,
           ExchangeGemsPerOmnium, OmniumSpriteIndex, SmallOfferOreMultiplier, LargeOfferOreMultiplier,
           SmallOfferOmnium, LargeOfferOmnium, SmallOfferGems, LargeOfferGems, DrillMissileGemPrice,
           NovaBeamGemPrice, Milestones)

// Holds authored values inside what the mining world can run with (a window of at least three
// rows, lists of at most 64 entries, finite non-negative weights, ...), so a hand-edited file
// cannot make generation loop forever or index outside the grid.
void NormaliseDroneMiningConfig(DroneMiningConfig& c);

// The file under `assets_dir` (assets/drones/drone_mining.json); missing or unreadable: logged,
// the built-in settings.
DroneMiningConfig LoadDroneMiningConfig(const std::string& assets_dir);

}  // namespace orv::drones
