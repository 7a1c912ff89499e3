#pragma once
// The gates event's meta configuration: whether the mode is on or retired, its unlock threshold,
// the weekly window, tokens and ad tokens, the gate gems a run pays, the store products' contents,
// the completion reward curves, the rank reward preview. The runner's tuning is `Gameplay`.
// The built-in values are the ones the system runs on without a shipped file.
#include <cstdint>
#include <string>
#include <vector>

#include "game/events/gates/gates_config.h"
#include "wire/events/rank_bands.h"

namespace orv::gates {

struct GatesBundleDef {
  std::string Name = "Gates Offer";
  std::int32_t Tokens = 20;
  double GateGemMultiplier = 1.5;
  std::int32_t Gems = 0;  // main-game gems
};

struct GatesTokenPackDef {
  std::string Name = "Tokens";
  std::int32_t Tokens = 0;
};

struct GatesEventConfig {
  bool Enabled = true;
  bool Retired = true;  // offered only to players it still holds; nobody joins
  std::int32_t PlanetsToUnlock = 10;
  std::int32_t StartIsoWeekdayUtc = 2;  // Tuesday
  std::int32_t StartHourUtc = 0;
  std::int32_t DurationHours = 72;
  std::int32_t JoinCutoffMinutes = 30;
  GatesConfig Gameplay;
  std::int32_t StartTokens = 5;
  std::int32_t MaxTokens = 5;
  std::int32_t TokenRegenMinutes = 30;
  std::int32_t AdTokens = 1;
  std::int32_t DailyAdLimit = 5;
  std::int32_t RunGateGems = 10;
  GatesBundleDef CheapBundle{"Gates Offer", 20, 1.5, 100};
  GatesBundleDef DeluxeBundle{"Deluxe Gates Offer", 100, 2, 700};
  GatesTokenPackDef PackSmall{"Small Tokens", 8};
  GatesTokenPackDef PackMedium{"Medium Tokens", 50};
  GatesTokenPackDef PackLarge{"Large Tokens", 100};
  float CompletionSatelliteBase = 0, CompletionSatelliteGrowth = 0, CompletionSatelliteExponent = 0.7f;
  float CompletionGemBase = 0, CompletionGemGrowth = 0, CompletionGemExponent = 0.6f;
  float LoseRewardShare = 0;  // of the completion rewards, for a lost run
  std::vector<events::RankBand> RankRewardsPreview = DefaultRankBands();

  // The window's numbers as the schedule takes them: weekday 1-7, hour 0-23, 1-168 hours, a
  // cut-off of at least 0 minutes.
  std::int32_t Weekday() const;
  std::int32_t Hour() const;
  std::int32_t Hours() const;
  std::int32_t CutoffMinutes() const;

  // "Gem" then "SatelliteCurrency" for clearing `level`, each only when at least 1.
  std::vector<events::Reward> CompletionRewards(std::int32_t level) const;
  // The same passed through Share.
  std::vector<events::Reward> LoseRewards(std::int32_t level) const;
  // round(base + growth x max(0, level - 1)^exponent), single precision, half to even; 0 below 0.
  static std::int32_t Curve(std::int32_t level, float base, float growth, float exponent);
  // 0 below 1; else round(amount x LoseRewardShare), at least 1.
  std::int32_t Share(std::int32_t amount) const;

  static std::vector<events::RankBand> DefaultRankBands();
  static events::RankBand Band(std::string id, std::int32_t rank, float to_percent, std::int32_t gems,
                               std::int32_t satellite, std::string chest_type, std::int32_t chests);
};

}  // namespace orv::gates
