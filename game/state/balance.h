#pragma once
// The main game's economy and difficulty curves: weapon tier costs and damage, level cost growth,
// weapon milestones (stars), planet HP, radius and cost scaling, galaxy multipliers and the
// run-start ramp of a new galaxy. Pure functions of their arguments and the static values, which
// start with the built-in defaults, take the configuration asset at each run build and then the
// remote overrides.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/bignum.h"

namespace orv {

// The configuration asset; its constructor defaults equal the built-in values, except that its
// rate table has 15 entries.
struct BalanceConfig {
  std::vector<double> TierBaseCost;
  double LevelCostGrowth = 1.1;
  std::vector<double> TierBaseDamage;
  std::vector<float> TierRateMultiplier;
  double ReferenceAttackSpeed = 2;
  double PlanetCostBase = 1;
  double PlanetCostGrowth = 1.08;
  std::vector<std::int32_t> RadiusByPlanet;
  double PlanetHpBase = 10986;
  std::vector<double> PlanetHpMultByPlanet;
  double PlanetHpMultTail = 2.1;
  std::vector<double> CoreToEdgeHpRatioByPlanet;
  std::vector<std::int32_t> MilestoneLevels;
  std::int32_t MilestoneTailStep = 0;
  double MilestoneEveryFactor = 2;
  double GalaxyHealthMultBase = 10;
  double GalaxyIncomeMultBase = 5;
  std::int32_t GalaxyUnlockPlanet = 10;
  std::int32_t RunStartRampGalaxy = 10;
  std::int32_t RunStartRampBlocks = 20;

  BalanceConfig();
};

// The shipped balance asset under `assets_dir` (run/balance.json): members absent from the file
// keep the constructor defaults; a file that is missing or unreadable gives the defaults alone.
BalanceConfig LoadBalanceConfig(const std::string& assets_dir);
// The same from the file's text; nullopt when it is not a balance object of the right types.
std::optional<BalanceConfig> ReadBalanceConfig(std::string_view text);

class Balance {
 public:
  static double LevelCostGrowth;
  static std::vector<double> TierBaseCostTable;
  static std::vector<double> TierBaseDamageTable;
  static std::vector<float> TierRateMultiplierTable;
  static double ReferenceAttackSpeed;
  static double PlanetCostBase;
  static double PlanetCostGrowth;
  static std::vector<std::int32_t> RadiusTable;
  static double PlanetHpBase;
  static std::vector<double> PlanetHpMultTable;
  static double PlanetHpMultTail;
  static std::vector<double> CoreToEdgeTable;
  static std::vector<std::int32_t> MilestoneTable;
  static std::int32_t MilestoneTailStep;
  static double MilestoneEveryFactor;
  static double GalaxyHealthMultBase;
  static double GalaxyIncomeMultBase;
  static std::int32_t GalaxyUnlockPlanet;
  static std::int32_t RunStartRampGalaxy;
  static std::int32_t RunStartRampBlocks;

  // Puts every static value back to the built-in defaults.
  static void ResetToDefaults();

  static void Configure(const BalanceConfig* cfg);
  static void ApplyRemoteOverrides(const std::vector<double>& tier_base_cost, const std::vector<double>& tier_base_damage,
                                   double level_cost_growth);
  static void ApplyRunStartRampOverrides(std::optional<std::int32_t> galaxy, std::optional<std::int32_t> blocks);

  static double TierBaseCost(std::int32_t step);
  static double TierBaseDamage(std::int32_t step);
  static BigDouble LevelCost(std::int32_t step, std::int32_t level, std::int32_t planet);
  static BigDouble UnlockCost(std::int32_t step, std::int32_t planet);
  static double WeaponDamage(std::int32_t step, std::int32_t level, double player_damage_mult);
  static float TierRateMultiplier(std::int32_t step);

  static std::int32_t MilestonesReached(std::int32_t level);
  static double MilestoneMult(std::int32_t level);
  static double MilestoneFactorAt(std::int32_t index);
  static std::int32_t MilestoneLevelAt(std::int32_t index);
  static std::int32_t NextMilestoneLevel(std::int32_t level);
  static float MilestoneProgress01(std::int32_t level);

  static std::int32_t RadiusForPlanet(std::int32_t planet);
  static double PlanetHpMult(std::int32_t planet);
  static BigDouble PlanetTotalHp(std::int32_t planet);
  static double CoreToEdgeHpRatio(std::int32_t planet);
  static BigDouble PlanetCostMult(std::int32_t planet);
  static double GalaxyHealthMult(std::int32_t galaxy);
  static double GalaxyIncomeMult(std::int32_t galaxy);
  static double RunStartRampFirstShare(std::int32_t galaxy, std::int32_t planet);

  // A table entry, continued geometrically beyond the end (capped at 1e300).
  static double TableOrContinue(const std::vector<double>& table, std::int32_t index, double fallback);
};

}  // namespace orv
