#pragma once
// The texts of the prestige screens, built from the player state and the prestige system so the
// popup, the page and their tests read the same strings.
#include <cstdint>
#include <string>

#include "game/progression/prestige_config.h"

namespace orv::progression {

// "x" and the value with one decimal (2 -> "x2.0").
std::string FormatMult(float value);

bool EffectIsMult(PrestigeEffectId effect);
double EffectIdentity(PrestigeEffectId effect);
// One effect value as its row shows it ("×1.1", "+5", "4" slots, "+30 min").
std::string EffectFmt(double value, PrestigeEffectId effect);
// Whole minutes of `hours` as a duration of at most two units; below a minute the zero of hours.
std::string HoursMinutes(double hours);
// "now → next" for an upgrade at `level`, or the maxed text; empty without a definition.
std::string BuildEffectString(std::int32_t index, std::int32_t level);

// The confirmation popup's breakdown of the reward now.
struct PrestigeBreakdown {
  std::string Credits;       // credits earned this prestige
  std::string BaseReward;    // with the prestige icon
  std::string StarterMult;   // "x2.0" or the disabled text
  std::string EpicMult;
  std::string NoAdsMult;
  bool ShowSupernova = false;
  std::string SupernovaMult;
  std::string TotalMult;
  std::string TotalReward;   // without the ad boost

  static PrestigeBreakdown Now();
};

// "<sprite=N>value" with the prestige icon.
std::string PrestigeAmount(std::int64_t amount);

}  // namespace orv::progression
