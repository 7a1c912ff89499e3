#pragma once
// The authored prestige tuning: gain constants, price formulas and the general upgrades, read
// from assets/progression/prestige_upgrades.json at start. Effects and curve shapes are written
// by name ("CreditMult", "Exponential") or by number. A file that cannot be read keeps the
// built-in configuration (no upgrades) and logs why.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/progression/prestige_config.h"

namespace orv {

inline constexpr const char* kPrestigeCataloguePath = "progression/prestige_upgrades.json";

// The effect's enumeration name ("CreditMult"); the localisation keys of the upgrade rows use it.
std::string_view PrestigeEffectName(PrestigeEffectId id);
std::optional<PrestigeEffectId> PrestigeEffectFromName(std::string_view name);

// Reads the catalogue over `cfg`; false (and `cfg` unchanged) when the text is not a readable
// catalogue.
bool ReadPrestigeConfig(std::string_view text, PrestigeConfig& cfg);
// The shipped catalogue under `assets_dir`, or the built-in configuration when it is missing.
PrestigeConfig LoadPrestigeConfig(const std::string& assets_dir);
// The shipped catalogue, read once per process and kept for its lifetime, so the configuration
// the prestige system points at never goes away with a run.
std::shared_ptr<const PrestigeConfig> ShippedPrestigeConfig(const std::string& assets_dir);

}  // namespace orv
