#pragma once
// The gameplay values of the remote configuration: read once from the server's answer, each
// checked against its bounds (an invalid value is logged and ignored, the asset value stays), and
// pushed into the balance and the player state at every run build, after the assets were copied.
// Values that land after the first build wait for the next app start, so one session never
// changes its numbers mid-run.
#include <cstdint>
#include <map>
#include <string>
#include <optional>
#include <vector>

#include "engine/platform/json_record.h"
#include "game/state/remote_values.h"

namespace orv {

// The supernova layer's remote numbers, filled here and read by that layer when it is built.
struct SupernovaRemoteNumbers {
  // By effect: PrestigeGainMult 0, WeaponSlots 1, WeaponDamageMult 2, AllWeaponDamageMult 3,
  // FleetDamageMult 4.
  std::map<int, std::vector<std::int64_t>> UpgradeCosts;
  std::optional<std::vector<std::int64_t>> WeaponUnlockCosts, WeaponUpgradeCosts;
  std::optional<std::vector<double>> PrestigeGainMultValues;
  std::optional<double> GainMultiplier, GainScaler, GainRoot;
  bool Empty() const {
    return UpgradeCosts.empty() && !WeaponUnlockCosts && !WeaponUpgradeCosts && !PrestigeGainMultValues &&
           !GainMultiplier && !GainScaler && !GainRoot;
  }
};

struct RemoteGameplayValues {
  std::vector<double> TierBaseCost;    // "tier_base_cost": leading entries of the cost table
  std::vector<double> TierBaseDamage;  // "tier_base_damage"
  std::optional<double> LevelCostGrowth;
  std::optional<std::int32_t> GemsPerAttackMilestone;
  std::optional<std::int32_t> GemsPerPlanetComplete;
  std::optional<std::int32_t> RunStartRampGalaxy;
  std::optional<std::int32_t> RunStartRampBlocks;
  // The rewarded-offer reward settings.
  std::optional<std::int32_t> OfferGemRewardMin, OfferGemRewardMax;
  std::optional<float> OfferCreditWindowSeconds, OfferCreditMultiplier;
  std::optional<double> OfferCreditMinFlat;
  std::optional<bool> AchievementsEnabled, OfflineEnabled, SupernovaEnabled, ExoticEnabled;
  std::optional<SupernovaRemoteNumbers> SupernovaNumbers;
  std::optional<float> OfflineEfficiency, OfflineBaseCapHours, OfflineAdMultiplier, OfflinePlanetYieldRatio;
  std::optional<std::int32_t> OfflineMinSeconds;
  // Planets to clear before each event mode opens, by mode name, for every mode that registered
  // its threshold's key (RemoteConfigKeys::kEventUnlockSuffix).
  std::map<std::string, std::optional<std::int32_t>> EventPlanetsToUnlock;
};

class RemoteGameplayOverrides {
 public:
  // A level cost growth below this would make higher levels cheaper.
  static constexpr double kMinLevelCostGrowth = 1.0;

  // Stores the values of the server's answer ({"values": {...}} or the values object itself).
  // After the first build it only logs that the values apply at the next start; false then.
  static bool Read(const Json& answer);
  static bool Read(const RemoteValues& values);
  static bool Latched();
  // Pushes the stored values into the balance and the player state and latches the session.
  static void ApplyGameplayOverrides();
  static const RemoteGameplayValues& Values();
  // Back to a fresh process (tests).
  static void Reset();
};

}  // namespace orv
