#pragma once
// The tuning of the supernova layer: when it opens, the dark-matter curve and its floors, the two
// pack multipliers, the five general upgrades, the supernova weapons' unlock prices and their shared
// upgrade ladder with each weapon's pattern of parameter steps. Plain data and pure queries; the
// built-in defaults are those of the shipped game. Remote numbers merge into a copy, never into the
// assigned configuration.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/progression/prestige_config.h"
#include "game/state/records.h"

namespace orv {

enum class SupernovaEffectId : std::int32_t {
  PrestigeGainMult = 0,
  WeaponSlots = 1,
  WeaponDamageMult = 2,     // damage of the supernova weapons
  AllWeaponDamageMult = 3,
  FleetDamageMult = 4,      // drones and satellites
};
inline constexpr std::int32_t kSupernovaEffectCount = 5;
// The name of an effect id, used in localisation keys ("PrestigeGainMult" ...); empty outside 0..4.
std::string SupernovaEffectName(SupernovaEffectId id);
// The analytics upgrade id of an effect ("prestige_gain_mult" ...); empty outside 0..4.
std::string SupernovaEffectUpgradeId(SupernovaEffectId id);

struct SupernovaConfig {
  struct UpgradeDef {
    std::string Name;
    std::string Description;
    SupernovaEffectId Effect = SupernovaEffectId::PrestigeGainMult;
    std::int32_t MaxLevel = 5;
    bool Uncapped = false;
    std::vector<double> LevelEffects;  // the total effect at level 1, 2, ...
    PrestigeCurveParams EffectCurve{CurveShape::Linear, 0, 0};
    std::vector<std::int64_t> LevelCosts;  // the price of level 1, 2, ...

    double EffectAt(std::int32_t level) const;
    std::int64_t CostOfLevel(std::int32_t level) const;
  };

  struct WeaponPatternStep {
    std::int32_t Param = 0;  // a WeaponParamId
    float Value = 0;
  };

  struct WeaponSet {
    AttackKind Weapon = AttackKind::BlackHole;
    std::vector<WeaponPatternStep> Pattern;
  };

  struct RemoteNumbers {
    std::map<SupernovaEffectId, std::vector<std::int64_t>> UpgradeCosts;
    std::optional<std::vector<std::int64_t>> WeaponUnlockCosts;
    std::optional<std::vector<std::int64_t>> WeaponUpgradeCosts;
    std::optional<std::vector<double>> PrestigeGainMultValues;
    std::optional<double> GainMultiplier, GainScaler, GainRoot;

    bool IsEmpty() const;
    // The parts present, for the remote hub's log line.
    std::string Summary() const;
  };

  SupernovaConfig();

  std::string Name = "SupernovaConfig";
  std::int32_t UnlockGalaxy = 15;
  double GainScaler = 25800;
  double GainRoot = 2.3;
  double GainMultiplier = 100;
  std::int64_t MinGain = 1;
  std::int64_t FirstSupernovaMinGain = 100;
  double PackMultiplier = 2;
  double EpicPackMultiplier = 3;
  std::int32_t DarkMatterSpriteIndex = 16;  // the icon set's dark-matter glyph
  std::vector<UpgradeDef> GeneralUpgrades;
  std::vector<std::int64_t> WeaponUnlockCosts{20, 350, 6500, 65000, 600000};
  float NewWeaponDamage = 1.8f;
  float NewWeaponAttackSpeed = 1.0f;
  std::vector<std::int64_t> WeaponUpgradeCosts{300, 900, 2000, 7500, 30000, 120000};
  std::vector<float> WeaponUpgradeDamage{2.4f, 5.6f, 13, 32, 75, 178};
  std::vector<float> WeaponUpgradeAttackSpeed{1, 1, 1, 1, 1, 1};
  std::vector<WeaponSet> Weapons;

  const WeaponSet* WeaponSetOf(AttackKind kind) const;
  std::int64_t WeaponUnlockCost(std::int32_t already_unlocked) const;
  std::int32_t WeaponUpgradeCount() const { return static_cast<std::int32_t>(WeaponUpgradeCosts.size()); }
  float WeaponUpgradeDamageAt(std::int32_t bought) const { return StepValue(WeaponUpgradeDamage, bought); }
  float WeaponUpgradeAttackSpeedAt(std::int32_t bought) const { return StepValue(WeaponUpgradeAttackSpeed, bought); }
  static float StepValue(const std::vector<float>& steps, std::int32_t bought);

  SupernovaConfig WithRemoteNumbers(const RemoteNumbers& remote) const;

  // A remote list replaces only the leading entries and never changes a table's length.
  template <typename T>
  static void OverridePrefix(std::vector<T>& build, const std::optional<std::vector<T>>& remote) {
    if (!remote) return;
    const std::size_t n = std::min(build.size(), remote->size());
    for (std::size_t i = 0; i < n; ++i) build[i] = (*remote)[i];
  }

  // A weapon's six steps from two parameters with three values each, alternating a, b, a, b, a, b.
  static std::vector<WeaponPatternStep> AlternatingPattern(std::int32_t a, std::array<float, 3> a_values,
                                                           std::int32_t b, std::array<float, 3> b_values);
};

}  // namespace orv
