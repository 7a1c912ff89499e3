#pragma once
// The ship's authored tuning: a JSON object with any of the ship's tuning fields and the ship
// configuration's spawn and arrival values. Absent fields keep the built-in defaults; text that
// cannot be read is logged and changes nothing.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/core/hook.h"
#include "game/mining/player_ship.h"

namespace orv::run {

inline constexpr const char* kShipContentPath = "run/ship.json";

struct ShipConfig {
  float SpawnYOffset = 0.5f;
  float ArrivalExtraSeconds = 1.25f;
  std::vector<Color> HullRarityColors;
  // The tuning every new ship starts from.
  PlayerShip Template;

  bool HasHullRarityColors() const { return !HullRarityColors.empty(); }
  // The entry at the rarity clamped into the list.
  Color GetHullRarityColor(std::int32_t rarity) const;
  // The hull tint of an item rarity: the configured list, else the game resources' rarity
  // colour, else white.
  static Color ResolveHullRarityColor(const ShipConfig* config, std::int32_t rarity);
  // The game resources' rarity colours, once they exist.
  static inline Hook<Color(std::int32_t rarity)> GameRarityColor{"ShipConfig::GameRarityColor"};
};

bool ReadShipConfig(std::string_view text, ShipConfig& cfg);
ShipConfig LoadShipConfig(const std::string& assets_dir);
// Copies the template's tuning onto a ship (its run-time state is left alone).
void ApplyShipTuning(const PlayerShip& from, PlayerShip& to);

}  // namespace orv::run
