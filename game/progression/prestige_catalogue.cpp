/*
 * Turns the prestige catalogue's JSON into a PrestigeConfig and maps effect ids to names and back.
 * Loading starts from the built-in values, parses into a copy and takes that over only if the
 * whole text reads well, so a bad file leaves no half-applied configuration. ShippedPrestigeConfig
 * adds the weapon upgrade sets and shares the result as an immutable object, cached for the last
 * directory asked for.
 */
#include "game/progression/prestige_catalogue.h"

#include <array>
#include <stdexcept>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/progression/weapon_meta/weapon_meta_catalogue.h"

namespace orv {
namespace {

constexpr const char* kOwner = "PrestigeConfig";

// The position in this list is the PrestigeEffectId's number, so the order must match the
// enumeration: "EnergyMax" stands at 4 and is cast to the effect numbered 4. A name put in the
// middle would shift the meaning of each one after it.
constexpr std::array<std::string_view, kPrestigeEffectCount> kEffectNames = {
    "CreditFlat",      "DamageFlat",       "CreditMult",    "DamageMult",    "EnergyMax",   "EnergyRegen",
    "MoveSpeed",       "SpecialBlockFreq", "StartingIncome", "GoldBlockValue", "EnergyBlockValue", "AttackSpeed",
    "GemFindChance",   "ComboBonus",       "WeaponSlots",   "OfflineCapHours", "OfflineIncomeMult"};

// Same rule for CurveShape: the position is the number, so "QuadraticBackLoaded" reads as 2.
constexpr std::array<std::string_view, 4> kShapeNames = {"Linear", "QuadraticFrontLoaded", "QuadraticBackLoaded",
                                                         "Exponential"};

// An enumeration written by name or number; an unknown name or an out-of-range number is an
// authoring error, so the whole file is refused rather than an upgrade silently changed.
template <std::size_t N>
std::int32_t ReadNamed(const Json& v, const std::array<std::string_view, N>& names, const char* what) {
  // Names match exactly, case included; "linear" is not "Linear" and throws.
  if (v.is_string()) {
    const auto s = v.get<std::string>();
    for (std::size_t i = 0; i < N; ++i)
      if (names[i] == s) return static_cast<std::int32_t>(i);
    throw std::invalid_argument(std::string("unknown ") + what + " \"" + s + "\"");
  }
  if (v.is_number_integer()) {
    // Checked at 64 bits before narrowing, so a large number cannot wrap into the valid range.
    // With the four shapes, 3 passes and 4 falls through to the throw below.
    const auto n = v.get<std::int64_t>();
    if (n >= 0 && n < static_cast<std::int64_t>(N)) return static_cast<std::int32_t>(n);
  }
  throw std::invalid_argument(std::string("a ") + what + " is a name or a number from 0 to " + std::to_string(N - 1));
}

// Throws on an entry that is not an object or has an unknown effect or shape; ReadPrestigeConfig
// catches it and refuses the whole text.
PrestigeConfig::UpgradeDef ReadUpgrade(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument("an upgrade is an object");
  PrestigeConfig::UpgradeDef d;
  ReadMember(j, "Name", d.Name);
  ReadMember(j, "Description", d.Description);
  // A missing Effect keeps the definition's default, but one that is present as null throws, being
  // neither a name nor a whole number.
  if (auto it = j.find("Effect"); it != j.end()) d.Effect = static_cast<PrestigeEffectId>(ReadNamed(*it, kEffectNames, "effect"));
  ReadMember(j, "MaxLevel", d.MaxLevel);
  ReadMember(j, "Uncapped", d.Uncapped);
  // A curve that is missing or not an object is passed over and the default curve stays.
  if (auto it = j.find("EffectCurve"); it != j.end() && it->is_object()) {
    if (auto s = it->find("Shape"); s != it->end()) d.EffectCurve.Shape = static_cast<CurveShape>(ReadNamed(*s, kShapeNames, "curve shape"));
    ReadMember(*it, "MinValue", d.EffectCurve.MinValue);
    ReadMember(*it, "MaxValue", d.EffectCurve.MaxValue);
  }
  ReadMember(j, "RevealCost", d.RevealCost);
  ReadMember(j, "LevelCosts", d.LevelCosts);
  return d;
}

}  // namespace

// An id outside the table gives an empty view, not an out-of-bounds read.
std::string_view PrestigeEffectName(PrestigeEffectId id) {
  const auto i = static_cast<std::int32_t>(id);
  return i >= 0 && i < kPrestigeEffectCount ? kEffectNames[static_cast<std::size_t>(i)] : std::string_view{};
}

std::optional<PrestigeEffectId> PrestigeEffectFromName(std::string_view name) {
  for (std::size_t i = 0; i < kEffectNames.size(); ++i)
    if (kEffectNames[i] == name) return static_cast<PrestigeEffectId>(i);
  return std::nullopt;
}

// Returns true only when cfg was replaced; on false it is untouched and the reason is logged.
// Callers can therefore pass a config that already holds their fallback values.
bool ReadPrestigeConfig(std::string_view text, PrestigeConfig& cfg) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) {
    log::Warn(kOwner, "The prestige catalogue is not a JSON object; keeping the built-in configuration.");
    return false;
  }
  // All reading goes into this copy, so an exception halfway, say at the third upgrade, leaves cfg
  // as it was.
  PrestigeConfig c = cfg;
  try {
    ReadMember(*j, "GainScaler", c.GainScaler);
    ReadMember(*j, "GainExponent", c.GainExponent);
    ReadMember(*j, "GainMultiplier", c.GainMultiplier);
    ReadMember(*j, "GainMinimum", c.GainMinimum);
    ReadMember(*j, "GeneralUpgradeBaseCost", c.GeneralUpgradeBaseCost);
    ReadMember(*j, "GeneralUpgradeCostGrowth", c.GeneralUpgradeCostGrowth);
    ReadMember(*j, "GeneralUpgradePerUpgradeGrowth", c.GeneralUpgradePerUpgradeGrowth);
    ReadMember(*j, "WeaponUpgradeBaseCost", c.WeaponUpgradeBaseCost);
    ReadMember(*j, "WeaponUpgradeCostGrowth", c.WeaponUpgradeCostGrowth);
    ReadMember(*j, "WeaponUpgradePerWeaponGrowth", c.WeaponUpgradePerWeaponGrowth);
    ReadMember(*j, "GeneralSummonBaseCost", c.GeneralSummonBaseCost);
    ReadMember(*j, "GeneralSummonCostGrowth", c.GeneralSummonCostGrowth);
    ReadMember(*j, "WeaponSummonBaseCost", c.WeaponSummonBaseCost);
    ReadMember(*j, "WeaponSummonCostGrowth", c.WeaponSummonCostGrowth);
    // A missing or null list keeps the upgrades already in the config, while an empty list removes
    // them all.
    if (auto it = j->find("GeneralUpgrades"); it != j->end() && !it->is_null()) {
      if (!it->is_array()) throw std::invalid_argument("GeneralUpgrades is a list");
      // The file's list replaces the earlier one; without the clear its entries would be appended
      // to it.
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
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn(kOwner, "No prestige catalogue at " + path + "; no general upgrades.");
    return cfg;
  }
  // The result can be ignored: on failure cfg still holds the built-in values, which are then
  // returned.
  ReadPrestigeConfig(*text, cfg);
  return cfg;
}

// Only one directory is remembered. Asking for another loads afresh and replaces the cached
// pointer, while holders of the earlier config keep it alive through their own.
std::shared_ptr<const PrestigeConfig> ShippedPrestigeConfig(const std::string& assets_dir) {
  static std::shared_ptr<const PrestigeConfig> shipped;
  static std::string dir;
  if (!shipped || dir != assets_dir) {
    PrestigeConfig cfg = LoadPrestigeConfig(assets_dir);
    // The weapon meta-upgrade sets ship in a catalogue of their own.
    LoadWeaponUpgradeSets(assets_dir, cfg);
    // Frozen as const only after the weapon sets are in, since the object is shared from here on.
    shipped = std::make_shared<const PrestigeConfig>(std::move(cfg));
    dir = assets_dir;
  }
  return shipped;
}

}  // namespace orv
