#pragma once
// The gameplay values of the remote configuration: read once from the server's answer, each
// checked against its bounds (an invalid value is logged and ignored, the asset value stays), and
// pushed into the balance and the player state at every run build, after the assets were copied.
// Values that land after the first build wait for the next app start, so one session never
// changes its numbers mid-run.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/platform/json_record.h"

namespace orv {

struct RemoteGameplayValues {
  std::vector<double> TierBaseCost;    // "tier_base_cost": leading entries of the cost table
  std::vector<double> TierBaseDamage;  // "tier_base_damage"
  std::optional<double> LevelCostGrowth;
  std::optional<std::int32_t> GemsPerAttackMilestone;
  std::optional<std::int32_t> GemsPerPlanetComplete;
  std::optional<std::int32_t> RunStartRampGalaxy;
  std::optional<std::int32_t> RunStartRampBlocks;
};

class RemoteGameplayOverrides {
 public:
  // A level cost growth below this would make higher levels cheaper.
  static constexpr double kMinLevelCostGrowth = 1.0;

  // Stores the values of the server's answer ({"values": {...}} or the values object itself).
  // After the first build it only logs that the values apply next session.
  static void Read(const Json& answer);
  // Pushes the stored values into the balance and the player state and latches the session.
  static void ApplyGameplayOverrides();
  static const RemoteGameplayValues& Values();
  // Back to a fresh process (tests).
  static void Reset();

  // A comma list of finite numbers above 0 ("1.5, 2,3e2"); nullopt (with a warning) when any
  // entry is not, empty for an empty text.
  static std::optional<std::vector<double>> ParseTierList(const char* key, const Json& value);
};

}  // namespace orv
