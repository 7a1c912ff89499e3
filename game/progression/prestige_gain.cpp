/*
 * Computes the points a prestige pays and the prices of reveals and levels. The gain runs from
 * credits through a power curve and a minimum, then through the multipliers, and becomes an
 * integer at the end. Prices prefer a positive authored value and fall back to a growth formula.
 * Without a configuration the formulas run on built-in constants.
 */
#include "game/progression/prestige_gain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {
namespace {

// Zero, negative and NaN settings take the fallback, so the power in the gain never divides by
// zero.
double PositiveOr(double configured, double fallback) { return configured > 0.0 ? configured : fallback; }

const PrestigeConfig::UpgradeDef* GeneralDef(const PrestigeConfig* config, std::int32_t index) {
  if (!config || index < 0 || index >= static_cast<std::int32_t>(config->GeneralUpgrades.size())) return nullptr;
  return &config->GeneralUpgrades[static_cast<std::size_t>(index)];
}

// The first set naming the weapon wins. The pointer refers into the configuration's own list and
// lasts only as long as that list is unchanged.
const PrestigeConfig::WeaponUpgradeSet* WeaponSet(const PrestigeConfig* config, std::int32_t kind) {
  if (!config) return nullptr;
  for (const auto& set : config->WeaponUpgrades)
    if (set.Weapon == kind) return &set;
  return nullptr;
}

}  // namespace

double PrestigeGain::Base(double credits, const PrestigeConfig* config) {
  // Written as a negated test so that NaN credits also end here.
  if (!(credits > 0.0)) return 0.0;
  const double scaler = PositiveOr(config ? config->GainScaler : 0.0, 200.0);
  const double exponent = PositiveOr(config ? config->GainExponent : 0.0, 0.15);
  const double multiplier = PositiveOr(config ? config->GainMultiplier : 0.0, 10.0);
  // A configured minimum is taken as it stands, 0 or less included.
  const double minimum = config ? config->GainMinimum : 30;
  // With the defaults, 20,000,000 credits give 10 * 100000^0.15 = 56.2, floored to 56; 200 credits
  // give 10, which the minimum lifts to 30.
  double x = multiplier * std::pow(credits / scaler, exponent);
  x = (std::isnan(x) || x < 0.0) ? 0.0 : std::floor(x);
  return std::max(x, minimum);
}

std::int64_t PrestigeGain::Clamp(double g) {
  if (std::isnan(g) || g <= 0.0) return 0;
  // Tested before the cast, which would be undefined from 2^63 on.
  if (g >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(g);
}

std::int64_t PrestigeGain::Preview(double base_gain, double total_multiplier, float extra_multiplier) {
  // Truncation happens once, on the full product: 35 * 1.5 = 52.5 pays 52. An extra multiplier
  // below 1 cannot shrink the gain.
  return Clamp(base_gain * total_multiplier * static_cast<double>(std::max(extra_multiplier, 1.0f)));
}

std::int64_t PrestigeCosts::SummonGeneral(const PrestigeConfig* config, std::int32_t revealed) {
  if (!config) return PrestigeConfig::Geo(47, 1.12, revealed);
  // The number already revealed is also the index of the next definition, so it picks the authored
  // price here and is the exponent in the formula.
  if (const auto* def = GeneralDef(config, revealed); def && def->RevealCost > 0) return def->RevealCost;
  return PrestigeConfig::Geo(static_cast<double>(config->GeneralSummonBaseCost), config->GeneralSummonCostGrowth,
                             revealed);
}

// An unknown index reads as one level, which keeps the lower bound of the clamp in GeneralLevel
// from exceeding its upper one.
std::int32_t PrestigeCosts::GeneralMaxLevel(const PrestigeConfig* config, std::int32_t index) {
  const auto* def = GeneralDef(config, index);
  return def ? std::max(def->MaxLevel, 1) : 1;
}

std::int64_t PrestigeCosts::GeneralLevel(const PrestigeConfig* config, std::int32_t index, std::int32_t current_level) {
  index = std::max(index, 0);
  const auto* def = GeneralDef(config, index);
  const bool uncapped = def && def->Uncapped;
  // Widened so a level at the int limit cannot wrap the next step.
  std::int64_t step = static_cast<std::int64_t>(current_level) + 1;
  // The step is the level being bought. A capped upgrade at level 10 of 10 stays at step 10, so it
  // quotes its last level again rather than running past the table.
  step = uncapped ? std::max<std::int64_t>(step, 1) : std::clamp<std::int64_t>(step, 1, GeneralMaxLevel(config, index));
  // Uncapped steps have no upper clamp yet and must fit the 32-bit narrowing below.
  step = std::min<std::int64_t>(step, std::numeric_limits<std::int32_t>::max());
  const auto s = static_cast<std::int32_t>(step);
  if (!config) return PrestigeConfig::Geo2(39, 1.05, index, 1.28, s);
  if (def) {
    if (static_cast<std::size_t>(s) <= def->LevelCosts.size() && def->LevelCosts[static_cast<std::size_t>(s - 1)] > 0)
      return def->LevelCosts[static_cast<std::size_t>(s - 1)];
    if (uncapped) {
      // A result of 0 means the table gives no price for this level, for example an unset entry
      // inside it, and the formula takes over.
      const std::int64_t fitted = PrestigeConfig::FittedOverflowCost(def->LevelCosts, s);
      if (fitted > 0) return fitted;
    }
  }
  // The exponent is the bought level itself, so with the defaults the first level of the first
  // upgrade costs 39 * 1.28 = 49.92, rounded to 50.
  return PrestigeConfig::Geo2(static_cast<double>(config->GeneralUpgradeBaseCost),
                              config->GeneralUpgradePerUpgradeGrowth, index, config->GeneralUpgradeCostGrowth, s);
}

std::int64_t PrestigeCosts::SummonWeapon(const PrestigeConfig* config, std::int32_t revealed) {
  if (!config) return PrestigeConfig::Geo(93, 1.12, revealed);
  // The count indexes the fixed weapon order; past its end there is no set to look up and the
  // formula prices the reveal.
  if (revealed >= 0 && revealed < static_cast<std::int32_t>(kPrestigeWeaponOrder.size())) {
    const auto* set = WeaponSet(config, kPrestigeWeaponOrder[static_cast<std::size_t>(revealed)]);
    if (set && set->SummonCost > 0) return set->SummonCost;
  }
  return PrestigeConfig::Geo(static_cast<double>(config->WeaponSummonBaseCost), config->WeaponSummonCostGrowth,
                             revealed);
}

std::int64_t PrestigeCosts::WeaponBuy(const PrestigeConfig* config, std::int32_t kind, std::int32_t order_index,
                                      std::int32_t bought) {
  // Stops one short of the int limit so that bought + 1 cannot overflow.
  bought = std::clamp(bought, 0, std::numeric_limits<std::int32_t>::max() - 1);
  if (!config) return PrestigeConfig::Geo2(39, 1.05, order_index, 1.2, bought + 1);
  // The number bought is also the list position of the next upgrade, whose authored price wins
  // when positive.
  if (const auto* set = WeaponSet(config, kind);
      set && static_cast<std::size_t>(bought) < set->Upgrades.size() && set->Upgrades[static_cast<std::size_t>(bought)].Cost > 0)
    return set->Upgrades[static_cast<std::size_t>(bought)].Cost;
  return PrestigeConfig::Geo2(static_cast<double>(config->WeaponUpgradeBaseCost), config->WeaponUpgradePerWeaponGrowth,
                              order_index, config->WeaponUpgradeCostGrowth, bought + 1);
}

}  // namespace orv
