#pragma once
// The asteroid event's records that its popups are handed. The popup factory passes them through
// unread; the event fills them (rewards and the best score join when the event's server messages do).
#include <cstdint>
#include <string>

namespace orv::events {

// One ended window's outcome for the player.
struct AsteroidResultDTO {
  std::string key;  // the window key
  std::int32_t finalRank = 0;
  std::int32_t memberCount = 0;
  std::int32_t field = 0;
  bool claimed = false;
  std::int32_t createdAt = 0, expiresAt = 0;  // Unix seconds
};

// A cleared field, as the field-completed screen shows it.
struct AsteroidFieldCompletion {
  std::int32_t CompletedField = 0;
  std::string FieldName, NextFieldName;
  std::int32_t RankBefore = 0;  // below 1: the player had no rank yet
  std::int64_t GemsAwarded = 0;
  float Seconds = 0;               // the field's play time, read before the next field resets it
  std::int32_t BoostersBought = 0;  // the run's purchase count when the field was cleared
};

}  // namespace orv::events
