#pragma once
// The prestige configuration (tuning asset) with its built-in defaults, the effect curves and the
// cost formulas shared by the general upgrades and the weapon meta-upgrades. Plain data and pure
// functions: no player state is read here.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

enum class CurveShape : std::int32_t {
  Linear = 0,
  QuadraticFrontLoaded = 1,
  QuadraticBackLoaded = 2,
  Exponential = 3,
};

struct PrestigeCurveParams {
  CurveShape Shape = CurveShape::Linear;
  double MinValue = 0.0;  // the value at level 1
  double MaxValue = 0.0;  // the value at the last level
};

enum class PrestigeEffectId : std::int32_t {
  CreditFlat = 0,
  DamageFlat = 1,
  CreditMult = 2,
  DamageMult = 3,
  EnergyMax = 4,
  EnergyRegen = 5,
  MoveSpeed = 6,
  SpecialBlockFreq = 7,
  StartingIncome = 8,
  GoldBlockValue = 9,
  EnergyBlockValue = 10,
  AttackSpeed = 11,
  GemFindChance = 12,
  ComboBonus = 13,
  WeaponSlots = 14,
  OfflineCapHours = 15,
  OfflineIncomeMult = 16,
};
inline constexpr std::int32_t kPrestigeEffectCount = 17;

// Multiplicative effects start at 1 and multiply; every other id starts at 0 and adds.
bool IsMultiplicativeEffect(std::int32_t id);

struct PrestigeCurve {
  static double Value(const PrestigeCurveParams& c, std::int32_t level, std::int32_t max_level);
  // Past the last level the final step is continued (ratio for exponential, difference otherwise).
  static double ValueUncapped(const PrestigeCurveParams& c, std::int32_t level, std::int32_t max_level);
};

struct PrestigeConfig {
  struct UpgradeDef {
    std::string Name;
    std::string Description;
    PrestigeEffectId Effect = PrestigeEffectId::CreditFlat;
    std::int32_t MaxLevel = 10;
    bool Uncapped = false;
    PrestigeCurveParams EffectCurve;
    std::int64_t RevealCost = 0;          // 0 or less: the formula applies
    std::vector<std::int64_t> LevelCosts; // level n at n - 1; 0 or less or missing: the formula

    double EffectAt(std::int32_t level) const;
    std::int64_t OverflowLevelCost(std::int32_t level) const;
  };

  struct WeaponUpgradeDef {
    std::string Name;
    std::string Description;
    std::int32_t Param = 0;  // a weapon parameter id
    float Value = 0.0f;
    std::int64_t Cost = 0;   // 0 or less: the formula applies
  };

  struct WeaponUpgradeSet {
    std::int32_t Weapon = 0;  // attack kind
    std::int64_t SummonCost = 0;
    std::vector<WeaponUpgradeDef> Upgrades;
  };

  double GainScaler = 200.0;
  double GainExponent = 0.15;
  double GainMultiplier = 10.0;
  std::int32_t GainMinimum = 30;
  std::int64_t GeneralUpgradeBaseCost = 39;
  double GeneralUpgradeCostGrowth = 1.28;
  double GeneralUpgradePerUpgradeGrowth = 1.05;
  std::int64_t WeaponUpgradeBaseCost = 39;
  double WeaponUpgradeCostGrowth = 1.2;
  double WeaponUpgradePerWeaponGrowth = 1.05;
  std::int64_t GeneralSummonBaseCost = 47;
  double GeneralSummonCostGrowth = 1.12;
  std::int64_t WeaponSummonBaseCost = 93;
  double WeaponSummonCostGrowth = 1.12;
  std::vector<UpgradeDef> GeneralUpgrades;
  std::vector<WeaponUpgradeSet> WeaponUpgrades;

  // Cost formulas. Results are whole prices: beyond the signed 64-bit range they saturate, and a
  // price below 2 reads 1.
  static std::int64_t Geo(double base, double growth, std::int32_t steps);
  static std::int64_t Geo2(double base, double track_growth, std::int32_t track_index, double step_growth,
                           std::int32_t step);
  // Rounds to ever coarser powers of ten while the error stays within 5 % (at least 10).
  static std::int64_t RoundCost(double c);
  // The price of a level past an authored table, continuing the table's fitted growth; 0 when the
  // table cannot be extended.
  static std::int64_t FittedOverflowCost(const std::vector<std::int64_t>& costs, std::int32_t level);
};

// The fixed reveal order of the weapon meta-upgrades, by attack kind.
inline constexpr std::array<std::int32_t, 10> kPrestigeWeaponOrder = {0, 1, 2, 3, 4, 5, 6, 7, 11, 10};
std::int32_t WeaponOrderIndexOf(std::int32_t kind);

// Float-to-integer conversions of prices and counts: half to even, NaN reads 0, out-of-range values
// clamp to the type's limits.
std::int64_t RoundHalfEvenToInt64(double v);
std::int32_t RoundHalfEvenToInt32(double v);

}  // namespace orv
