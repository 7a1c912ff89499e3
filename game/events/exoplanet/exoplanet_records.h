#pragma once
// The exoplanet event's record that its result popup is handed. The popup factory passes it
// through unread; the event fills it from the server's result record.
#include <cstdint>
#include <string>
#include <vector>

#include "wire/events/rank_bands.h"

namespace orv::events {

// One ended window's outcome for the player.
struct ExoplanetResultDTO {
  std::string key;  // the window key
  std::int32_t finalRank = 0;
  std::int32_t memberCount = 0;
  double score = 0;
  std::int32_t orbits = 0, planets = 0;
  std::vector<Reward> rewards;  // the claim answer's; the result popup shows them
  bool claimed = false;
  std::int32_t createdAt = 0, expiresAt = 0;  // Unix seconds
};

}  // namespace orv::events
