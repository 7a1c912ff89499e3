#pragma once
// The exoplanet run's idle economy over the saved state and the configuration: the credit (ECR)
// and point (EP) wallets, the ten planets paying credits on one cycle clock, the four upgrades
// paid in points (NewOrbit opens the planets' orbits one by one, the others raise output, speed
// and the away storage), the in-event prestige that turns the run's lifetime credits into points
// (its score is the leaderboard's), the x2 and x5 boosts and away storage. The rules are the
// framework's economy blocks, set up from the configuration; every value lives in the state.
// What lies outside the run (the clock, whether boosts may run, the main game's gems, the
// bundles' multiplier, analytics) comes through the host. Main thread only; signals are raised
// synchronously.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/events/exoplanet/exoplanet_config.h"
#include "game/events/exoplanet/exoplanet_state.h"
#include "game/events/framework/economy/away_storage.h"
#include "game/events/framework/economy/upgrade_ladder.h"

namespace orv::events {

// One analytics event of the mode: its name under the mode ("planet_bought", ...) and the values
// after "event_key" (the run key is the first value).
struct ExoplanetTracked {
  std::string event;
  std::vector<std::variant<std::int64_t, double, std::string>> values;
};

// What the economy asks of the event system. An unset function answers: clock 0, boosts not
// usable, no gems, multiplier 1, nothing tracked.
struct ExoplanetEconomyHost {
  std::function<std::int64_t()> now;  // the schedule's clock, Unix seconds
  // The current window is active, the player joined it and the run belongs to it.
  std::function<bool()> boosts_usable;
  std::function<std::int64_t()> gems;
  std::function<bool(std::int64_t amount, const std::string& sink)> spend_gems;
  std::function<double()> prestige_multiplier;  // of the owned bundles
  std::function<void(const ExoplanetTracked&)> track;
};

class ExoplanetEconomy {
 public:
  // `config` null: each reader's built-in fallback (no planets, no upgrade definitions).
  ExoplanetEconomy(const ExoplanetEventConfig* config, ExoplanetEventState& state, ExoplanetEconomyHost host);
  ExoplanetEconomy(const ExoplanetEconomy&) = delete;
  ExoplanetEconomy& operator=(const ExoplanetEconomy&) = delete;

  void SetConfig(const ExoplanetEventConfig* config);
  const ExoplanetEventConfig& config() const { return *config_; }
  ExoplanetEventState& state() { return state_; }
  std::int64_t Now() const;

  // --- The frame (the event system calls it) ---
  // Inside the event and not paused: boosts count down, then the planets pay.
  void Tick(float dt);
  // floor(points paid by the run's prestiges + what a prestige would pay now).
  double Score() const;

  // --- Credits ---
  BigDouble Credits() const;
  BigDouble CreditsThisEvent() const;
  void EarnCredits(const BigDouble& amount);
  bool CanAffordCredits(const BigDouble& cost) const { return !(cost > Credits()); }
  bool TrySpendCredits(const BigDouble& cost);
  static std::string FormatCredits(const BigDouble& amount);  // "1.50K ECR"

  // --- Points ---
  BigDouble Points() const;
  void AddPoints(const BigDouble& amount);
  bool CanAffordPoints(const BigDouble& cost) const { return !(cost > Points()); }
  bool TrySpendPoints(const BigDouble& cost);
  static std::string FormatPoints(const BigDouble& amount);  // "<sprite=0>12"

  // --- Planets ---
  std::int32_t GeneratorCount() const { return config_->GeneratorCount(); }
  std::int32_t Level(std::int32_t index) const;
  bool IsBuilt(std::int32_t index) const { return Level(index) > 0; }
  std::int32_t PlanetsBuilt() const;
  // The planet exists and its orbit is open.
  bool IsUnlocked(std::int32_t index) const;
  BigDouble CostAt(std::int32_t index, std::int32_t level) const { return Ladder().CostAt(index, level); }
  BigDouble CostOf(std::int32_t index, std::int32_t levels) const;
  // The most levels the balance buys now (0 when locked or not even one).
  std::int32_t MaxBuyable(std::int32_t index) const;
  bool TryBuy(std::int32_t index, std::int32_t levels);
  double BaseCycleSeconds(std::int32_t index) const { return Ladder().CycleSeconds(index, 1); }
  double CycleSeconds(std::int32_t index) const { return Ladder().CycleSeconds(index, SpeedMultiplier()); }
  bool IsFast(std::int32_t index) const { return Ladder().IsFast(index, SpeedMultiplier()); }
  std::int32_t DoublingEvery() const { return Ladder().DoublingEvery(); }
  std::int32_t Doublings(std::int32_t index) const { return Ladder().Doublings(Level(index)); }
  std::int32_t NextDoublingLevel(std::int32_t index) const { return Ladder().NextDoublingLevel(Level(index)); }
  BigDouble Payout(std::int32_t index) const;
  BigDouble PerSecond(std::int32_t index) const;
  BigDouble IncomePerSecond(bool with_boosts) const;
  // Credits of that many hours at the unboosted income (a time warp); hours below 0 count as 0.
  BigDouble IncomeForHours(double hours) const;
  float Progress01(std::int32_t index) const;
  // Planet 0 back at level 1 when it has none (a run's start, every entry, after a prestige).
  void ResetToStart();

  // --- Upgrades and orbits ---
  const ExoplanetUpgradeDef* UpgradeDef(ExoplanetUpgradeKind kind) const { return config_->Upgrade(kind); }
  std::int32_t UpgradeLevel(ExoplanetUpgradeKind kind) const;
  double Step(ExoplanetUpgradeKind kind) const;
  // Open orbits: at least 1, at most the planet count.
  std::int32_t Orbits() const;
  bool IsMaxed(ExoplanetUpgradeKind kind) const;
  // In points. NewOrbit: the OrbitCost of the planet whose orbit opens next (0: none left).
  BigDouble UpgradeCost(ExoplanetUpgradeKind kind) const;
  bool CanAffordUpgrade(ExoplanetUpgradeKind kind) const;
  bool TryBuyUpgrade(ExoplanetUpgradeKind kind);
  double OutputMultiplier() const;
  double SpeedMultiplier() const;
  double StorageHours() const;

  // --- Prestige ---
  BigDouble PrestigeTotal() const;
  BigDouble PrestigeBaseGain() const;
  BigDouble PrestigeGain() const;
  bool CanPrestige() const { return PrestigeGain() >= BigDouble(1); }
  bool TryPrestige();

  // --- Boosts (x5 false: the x2 boost) ---
  double BoostMultiplier() const;
  float BoostSecondsLeft(bool x5) const;
  bool BoostActive(bool x5) const { return BoostSecondsLeft(x5) > 0; }
  std::int32_t FreeBoosts(bool x5) const;
  std::int32_t BoostDuration(bool x5) const;
  std::int32_t BoostGemCost(bool x5) const;
  bool CanUseBoostNow() const;
  bool CanAffordBoost(bool x5) const;
  bool TryUseBoost(bool x5);
  void TickBoosts(float dt);

  // --- Away storage ---
  BigDouble StorageCap() const;
  BigDouble Stored() const;
  bool StorageFull() const;
  void BeginAway();
  void EndAway();
  BigDouble CollectStorage();
  std::int64_t AwaySeconds() const { return storage_.AwaySeconds(); }
  // A replaced save: the absences this process remembered no longer belong to it.
  void ForgetAbsences() { storage_.Forget(); }

  // Planets' per-tick payouts (index, amount), for payout texts.
  Signal<std::int32_t, const BigDouble&> Paid;
  Signal<> CreditsChanged, PointsChanged, GeneratorsChanged, UpgradesChanged, BoostsChanged, StorageChanged;
  Signal<> PrestigePerformed;

 private:
  const GeneratorLadder& Ladder() const { return config_->Ladder(); }
  ExoplanetEventState& St() const { return state_; }
  void Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const;
  void SetLevel(ExoplanetUpgradeKind kind, std::int32_t level);
  UpgradeLadder LadderOf(ExoplanetUpgradeKind kind) const;
  double PrestigeMultiplier() const;

  const ExoplanetEventConfig* config_;
  ExoplanetEventState& state_;
  ExoplanetEconomyHost host_;
  AwayStorage storage_;
  std::vector<CyclePayout> paid_;  // reused by Tick
};

}  // namespace orv::events
