/*
 * Maps the game's integer kinds to the stable text ids that analytics events carry. The table
 * lookups go through Pick, where a value's position in the table is its number, while ad
 * placements take their name from the ads service. WeaponLevels works differently: it packs a
 * whole set of weapon levels into one comma-separated string whose positions are set by
 * WeaponOrder. Nothing here keeps changing state, so the calls can come in any order.
 */
#include "game/analytics/analytics_ids.h"

#include <algorithm>
#include <map>

#include "services/ads/rewarded_ads.h"

namespace orv {
namespace {

// N is deduced from the array, so the bound follows the table when an entry is appended. Inserting
// or reordering entries would shift the ids of existing values; a retired or unassigned number
// keeps its place with nullptr.
template <std::size_t N>
std::string Pick(const char* const (&table)[N], std::int32_t v) {
  // Both range tests must come before table[v] is read. A null entry has to be caught as well,
  // since a std::string cannot be built from a null pointer.
  if (v < 0 || static_cast<std::size_t>(v) >= N || !table[v]) return "unknown";
  return table[v];
}

}  // namespace

// Gives the position of each kind in the WeaponLevels string. It skips 8 and 9, the two null
// entries of the Weapon table, so kind 10 sits at index 8. Changing the order changes the meaning
// of the strings already reported.
const std::int32_t AnalyticsIds::WeaponOrder[20] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};

// The name the ad network gets, the modes' placements with it.
std::string AnalyticsIds::AdPlacement(std::int32_t t) { return ads::RewardedTypeName(static_cast<ads::RewardedType>(t)); }

// Kinds 8 and 9 have no name and give "unknown"; the two nullptr entries keep "tree_lightning" at
// 10.
std::string AnalyticsIds::Weapon(std::int32_t v) {
  static const char* const k[] = {"basic",          "rotating_star", "drill_lance",    "mortar",      "orbiting_saw",
                                  "chain_arc",      "scatter_burst", "shockwave_nova", nullptr,       nullptr,
                                  "tree_lightning", "shuriken",      "black_hole",     "starfall",    "void_seekers",
                                  "quasar",         "nebula",        "photon_cascade", "solar_scythe", "gravity_claw",
                                  "ion_cage",       "prism_lattice"};
  return Pick(k, v);
}

std::string AnalyticsIds::SupernovaUpgrade(std::int32_t v) {
  static const char* const k[] = {"prestige_gain_mult", "weapon_slots", "supernova_weapon_damage", "all_weapon_damage",
                                  "fleet_multiplier"};
  return Pick(k, v);
}

std::string AnalyticsIds::Skill(std::int32_t v) {
  static const char* const k[] = {"base_damage",       "stacking_damage", "move_speed",
                                  "revenue_proc",      "systemic_override", "income_multiplier",
                                  "capital_yield",     "special_block_gen", "special_block_amp"};
  return Pick(k, v);
}

// The gaps at 12 and 13 keep "weapon_slots" at 14 and the offline upgrades at 15 and 16.
std::string AnalyticsIds::PrestigeUpgrade(std::int32_t v) {
  static const char* const k[] = {"credit_flat",       "damage_flat",        "credit_mult",  "damage_mult",
                                  "energy_max",        "energy_regen",       "move_speed",   "special_block_freq",
                                  "starting_income",   "gold_block_value",   "energy_block_value", "attack_speed",
                                  nullptr,             nullptr,              "weapon_slots", "offline_cap_hours",
                                  "offline_income_mult"};
  return Pick(k, v);
}

std::string AnalyticsIds::Chest(std::int32_t v) {
  static const char* const k[] = {"small", "large", "tournament"};
  return Pick(k, v);
}

std::string AnalyticsIds::ItemType(std::int32_t v) {
  static const char* const k[] = {"hull", "reactor", "thruster"};
  return Pick(k, v);
}

std::string AnalyticsIds::Rarity(std::int32_t v) {
  static const char* const k[] = {"common", "rare", "epic", "legendary", "ultimate"};
  return Pick(k, v);
}

std::string AnalyticsIds::DroneTool(std::int32_t v) {
  static const char* const k[] = {"laser", "drill_missile", "nova_beam"};
  return Pick(k, v);
}

// Ore numbers start at 1, so 0 gives "unknown" and 8 gives "omnium".
std::string AnalyticsIds::Ore(std::int32_t v) {
  static const char* const k[] = {nullptr, "basalt", "carbonite", "ferrite", "aurium", "viridium", "pyronium", "lumite",
                                  "omnium"};
  return Pick(k, v);
}

std::string AnalyticsIds::Offer(std::int32_t v) {
  static const char* const k[] = {"prestige_pack_2",   "prestige_pack_3", "lifetime_cr",
                                  "no_ads",            "tournament_offer", "drone_mining_offer",
                                  "large_drone_mining_offer", "satellite_offer", "large_satellite_offer",
                                  "tournament_offer_2", "tournament_offer_3"};
  return Pick(k, v);
}

std::string AnalyticsIds::AdSource(const std::string& network_name) {
  // The house-ad network's display name in the mediation reports.
  if (network_name == "House Ads") return "house";
  return network_name;
}

// Builds 20 numbers with 19 commas. With {0, 3} and {10, 7} owned, the string starts
// "3,0,0,0,0,0,0,0,7" and the rest are zeros. At five digits a level it never exceeds 119
// characters.
std::string AnalyticsIds::WeaponLevels(const std::vector<std::pair<std::int32_t, std::int32_t>>& owned) {
  std::map<std::int32_t, std::int32_t> levels;
  // Assignment rather than insert makes the later pair of a kind win. Kinds missing from
  // WeaponOrder are stored but not written out.
  for (const auto& [kind, level] : owned) levels[kind] = level;
  std::string out;
  for (std::size_t i = 0; i < 20; ++i) {
    if (i) out += ',';
    const auto it = levels.find(WeaponOrder[i]);
    // A kind that is not owned still writes a 0, which keeps the later positions in place. A
    // negative level also becomes 0.
    out += std::to_string(it == levels.end() ? 0 : std::clamp(it->second, 0, 99999));
  }
  return out;
}

}  // namespace orv
