#pragma once
// The events of the later layers (supernova, drones, satellites), logged through the one attached
// AnalyticsController; their first uses and shortfalls go to the installed GameAnalytics, which
// keeps one first-use list for the whole game. With nothing attached (tests, scenarios, before
// the service root is up) a report does nothing.
#include <cstdint>
#include <optional>
#include <string>

namespace orv {

class AnalyticsController;

// What the analytics log of a finished supernova carries.
struct SupernovaCompletion {
  std::int32_t Number = 0;
  std::int64_t Gained = 0, Base = 0;
  double Multiplier = 1;
  std::int64_t PrestigeHeld = 0;
  double LifetimePoints = 0;
  std::int32_t Planet = 0, Galaxy = 0, HighestGalaxy = 0;
};

// What the log of a finished drone-mining visit carries.
struct DroneMiningVisit {
  std::int32_t DurationSec = 0, LaserUsed = 0, MissileUsed = 0, NovaUsed = 0, OreGained = 0, DepthBefore = 0,
               DepthAfter = 0, MineLevelAfter = 0, AdRefills = 0;
  bool AutoMineUsed = false;
  std::int32_t AutoMineLasers = 0, OmniumBlocks = 0, OmniumGained = 0;
};

class AnalyticsEvents {
 public:
  // The service root attaches its controller; null detaches.
  static void Attach(AnalyticsController* controller);
  static bool Attached() { return controller_ != nullptr; }

  // "feature_first_use" once per feature id, remembered across sessions (GameAnalytics).
  static void FeatureUsed(const std::string& feature);
  // "currency_short", only when the balance is below the cost (GameAnalytics).
  static void CurrencyShort(const std::string& currency, const std::string& sink, std::int64_t cost,
                            std::int64_t balance, const std::optional<std::string>& resource_id = std::nullopt);

  static void SupernovaCompleted(const SupernovaCompletion& s);

  static void DroneCrafted(const std::string& drone_id, std::int32_t omnium_used);
  static void DroneUpgraded(const std::string& drone_id, std::int32_t level_after, std::int32_t omnium_used);
  static void DroneEquipped(const std::string& drone_id, std::int32_t rarity, std::int32_t level, std::int32_t slot,
                            const std::string& source);
  static void DroneSlotUnlocked(std::int32_t slot);
  // The drone-mining view closed.
  static void DroneMiningSession(const DroneMiningVisit& v);
  // A mine level's reward claimed: the level and the omnium it paid.
  static void MineLevelReward(std::int32_t level, std::int32_t omnium);
  // An auto-mining run stopped: the ores it mined, the lasers it used and why it stopped.
  static void AutoMineStopped(const std::string& ores_on, std::int32_t lasers_used, const std::string& stop_reason);
  static void OmniumExchanged(const std::string& input, std::int64_t amount_in, std::int32_t omnium_out);

  static void SatellitesUnlocked(std::int32_t highest_galaxy);
  static void SatelliteStarUnlocked(const std::string& star, std::int64_t cost, std::int32_t stars_unlocked,
                                    bool completed);
  static void SatelliteEquipped(const std::string& satellite_id, std::int32_t rarity, std::int32_t slot,
                                const std::string& source);
  static void SatelliteSlotUnlocked(std::int32_t slot);
  static void SatelliteZenithBought(std::int32_t count, std::int64_t cost);
  static void ObservatoryCollected(std::int64_t units, std::int64_t paid, double multiplier);

 private:
  static inline AnalyticsController* controller_ = nullptr;
};

}  // namespace orv
