/*
 * Turns a step, level, planet or galaxy into costs, damage, health and multipliers, using tuning
 * values held in statics. Those start at the built-in numbers; Configure copies a loaded config
 * over them, and the override methods then change single values, so they must come after Configure
 * or be overwritten by it. The formulas read the statics on every call and cache nothing, so a
 * change shows in the next result. Steps, levels, planets and galaxies count from 1, and lower
 * values are treated as the first.
 */
#include "game/state/balance.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"

namespace orv {
namespace {

// After the first entry each is six times the one before, and TableOrContinue carries that ratio
// on past the end.
const std::vector<double> kTierBaseCost = {10,         100,         600,          3600,          21600,
                                           129600,     777600,      4665600,      27993600,      167961600,
                                           1007769600, 6046617600,  36279705600,  217678233600,  1306069401600};
// Each entry is a tenth of the cost at the same step.
const std::vector<double> kTierBaseDamage = {1,         10,         60,          360,          2160,
                                             12960,     77760,      466560,      2799360,      16796160,
                                             100776960, 604661760,  3627970560,  21767823360,  130606940160};
const std::vector<float> kTierRate = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const std::vector<std::int32_t> kRadius = {20, 22, 24, 28, 32, 38, 44, 52, 60};
// Each entry is the growth over the planet before. The first is a placeholder for planet 1, which
// PlanetHpMult answers with 1 without reading the table.
const std::vector<double> kPlanetHpMult = {1, 11.1963, 7.4666, 2.58, 2.5, 2.42, 2.34, 2.26, 2.18, 2.1};
const std::vector<double> kCoreToEdge = {11.29, 5.86, 3.7, 3.3};
const std::vector<std::int32_t> kMilestones = {10,  25,  45,  70,  100, 135, 175, 220,  270,  325,  385,  450, 520,
                                               595, 675, 760, 855, 955, 1065, 1185, 1315, 1460, 1620, 1800, 2000};

// Planets up to this index are multiplied step by step; beyond it the constant tail factor is
// raised to the remaining count, so a corrupt planet index cannot stall the game.
constexpr std::int32_t kStepwiseHpPlanets = 10000;

// The table must not be empty, since the clamp would then have its upper bound below its lower;
// callers test for that first. With nine radii, planet 12 asks for index 11 and gets the last, 60.
template <typename T>
T ClampedEntry(const std::vector<T>& table, std::int64_t index) {
  index = std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(table.size()) - 1);
  return table[static_cast<std::size_t>(index)];
}

// Replaces the start of `table` by `remote`; the result is as long as the longer of the two.
void OverlayPrefix(std::vector<double>& table, const std::vector<double>& remote) {
  if (remote.empty()) return;
  // Grows but never shrinks: two remote values over a table of fifteen change the first two and
  // keep thirteen.
  if (table.size() < remote.size()) table.resize(remote.size());
  std::copy(remote.begin(), remote.end(), table.begin());
}

}  // namespace

BalanceConfig::BalanceConfig()
    : TierBaseCost(kTierBaseCost),
      TierBaseDamage(kTierBaseDamage),
      TierRateMultiplier{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
      RadiusByPlanet(kRadius),
      PlanetHpMultByPlanet(kPlanetHpMult),
      CoreToEdgeHpRatioByPlanet(kCoreToEdge),
      MilestoneLevels(kMilestones) {}

ORV_RECORD(BalanceConfig, TierBaseCost, LevelCostGrowth, TierBaseDamage, TierRateMultiplier, ReferenceAttackSpeed,
           PlanetCostBase, PlanetCostGrowth, RadiusByPlanet, PlanetHpBase, PlanetHpMultByPlanet, PlanetHpMultTail,
           CoreToEdgeHpRatioByPlanet, MilestoneLevels, MilestoneTailStep, MilestoneEveryFactor, GalaxyHealthMultBase,
           GalaxyIncomeMultBase, GalaxyUnlockPlanet, RunStartRampGalaxy, RunStartRampBlocks)

std::optional<BalanceConfig> ReadBalanceConfig(std::string_view text) { return FromJsonText<BalanceConfig>(text); }

// Does not fail: a missing or unreadable file logs a warning and gives a default config. Nothing
// takes effect until the result is passed to Configure.
BalanceConfig LoadBalanceConfig(const std::string& assets_dir) {
  const std::string path = assets_dir + "/run/balance.json";
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn("Balance", "No balance asset at " + path + "; using the built-in values.");
    return {};
  }
  auto cfg = ReadBalanceConfig(*text);
  if (!cfg) {
    log::Warn("Balance", "Balance asset " + path + " unreadable; using the built-in values.");
    return {};
  }
  return *cfg;
}

double Balance::LevelCostGrowth = 1.1;
std::vector<double> Balance::TierBaseCostTable = kTierBaseCost;
std::vector<double> Balance::TierBaseDamageTable = kTierBaseDamage;
std::vector<float> Balance::TierRateMultiplierTable = kTierRate;
double Balance::ReferenceAttackSpeed = 2;
double Balance::PlanetCostBase = 1;
double Balance::PlanetCostGrowth = 1.08;
std::vector<std::int32_t> Balance::RadiusTable = kRadius;
double Balance::PlanetHpBase = 10986;
std::vector<double> Balance::PlanetHpMultTable = kPlanetHpMult;
double Balance::PlanetHpMultTail = 2.1;
std::vector<double> Balance::CoreToEdgeTable = kCoreToEdge;
std::vector<std::int32_t> Balance::MilestoneTable = kMilestones;
std::int32_t Balance::MilestoneTailStep = 0;
double Balance::MilestoneEveryFactor = 2;
double Balance::GalaxyHealthMultBase = 10;
double Balance::GalaxyIncomeMultBase = 5;
std::int32_t Balance::GalaxyUnlockPlanet = 10;
std::int32_t Balance::RunStartRampGalaxy = 10;
std::int32_t Balance::RunStartRampBlocks = 20;

// Repeats the initial values above, so a changed default has to be edited in both places. It also
// undoes remote and ramp overrides.
void Balance::ResetToDefaults() {
  LevelCostGrowth = 1.1;
  TierBaseCostTable = kTierBaseCost;
  TierBaseDamageTable = kTierBaseDamage;
  TierRateMultiplierTable = kTierRate;
  ReferenceAttackSpeed = 2;
  PlanetCostBase = 1;
  PlanetCostGrowth = 1.08;
  RadiusTable = kRadius;
  PlanetHpBase = 10986;
  PlanetHpMultTable = kPlanetHpMult;
  PlanetHpMultTail = 2.1;
  CoreToEdgeTable = kCoreToEdge;
  MilestoneTable = kMilestones;
  MilestoneTailStep = 0;
  MilestoneEveryFactor = 2;
  GalaxyHealthMultBase = 10;
  GalaxyIncomeMultBase = 5;
  GalaxyUnlockPlanet = 10;
  RunStartRampGalaxy = 10;
  RunStartRampBlocks = 20;
}

// A null config changes nothing. Single numbers are copied as they are, while an empty table
// leaves the current one in place, which need not be the built-in one.
void Balance::Configure(const BalanceConfig* cfg) {
  if (!cfg) return;
  LevelCostGrowth = cfg->LevelCostGrowth;
  ReferenceAttackSpeed = cfg->ReferenceAttackSpeed;
  PlanetCostBase = cfg->PlanetCostBase;
  PlanetCostGrowth = cfg->PlanetCostGrowth;
  PlanetHpBase = cfg->PlanetHpBase;
  PlanetHpMultTail = cfg->PlanetHpMultTail;
  MilestoneTailStep = cfg->MilestoneTailStep;
  MilestoneEveryFactor = cfg->MilestoneEveryFactor;
  GalaxyHealthMultBase = cfg->GalaxyHealthMultBase;
  GalaxyIncomeMultBase = cfg->GalaxyIncomeMultBase;
  GalaxyUnlockPlanet = cfg->GalaxyUnlockPlanet;
  RunStartRampGalaxy = cfg->RunStartRampGalaxy;
  RunStartRampBlocks = cfg->RunStartRampBlocks;
  if (!cfg->MilestoneLevels.empty()) {
    MilestoneTable = cfg->MilestoneLevels;
    std::int32_t prev = 0;
    // Forces the levels to rise strictly, since MilestonesReached stops at the first level above
    // the one asked for. A list of 10, 10, 5 becomes 10, 11, 12.
    for (auto& level : MilestoneTable) {
      if (level <= prev) level = prev + 1;
      prev = level;
    }
  }
  if (!cfg->RadiusByPlanet.empty()) RadiusTable = cfg->RadiusByPlanet;
  if (!cfg->PlanetHpMultByPlanet.empty()) PlanetHpMultTable = cfg->PlanetHpMultByPlanet;
  if (!cfg->CoreToEdgeHpRatioByPlanet.empty()) CoreToEdgeTable = cfg->CoreToEdgeHpRatioByPlanet;
  if (!cfg->TierBaseCost.empty()) TierBaseCostTable = cfg->TierBaseCost;
  if (!cfg->TierBaseDamage.empty()) TierBaseDamageTable = cfg->TierBaseDamage;
  if (!cfg->TierRateMultiplier.empty()) TierRateMultiplierTable = cfg->TierRateMultiplier;
}

void Balance::ApplyRemoteOverrides(const std::vector<double>& tier_base_cost, const std::vector<double>& tier_base_damage,
                                   double level_cost_growth) {
  OverlayPrefix(TierBaseCostTable, tier_base_cost);
  OverlayPrefix(TierBaseDamageTable, tier_base_damage);
  // Zero or a negative growth means no override.
  if (level_cost_growth > 0) LevelCostGrowth = level_cost_growth;
}

void Balance::ApplyRunStartRampOverrides(std::optional<std::int32_t> galaxy, std::optional<std::int32_t> blocks) {
  if (galaxy) RunStartRampGalaxy = *galaxy;
  if (blocks) RunStartRampBlocks = *blocks;
}

// Past the end the table continues by the ratio of its last two entries. Step 16 of the built-in
// costs is index 15, one past the end, giving 1306069401600 times 6.
double Balance::TableOrContinue(const std::vector<double>& table, std::int32_t index, double fallback) {
  if (table.empty()) return fallback;
  if (index < 0) index = 0;
  const auto n = static_cast<std::int64_t>(table.size());
  if (index < n) return table[static_cast<std::size_t>(index)];
  const double last = table.back();
  if (n == 1) return last;
  const double prev = table[table.size() - 2];
  // A flat or falling end, or one that would divide by zero, repeats the last value.
  if (prev <= 0 || last <= prev) return last;
  const double v = last * std::pow(last / prev, static_cast<double>(index - n + 1));
  // The cap keeps an overflowing power finite.
  if (!std::isfinite(v) || v > 1e300) return 1e300;
  return v;
}

double Balance::TierBaseCost(std::int32_t step) {
  return TableOrContinue(TierBaseCostTable, step <= 0 ? 0 : step - 1, 10);
}

double Balance::TierBaseDamage(std::int32_t step) {
  return TableOrContinue(TierBaseDamageTable, step <= 0 ? 0 : step - 1, 1);
}

// Step 1, level 3 on planet 2 with the built-in values is 10 x 1.21 x 1.08 = 13.068, so 13.
// Rounding down happens once, after all factors, and the result is at least 1.
BigDouble Balance::LevelCost(std::int32_t step, std::int32_t level, std::int32_t planet) {
  const double base = TierBaseCost(std::max(step, 1));
  const std::int32_t l = std::max(level, 1);
  BigDouble cost = BigDouble(base) * BigDouble(LevelCostGrowth).Pow(static_cast<double>(l) - 1.0) * PlanetCostMult(planet);
  cost = cost.Floor();
  if (cost < BigDouble(1)) cost = BigDouble(1);
  return cost;
}

BigDouble Balance::UnlockCost(std::int32_t step, std::int32_t planet) { return LevelCost(step, 1, planet); }

// Damage grows linearly with level and jumps at milestones. Step 2 at level 25 has passed two, so
// it is 10 x 25 x 4 = 1000 before the player's multiplier.
double Balance::WeaponDamage(std::int32_t step, std::int32_t level, double player_damage_mult) {
  const std::int32_t l = std::max(level, 1);
  return TierBaseDamage(std::max(step, 1)) * static_cast<double>(l) * MilestoneMult(l) * player_damage_mult;
}

float Balance::TierRateMultiplier(std::int32_t step) {
  if (TierRateMultiplierTable.empty()) return 1.0f;
  return ClampedEntry(TierRateMultiplierTable, static_cast<std::int64_t>(step) - 1);
}

// Counts a milestone as reached at its exact level. The index of the first higher entry is itself
// the count.
std::int32_t Balance::MilestonesReached(std::int32_t level) {
  if (level < 1) return 0;
  for (std::size_t i = 0; i < MilestoneTable.size(); ++i)
    if (MilestoneTable[i] > level) return static_cast<std::int32_t>(i);
  auto count = static_cast<std::int32_t>(MilestoneTable.size());
  // Beyond the table, each full tail step adds one; a step of 0 ends the milestones at the table.
  // With a step of 250, level 2600 adds two to the table's 25.
  if (MilestoneTailStep >= 1) {
    const std::int64_t last = MilestoneTable.empty() ? 0 : MilestoneTable.back();
    count += static_cast<std::int32_t>((static_cast<std::int64_t>(level) - last) / MilestoneTailStep);
  }
  return count;
}

double Balance::MilestoneMult(std::int32_t level) {
  return std::pow(MilestoneEveryFactor, static_cast<double>(MilestonesReached(level)));
}

// The index is ignored because MilestoneMult raises a single factor to the count reached.
double Balance::MilestoneFactorAt(std::int32_t) { return MilestoneEveryFactor; }

// The index counts from 0, and a result of 0 means there is no such milestone. With a tail step of
// 250, index 26 gives 2000 + 250 x 2 = 2500.
std::int32_t Balance::MilestoneLevelAt(std::int32_t index) {
  if (index < 0) return 0;
  const auto n = static_cast<std::int64_t>(MilestoneTable.size());
  if (index < n) return MilestoneTable[static_cast<std::size_t>(index)];
  if (MilestoneTailStep < 1) return 0;
  std::int64_t v = n == 0 ? static_cast<std::int64_t>(MilestoneTailStep) * (index + 1)
                          : MilestoneTable.back() + static_cast<std::int64_t>(MilestoneTailStep) * (index - n + 1);
  return static_cast<std::int32_t>(std::min<std::int64_t>(v, 2147483647));
}

// The count reached is also the index of the next milestone: level 30 has passed two, so index 2
// gives 45.
std::int32_t Balance::NextMilestoneLevel(std::int32_t level) { return MilestoneLevelAt(MilestonesReached(level)); }

float Balance::MilestoneProgress01(std::int32_t level) {
  if (level <= 0) return 0.0f;
  const std::int32_t r = MilestonesReached(level);
  const std::int32_t prev = r > 0 ? MilestoneLevelAt(r - 1) : 0;
  const std::int32_t next = MilestoneLevelAt(r);
  // Past the last milestone the next level is 0, which lands here as full progress. Otherwise
  // level 30 lies between 25 and 45 and gives 0.25.
  if (prev >= next) return 1.0f;
  const float p = static_cast<float>(level - prev) / static_cast<float>(next - prev);
  return std::clamp(p, 0.0f, 1.0f);
}

std::int32_t Balance::RadiusForPlanet(std::int32_t planet) {
  if (RadiusTable.empty()) return 20;
  return std::max(1, ClampedEntry(RadiusTable, static_cast<std::int64_t>(planet) - 1));
}

double Balance::PlanetHpMult(std::int32_t planet) {
  if (planet < 2) return 1;
  const auto i = static_cast<std::size_t>(planet - 1);
  // Zero or negative entries fall through to the tail, so they cannot wipe out a planet's health.
  if (i < PlanetHpMultTable.size() && PlanetHpMultTable[i] > 0) return PlanetHpMultTable[i];
  return PlanetHpMultTail > 0 ? PlanetHpMultTail : 1;
}

// The product of all growth factors up to this planet: planet 3 has 10986 x 11.1963 x 7.4666,
// about 918411. Planet 1 and below get the base alone.
BigDouble Balance::PlanetTotalHp(std::int32_t planet) {
  BigDouble hp(PlanetHpBase);
  const std::int32_t stepwise = std::min(planet, kStepwiseHpPlanets);
  for (std::int32_t k = 2; k <= stepwise; ++k) hp *= BigDouble(PlanetHpMult(k));
  if (planet > stepwise) hp *= BigDouble(PlanetHpMult(planet)).Pow(static_cast<double>(planet - stepwise));
  return hp;
}

double Balance::CoreToEdgeHpRatio(std::int32_t planet) {
  if (CoreToEdgeTable.empty()) return 3.3;
  return std::max(1.0, ClampedEntry(CoreToEdgeTable, static_cast<std::int64_t>(planet) - 1));
}

// Planet 1 pays the base, and planet 3 pays it times 1.08 squared, 1.1664.
BigDouble Balance::PlanetCostMult(std::int32_t planet) {
  const double exponent = planet < 2 ? 0.0 : static_cast<double>(planet) - 1.0;
  return BigDouble(PlanetCostBase) * BigDouble(PlanetCostGrowth).Pow(exponent);
}

double Balance::GalaxyHealthMult(std::int32_t galaxy) {
  if (galaxy < 2) return 1;
  return std::pow(GalaxyHealthMultBase, static_cast<double>(galaxy) - 1.0);
}

double Balance::GalaxyIncomeMult(std::int32_t galaxy) {
  if (galaxy < 2) return 1;
  return std::pow(GalaxyIncomeMultBase, static_cast<double>(galaxy) - 1.0);
}

// A result of 1 means no ramp. Otherwise the share cancels the health growth since the ramp
// galaxy: with the defaults galaxy 12 gives 0.01, which times its health multiplier equals that of
// galaxy 10. The floor keeps the share above zero for very high galaxies.
double Balance::RunStartRampFirstShare(std::int32_t galaxy, std::int32_t planet) {
  const std::int32_t r = std::max(RunStartRampGalaxy, 1);
  if (planet != 1 || galaxy <= r || RunStartRampBlocks < 2 || !(GalaxyHealthMultBase > 1)) return 1;
  return std::max(std::pow(GalaxyHealthMultBase, static_cast<double>(r) - static_cast<double>(galaxy)), 1e-300);
}

}  // namespace orv
