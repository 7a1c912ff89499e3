#pragma once
// The terraform event's records that its popups are handed. The popup factory passes them through
// unread; the event fills them (rewards and the best score join when the event's server messages do).
#include <cstdint>
#include <string>

namespace orv::events {

// One ended window's outcome for the player.
struct TerraformResultDTO {
  std::string key;  // the window key
  std::int32_t finalRank = 0;
  std::int32_t memberCount = 0;
  std::int32_t planet = 0;
  bool claimed = false;
  std::int32_t createdAt = 0, expiresAt = 0;  // Unix seconds
};

// A terraformed planet, as the planet-completed popup shows it.
struct TerraformPlanetCompletion {
  std::int32_t CompletedPlanet = 0;
  std::string PlanetName, NextPlanetName;
  std::int32_t RankBefore = 0;  // 0: no start score
  std::int64_t GemsAwarded = 0;
};

}  // namespace orv::events
