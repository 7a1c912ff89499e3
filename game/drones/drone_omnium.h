#pragma once
// Omnium, the premium ore: it covers missing ores when a drone is crafted or upgraded, is bought
// with gems or exchanged from other ores, and is paid once for each owned drone-mining offer. It
// lives in the drone-mining record's ore stock; the rates come from the drone-mining settings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "game/drones/drone_config.h"
#include "game/drones/drone_mining_config.h"

namespace orv::drones {

class DroneOmnium {
 public:
  // The settings in use; null: none (every query answers 0, every operation fails).
  static const DroneMiningConfig* Config();
  static void SetConfig(std::shared_ptr<const DroneMiningConfig> config);

  static std::int32_t Count();
  static void Award(std::int32_t amount, const std::string& source, bool notify);
  static std::int32_t OreMultiplier();
  static std::int32_t CoverCost(SpaceOreType ore);
  static std::int32_t Shortfall(const DroneOreCost& line);
  // The omnium that stands in for the line's (or the list's) missing units; saturates at the
  // largest int, which no stock reaches, so an absurd cost reads unaffordable instead of wrapping.
  static std::int32_t GetCoverCost(const DroneOreCost& line);
  static std::int32_t GetCoverCost(const std::vector<DroneOreCost>& costs);
  // Spends the list, own ores first and omnium for the rest; checks everything before spending.
  // Does not save (the callers do).
  static bool TrySpendWithCover(const std::vector<DroneOreCost>& costs, const std::string& sink,
                                std::int32_t& omnium_spent);
  static std::int32_t MaxOreSteps(SpaceOreType ore);
  static std::int32_t GemsPerStep();
  static std::int32_t MaxGemSteps();
  static bool TryExchangeOre(SpaceOreType ore, std::int32_t steps);
  static bool TryExchangeGems(std::int32_t steps);
  static void ReconcileOfferOmnium(bool notify);

  static constexpr const char* kOfferProduct = "brasko.droneminingoffer";
  static constexpr const char* kLargeOfferProduct = "brasko.largedroneminingoffer";
  // The store's grants of the two drone-mining offers (one-time): the flag, the configured gems on
  // the first grant and the omnium once. Refused until the mining configuration is read, so a
  // purchase never sets the flag without its contents. The drones' feature entry keeps the handles.
  [[nodiscard]] static HookHandles InstallProductGrants();
  // "<sprite=N>" of the omnium glyph; empty without settings.
  static std::string Glyph();
};

}  // namespace orv::drones
