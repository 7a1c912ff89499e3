#pragma once
// The rules of the second reset layer: when it opens, what a supernova pays in dark matter, the
// supernova itself (through the prestige reset), the two dark-matter packs with their retroactive
// bonus, and the purchases of the general upgrades, the weapon unlocks and the weapons' ladders.
// Static, main thread only; every value it keeps lives in the player state, which saves each change.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "game/analytics/analytics_events.h"
#include "engine/core/hook.h"
#include "engine/core/signal.h"
#include "game/supernova/supernova_config.h"

namespace orv {

// Why a purchase did not go through; each reason has its own message.
enum class SupernovaRefusal : std::int32_t {
  None = 0,
  Locked,        // the layer is not open
  Maxed,         // the upgrade has no further level
  UnknownItem,   // no such upgrade or weapon
  AlreadyOwned,  // the weapon is already unlocked
  NotUnlocked,   // the weapon's ladder needs the weapon first
  OutOfOrder,    // a ladder rung that is not the next one
  NotEnoughDarkMatter,
};
// The localisation key of a refusal's message; empty for None.
const char* SupernovaRefusalKey(SupernovaRefusal r);


class SupernovaSystem {
 public:
  static constexpr std::int64_t kMaxLong = std::numeric_limits<std::int64_t>::max();
  static constexpr std::array<AttackKind, 5> WeaponOrder = {AttackKind::BlackHole, AttackKind::Starfall,
                                                            AttackKind::VoidSeekers, AttackKind::Quasar,
                                                            AttackKind::Nebula};

  // Assigned by the run build; absent means the built-in defaults.
  static inline const SupernovaConfig* Config = nullptr;
  static inline Signal<> EnabledChanged, SeenChanged, SupernovaPerformed;
  static inline Signal<const SupernovaCompletion&> Completed;
  // A dark matter pack was granted: whether it is the epic one and the dark matter it paid.
  static inline Signal<bool, std::int64_t> PackGranted;
  // The remote show-everything switch; unset reads off.
  static inline Hook<bool()> ShowEverything{"SupernovaSystem::ShowEverything"};

  // ---- Configuration and switch
  static const SupernovaConfig& Cfg();
  static void ApplyRemoteOverrides(std::optional<bool> enabled, std::shared_ptr<const SupernovaConfig::RemoteNumbers> numbers);
  static void DropRemoteCfg();
  static bool Enabled() { return enabled_; }
  static void SetEnabled(bool on);
  // Back to the state of a fresh process (tests and scene teardown).
  static void ResetForTests();

  // ---- Opening
  static std::int32_t UnlockGalaxy();
  static bool IsUnlocked();
  static bool HasUnseenUnlock();
  static void MarkSeen();

  // ---- Gain
  static double LifetimePrestigePoints();
  static std::int64_t RunPrestigePreview();
  static double LifetimePrestigePointsAfterRun();
  static std::int64_t TotalDarkMatterFor(double lifetime_points);
  static std::int64_t TotalDarkMatterPreview();
  static std::int64_t BaseGainOver(std::int64_t total);
  static std::int64_t BaseGainPreview();
  static double PackMultiplier();
  static std::int64_t Scale(std::int64_t amount, double multiplier);
  static std::int64_t GainPreview();
  static std::int64_t MinGain();
  static bool CanSupernova();
  static bool PerformSupernova();
  static void ApplyReset(double lifetime_points, std::int32_t planet, std::int32_t galaxy);

  // ---- Packs
  static bool OwnsPack(bool epic);
  static double PackMultiplierOf(bool epic);
  static std::int32_t OfferedPack();
  static std::int64_t PackBonusOwedAt(double multiplier);
  static std::int64_t PackInstantDarkMatter(bool epic);
  static std::int64_t GrantPack(bool epic);
  static constexpr const char* kPackProduct = "brasko.darkmatterpack";
  static constexpr const char* kEpicPackProduct = "brasko.epicdarkmatterpack";
  // The store's grants of the two dark matter packs (one-time: their bonus once, an owned pack
  // grants nothing more). The supernova's feature entry keeps the handles.
  [[nodiscard]] static HookHandles InstallProductGrants();

  // ---- General upgrades (index = position in the configuration's list)
  static std::int32_t GeneralUpgradeCount();
  static const SupernovaConfig::UpgradeDef* GeneralUpgradeDef(std::int32_t index);
  static std::int32_t GeneralUpgradeLevel(std::int32_t index);
  static bool IsGeneralUpgradeMaxed(std::int32_t index);
  static std::int64_t GeneralUpgradeCost(std::int32_t index);
  static SupernovaRefusal UpgradeGeneralRefusal(std::int32_t index);
  static bool TryUpgradeGeneral(std::int32_t index, SupernovaRefusal* why = nullptr);

  // ---- Supernova weapons
  static bool IsSupernovaWeapon(AttackKind kind);
  static bool IsWeaponUnlocked(AttackKind kind);
  static std::int32_t UnlockedWeaponCount();
  static std::int64_t WeaponUnlockCost();
  static SupernovaRefusal UnlockWeaponRefusal(AttackKind kind);
  static bool TryUnlockWeapon(AttackKind kind, SupernovaRefusal* why = nullptr);
  static std::int32_t WeaponUpgradeCount();
  static std::int32_t WeaponBoughtCount(AttackKind kind);
  static std::optional<SupernovaConfig::WeaponPatternStep> WeaponPatternStep(AttackKind kind, std::int32_t index);
  static float WeaponDamageAt(std::int32_t bought);
  static float WeaponAttackSpeedAt(std::int32_t bought);
  static std::int32_t WeaponDisplayLevel(AttackKind kind);
  static std::int32_t WeaponSlotState(AttackKind kind, std::int32_t index);
  static std::int64_t WeaponUpgradeCost(std::int32_t index);
  static std::int64_t NextWeaponUpgradeCost(AttackKind kind);
  static SupernovaRefusal BuyWeaponUpgradeRefusal(AttackKind kind, std::int32_t index);
  static bool TryBuyWeaponUpgrade(AttackKind kind, std::int32_t index, SupernovaRefusal* why = nullptr);
  // The analytics id of a supernova weapon ("black_hole" ...); empty for other kinds.
  static std::string WeaponAnalyticsId(AttackKind kind);

  // Installs the layer's answers into the prestige reset, the weapon meta-upgrades and the HUD;
  // held for the process, installed again only once the slots were cleared.
  static void Install();

 private:
  static inline bool enabled_ = true;
  static inline std::shared_ptr<const SupernovaConfig::RemoteNumbers> remote_;
  static inline std::unique_ptr<SupernovaConfig> merged_;
  static inline const SupernovaConfig* merged_source_ = nullptr;
};

}  // namespace orv
