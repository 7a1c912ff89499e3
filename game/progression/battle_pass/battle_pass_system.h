#pragma once
// The battle pass: a ladder of tiers, each tied to one planet of one galaxy. A tier is reached
// once that planet is completed in that galaxy; each reached tier pays its free rewards once and,
// with the premium pass, its premium rewards once. The authored ladder repeats its last tiers in
// later galaxies, always a fixed number of galaxies beyond the highest unlocked one.
//
// Claims are keyed by galaxy and planet (64-bit, so no galaxy a save can hold overflows a key and
// a planet at or above the stride is refused at load instead of colliding with the next galaxy).
// The claims and the premium flag are saved under "orvantis.battlepass" on every change, before
// any reward is paid. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/json_record.h"
#include "wire/save/saved_keys.h"
#include "game/state/records.h"
#include "game/progression/battle_pass/battle_pass_saved_keys.h"

namespace orv::progression {

enum class BattlePassRewardType : std::int32_t {
  Gems = 0,
  SmallChest = 1,
  LargeChest = 2,
  Laser = 3,
  DrillMissile = 4,
  NovaBeam = 5,
  TournamentChest = 6,
};
inline constexpr std::int32_t kBattlePassRewardTypeCount = 7;

struct BattlePassReward {
  BattlePassRewardType Type = BattlePassRewardType::Gems;
  std::int32_t Amount = 1;
  bool operator==(const BattlePassReward&) const = default;
};
ORV_RECORD(BattlePassReward, Type, Amount)

using BattlePassRewards = std::vector<BattlePassReward>;

// One rung of the ladder. Repeated tiers share the reward lists of the tier they repeat.
struct BattlePassTier {
  std::int32_t Galaxy = 1;
  std::int32_t Planet = 1;
  std::shared_ptr<const BattlePassRewards> FreeRewards;
  std::shared_ptr<const BattlePassRewards> PremiumRewards;

  std::int64_t Key() const;
  static BattlePassTier Make(std::int32_t galaxy, std::int32_t planet, BattlePassRewards free_rewards,
                             BattlePassRewards premium_rewards);
};

// How a reward type is drawn: an icon of the reward art ("gem", "chest", "large_chest",
// "tournament_chest", "laser", "missile", "nova"; empty for none), its tint (empty: the icon's
// own colour) and the amount text with one placeholder.
struct BattlePassRewardVisual {
  BattlePassRewardType Type = BattlePassRewardType::Gems;
  std::string Icon;
  std::vector<float> Tint;
  std::string AmountFormat = "{0}";
};
ORV_RECORD(BattlePassRewardVisual, Type, Icon, Tint, AmountFormat)

struct BattlePassConfig {
  static constexpr std::int64_t GalaxyKeyStride = 10000;
  std::vector<BattlePassTier> Tiers;
  std::int32_t LoopTierCount = 0;
  std::int32_t LookaheadGalaxies = 5;
  std::vector<BattlePassRewardVisual> RewardVisuals;

  // The first visual of the type, or null.
  const BattlePassRewardVisual* GetVisual(BattlePassRewardType type) const;
};

// The authored form of the catalogue (assets/progression/battle_pass.json).
struct BattlePassTierData {
  std::int32_t Galaxy = 1;
  std::int32_t Planet = 1;
  BattlePassRewards FreeRewards;
  BattlePassRewards PremiumRewards;
};
ORV_RECORD(BattlePassTierData, Galaxy, Planet, FreeRewards, PremiumRewards)

struct BattlePassConfigData {
  std::vector<BattlePassTierData> Tiers;
  std::int32_t LoopTierCount = 0;
  std::int32_t LookaheadGalaxies = 5;
  std::vector<BattlePassRewardVisual> RewardVisuals;
};
ORV_RECORD(BattlePassConfigData, Tiers, LoopTierCount, LookaheadGalaxies, RewardVisuals)

// Builds the configuration from authored data. Tiers whose galaxy is below 1 or whose planet is
// outside 1 .. GalaxyKeyStride - 1 are left out (their keys would collide), as are rewards of an
// unknown type; each is logged. Negative counts read as 0.
BattlePassConfig BattlePassConfigFrom(const BattlePassConfigData& data);
// The shipped catalogue under `assets_dir`; a missing or unreadable file logs and gives the
// built-in (empty) configuration, so the battle pass stays hidden.
BattlePassConfig LoadBattlePassConfig(const std::string& assets_dir);

// The ladder for a configuration when galaxies up to `last_galaxy` are shown.
std::vector<BattlePassTier> BuildLadder(const BattlePassConfig& config, std::int64_t last_galaxy);

class BattlePassSystem {
 public:
  static constexpr const char* kPrefsKey = BattlePassSavedKeys::kRecord;
  static constexpr const char* kPremiumProduct = "brasko.battlepass";

  struct Dto {
    bool HasPremium = false;
    std::vector<std::int64_t> ClaimedFree;
    std::vector<std::int64_t> ClaimedPremium;
  };

  // What other subsystems provide; absent ones do nothing.
  struct Handlers {
    // The drone-mining tools (lasers, drill missiles, nova beams).
    Hook<void(std::int32_t lasers, std::int32_t missiles, std::int32_t novas)> grant_tool_bundle;
    // The first use of a feature ("battle_pass_claim", "battle_pass_open").
    Hook<void(const std::string& feature)> feature_used;
  };
  static inline Handlers Installed;

  // The configuration in use (the shipped catalogue once installed); null: no battle pass.
  static const BattlePassConfig* Config();
  static void SetConfig(std::shared_ptr<const BattlePassConfig> config);

  static const std::vector<BattlePassTier>& Tiers();
  static bool Enabled();
  static bool HasPremium();
  static const BattlePassRewards& RewardsOf(const BattlePassTier& tier, bool premium);
  static bool IsReached(const BattlePassTier& tier);
  static bool IsClaimed(const BattlePassTier& tier, bool premium);
  static bool IsClaimable(const BattlePassTier& tier, bool premium);
  static bool AnyClaimable();
  static int FirstClaimableIndex();
  static int LastReachedIndex();
  static int NextGoalIndex();
  static bool TryClaim(int tier_index, bool premium);
  // The store's grant of the premium pass (ProductGrants): sets the flag; false when it was set
  // already. The record is written and, unless `flush` is false, flushed at once; the purchase's
  // grant passes false and flushes it with the transaction's note, so a kill keeps both or neither.
  static bool GrantPremium(bool flush = true);
  // The store's grant of the premium pass (one-time; the flag is written and flushed with the
  // purchase's note). The battle pass's feature entry keeps the handle.
  [[nodiscard]] static HookHandle InstallProductGrant();
  static std::optional<ChestType> ChestTypeOf(BattlePassRewardType type);
  static void Save();
  static void DropCache();
  // Subscribing loads the record.
  static Signal<>& Changed();

  // Loads the shipped catalogue and drops the cache when a cloud save replaces the local one. Once
  // per process is enough.
  static void Install(const std::string& assets_dir);

 private:
  static void EnsureLoaded();
  static void Grant(const BattlePassReward& reward, const std::string& source);
};
ORV_RECORD(BattlePassSystem::Dto, HasPremium, ClaimedFree, ClaimedPremium)

}  // namespace orv::progression
