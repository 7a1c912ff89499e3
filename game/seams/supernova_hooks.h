#pragma once
// What the player state, the weapons and the fleet read of the supernova and exotic weapon
// systems. The kind tests are fixed; the effect values are answered by the supernova effects cache
// (game/supernova/supernova_effects.h) and the exotic rules (game/supernova/exotic/exotic_system.h)
// once installed, and read neutral until then.
#include <cstdint>
#include <functional>

#include "engine/core/hook.h"

namespace orv {
namespace run {
class MiningGrid;
}

struct SupernovaHooks {
  static constexpr bool IsSupernovaWeapon(std::int32_t kind) { return kind >= 12 && kind <= 16; }
};

struct SupernovaEffectHooks {
  static inline Hook<std::int32_t()> WeaponSlotBonusHandler{"SupernovaEffectHooks::WeaponSlotBonusHandler"};
  static inline Hook<float()> AllWeaponDamageMultHandler{"SupernovaEffectHooks::AllWeaponDamageMultHandler"};
  static inline Hook<float(std::int32_t kind)> WeaponDamageMultHandler{"SupernovaEffectHooks::WeaponDamageMultHandler"};
  // The last factor of drone and satellite damage.
  static inline Hook<float()> FleetDamageMultHandler{"SupernovaEffectHooks::FleetDamageMultHandler"};
  static inline Hook<void()> OnInvalidate{"SupernovaEffectHooks::OnInvalidate"};
  static float AllWeaponDamageMult() { return AllWeaponDamageMultHandler ? AllWeaponDamageMultHandler() : 1.0f; }
  static float WeaponDamageMult(std::int32_t kind) { return WeaponDamageMultHandler ? WeaponDamageMultHandler(kind) : 1.0f; }
  static float FleetDamageMult() { return FleetDamageMultHandler ? FleetDamageMultHandler() : 1.0f; }
  static std::int32_t WeaponSlotBonus() { return WeaponSlotBonusHandler ? WeaponSlotBonusHandler() : 0; }
  static void Invalidate() {
    if (OnInvalidate) OnInvalidate();
  }
};

struct ExoticHooks {
  static constexpr bool IsExoticWeapon(std::int32_t kind) { return kind >= 17 && kind <= 21; }

  // An exotic weapon is unlocked once it has a star; the exotic system answers that.
  static inline Hook<bool(std::int32_t kind)> IsWeaponUnlockedHandler{"ExoticHooks::IsWeaponUnlockedHandler"};
  static inline Hook<void()> OnNotifyChanged{"ExoticHooks::OnNotifyChanged"};

  // Exotic blocks of the main run: seeding a built planet (cells turned exotic) and the shards one
  // exotic block pays. Without the exotic rules installed no block turns exotic and none pays shards.
  static inline Hook<std::int32_t(run::MiningGrid& grid, std::int32_t galaxy, std::int32_t planet)> SeedBlocksHandler{"ExoticHooks::SeedBlocksHandler"};
  static inline Hook<std::int64_t()> OnBlockDestroyedHandler{"ExoticHooks::OnBlockDestroyedHandler"};
  static inline Hook<void()> FlushMinedShardsAnalyticsHandler{"ExoticHooks::FlushMinedShardsAnalyticsHandler"};
  static std::int32_t SeedBlocks(run::MiningGrid& grid, std::int32_t galaxy, std::int32_t planet) {
    return SeedBlocksHandler ? SeedBlocksHandler(grid, galaxy, planet) : 0;
  }
  static std::int64_t OnBlockDestroyed() { return OnBlockDestroyedHandler ? OnBlockDestroyedHandler() : 0; }
  static void FlushMinedShardsAnalytics() {
    if (FlushMinedShardsAnalyticsHandler) FlushMinedShardsAnalyticsHandler();
  }

  // What an exotic weapon reads of its build: the stars of its kind, the chosen option of an
  // evolution tier (0 none) and the star at which a tier opens. Unset: one star, no evolutions.
  static inline Hook<std::int32_t(std::int32_t kind)> StarsHandler{"ExoticHooks::StarsHandler"};
  static inline Hook<std::int32_t(std::int32_t kind, std::int32_t tier)> EvolutionHandler{"ExoticHooks::EvolutionHandler"};
  static inline Hook<std::int32_t(std::int32_t tier)> EvolutionStarHandler{"ExoticHooks::EvolutionStarHandler"};
  static std::int32_t Stars(std::int32_t kind) { return StarsHandler ? StarsHandler(kind) : 1; }
  static std::int32_t Evolution(std::int32_t kind, std::int32_t tier) {
    return EvolutionHandler ? EvolutionHandler(kind, tier) : 0;
  }
  static std::int32_t EvolutionStar(std::int32_t tier) {
    return EvolutionStarHandler ? EvolutionStarHandler(tier) : (tier < 1 ? 3 : 5);
  }

  static bool IsWeaponUnlocked(std::int32_t kind) {
    return IsExoticWeapon(kind) && IsWeaponUnlockedHandler && IsWeaponUnlockedHandler(kind);
  }
  static void NotifyChanged() {
    if (OnNotifyChanged) OnNotifyChanged();
  }
};

}  // namespace orv
