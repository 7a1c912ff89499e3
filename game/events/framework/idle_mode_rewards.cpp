/*
 * Binds each reward type name to a handler that forwards to the grant functions in `grants_`, so
 * Grant only has to walk a result's list through the registry. The handlers look `grants_` up when
 * they run, so a function set later through grants() takes effect. They also capture `this`, so
 * the object must stay where it was built.
 */
#include "game/events/framework/idle_mode_rewards.h"

#include <utility>

#include "game/localization/localization.h"
#include "game/satellites/satellite_system.h"
#include "game/state/player_data.h"

namespace orv::events {

IdleRewardGrants IdleRewardGrants::Player() {
  IdleRewardGrants g;
  g.gems = [](std::int64_t n, const std::string& source) { PlayerData::AwardGems(n, source); };
  g.chests = [](ChestType type, std::int32_t n, const std::string& source) {
    // A reward of 250 chests grants 100, and a zero or negative count grants none.
    for (std::int32_t i = 0; i < n && i < 100; ++i) PlayerData::GrantChest(type, source, nullptr);
  };
  g.satellite_currency = [](std::int32_t n, const std::string& source) {
    if (satellites::SatelliteSystem::IsUnlocked()) satellites::SatelliteSystem::GrantReward(n, source);
  };
  return g;
}

// The registry takes its owner from the member `names_`, which is declared before it and so
// already filled; the parameter has been moved from by then.
IdleModeRewards::IdleModeRewards(IdleRewardGrants grants, IdleRewardNames names)
    : grants_(std::move(grants)), names_(std::move(names)), registry_(names_.owner) {
  registry_.Register("Gem", 0, [this](std::int32_t n) {
    if (grants_.gems) grants_.gems(n, names_.source);
  });
  registry_.Register("SatelliteCurrency", 1, [this](std::int32_t n) {
    if (grants_.satellite_currency) grants_.satellite_currency(n, names_.source);
  });
  // A mode without points of its own (an empty name) registers none.
  if (!names_.points_type.empty())
    registry_.Register(names_.points_type, 2, [this](std::int32_t n) {
      if (grants_.points) grants_.points(n);
    });
  for (auto [type, chest] : {std::pair{"ChestSmall", ChestType::Small}, std::pair{"ChestLarge", ChestType::Large},
                             std::pair{"ChestTournament", ChestType::Tournament}})
    registry_.Register(type, 2, [this, chest = chest](std::int32_t n) {
      if (grants_.chests) grants_.chests(chest, n, names_.source);
    });
}

bool IdleModeRewards::IsChest(const std::string& type) {
  return type == "ChestSmall" || type == "ChestLarge" || type == "ChestTournament";
}

std::string IdleModeRewards::ChestTypeIn(const std::vector<Reward>& rewards) {
  for (const Reward& r : rewards)
    if (r.amount > 0 && IsChest(r.type)) return r.type;
  return {};
}

// Entries of one type add up: 50 and 25 of "Gem" give 75, and no entry gives 0.
std::int64_t IdleModeRewards::AmountOf(const std::vector<Reward>& rewards, const std::string& type) {
  std::int64_t sum = 0;
  for (const Reward& r : rewards)
    if (r.type == type) sum += r.amount;
  return sum;
}

std::string IdleModeRewards::DisplayName(const std::string& mode, const std::string& type,
                                         const std::string& fallback) {
  if (type == "SatelliteCurrency") return {};
  if (type == "ChestSmall") return Loc::Get("Content.Chest.Small");
  if (type == "ChestLarge") return Loc::Get("Content.Chest.Large");
  if (type == "ChestTournament") return Loc::Get("Content.Chest.Tournament");
  // For mode "Dyson" and type "Gem" the key is "Content.Dyson.Reward.Gem"; an empty fallback shows
  // the type name itself.
  return Loc::GetOr("Content." + mode + ".Reward." + type, fallback.empty() ? type : fallback);
}

}  // namespace orv::events
