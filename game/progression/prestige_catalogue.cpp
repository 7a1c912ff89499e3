#include "game/progression/prestige_catalogue.h"

#include <array>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/progression/weapon_meta/weapon_meta_catalogue.h"

namespace orv {
namespace {

constexpr const char* kOwner = "PrestigeConfig";

constexpr std::array<std::string_view, kPrestigeEffectCount> kEffectNames = {
    "CreditFlat",      "DamageFlat",       "CreditMult",    "DamageMult",    "EnergyMax",   "EnergyRegen",
    "MoveSpeed",       "SpecialBlockFreq", "StartingIncome", "GoldBlockValue", "EnergyBlockValue", "AttackSpeed",
    "GemFindChance",   "ComboBonus",       "WeaponSlots",   "OfflineCapHours", "OfflineIncomeMult"};

constexpr std::array<std::string_view, 4> kShapeNames = {"Linear", "QuadraticFrontLoaded", "QuadraticBackLoaded",
                                                         "Exponential"};

template <typename T>
void Field(const Json& j, const char* name, T& out) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return;
  ReadValue(*it, out);
}

// An enumeration written by name or number; an unknown name or an out-of-range number is an
// authoring error, so the whole file is refused rather than an upgrade silently changed.
template <std::size_t N>
std::int32_t ReadNamed(const Json& v, const std::array<std::string_view, N>& names, const char* what) {
  if (v.is_string()) {
    const auto s = v.get<std::string>();
    for (std::size_t i = 0; i < N; ++i)
      if (names[i] == s) return static_cast<std::int32_t>(i);
    throw std::invalid_argument(std::string("unknown ") + what + " \"" + s + "\"");
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n < static_cast<std::int64_t>(N)) return static_cast<std::int32_t>(n);
  }
  throw std::invalid_argument(std::string("a ") + what + " is a name or a number from 0 to " + std::to_string(N - 1));
}

PrestigeConfig::UpgradeDef ReadUpgrade(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument("an upgrade is an object");
  PrestigeConfig::UpgradeDef d;
  Field(j, "Name", d.Name);
  Field(j, "Description", d.Description);
  if (auto it = j.find("Effect"); it != j.end()) d.Effect = static_cast<PrestigeEffectId>(ReadNamed(*it, kEffectNames, "effect"));
  Field(j, "MaxLevel", d.MaxLevel);
  Field(j, "Uncapped", d.Uncapped);
  if (auto it = j.find("EffectCurve"); it != j.end() && it->is_object()) {
    if (auto s = it->find("Shape"); s != it->end()) d.EffectCurve.Shape = static_cast<CurveShape>(ReadNamed(*s, kShapeNames, "curve shape"));
    Field(*it, "MinValue", d.EffectCurve.MinValue);
    Field(*it, "MaxValue", d.EffectCurve.MaxValue);
  }
  Field(j, "RevealCost", d.RevealCost);
  Field(j, "LevelCosts", d.LevelCosts);
  return d;
}

}  // namespace

std::string_view PrestigeEffectName(PrestigeEffectId id) {
  const auto i = static_cast<std::int32_t>(id);
  return i >= 0 && i < kPrestigeEffectCount ? kEffectNames[static_cast<std::size_t>(i)] : std::string_view{};
}

std::optional<PrestigeEffectId> PrestigeEffectFromName(std::string_view name) {
  for (std::size_t i = 0; i < kEffectNames.size(); ++i)
    if (kEffectNames[i] == name) return static_cast<PrestigeEffectId>(i);
  return std::nullopt;
}

bool ReadPrestigeConfig(std::string_view text, PrestigeConfig& cfg) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) {
    log::Warn(kOwner, "The prestige catalogue is not a JSON object; keeping the built-in configuration.");
    return false;
  }
  PrestigeConfig c = cfg;
  try {
    Field(*j, "GainScaler", c.GainScaler);
    Field(*j, "GainExponent", c.GainExponent);
    Field(*j, "GainMultiplier", c.GainMultiplier);
    Field(*j, "GainMinimum", c.GainMinimum);
    Field(*j, "GeneralUpgradeBaseCost", c.GeneralUpgradeBaseCost);
    Field(*j, "GeneralUpgradeCostGrowth", c.GeneralUpgradeCostGrowth);
    Field(*j, "GeneralUpgradePerUpgradeGrowth", c.GeneralUpgradePerUpgradeGrowth);
    Field(*j, "WeaponUpgradeBaseCost", c.WeaponUpgradeBaseCost);
    Field(*j, "WeaponUpgradeCostGrowth", c.WeaponUpgradeCostGrowth);
    Field(*j, "WeaponUpgradePerWeaponGrowth", c.WeaponUpgradePerWeaponGrowth);
    Field(*j, "GeneralSummonBaseCost", c.GeneralSummonBaseCost);
    Field(*j, "GeneralSummonCostGrowth", c.GeneralSummonCostGrowth);
    Field(*j, "WeaponSummonBaseCost", c.WeaponSummonBaseCost);
    Field(*j, "WeaponSummonCostGrowth", c.WeaponSummonCostGrowth);
    if (auto it = j->find("GeneralUpgrades"); it != j->end() && !it->is_null()) {
      if (!it->is_array()) throw std::invalid_argument("GeneralUpgrades is a list");
      c.GeneralUpgrades.clear();
      for (const auto& u : *it) c.GeneralUpgrades.push_back(ReadUpgrade(u));
    }
  } catch (const std::exception& e) {
    log::Warn(kOwner, std::string("The prestige catalogue is unreadable, keeping the built-in configuration: ") + e.what());
    return false;
  }
  cfg = std::move(c);
  return true;
}

PrestigeConfig LoadPrestigeConfig(const std::string& assets_dir) {
  PrestigeConfig cfg;
  const std::string path = assets_dir + "/" + kPrestigeCataloguePath;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    log::Warn(kOwner, "No prestige catalogue at " + path + "; no general upgrades.");
    return cfg;
  }
  std::ostringstream text;
  text << in.rdbuf();
  ReadPrestigeConfig(text.str(), cfg);
  return cfg;
}

std::shared_ptr<const PrestigeConfig> ShippedPrestigeConfig(const std::string& assets_dir) {
  static std::shared_ptr<const PrestigeConfig> shipped;
  static std::string dir;
  if (!shipped || dir != assets_dir) {
    PrestigeConfig cfg = LoadPrestigeConfig(assets_dir);
    // The weapon meta-upgrade sets ship in a catalogue of their own.
    LoadWeaponUpgradeSets(assets_dir, cfg);
    shipped = std::make_shared<const PrestigeConfig>(std::move(cfg));
    dir = assets_dir;
  }
  return shipped;
}

}  // namespace orv
