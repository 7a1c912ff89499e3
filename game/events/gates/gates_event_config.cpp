/*
 * Turns the event's tunable numbers into usable values: window fields forced into range, reward
 * amounts per level, and rank bands. Completion rewards come from a power curve, and loss rewards
 * are those same amounts scaled by one share. Nothing is cached, so changed fields count from the
 * next call.
 */
#include "game/events/gates/gates_event_config.h"

#include <algorithm>
#include <cmath>

namespace orv::gates {

std::int32_t GatesEventConfig::Weekday() const { return std::clamp(StartIsoWeekdayUtc, 1, 7); }
std::int32_t GatesEventConfig::Hour() const { return std::clamp(StartHourUtc, 0, 23); }
std::int32_t GatesEventConfig::Hours() const { return std::clamp(DurationHours, 1, 168); }
std::int32_t GatesEventConfig::CutoffMinutes() const { return std::max(0, JoinCutoffMinutes); }

// At level 1 and below the power term is 0 for a positive exponent, so the result is the rounded
// base. Base 10, growth 5 and exponent 1 give level 3 10 + 5 x 2 = 20.
std::int32_t GatesEventConfig::Curve(std::int32_t level, float base, float growth, float exponent) {
  const float p = ::powf(static_cast<float>(std::max(0, level - 1)), exponent);
  const float x = base + growth * p;
  const float r = std::nearbyint(x);
  // The negated test also catches NaN, which fails every ordered comparison.
  if (!(r >= 0)) return 0;
  // 2147483520 is the largest float below 2^31; casting anything larger to int32 would be
  // undefined.
  return r >= 2147483520.0f ? 2147483520 : static_cast<std::int32_t>(r);
}

std::int32_t GatesEventConfig::Share(std::int32_t amount) const {
  if (amount < 1) return 0;
  const float x = static_cast<float>(amount) * LoseRewardShare;
  const float r = std::nearbyint(x);
  // The outer max applies even to a share of 0: an amount of 40 pays 10 at 0.25, but still 1 at 0.
  return std::max(1, r >= 2147483520.0f ? 2147483520 : static_cast<std::int32_t>(std::max(0.0f, r)));
}

std::vector<events::Reward> GatesEventConfig::CompletionRewards(std::int32_t level) const {
  std::vector<events::Reward> out;
  const std::int32_t gems = Curve(level, CompletionGemBase, CompletionGemGrowth, CompletionGemExponent);
  const std::int32_t sat = Curve(level, CompletionSatelliteBase, CompletionSatelliteGrowth, CompletionSatelliteExponent);
  if (gems >= 1) out.push_back({"Gem", gems});
  if (sat >= 1) out.push_back({"SatelliteCurrency", sat});
  return out;
}

std::vector<events::Reward> GatesEventConfig::LoseRewards(std::int32_t level) const {
  std::vector<events::Reward> out;
  // Each reward is copied so its amount can be changed; a kind the completion leaves out stays out
  // here too.
  for (events::Reward r : CompletionRewards(level)) {
    r.amount = Share(r.amount);
    if (r.amount >= 1) out.push_back(std::move(r));
  }
  return out;
}

events::RankBand GatesEventConfig::Band(std::string id, std::int32_t rank, float to_percent, std::int32_t gems,
                                        std::int32_t satellite, std::string chest_type, std::int32_t chests) {
  events::RankBand b;
  b.id = std::move(id);
  b.rank = rank;
  b.to_percent = to_percent;
  b.rewards = {{"Gem", gems}, {"SatelliteCurrency", satellite}, {std::move(chest_type), chests}};
  return b;
}

std::vector<events::RankBand> GatesEventConfig::DefaultRankBands() {
  // What the server's shipped schedule pays, so the preview is what a window pays.
  const auto band = [](const char* id, std::int32_t rank, float to, std::int32_t gems, const char* chest) {
    return events::RankBand{id, rank, to, {{"Gem", gems}, {chest, 1}}};
  };
  // A band is keyed either by an exact rank, with percent 0, or by an upper percent, with rank 0.
  return {band("first", 1, 0, 800, "ChestTournament"),  band("second", 2, 0, 650, "ChestTournament"),
          band("third", 3, 0, 500, "ChestTournament"),  band("top10", 0, 10, 350, "ChestTournament"),
          band("top20", 0, 20, 250, "ChestTournament"), band("top50", 0, 50, 200, "ChestLarge"),
          band("bottom50", 0, 100, 100, "ChestSmall")};
}

}  // namespace orv::gates
