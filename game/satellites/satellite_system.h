#pragma once
// The satellites' rules: the unlock at the configured galaxy, the satellite currency, the stars of
// the sky and the repeatable zenith star, ownership (a satellite is owned once its constellation's
// keystone is bought), equip slots opened with gems, equipping (by hand, the starter on its claim,
// quick-equip by rank) and the numbers the game reads: damage shares, the credit percent, the ship
// damage factor and the observatory bonuses. Every change raises `Changed`. Static, main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/satellites/satellite_config.h"
#include "game/satellites/satellite_save.h"

namespace orv::satellites {

enum class SkyStarState : std::int32_t { Locked = 0, Open = 1, Unlocked = 2 };

class SatelliteSystem {
 public:
  static inline Signal<> Changed;
  // A keystone bought: its constellation is complete and its satellite owned.
  static inline Signal<const SkyConstellation*> ConstellationCompleted;

  // What the system asks of the game; unset answers read as no.
  struct Services {
    Hook<bool(std::int32_t galaxy)> galaxy_unlocked;
    Hook<bool()> show_everything;
  };
  static inline Services Installed;

  static void SetConfig(std::shared_ptr<const SatelliteConfig> config);
  static const SatelliteConfig* Config();
  static SatelliteData& Data();
  static bool IsUnlocked();
  // Once per process until ResetForTests: listens to galaxy changes and save replacement.
  static void EnsureInit();
  static void RefreshUnlock();
  static void RaiseChanged();
  // Forgets every subscription and cache (tests, a process-wide reset).
  static void Reset();

  // Currency.
  static std::int64_t Currency();
  static void AwardCurrency(std::int64_t amount, const std::string& source);
  static bool TrySpendCurrency(std::int64_t amount, const std::string& sink);
  static bool CanAfford(std::int64_t cost) { return Currency() >= cost; }
  static bool IsRewardVisible(const std::string& reward_type);
  static void GrantReward(std::int32_t amount, const std::string& source);
  // The store's grant of a satellite offer: the flag and the currency (and gems) reach the store
  // in one flush, so a crash never leaves an owned offer unpaid or a paid one unowned.
  static bool GrantOffer(bool large);
  static constexpr const char* kOfferProduct = "brasko.satelliteoffer";
  static constexpr const char* kLargeOfferProduct = "brasko.largesatelliteoffer";
  // The store's grants of the offers (one-time; refused until the configuration is read, so the
  // flag is never set without its contents) and of the currency packs (every time; the built-in
  // amounts before the configuration). The satellites' feature entry keeps the handles.
  [[nodiscard]] static HookHandles InstallProductGrants();
  // The store's grant of a satellite currency pack: its currency every time, in the caller's
  // flush. Without a loaded configuration the built-in amounts are paid, so a pack bought before
  // the satellites are set up is not granted as nothing. False for other products.
  static bool GrantPack(const std::string& product_id);
  static constexpr const char* kPackProducts[3] = {"brasko.satellitepacksmall", "brasko.satellitepackmedium",
                                                   "brasko.satellitepacklarge"};
  static std::int32_t PackCurrency(const std::string& product_id);  // 0 for other products

  // Sky.
  static bool IsStarUnlocked(const SkyStar* star);
  static bool IsComplete(const SkyConstellation* c);
  static bool IsOpen(const SkyConstellation* c);
  static SkyStarState GetState(const SkyStar* star);
  static int MainStarsUnlocked(const SkyConstellation* c);
  static bool TryUnlockStar(const SkyStar* star, const SkyConstellation** completed = nullptr);

  // Zenith.
  static bool IsZenithOpen();
  static std::int32_t ZenithCount();
  static std::int64_t ZenithCost();
  static bool TryBuyZenith();

  // Bonuses (percent) and damage.
  static double SatelliteDamagePercent();
  static double StarShipDamagePercent();
  static double ObservatoryStarBonusPercent();
  static double SatelliteCreditsPercent();
  static double SumEquippedFlavour(SatelliteFlavour flavour);
  static double ObservatorySatelliteBonusPercent() { return SumEquippedFlavour(SatelliteFlavour::ObservatoryIncome); }
  static double ShipDamagePercent();
  static double GetDamagePercent(const SatelliteDefinition* s);
  static double GetCreditMultPercent(const SatelliteDefinition* s);
  static double GetSatelliteDps(const SatelliteDefinition* s, double ship_dps);
  static double GetEquippedSatellitesDps(double ship_dps);
  static double GetTotalCreditMultPercent();

  // Ownership and slots.
  static bool IsOwned(const SatelliteDefinition* s);
  static bool IsOwned(const std::string& id);
  static bool HasAnyOwned();
  static bool IsFirstSatelliteOwned();
  static int SlotCount();
  static int UnlockedSlotCount();
  static bool IsSlotUnlocked(int slot) { return slot >= 0 && slot < UnlockedSlotCount(); }
  static int NextLockedSlot();
  static int GetSlotGemCost(int slot);
  static bool TryUnlockNextSlot();
  static int FirstFreeSlot();

  // Equipment.
  static const std::string& GetEquippedId(int slot);
  static const SatelliteDefinition* GetEquippedDefinition(int slot);
  static int EquippedSlotOf(const std::string& id);
  static bool IsEquipped(const std::string& id) { return EquippedSlotOf(id) >= 0; }
  static bool EquipAt(const std::string& id, int slot, const std::string& source);
  static bool Equip(const std::string& id);
  static bool Unequip(const std::string& id);
  static bool QuickEquip();
  static const SatelliteDefinition* BestUnequipped();
  static const std::vector<const SatelliteDefinition*>& RankOwned();
  static bool CanImproveLoadout();
  static int FlavourRank(SatelliteFlavour f);

  // Badges and view state.
  static bool IsNew(const std::string& id);
  static void MarkSeen(const std::string& id);
  static bool SatellitesTabOpened();
  static void MarkSatellitesTabOpened();
  static float SkyScroll();
  static void SetSkyScroll(float value);
  static bool ShouldNotifyObservatory();
  static bool ShouldNotifyQuickEquip() { return CanImproveLoadout(); }
  static bool HasAnyNotification() { return ShouldNotifyObservatory() || ShouldNotifyQuickEquip(); }

 private:
  static void EnsureTotals();
};

// The ship damage factor every main-game weapon applies (satellite_hooks.h holds the value).
struct SatelliteStatsRules {
  static void Recompute();
};

}  // namespace orv::satellites
