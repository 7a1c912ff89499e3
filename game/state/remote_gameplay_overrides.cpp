/*
 * Reads gameplay numbers from the remote configuration, holds them for the session and pushes them
 * into Balance and PlayerData. Read() may replace the held values as often as answers arrive,
 * until ApplyGameplayOverrides() sets the latch; from then on it refuses, so every later run build
 * pushes the same numbers. Only part of the values is pushed, and the rest is fetched through
 * Values().
 */
#include "game/state/remote_gameplay_overrides.h"

#include <string>
#include <utility>

#include "engine/platform/log.h"
#include "game/state/balance.h"
#include "game/state/player_data.h"
#include "game/state/remote_config_keys.h"

namespace orv {
namespace {

constexpr const char* kOwner = "RemoteConfig";

RemoteGameplayValues g_values;
bool g_latched = false;

// The supernova upgrade price lists, by effect.
constexpr std::pair<const char*, int> kSupernovaUpgradePriceKeys[] = {
    {"supernova_price_pp_multiplier", 0},
    {"supernova_price_weapon_slot", 1},
    {"supernova_price_all_weapon_damage", 3},
    {"supernova_price_fleet_multiplier", 4},
    {"supernova_price_supernova_weapon_damage", 2},
};

// Gives nullopt when not one supernova number arrived, so a present result always holds at least
// one override.
std::optional<SupernovaRemoteNumbers> ReadSupernovaNumbers(const RemoteValues& r) {
  SupernovaRemoteNumbers n;
  n.WeaponUnlockCosts = r.PriceList("supernova_price_weapon_unlock");
  n.WeaponUpgradeCosts = r.PriceList("supernova_price_weapon_upgrade");
  n.PrestigeGainMultValues = r.TierList("supernova_pp_multiplier_values");
  n.GainMultiplier = r.ReadDouble("supernova_dm_multiplier");
  n.GainScaler = r.ReadDouble("supernova_dm_scaler");
  n.GainRoot = r.ReadDouble("supernova_dm_root");
  // The effect number is the map key and need not follow the order of the rows. A missing list
  // leaves no entry, so an effect without one is absent rather than empty.
  for (const auto& [key, effect] : kSupernovaUpgradePriceKeys)
    if (auto list = r.PriceList(key)) n.UpgradeCosts[effect] = std::move(*list);
  if (n.Empty()) return std::nullopt;
  return n;
}

}  // namespace

bool RemoteGameplayOverrides::Read(const Json& answer) { return Read(RemoteValues(answer)); }

bool RemoteGameplayOverrides::Read(const RemoteValues& r) {
  if (g_latched) {
    log::Info(kOwner,
              "Config landed after gameplay boot — the live numbers stay until the next start, when the fetched config "
              "applies.");
    return false;
  }
  // Filled from scratch and moved over g_values at the end, so a value that the newest answer
  // lacks doesn't linger from an earlier one.
  RemoteGameplayValues v;
  v.TierBaseCost = r.TierList("tier_base_cost").value_or(std::vector<double>{});
  v.TierBaseDamage = r.TierList("tier_base_damage").value_or(std::vector<double>{});
  v.LevelCostGrowth = r.ReadDouble("level_cost_growth");
  v.GemsPerAttackMilestone = r.ReadInt("gems_per_attack_milestone");
  v.GemsPerPlanetComplete = r.ReadInt("gems_per_planet_complete");
  v.OfferGemRewardMin = r.ReadInt("offer_gem_reward_min");
  v.OfferGemRewardMax = r.ReadInt("offer_gem_reward_max");
  v.OfferCreditWindowSeconds = r.ReadFloat("offer_credit_reward_window_seconds");
  v.OfferCreditMultiplier = r.ReadFloat("offer_credit_reward_multiplier");
  v.OfferCreditMinFlat = r.ReadDouble("offer_credit_reward_min_flat");
  v.AchievementsEnabled = r.ReadBool("achievements_enabled");
  v.OfflineEnabled = r.ReadBool("offline_enabled");
  v.SupernovaEnabled = r.ReadBool("supernova_enabled");
  v.SupernovaNumbers = ReadSupernovaNumbers(r);
  v.ExoticEnabled = r.ReadBool("exotic_enabled");
  v.OfflineEfficiency = r.ReadFloat("offline_efficiency");
  v.OfflineBaseCapHours = r.ReadFloat("offline_base_cap_hours");
  v.OfflineMinSeconds = r.ReadInt("offline_min_seconds");
  v.OfflineAdMultiplier = r.ReadFloat("offline_ad_multiplier");
  v.OfflinePlanetYieldRatio = r.ReadFloat("offline_planet_yield_ratio");
  v.RunStartRampGalaxy = r.ReadInt("run_start_ramp_galaxy");
  v.RunStartRampBlocks = r.ReadInt("run_start_ramp_blocks");
  // Every mode's threshold, under the key its mode registered.
  for (const RemoteKeyDef& d : RemoteConfigKeys::All()) {
    const std::string_view suffix = RemoteConfigKeys::kEventUnlockSuffix;
    // The size test rejects a key that is only the suffix, which would give an empty mode name.
    // The suffix has 24 characters, so a 28-character key yields a 4-character name. A mode with
    // no usable value still gets an entry, holding nullopt.
    if (d.key.size() > suffix.size() && d.key.ends_with(suffix))
      v.EventPlanetsToUnlock[std::string(d.key.substr(0, d.key.size() - suffix.size()))] = r.ReadInt(d.key);
  }
  g_values = std::move(v);
  return true;
}

bool RemoteGameplayOverrides::Latched() { return g_latched; }

void RemoteGameplayOverrides::ApplyGameplayOverrides() {
  g_latched = true;
  // An absent growth is passed as 0, which can't be confused with an accepted one because the
  // key's floor is 1.
  Balance::ApplyRemoteOverrides(g_values.TierBaseCost, g_values.TierBaseDamage, g_values.LevelCostGrowth.value_or(0));
  Balance::ApplyRunStartRampOverrides(g_values.RunStartRampGalaxy, g_values.RunStartRampBlocks);
  if (g_values.GemsPerAttackMilestone) PlayerData::GemsPerAttackMilestone = *g_values.GemsPerAttackMilestone;
  if (g_values.GemsPerPlanetComplete) PlayerData::GemsPerPlanetComplete = *g_values.GemsPerPlanetComplete;
}

const RemoteGameplayValues& RemoteGameplayOverrides::Values() { return g_values; }

// Clears only the two variables of this file; numbers already pushed into Balance and PlayerData
// stay there.
void RemoteGameplayOverrides::Reset() {
  g_values = {};
  g_latched = false;
}

}  // namespace orv
