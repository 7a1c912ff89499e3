#pragma once
// The solar run's economy on the framework's blocks: the solar gem wallet (income through the
// bundles' multiplier with a fractional carry, direct grants untouched), the idle gem collector
// (one gem per interval of server time up to a cap, the interval shrinking per completed stop),
// the seven ship upgrades bought with solar gems, the x2 and x5 timed credit boosts, and the shop
// (two bundles and three gem packs; a purchase while no window runs is carried to the next
// entry). Numbers live in the run's state record and tuning in the configuration; each part
// announces a change on its own signal. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/signal.h"
#include "game/events/framework/economy/idle_collector.h"
#include "game/events/framework/economy/upgrade_ladder.h"
#include "game/events/solar/solar_config.h"
#include "game/events/solar/solar_state.h"

namespace orv::events {

// What the economy needs of the rest of the game; absent entries read as nothing.
struct SolarEconomyHost {
  std::function<std::int64_t()> now;           // server-corrected Unix seconds
  std::function<bool()> in_event_economy;      // the run's wallet is overlaid on the player's
  // The window now: running, and the player joined it.
  std::function<bool()> window_active;
  std::function<std::string()> window_key;
  std::function<bool()> joined;
  std::function<bool()> in_lineup;
  std::function<void(std::int64_t gems, const std::string& source)> award_gems;  // the main game's
  std::function<void(std::int32_t slot_cap)> set_slot_cap;
  std::function<void()> boost_changed;  // the player record's multiplier readouts refresh
  std::function<void(const std::string& product, const std::string& key, std::int32_t stop)> booster_granted;
};

class SolarEconomy;

class SolarGems {
 public:
  explicit SolarGems(SolarEconomy& e) : e_(e) {}
  std::int64_t Balance() const;
  double IncomeMultiplier() const;
  // What an income of `base` comes to now, the carried fraction included.
  double IncomeTotal(double base) const;
  // Pays income: the whole gems of the total, the rest carried to the next income.
  std::int64_t AwardIncome(double base);
  std::int64_t PreviewIncome(double base) const;
  void AwardDirect(std::int64_t amount);
  bool CanAfford(std::int64_t cost) const { return cost < 1 || Balance() >= cost; }
  bool TrySpend(std::int64_t cost);
  // A weapon level-up inside the event that gained `stars` stars.
  std::int64_t OnWeaponStars(std::int32_t stars);
  // The gem icon's glyph and the amount.
  std::string Format(std::int64_t amount) const;
  Signal<> Changed;

 private:
  SolarEconomy& e_;
};

class SolarCollector {
 public:
  explicit SolarCollector(SolarEconomy& e) : e_(e) {}
  std::int32_t Cap() const;
  double IntervalSeconds() const;
  bool Started() const;
  double Stored() const;
  std::int64_t StoredWhole() const;
  bool IsFull() const;
  double SecondsUntilFull() const;
  void StartIfNeeded();
  // Banks what accrued at the current rate (before the stop, and with it the rate, changes).
  void Settle();
  // Pays the whole stored gems as income; the fraction stays stored.
  std::int64_t Collect();
  Signal<> Changed;

 private:
  IdleCollector Block() const;
  SolarEconomy& e_;
};

class SolarShipUpgrades {
 public:
  explicit SolarShipUpgrades(SolarEconomy& e) : e_(e) {}
  const SolarShipUpgradeDef* Def(SolarShipUpgradeKind kind) const;
  std::int32_t Level(SolarShipUpgradeKind kind) const;
  bool IsMaxed(SolarShipUpgradeKind kind) const;
  std::int64_t NextCost(SolarShipUpgradeKind kind) const;
  bool CanAfford(SolarShipUpgradeKind kind) const;
  bool TryBuy(SolarShipUpgradeKind kind);
  double ValueAt(SolarShipUpgradeKind kind, std::int32_t level) const;
  double Value(SolarShipUpgradeKind kind) const;
  // The multipliers the run reads: 1 outside the event economy.
  double DamageMult() const { return Live(SolarShipUpgradeKind::DamageMultiplier); }
  double AttackSpeedMult() const { return Live(SolarShipUpgradeKind::AttackSpeed); }
  double MoveSpeedMult() const { return Live(SolarShipUpgradeKind::MoveSpeed); }
  double CreditMult() const { return Live(SolarShipUpgradeKind::CreditMultiplier); }
  double GoldBlockValueMult() const { return Live(SolarShipUpgradeKind::GoldBlockValue); }
  double SpecialBlockFreqMult() const { return Live(SolarShipUpgradeKind::SpecialBlockFrequency); }
  std::int32_t BonusSlots() const;
  std::int32_t SlotCap() const;
  Signal<> Changed;

 private:
  double Live(SolarShipUpgradeKind kind) const;
  SolarEconomy& e_;
};

class SolarBoosts {
 public:
  explicit SolarBoosts(SolarEconomy& e) : e_(e) {}
  double Multiplier(bool x5) const;
  float SecondsLeft(bool x5) const;
  bool IsActive(bool x5) const { return SecondsLeft(x5) > 0; }
  std::int32_t DurationSeconds(bool x5) const;
  std::int32_t Cost(bool x5) const;
  double CreditMultiplier() const;
  // The window runs, the player joined it and the run is that window's.
  bool CanUseNow() const;
  bool CanAfford(bool x5) const;
  // Buys a boost that is not running; a running one is neither stacked nor extended.
  bool TryUse(bool x5);
  void Tick(float dt);
  Signal<> Changed;

 private:
  SolarEconomy& e_;
};

class SolarShop {
 public:
  static constexpr const char* kBundleA = "brasko.solaroffer";
  static constexpr const char* kBundleB = "brasko.deluxesolaroffer";
  static constexpr std::array<const char*, 3> kPacks = {"brasko.solargems1", "brasko.solargems2", "brasko.solargems3"};

  explicit SolarShop(SolarEconomy& e) : e_(e) {}
  static bool IsShopProduct(const std::string& product);
  static bool IsBundle(const std::string& product) { return product == kBundleA || product == kBundleB; }
  const SolarBundleDef& Bundle(bool second) const;
  const SolarGemPackDef* Pack(const std::string& product) const;
  bool OwnsBundle(bool second) const;
  double BundleScrMultiplier(bool second) const;
  double BundleIncomeMultiplier(bool second) const;
  double ScrMultiplier() const { return BundleScrMultiplier(false) * BundleScrMultiplier(true); }
  double IncomeMultiplier() const { return BundleIncomeMultiplier(false) * BundleIncomeMultiplier(true); }
  // A completed purchase: a bundle's main-game gems at once, the event part into the running
  // window's run or carried to the next entry. False for a product that is not the shop's.
  bool Grant(const std::string& product);
  void GrantToRun(const std::string& product, std::int64_t count = 1);
  // Products carried from a time without a running window go into the window's run.
  void ApplyCarriedGrants();
  Signal<> Changed;

 private:
  SolarEconomy& e_;
};

class SolarEconomy {
 public:
  SolarEconomy(const SolarEventConfig& config, SolarEventState& state, SolarEconomyHost host);
  SolarEconomy(const SolarEconomy&) = delete;
  SolarEconomy& operator=(const SolarEconomy&) = delete;

  const SolarEventConfig& config() const { return config_; }
  SolarEventState& state() const { return state_; }
  const SolarEconomyHost& host() const { return host_; }
  std::int64_t Now() const { return host_.now ? host_.now() : 0; }
  bool InEventEconomy() const { return host_.in_event_economy && host_.in_event_economy(); }
  void BoostChanged() const {
    if (host_.boost_changed) host_.boost_changed();
  }

  SolarGems gems{*this};
  SolarCollector collector{*this};
  SolarShipUpgrades upgrades{*this};
  SolarBoosts boosts{*this};
  SolarShop shop{*this};

  // The event's credit multiplier: the bundles' x the credit upgrade's x the running boosts'.
  double CreditMultiplier() const { return shop.ScrMultiplier() * upgrades.CreditMult() * boosts.CreditMultiplier(); }

 private:
  const SolarEventConfig& config_;
  SolarEventState& state_;
  SolarEconomyHost host_;
};

}  // namespace orv::events
