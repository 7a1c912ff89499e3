/*
 * Fills in the default supernova tuning and answers price and effect queries from it. The
 * constructor writes the upgrade and weapon tables, and the const queries read them, bending
 * out-of-range levels and counts to a usable entry rather than failing. Prices never come out
 * below 1, so a gap in a table cannot make something free. Remote numbers go into a copy, and the
 * same queries then work on that copy.
 */
#include "game/supernova/supernova_config.h"

#include <algorithm>

#include "game/seams/progression_hooks.h"

namespace orv {

namespace {
// Indexed by the numeric value of SupernovaEffectId, as is kUpgradeIds, so both must keep the
// enum's order.
constexpr std::array<const char*, kSupernovaEffectCount> kEffectNames = {
    "PrestigeGainMult", "WeaponSlots", "WeaponDamageMult", "AllWeaponDamageMult", "FleetDamageMult"};
constexpr std::array<const char*, kSupernovaEffectCount> kUpgradeIds = {
    "prestige_gain_mult", "weapon_slots", "supernova_weapon_damage", "all_weapon_damage", "fleet_multiplier"};

bool InRange(SupernovaEffectId id) {
  const auto v = static_cast<std::int32_t>(id);
  return v >= 0 && v < kSupernovaEffectCount;
}

// Leaves Uncapped and EffectCurve at their defaults, so an upgrade built here is capped at
// max_level.
SupernovaConfig::UpgradeDef Def(std::string name, std::string desc, SupernovaEffectId effect, std::int32_t max_level,
                                std::vector<double> effects, std::vector<std::int64_t> costs) {
  SupernovaConfig::UpgradeDef d;
  d.Name = std::move(name);
  d.Description = std::move(desc);
  d.Effect = effect;
  d.MaxLevel = max_level;
  d.LevelEffects = std::move(effects);
  d.LevelCosts = std::move(costs);
  return d;
}

constexpr auto P(WeaponParamId id) { return static_cast<std::int32_t>(id); }
}  // namespace

std::string SupernovaEffectName(SupernovaEffectId id) {
  return InRange(id) ? kEffectNames[static_cast<std::size_t>(id)] : "";
}

std::string SupernovaEffectUpgradeId(SupernovaEffectId id) {
  return InRange(id) ? kUpgradeIds[static_cast<std::size_t>(id)] : "";
}

// The upgrades are not in enum order: Fleet Multiplier (4) comes before Supernova Weapon Damage
// (2). Find one by its Effect, not by using the id as an index. Each has as many effects and costs
// as its MaxLevel, so the defaults never need the curve.
SupernovaConfig::SupernovaConfig() {
  using E = SupernovaEffectId;
  GeneralUpgrades = {
      Def("PP Multiplier", "Multiplies all Prestige Points earned.", E::PrestigeGainMult, 5, {3, 6, 12, 24, 48},
          {50, 600, 13000, 130000, 1200000}),
      Def("Weapon Slot", "Adds an extra weapon slot. Kept through every Supernova.", E::WeaponSlots, 5,
          {1, 2, 3, 4, 5}, {30, 500, 10500, 105000, 950000}),
      Def("All Weapon Damage", "Multiplies the damage of every weapon.", E::AllWeaponDamageMult, 8,
          {2, 4, 8, 16, 32, 64, 128, 256}, {225, 550, 4500, 20000, 60000, 220000, 450000, 1800000}),
      Def("Fleet Multiplier", "Multiplies the damage of drones and satellites.", E::FleetDamageMult, 5,
          {2, 4, 8, 16, 32}, {150, 450, 8500, 85000, 750000}),
      Def("Supernova Weapon Damage", "Multiplies the damage of Supernova weapons.", E::WeaponDamageMult, 6,
          {1.5, 2, 3, 4, 6, 8}, {180, 400, 3000, 15000, 45000, 170000}),
  };
  using W = WeaponParamId;
  Weapons = {
      {AttackKind::BlackHole, AlternatingPattern(P(W::Radius), {5, 6, 7}, P(W::PulseCount), {8, 10, 12})},
      {AttackKind::Starfall, AlternatingPattern(P(W::CometCount), {7, 9, 12}, P(W::Radius), {3, 4, 5})},
      {AttackKind::VoidSeekers, AlternatingPattern(P(W::SeekerCount), {4, 6, 8}, P(W::Radius), {3, 4, 5})},
      {AttackKind::Quasar, AlternatingPattern(P(W::RayCount), {6, 7, 8}, P(W::SpinSpeed), {70, 85, 100})},
      {AttackKind::Nebula, AlternatingPattern(P(W::Radius), {4, 5, 6}, P(W::NebulaReach), {11, 14, 18})},
  };
}

std::vector<SupernovaConfig::WeaponPatternStep> SupernovaConfig::AlternatingPattern(std::int32_t a,
                                                                                     std::array<float, 3> a_values,
                                                                                     std::int32_t b,
                                                                                     std::array<float, 3> b_values) {
  std::vector<WeaponPatternStep> steps;
  // Halving i walks both value arrays in step. For BlackHole this gives Radius 5, PulseCount 8,
  // Radius 6, PulseCount 10, Radius 7, PulseCount 12.
  for (std::size_t i = 0; i < 6; ++i)
    steps.push_back(i % 2 == 0 ? WeaponPatternStep{a, a_values[i / 2]} : WeaponPatternStep{b, b_values[i / 2]});
  return steps;
}

// Level 0 or less reads as level 1, and a capped upgrade stops at its maximum: PP Multiplier at
// level 9 gives the level 5 value, 48.
double SupernovaConfig::UpgradeDef::EffectAt(std::int32_t level) const {
  const std::int32_t max_level = std::max(1, MaxLevel);
  level = std::max(1, level);
  if (!Uncapped) level = std::min(level, max_level);
  // A listed value wins over the curve, which serves only levels past the end of the list.
  if (static_cast<std::int64_t>(LevelEffects.size()) >= level) return LevelEffects[static_cast<std::size_t>(level - 1)];
  return Uncapped ? PrestigeCurve::ValueUncapped(EffectCurve, level, max_level)
                  : PrestigeCurve::Value(EffectCurve, level, max_level);
}

// MaxLevel is not applied here, so a level past the maximum still gets a price.
std::int64_t SupernovaConfig::UpgradeDef::CostOfLevel(std::int32_t level) const {
  level = std::max(1, level);
  const auto n = static_cast<std::int64_t>(LevelCosts.size());
  // A zero or negative entry counts as not set and falls through to the fitted price.
  if (n >= level && LevelCosts[static_cast<std::size_t>(level - 1)] > 0) return LevelCosts[static_cast<std::size_t>(level - 1)];
  const std::int64_t fitted = PrestigeConfig::FittedOverflowCost(LevelCosts, level);
  if (fitted > 0) return fitted;
  // With no fitted price, the nearest positive entry at or below the level is used: {50, 0, 0} at
  // level 3 steps back to 50. An empty list skips the loop and costs 1.
  for (std::int64_t i = std::min<std::int64_t>(level, n) - 1; i >= 0; --i)
    if (LevelCosts[static_cast<std::size_t>(i)] > 0) return LevelCosts[static_cast<std::size_t>(i)];
  return 1;
}

// The pointer refers into Weapons, so it lasts only while this config lives and that vector is
// unchanged. Null means the weapon has no set.
const SupernovaConfig::WeaponSet* SupernovaConfig::WeaponSetOf(AttackKind kind) const {
  for (const auto& w : Weapons)
    if (w.Weapon == kind) return &w;
  return nullptr;
}

// The count already unlocked is the index of the next price: 0 gives 20, 2 gives 6500, and 5 or
// more stays at 600000.
std::int64_t SupernovaConfig::WeaponUnlockCost(std::int32_t already_unlocked) const {
  if (WeaponUnlockCosts.empty()) return 1;
  const auto last = static_cast<std::int32_t>(WeaponUnlockCosts.size()) - 1;
  const std::int32_t i = std::clamp(already_unlocked, 0, last);
  return std::max<std::int64_t>(1, WeaponUnlockCosts[static_cast<std::size_t>(i)]);
}

// Counts from one and does not accumulate: with the default damage steps, 3 bought gives 13 and 9
// gives the last, 178. Nothing bought, an empty list or a non-positive step gives the neutral 1.
float SupernovaConfig::StepValue(const std::vector<float>& steps, std::int32_t bought) {
  if (steps.empty() || bought <= 0) return 1;
  const float v = steps[static_cast<std::size_t>(std::min<std::int64_t>(bought, static_cast<std::int64_t>(steps.size())) - 1)];
  return v > 0 ? v : 1;
}

// An optional list that is present but empty still counts as content, though merging it changes
// nothing.
bool SupernovaConfig::RemoteNumbers::IsEmpty() const {
  return UpgradeCosts.empty() && !WeaponUnlockCosts && !WeaponUpgradeCosts && !PrestigeGainMultValues &&
         !GainMultiplier && !GainScaler && !GainRoot;
}

std::string SupernovaConfig::RemoteNumbers::Summary() const {
  std::vector<std::string> parts;
  for (const auto& [id, costs] : UpgradeCosts) parts.push_back(SupernovaEffectName(id) + " prices");
  if (WeaponUnlockCosts) parts.emplace_back("weapon unlock prices");
  if (WeaponUpgradeCosts) parts.emplace_back("weapon upgrade prices");
  if (PrestigeGainMultValues) parts.emplace_back("PP Multiplier values");
  if (GainMultiplier) parts.emplace_back("curve multiplier");
  if (GainScaler) parts.emplace_back("curve scaler");
  if (GainRoot) parts.emplace_back("curve root");
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

SupernovaConfig SupernovaConfig::WithRemoteNumbers(const RemoteNumbers& remote) const {
  SupernovaConfig copy = *this;
  copy.Name = Name + " (RemoteOverride)";
  for (auto& def : copy.GeneralUpgrades) {
    // Matched by effect, so table order is irrelevant. Remote prices {40, 500} for PP Multiplier
    // leave 13000, 130000 and 1200000 in place.
    if (auto it = remote.UpgradeCosts.find(def.Effect); it != remote.UpgradeCosts.end())
      OverridePrefix(def.LevelCosts, std::optional<std::vector<std::int64_t>>(it->second));
    // This is the only upgrade whose effect values can be changed remotely; the others take prices
    // only.
    if (def.Effect == SupernovaEffectId::PrestigeGainMult) OverridePrefix(def.LevelEffects, remote.PrestigeGainMultValues);
  }
  OverridePrefix(copy.WeaponUnlockCosts, remote.WeaponUnlockCosts);
  OverridePrefix(copy.WeaponUpgradeCosts, remote.WeaponUpgradeCosts);
  if (remote.GainMultiplier) copy.GainMultiplier = *remote.GainMultiplier;
  if (remote.GainScaler) copy.GainScaler = *remote.GainScaler;
  if (remote.GainRoot) copy.GainRoot = *remote.GainRoot;
  return copy;
}

}  // namespace orv
