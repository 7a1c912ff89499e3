#pragma once
// The Dyson run's idle economy over the saved state and the configuration: credits (DCR) from ten
// generators on one cycle clock, points (DP) spent on upgrades and ring cells, the in-event
// prestige that turns the run's lifetime credits into points, the x2 and x5 boosts, the star
// drain of the owned cells and away storage. The rules of the framework's economy blocks, set up
// from the configuration; every value lives in the state. What lies outside the run (the clock,
// the window, the main game's gems, the shop's bundles, analytics) comes through the host.
// Main thread only; signals are raised synchronously.
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/events/dyson/dyson_config.h"
#include "game/events/dyson/dyson_state.h"
#include "game/events/framework/economy/away_storage.h"
#include "game/events/framework/economy/upgrade_ladder.h"

namespace orv::events {

// One analytics event of the mode: its name under the mode ("generator_bought", ...) and the
// values after "event_key" (the run key is the first value).
struct DysonTracked {
  std::string event;
  std::vector<std::variant<std::int64_t, double, std::string>> values;
};

// What the economy asks of the event system. An unset function answers: clock 0, no window end,
// boosts not usable, no gems, multiplier 1, nothing tracked.
struct DysonEconomyHost {
  std::function<std::int64_t()> now;  // the schedule's clock, Unix seconds
  std::function<std::int64_t(const std::string& key)> window_end;  // 0: none
  // The current window is active, the player joined it and the run belongs to it.
  std::function<bool()> boosts_usable;
  std::function<std::int64_t()> gems;
  std::function<bool(std::int64_t amount, const std::string& sink)> spend_gems;
  std::function<double()> prestige_multiplier;  // of the owned bundles
  std::function<void(const DysonTracked&)> track;
};

class DysonEconomy {
 public:
  // `config` null: each reader's built-in fallback (no generators, no upgrade definitions).
  DysonEconomy(const DysonEventConfig* config, DysonEventState& state, DysonEconomyHost host);
  DysonEconomy(const DysonEconomy&) = delete;
  DysonEconomy& operator=(const DysonEconomy&) = delete;

  void SetConfig(const DysonEventConfig* config);
  const DysonEventConfig& config() const { return *config_; }
  DysonEventState& state() { return state_; }
  std::int64_t Now() const;

  // --- The frame, entering and leaving (the event system calls these) ---
  // Inside the event and not paused: boosts count down, then the generators pay.
  void Tick(float dt);
  // The player came into the scene of the run: the absence ends, the first generator is owned,
  // the drain starts on the run's first entry. Returns the seconds of the absence that ended.
  std::int64_t Enter();
  // The player left the scene (or the app paused inside it): storage starts filling.
  void Leave();
  // floor(points paid by the run's prestiges + what a prestige would pay now).
  double Score() const;

  // --- Credits ---
  BigDouble Credits() const;
  BigDouble CreditsThisEvent() const;
  void EarnCredits(const BigDouble& amount);
  bool CanAffordCredits(const BigDouble& cost) const { return !(cost > Credits()); }
  bool TrySpendCredits(const BigDouble& cost);
  static std::string FormatCredits(const BigDouble& amount);  // "1.50K DCR"

  // --- Points ---
  BigDouble Points() const;
  void AddPoints(const BigDouble& amount);
  bool CanAffordPoints(const BigDouble& cost) const { return !(cost > Points()); }
  bool TrySpendPoints(const BigDouble& cost);
  static std::string FormatPoints(const BigDouble& amount);  // "<sprite=0>12"

  // --- Generators ---
  std::int32_t GeneratorCount() const { return config_->GeneratorCount(); }
  std::int32_t Level(std::int32_t index) const;
  bool IsBuilt(std::int32_t index) const { return Level(index) > 0; }
  std::int32_t CellsMissing(std::int32_t index) const;
  bool IsUnlocked(std::int32_t index) const;
  std::int32_t NextLocked() const;
  // The points price of the n-th ring cell, from the generators' bands.
  double CellPrice(std::int32_t cell) const;
  BigDouble CostAt(std::int32_t index, std::int32_t level) const { return Ladder().CostAt(index, level); }
  BigDouble CostOf(std::int32_t index, std::int32_t levels) const;
  // The most levels the balance buys now (0 when locked or not even one).
  std::int32_t MaxBuyable(std::int32_t index) const;
  bool TryBuy(std::int32_t index, std::int32_t levels);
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
  // Generator 0 back at level 1 when it has none (a run's start, after a prestige).
  void ResetToStart();

  // --- Upgrades ---
  const DysonUpgradeDef* UpgradeDef(DysonUpgradeKind kind) const { return config_->Upgrade(kind); }
  std::int32_t UpgradeLevel(DysonUpgradeKind kind) const;
  double Step(DysonUpgradeKind kind) const;
  std::int32_t Cells() const;
  bool IsMaxed(DysonUpgradeKind kind) const;
  BigDouble UpgradeCost(DysonUpgradeKind kind) const;
  bool CanAffordUpgrade(DysonUpgradeKind kind) const;
  // Speed, Output or Storage; Expand only through BuyExpand.
  bool TryBuyUpgrade(DysonUpgradeKind kind);
  // One more ring cell (the event system's expand and claim flows).
  bool BuyExpand();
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

  // --- Drain ---
  double DrainRate() const { return Cells(); }
  bool DrainStarted() const;
  std::int64_t DrainEndsAt() const;
  double DrainedAt(std::int64_t time) const;
  double Drained() const { return DrainedAt(Now()); }
  // Anchors the drain; an amount not above the local one (once started) changes nothing.
  void StartDrain(double drained, std::int64_t at);
  void BeforeRateChange();
  bool ReportDue() const;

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

  // Generators' per-tick payouts (index, amount), for payout texts.
  Signal<std::int32_t, const BigDouble&> Paid;
  Signal<> CreditsChanged, PointsChanged, GeneratorsChanged, UpgradesChanged, BoostsChanged, DrainRateChanged,
      StorageChanged;
  Signal<> PrestigePerformed;

 private:
  const GeneratorLadder& Ladder() const { return config_->Ladder(); }
  DysonEventState& St() const { return state_; }
  std::vector<std::int32_t> Levels() const;
  void Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const;
  void SetLevel(DysonUpgradeKind kind, std::int32_t level);
  UpgradeLadder LadderOf(DysonUpgradeKind kind) const;
  double PrestigeMultiplier() const;

  const DysonEventConfig* config_;
  DysonEventState& state_;
  DysonEconomyHost host_;
  AwayStorage storage_;
  std::vector<CyclePayout> paid_;  // reused by Tick
};

}  // namespace orv::events
