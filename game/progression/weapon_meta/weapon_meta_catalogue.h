#pragma once
// The authored weapon meta-upgrade sets (assets/progression/weapon_upgrades.json): for each of
// the ten main weapons its reveal price and its upgrades in purchase order. Weapons and
// parameters are written by name ("ScatterBurst", "PelletCount") or by number. A file that
// cannot be read leaves the configuration without sets (no weapon meta-upgrades) and logs why.
// The shipped prestige configuration (ShippedPrestigeConfig) carries these sets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/progression/prestige_config.h"

namespace orv {

inline constexpr const char* kWeaponUpgradeCataloguePath = "progression/weapon_upgrades.json";

// The sets of `text` into `out`; false (and `out` unchanged) when the text is not a readable
// catalogue.
bool ReadWeaponUpgradeSets(std::string_view text, std::vector<PrestigeConfig::WeaponUpgradeSet>& out);
// The shipped sets under `assets_dir` into `cfg.WeaponUpgrades`; false when the file is missing or
// unreadable (the configuration keeps what it had).
bool LoadWeaponUpgradeSets(const std::string& assets_dir, PrestigeConfig& cfg);

// "PelletCount" for WeaponParamId::PelletCount; empty outside the enumeration.
std::string_view WeaponParamName(std::int32_t param);
std::optional<std::int32_t> WeaponParamFromName(std::string_view name);

}  // namespace orv
