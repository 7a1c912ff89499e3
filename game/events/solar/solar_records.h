#pragma once
// The solar event's records that its popups are handed. The popup factory passes them through
// unread; the event fills them (rewards and the best score join when the event's server messages do).
#include <cstdint>
#include <string>

namespace orv::events {

// One ended window's outcome for the player.
struct SolarResultDTO {
  std::string key;  // the window key
  std::int32_t finalRank = 0;
  std::int32_t memberCount = 0;
  std::int32_t stop = 0;
  bool claimed = false;
  std::int32_t createdAt = 0, expiresAt = 0;  // Unix seconds
};

// A completed stop of the solar run.
struct SolarStopCompletion {
  std::int32_t CompletedStop = 0;
  std::int64_t SolarGemsAwarded = 0;
};

}  // namespace orv::events
