/*
 * Turns the JSON text of the weapon upgrade catalogue into upgrade sets. The small readers throw
 * on a badly authored value, and ReadWeaponUpgradeSets catches that in one place, logs it and
 * reports failure, so one bad entry rejects the whole catalogue. LoadWeaponUpgradeSets adds the
 * file reading in front of it.
 */
#include "game/progression/weapon_meta/weapon_meta_catalogue.h"

#include <array>
#include <span>
#include <stdexcept>

#include "engine/platform/json_record.h"
#include "engine/platform/log.h"
#include "game/seams/progression_hooks.h"
#include "game/state/records.h"

namespace orv {
namespace {

constexpr const char* kOwner = "WeaponUpgrades";

bool InRange(std::int32_t param) { return param >= 0 && param < kWeaponParamCount; }

// The position is the parameter id, so index 2 must be PelletCount in the enumeration too. Both
// name lookups rely on this order. A missing name at the end would still compile and leave an
// empty entry.
constexpr std::array<std::string_view, kWeaponParamCount> kParamNames = {
    "Damage",      "AttackSpeed",   "PelletCount",      "PiercePerPellet", "PierceCount",
    "Radius",      "ArmCount",      "ArmLength",        "BladeCount",      "BounceCount",
    "BranchDepth", "ShurikenCount", "ShurikenDistance", "PulseCount",      "CometCount",
    "SeekerCount", "SpinSpeed",     "NebulaReach",      "RayCount"};

// The ten revealable weapons lead the kinds' list.
constexpr std::span<const AttackKind> kSetKinds(kAllAttackKinds.data(), 10);

// Only the ten revealable weapons carry sets; any other kind is an authoring error.
std::int32_t ReadWeapon(const Json& v) {
  if (v.is_string()) {
    // Names must match exactly, including upper and lower case.
    const auto s = v.get<std::string>();
    for (const AttackKind k : kSetKinds)
      if (AttackKindName(k) == s) return static_cast<std::int32_t>(k);
    throw std::invalid_argument("unknown weapon \"" + s + "\"");
  }
  if (v.is_number_integer()) {
    // Read as 64 bits and compared before narrowing, so 4294967296 is refused instead of being cut
    // down to 0.
    const auto n = v.get<std::int64_t>();
    for (const AttackKind k : kSetKinds)
      if (static_cast<std::int64_t>(k) == n) return static_cast<std::int32_t>(n);
  }
  throw std::invalid_argument("a weapon is the name or number of one of the ten main weapons");
}

// A number is kept as written (an id outside the list is skipped when the overrides are made); a
// name must be one of the parameters.
std::int32_t ReadParam(const Json& v) {
  if (v.is_string()) {
    const auto s = v.get<std::string>();
    if (auto id = WeaponParamFromName(s)) return *id;
    throw std::invalid_argument("unknown weapon parameter \"" + s + "\"");
  }
  if (v.is_number_integer()) {
    std::int32_t n = 0;
    ReadValue(v, n);
    return n;
  }
  throw std::invalid_argument("a weapon parameter is a name or a number");
}

PrestigeConfig::WeaponUpgradeSet ReadSet(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument("a weapon upgrade set is an object");
  PrestigeConfig::WeaponUpgradeSet set;
  if (auto it = j.find("Weapon"); it != j.end()) set.Weapon = ReadWeapon(*it);
  else throw std::invalid_argument("a weapon upgrade set names its weapon");
  ReadMember(j, "SummonCost", set.SummonCost);
  // A missing or null list gives a set without upgrades; any other value that is not a list is an
  // error.
  if (auto it = j.find("Upgrades"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) throw std::invalid_argument("Upgrades is a list");
    for (const auto& u : *it) {
      if (!u.is_object()) throw std::invalid_argument("a weapon upgrade is an object");
      PrestigeConfig::WeaponUpgradeDef d;
      ReadMember(u, "Name", d.Name);
      ReadMember(u, "Description", d.Description);
      if (auto p = u.find("Param"); p != u.end()) d.Param = ReadParam(*p);
      ReadMember(u, "Value", d.Value);
      ReadMember(u, "Cost", d.Cost);
      // The file order is kept because it is the purchase order: a bought count of 2 means the
      // first two entries.
      set.Upgrades.push_back(std::move(d));
    }
  }
  return set;
}

}  // namespace

std::string_view WeaponParamName(std::int32_t param) {
  // The views point at string literals, so they stay valid for the whole run. An id of 2 gives
  // "PelletCount", and -1 gives an empty view.
  return InRange(param) ? kParamNames[static_cast<std::size_t>(param)] : std::string_view{};
}

std::optional<std::int32_t> WeaponParamFromName(std::string_view name) {
  for (std::size_t i = 0; i < kParamNames.size(); ++i)
    if (kParamNames[i] == name) return static_cast<std::int32_t>(i);
  return std::nullopt;
}

bool ReadWeaponUpgradeSets(std::string_view text, std::vector<PrestigeConfig::WeaponUpgradeSet>& out) {
  const auto j = ParseJson(text);
  if (!j || !j->is_object()) {
    log::Warn(kOwner, "The weapon upgrade catalogue is not a JSON object; no weapon meta-upgrades.");
    return false;
  }
  // Sets are gathered here and moved to the caller at the end, so an error in the fifth set does
  // not leave the first four behind.
  std::vector<PrestigeConfig::WeaponUpgradeSet> sets;
  try {
    auto it = j->find("WeaponUpgrades");
    if (it == j->end() || !it->is_array()) throw std::invalid_argument("WeaponUpgrades is a list");
    for (const auto& s : *it) sets.push_back(ReadSet(s));
  } catch (const std::exception& e) {
    // Catching the base exception type covers the readers' own errors and other standard
    // exceptions raised while values are read.
    log::Warn(kOwner, std::string("The weapon upgrade catalogue is unreadable: ") + e.what());
    return false;
  }
  out = std::move(sets);
  return true;
}

bool LoadWeaponUpgradeSets(const std::string& assets_dir, PrestigeConfig& cfg) {
  const std::string path = assets_dir + "/" + kWeaponUpgradeCataloguePath;
  const auto text = ReadTextFile(path);
  if (!text) {
    log::Warn(kOwner, "No weapon upgrade catalogue at " + path + "; no weapon meta-upgrades.");
    return false;
  }
  // Success replaces the sets already in the configuration; nothing is appended to them.
  return ReadWeaponUpgradeSets(*text, cfg.WeaponUpgrades);
}

}  // namespace orv
