#pragma once
// What the weapon strip of the selected ship shows, as plain values: its weapon rows (the owned
// weapons mounted on the ship and those carried by every ship, in weapon order, each with its
// milestone stars) and the last row,
// which offers a weapon unlock, says the ship's slots are full, or offers the ship itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"

namespace orv::events {

class AsteroidEconomy;
class AsteroidEventConfig;

struct AsteroidStripRow {
  std::int32_t weapon = -1;
  std::string name, level, dps, cost;
  bool affordable = false;
  // Milestone stars reached at the level and the way to the next one (the main weapons' rule).
  std::int32_t stars = 0;
  float star_progress01 = 0;
};

struct AsteroidUnlockRow {
  enum class Kind { Hidden, Unlock, SlotsFull, UnlockShip } kind = Kind::Hidden;
  std::string text;
  bool interactable = true;
  // Unlock opens the weapon pick for the ship; the others open the fleet upgrades.
  bool OpensPick() const { return kind == Kind::Unlock; }
};

class AsteroidStripModel {
 public:
  static std::vector<std::int32_t> WeaponsOf(const AsteroidEconomy& economy, std::int32_t ship);
  static AsteroidStripRow Row(const AsteroidEconomy& economy, const AsteroidEventConfig& config, std::int32_t weapon);
  static AsteroidUnlockRow Unlock(const AsteroidEconomy& economy, const AsteroidEventConfig& config, std::int32_t ship);
};

}  // namespace orv::events
