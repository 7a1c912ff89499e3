#pragma once
// Fixed lower snake_case ids of the game's enumerations for analytics parameters; a value outside
// a table is "unknown".
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orv {

class AnalyticsIds {
 public:
  static std::string AdPlacement(std::int32_t rewarded_type);
  static std::string Weapon(std::int32_t attack_kind);
  static std::string SupernovaUpgrade(std::int32_t id);
  static std::string Skill(std::int32_t kind);
  static std::string PrestigeUpgrade(std::int32_t id);
  static std::string Chest(std::int32_t type);
  static std::string ItemType(std::int32_t type);
  static std::string Rarity(std::int32_t rarity);
  static std::string DroneTool(std::int32_t tool);
  static std::string Ore(std::int32_t ore);
  static std::string Offer(std::int32_t kind);
  // The one ad network whose mediation display name is normalised to its short name.
  static std::string AdSource(const std::string& network_name);
  // The levels of the 20 attack kinds in analytics order, each capped at 99999 (0: not owned),
  // from (kind, level) pairs where a later pair of a kind replaces an earlier one.
  static std::string WeaponLevels(const std::vector<std::pair<std::int32_t, std::int32_t>>& owned);
  static const std::int32_t WeaponOrder[20];
};

}  // namespace orv
