#pragma once
// The prestige reset: points paid from the credits of this prestige, then credits, weapons and the
// planet reset, in a fixed order that listeners and stored data rely on. Static, main thread only;
// everything it changes belongs to the player state, the sector progress and the run record.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/progression/prestige_config.h"
#include "game/state/records.h"

namespace orv {

class PrestigeSystem {
 public:
  // Assigned by the run build; absent means the built-in constants.
  static inline const PrestigeConfig* Config = nullptr;
  // Raised once at the end of every reset (prestige, travel, supernova).
  static inline Signal<> PrestigePerformed;

  // Seams to systems that install themselves later; each reads neutral until installed.
  struct Hooks {
    Hook<double()> supernova_gain_mult;                 // 1 until installed
    Hook<std::int64_t()> supernova_lifetime_points;     // 0 until installed
    Hook<void(std::int64_t lifetime, std::int32_t planet, std::int32_t galaxy)> supernova_apply_reset;
    Hook<BigDouble()> starting_income;                  // the starting-income effect
    Hook<void()> rebuild_run;                           // the run driver's rebuild
    Hook<void(std::int64_t amount, std::int32_t planet, std::int32_t galaxy)> track_prestige;
    Hook<void(std::int32_t from, std::int32_t to, bool paid)> track_travel;
  };
  static inline Hooks Installed;

  static bool CanPrestige();
  static bool CanTravelTo(std::int32_t galaxy);
  static double BasePrestigeGain();
  static std::int64_t BasePrestigeGainPreview();
  static double TotalGainMultiplier();
  static std::int64_t PrestigeGainPreview(float extra_multiplier);

  static void PerformPrestige(float extra_multiplier);
  static void PerformPrestigeInto(std::int32_t target_galaxy, float extra_multiplier, bool payout, bool supernova);
  static bool TravelToGalaxy(std::int32_t galaxy, float extra_multiplier);
  static void PerformSupernovaReset();

  static const BigDouble& LastPrestigeCredits() { return last_credits_; }
  static bool LastPrestigeWasFirst() { return last_first_; }
  static bool LastPrestigeWasAdBoosted() { return last_ad_boosted_; }
  static bool LastPrestigeWasUnpaidTravel() { return last_unpaid_travel_; }

  // An unboosted gain from this size on asks for a store rating.
  static constexpr std::int64_t kRatePromptMinGain = 150;

  // The store's grants of the prestige packs (the starter pack's x2 and the epic pack's x3, each
  // one-time, with bonus gems on the first grant only). The prestige's feature entry keeps the
  // handles.
  [[nodiscard]] static HookHandles InstallProductGrants();

 private:
  static inline BigDouble last_credits_{};
  static inline bool last_first_ = false;
  static inline bool last_ad_boosted_ = false;
  static inline bool last_unpaid_travel_ = false;

  // ---- Weapon meta-upgrades: reveals in a fixed order, then each weapon's upgrades strictly in
  // list order (weapon_meta/weapon_meta_system.cpp).
 public:
  static constexpr std::array<AttackKind, 10> WeaponOrder = {
      AttackKind::Basic,       AttackKind::RotatingStar, AttackKind::DrillLance,   AttackKind::Mortar,
      AttackKind::OrbitingSaw, AttackKind::ChainArc,     AttackKind::ScatterBurst, AttackKind::ShockwaveNova,
      AttackKind::Shuriken,    AttackKind::TreeLightning};
  static constexpr std::int32_t WeaponCount() { return static_cast<std::int32_t>(WeaponOrder.size()); }
  static std::int32_t WeaponOrderIndex(AttackKind kind);  // 0 when absent
  static const PrestigeConfig::WeaponUpgradeSet* WeaponSet(AttackKind kind);
  static std::int32_t WeaponUpgradeDefCount(AttackKind kind);
  static const PrestigeConfig::WeaponUpgradeDef* WeaponUpgradeDef(AttackKind kind, std::int32_t index);
  // Revealed weapons, read within 0 .. WeaponCount whatever the save holds.
  static std::int32_t RevealedWeaponCount();
  static bool IsWeaponUnlocked(std::int32_t order_index);
  static bool CanSummonWeapon();
  static std::int64_t SummonWeaponCost();
  static bool TrySummonWeapon(bool free);
  // The saved bought count, read within 0 .. the list's length when the weapon has a set.
  static std::int32_t WeaponBoughtCount(AttackKind kind);
  static std::int32_t WeaponDisplayLevel(AttackKind kind, std::int32_t order_index);
  static std::string WeaponDisplayName(AttackKind kind);
  // 1 bought, 0 the next to buy, -1 still locked.
  static std::int32_t WeaponSlotState(AttackKind kind, std::int32_t index);
  static std::int64_t WeaponBuyCost(AttackKind kind, std::int32_t weapon_order_index, std::int32_t bought_count);
  static std::int64_t NextWeaponUpgradeCost(AttackKind kind);
  static bool TryBuyWeaponUpgrade(AttackKind kind, std::int32_t index);
};

}  // namespace orv
