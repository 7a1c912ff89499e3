#pragma once
// The gates event's records that its popups are handed. The popup factory passes them through
// unread; the event fills them.
#include <cstdint>
#include <string>
#include <vector>

#include "wire/events/rank_bands.h"

namespace orv::events {

// One ended window's outcome for the player.
struct GatesResultDTO {
  std::string key;  // the window key
  std::int32_t finalRank = 0;
  std::int32_t memberCount = 0;
  std::int32_t level = 0;  // the player's final level
  bool claimed = false;
  std::int32_t createdAt = 0, expiresAt = 0;  // Unix seconds
};

enum class GatesOutcome : std::int32_t { Playing = 0, Won = 1, LostArmy = 2, LostTime = 3, LostBoss = 4 };

// One finished gates run.
struct GatesRunOutcome {
  std::int32_t Level = 0;
  GatesOutcome Outcome = GatesOutcome::Playing;
  std::int32_t ProgressPercent = 0;
  bool ReachedBoss = false;
  std::int32_t BossHpLeftPercent = 0;
  std::vector<Reward> Rewards;  // paid for the run
  std::int32_t GateGems = 0;
  std::int32_t RankBefore = 0;  // 0: no reported level yet
  bool Won() const { return Outcome == GatesOutcome::Won; }
};

}  // namespace orv::events
