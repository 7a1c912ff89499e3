/*
 * Pays lists of typed rewards through a registry whose handlers forward amounts to a set of
 * callbacks, and formats the mode's short texts. The constructor binds the handlers, Player
 * supplies callbacks backed by the player's record, and Grant runs a list through them. The solar
 * gem total travels through a member, because the handlers return nothing. The static helpers keep
 * no state.
 */
#include "game/events/solar/solar_rewards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "game/localization/localization.h"
#include "game/satellites/satellite_system.h"
#include "game/state/notation.h"
#include "game/state/player_data.h"

namespace orv::events {

SolarRewardGrants SolarRewardGrants::Player() {
  SolarRewardGrants g;
  g.gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
  g.prestige = [](std::int64_t n, const std::string& source) { PlayerData::AwardPrestige(n, source); };
  g.chests = [](ChestType type, std::int32_t n, const std::string& source) {
    // One entry pays at most 100 chests, one call each: a count of 250 grants 100, zero or less
    // grants none.
    for (std::int32_t i = 0; i < n && i < 100; ++i) PlayerData::GrantChest(type, source, nullptr);
  };
  g.satellite_currency = [](std::int32_t n, const std::string& source) {
    if (satellites::SatelliteSystem::IsUnlocked()) satellites::SatelliteSystem::GrantReward(n, source);
  };
  return g;
}

// The handlers capture this and read grants_ when they run, so a callback set later through
// grants() takes effect without registering again. A copied object's handlers would still point at
// the first one.
SolarRewards::SolarRewards(SolarRewardGrants grants) : grants_(std::move(grants)), registry_("SolarEvent") {
  registry_.Register("Gem", 0, [this](std::int32_t n) {
    if (grants_.gems) grants_.gems(n, kSource);
  });
  registry_.Register("SatelliteCurrency", 1, [this](std::int32_t n) {
    if (grants_.satellite_currency) grants_.satellite_currency(n, kSource);
  });
  registry_.Register("Prestige", 2, [this](std::int32_t n) {
    if (grants_.prestige) grants_.prestige(n, kSource);
  });
  for (auto [type, chest] : {std::pair{"ChestSmall", ChestType::Small}, std::pair{"ChestLarge", ChestType::Large},
                             std::pair{"ChestTournament", ChestType::Tournament}})
    registry_.Register(type, 2, [this, chest = chest](std::int32_t n) {
      if (grants_.chests) grants_.chests(chest, n, kSource);
    });
  registry_.Register("SolarGem", 2, [this](std::int32_t n) {
    // Adds up because a list may hold several entries of this type: answers of 3 and 4 give 7.
    if (grants_.solar_gems) solar_gems_added_ += grants_.solar_gems(n);
  });
}

std::int64_t SolarRewards::Grant(const std::vector<Reward>& rewards) const {
  // Zeroing first keeps out gems added by a handler run through registry() outside this call.
  solar_gems_added_ = 0;
  registry_.GrantAll(rewards);
  return std::exchange(solar_gems_added_, 0);
}

std::vector<Reward> SolarRewards::ToRewards(const std::vector<SolarReward>& rewards) {
  std::vector<Reward> out;
  for (const SolarReward& r : rewards)
    if (r.Amount > 0) out.push_back({r.Type, r.Amount});
  return out;
}

bool SolarRewards::IsChest(const std::string& type) {
  return type == "ChestSmall" || type == "ChestLarge" || type == "ChestTournament";
}

std::string SolarRewards::ChestTypeIn(const std::vector<Reward>& rewards) {
  for (const Reward& r : rewards)
    if (r.amount > 0 && IsChest(r.type)) return r.type;
  return {};
}

std::int64_t SolarRewards::AmountOf(const std::vector<Reward>& rewards, const std::string& type) {
  std::int64_t sum = 0;
  for (const Reward& r : rewards)
    if (r.type == type) sum += r.amount;
  return sum;
}

std::string SolarRewards::DisplayName(const std::string& type) {
  if (type.empty() || type == "SatelliteCurrency") return {};
  if (type == "ChestSmall") return Loc::Get("Content.Chest.Small");
  if (type == "ChestLarge") return Loc::Get("Content.Chest.Large");
  if (type == "ChestTournament") return Loc::Get("Content.Chest.Tournament");
  return Loc::GetOr("Content.Solar.Reward." + type, type);
}

std::int64_t SolarTexts::CountdownMinutes(double seconds) {
  // The negated test also turns NaN into 0, and the cap keeps the cast within 64 bits. 61 seconds
  // are about 1.02 minutes, rounded up to 2.
  if (!(seconds >= 1)) return 0;
  return static_cast<std::int64_t>(std::ceil(std::min(seconds, 1e15) / 60.0));
}

std::string SolarTexts::Mult(double value) {
  if (!(value > 1) || !std::isfinite(value)) return {};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::min(value, 1e15));
  std::string s = buf;
  while (!s.empty() && s.back() == '0') s.pop_back();
  // Stripping zeros stops at the point, so 100.00 has become "100." and loses only the point here.
  if (!s.empty() && s.back() == '.') s.pop_back();
  return Loc::Format("Events.Solar.MultiplierFormat", "x{0}", {fmt::Arg(s)});
}

std::string SolarTexts::MultiplierText(double value) {
  return GameUtilities::FormatMultiplier(std::isfinite(value) ? value : 1);
}

}  // namespace orv::events
