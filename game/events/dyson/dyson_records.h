#pragma once
// The dyson event's records that its popups are handed. The popup factory passes them through
// unread; the event fills them from the server's records.
#include <cstdint>
#include <string>
#include <vector>

#include "wire/events/rank_bands.h"

namespace orv::events {

// One ended window's outcome for the player.
struct DysonResultDTO {
  std::string key;  // the window key
  std::int32_t finalRank = 0;
  std::int32_t memberCount = 0;
  double score = 0;         // dyson points
  std::int32_t planet = 0;  // the star reached
  std::vector<Reward> rewards;  // the claim answer's; the result popup shows them
  bool claimed = false;
  std::int32_t createdAt = 0, expiresAt = 0;  // Unix seconds
};

// A drained star.
struct DysonPlanetCompletion {
  std::int32_t CompletedPlanet = 0;
  std::int32_t NextPlanet = 0;
  std::int32_t Rank = 0;  // the player's rank in the bucket at that moment
};

}  // namespace orv::events
