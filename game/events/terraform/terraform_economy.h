#pragma once
// The terraform run's economy: the current planet's stations (opened strictly in order, levelled
// to their caps with POP), their prices and payouts from the configuration's formulas, the POP
// wallet (notices at most ten a second), one shared cycle clock with two random extras (instant
// extra cycles and lucky cycles that pay twice), planet completion and the next planet's start;
// Terra Gems (whole units with a carried fraction, multiplied by the bundles' income) and the five
// Terra Gem upgrades; the paid x2/x5 boosts (spent only inside the event), the rewarded-ad boost
// (on the server clock) and the idle Terra Gem collector; the bundles' multipliers. Values live in
// the run's saved state; the cycle clock and the instant flashes do not (reset on every entry).
// Main thread only; signals are raised synchronously after the state changed.
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/events/framework/economy/idle_collector.h"
#include "game/events/framework/economy/notice_throttle.h"
#include "game/events/framework/idle_run_economy.h"
#include "game/events/terraform/terraform_config.h"
#include "game/events/terraform/terraform_state.h"

namespace orv::events {

using TerraformTracked = IdleTracked;

// What the economy asks of the event system. Unset: clocks at 0, boosts not usable, a random
// source seeded from the clock, nothing tracked.
struct TerraformEconomyHost {
  std::function<double()> unscaled_time;        // seconds, for notices and flashes
  std::function<std::int64_t()> server_now_ms{};  // the server-corrected clock
  // The current window is active, the player joined it and the run belongs to it.
  std::function<bool()> boosts_usable{};
  std::function<double()> random{};  // uniform in [0, 1)
  std::function<void(const TerraformTracked&)> track{};
};

class TerraformEconomy {
 public:
  static constexpr std::int64_t kNoPrice = std::numeric_limits<std::int64_t>::max();
  // Cycles of one station in one tick rolled one by one; above, the expected value is rounded.
  static constexpr std::int64_t kRolledCycles = 32;
  static constexpr std::int32_t kMaxChain = 64;
  static constexpr double kInstantFlashSeconds = 0.3;

  TerraformEconomy(const TerraformEventConfig& config, TerraformEventState& state, TerraformEconomyHost host = {});
  TerraformEconomy(const TerraformEconomy&) = delete;
  TerraformEconomy& operator=(const TerraformEconomy&) = delete;

  const TerraformEventConfig& config() const { return *config_; }
  void SetConfig(const TerraformEventConfig& config) { config_ = &config; }
  TerraformEventState& state() { return state_; }

  // --- stations of the current planet ---
  std::int32_t Planet() { return state_.Planet(); }
  std::int32_t StationCount() { return config_->StationCount(Planet()); }
  std::int32_t StationCap(std::int32_t station) { return config_->StationCap(Planet(), station); }
  std::string StationName(std::int32_t station) { return config_->StationName(Planet(), station); }
  TerraformColor StationColor(std::int32_t station) { return config_->StationColor(Planet(), station); }
  TerraformColor StationHit(std::int32_t station) { return TerraformEventConfig::Shade(StationColor(station), 10); }
  std::int32_t Level(std::int32_t station) { return state_.Level(station); }
  bool IsOpen(std::int32_t station) { return Level(station) > 0; }
  bool IsMaxed(std::int32_t station) { return Level(station) >= StationCap(station); }
  std::int32_t NextStation();  // the lowest closed station; -1: all open
  bool PlanetDone();           // at least one station and every one maxed
  std::int32_t TotalLevels();
  std::int32_t LevelsDone();
  float PlanetProgress01();
  std::int32_t Doublings(std::int32_t station) { return config_->Doublings(Level(station)); }
  std::int32_t NextDoublingLevel(std::int32_t station);  // 0: past the cap

  // --- prices, payouts and the wallet ---
  double OpenCost(std::int32_t station);
  double LevelCost(std::int32_t station);  // infinite when maxed
  double BasePay(std::int32_t station);    // 0 outside the planet
  double CyclePay(std::int32_t station) { return BasePay(station) * PopMultiplier(); }
  // Upgrades x bundles x paid boosts x ad boost.
  double PopMultiplier();
  float CycleSpeedMult();
  BigDouble Wallet() { return state_.Run().Wallet; }
  // False for an infinite or not-a-number cost.
  bool CanAfford(double cost);
  void Earn(double pop);
  // Once per frame: tells a changed wallet at most once per 0.1 s.
  void FlushWalletChanged();

  bool TryOpenNext();
  bool TryLevelUp(std::int32_t station);
  // The level held to 0..cap; reaching the cap saves at once and, with `pay_gems`, pays the
  // maxed station's Terra Gems.
  void SetLevel(std::int32_t station, std::int32_t level, bool pay_gems);
  // The planet with closed stations and its opening price in the wallet.
  void StartPlanet(std::int32_t planet);
  // The planet done: its Terra Gem reward once, the collector settled at the old rate, the next
  // planet started. False when the planet is not done.
  bool CompletePlanet();
  // On entry: the saved levels fitted to the planet's stations.
  void FitSavedLevels() { state_.FitLevels(config_->StationCaps(Planet())); }
  void RaiseMultiplierChanged();

  // --- the cycle clock ---
  double Clock() const { return clock_; }
  void ResetClock();
  float BaseCycleSeconds(std::int32_t station) { return config_->CycleSecondsAt(station); }
  float CycleSeconds(std::int32_t station);
  bool IsFast(std::int32_t station);
  double Payout(std::int32_t station) { return CyclePay(station); }
  double PerSecond(std::int32_t station);
  float Progress01(std::int32_t station);
  bool InstantShowing(std::int32_t station);
  // One frame inside the event (not paused, no completion sequence playing).
  void Tick(double dt);
  // Instant extra cycles of n cycles: a chain per cycle while draws fall below p (at most 64);
  // above 32 cycles the expected n p / (1 - p), rounded at random.
  std::int64_t Chained(std::int64_t n, double p);
  // Lucky cycles of n: draws below p; above 32 cycles the expected n p, rounded at random.
  std::int64_t Successes(std::int64_t n, double p);
  // floor(expected) + 1 with the chance of its fractional part: the mean is the expected value.
  std::int64_t Rounded(double expected);

  // --- Terra Gems ---
  std::int64_t Gems() { return state_.Run().TerraGems; }
  double GemIncomeMultiplier() { return BundleIncomeMultiplier(false) * BundleIncomeMultiplier(true); }
  // The whole Terra Gems an income pays after the multiplier, the fraction carried.
  std::int64_t AwardIncome(double base);
  std::int64_t PreviewIncome(double base);
  // A bought amount, not multiplied.
  void AwardDirect(std::int64_t amount);
  bool CanAffordGems(std::int64_t cost) { return cost < 1 || Gems() >= cost; }
  bool TrySpendGems(std::int64_t cost);
  std::int64_t OnGeneratorMaxed();

  // --- upgrades ---
  const TerraformUpgradeDef* UpgradeDef(TerraformUpgradeKind kind) const { return config_->Upgrade(kind); }
  std::int32_t UpgradeLevel(TerraformUpgradeKind kind) { return state_.UpgradeLevel(kind); }
  bool UpgradeMaxed(TerraformUpgradeKind kind);
  std::int64_t UpgradeNextCost(TerraformUpgradeKind kind);
  bool CanAffordUpgrade(TerraformUpgradeKind kind);
  bool TryBuyUpgrade(TerraformUpgradeKind kind);
  static bool IsChance(TerraformUpgradeKind kind) {
    return kind == TerraformUpgradeKind::LuckyCycle || kind == TerraformUpgradeKind::InstantCycle;
  }
  double AmountAt(TerraformUpgradeKind kind, std::int32_t level) const;
  double Amount(TerraformUpgradeKind kind) { return AmountAt(kind, UpgradeLevel(kind)); }
  double LuckyChance() { return Amount(TerraformUpgradeKind::LuckyCycle); }
  double InstantChance() { return Amount(TerraformUpgradeKind::InstantCycle); }
  std::int32_t CollectorCapacity();
  // "30%" for chances, "60" for the collector's capacity, "×1.23" for multipliers.
  std::string FormatAmount(TerraformUpgradeKind kind, std::int32_t level) const;
  bool AnythingAffordable();

  // --- paid boosts ---
  float BoostMultiplier(bool x5) const;
  float BoostSecondsLeft(bool x5) { return state_.Boosts().Left(x5); }
  bool BoostActive(bool x5) { return state_.Boosts().Active(x5); }
  std::int32_t BoostCost(bool x5) const { return x5 ? (*config_)->BoostX5Cost : (*config_)->BoostX2Cost; }
  double BoostPopMultiplier();
  bool CanUseBoostNow() const { return host_.boosts_usable && host_.boosts_usable(); }
  // Refused outside the joined running window, while this boost runs, or without the Terra Gems.
  bool TryUseBoost(bool x5);
  // Play time inside the event only.
  void TickBoosts(double dt);

  // --- the rewarded-ad boost ---
  double AdSecondsLeft();
  bool AdActive() { return AdSecondsLeft() > 0; }
  bool AdFull() { return AdSecondsLeft() >= (*config_)->AdBoostMaxSeconds; }
  float AdSpeedMultiplier() { return AdActive() ? (*config_)->AdBoostSpeedMultiplier : 1.f; }
  float AdPopMultiplier();
  // A watched ad: its seconds added up to the most the boost holds; its multiplier replaces the
  // running one.
  void GrantAdBoost(double ad_multiplier);
  void TickAdBoost();

  // --- the collector ---
  IdleCollector CollectorBlock();
  double CollectorIntervalSeconds();
  double CollectorStored();
  std::int64_t CollectorStoredWhole() { return CollectorBlock().StoredWhole(state_.Collector(), NowSeconds()); }
  bool CollectorFull() { return CollectorBlock().IsFull(state_.Collector(), NowSeconds()); }
  double CollectorSecondsUntilFull() { return CollectorBlock().SecondsUntilFull(state_.Collector(), NowSeconds()); }
  void StartCollectorIfNeeded();
  void SettleCollector();
  // The whole Terra Gems paid through the gem income; the fraction stays.
  std::int64_t Collect();

  // --- bundles ---
  double BundlePopMultiplier(bool second);
  double BundleIncomeMultiplier(bool second);

  Signal<> Changed, GeneratorsChanged, PlanetStarted, MultiplierChanged;
  Signal<std::int32_t> GeneratorOpened;
  Signal<std::int32_t, std::int32_t> Doubled;               // station, doublings reached
  Signal<std::int32_t, std::int64_t> GeneratorMaxed;        // station, Terra Gems paid
  Signal<std::int32_t, double, std::int64_t, std::int64_t> Cycled;  // station, POP, lucky, instant
  Signal<> GemsChanged, UpgradesChanged, BoostsChanged, AdBoostChanged, CollectorChanged;

 private:
  double Now() const { return host_.unscaled_time ? host_.unscaled_time() : 0; }
  std::int64_t NowMs() const { return host_.server_now_ms ? host_.server_now_ms() : 0; }
  std::int64_t NowSeconds() const { return NowMs() / 1000; }
  double Draw();
  void Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values);

  const TerraformEventConfig* config_;
  TerraformEventState& state_;
  TerraformEconomyHost host_;
  double clock_ = 0;
  std::vector<double> instant_at_;  // per station, the unscaled time of its last instant cycle
  NoticeThrottle wallet_notice_;
  bool ad_active_ = false;
};

}  // namespace orv::events
