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

struct DroneMiningConfig {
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
};
ORV_RECORD(DroneMiningConfig, LaserRegenIntervalMinutes, MaxLaserCount, StartingLaserCount, OmniumRates,
           ExchangeGemsPerOmnium, OmniumSpriteIndex, SmallOfferOreMultiplier, LargeOfferOreMultiplier,
           SmallOfferOmnium, LargeOfferOmnium, SmallOfferGems, LargeOfferGems, DrillMissileGemPrice,
           NovaBeamGemPrice, Milestones)

// The file under `assets_dir` (assets/drones/drone_mining.json); missing or unreadable: logged,
// the built-in settings.
DroneMiningConfig LoadDroneMiningConfig(const std::string& assets_dir);

}  // namespace orv::drones
