#pragma once
// The idle run of an event mode, written once: a credits wallet paid by a chain of generators on
// one cycle clock, a points wallet spent on upgrades (output, speed, away storage and the mode's
// own kinds), the in-event prestige that turns the run's lifetime credits into points, the x2
// and x5 boosts and away storage, over the framework's economy blocks and the run's saved state.
// A mode configures it (`IdleRunParams`, its configuration's tables through `IdleEconomyOf`) and
// overrides what is its own: which generators are open, and the price and effect of its own
// upgrade kinds. What lies outside the run (the clock, the window, the main game's gems, the
// shop's bundles, analytics) comes through the host. Main thread only; signals are raised
// synchronously.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/signal.h"
#include "engine/platform/bignum.h"
#include "game/events/framework/economy/away_storage.h"
#include "game/events/framework/economy/generator_ladder.h"
#include "game/events/framework/economy/prestige_curve.h"
#include "game/events/framework/economy/upgrade_ladder.h"
#include "game/events/framework/idle_run_state.h"

namespace orv::events {

// One analytics event of the mode: its name under the mode ("generator_bought", ...) and the
// values after "event_key" (the run key is the first value).
struct IdleTracked {
  std::string event;
  std::vector<std::variant<std::int64_t, double, std::string>> values;
};

// What the economy asks of the event system. An unset function answers: clock 0, no window end,
// boosts not usable, no gems, multiplier 1, nothing tracked.
struct IdleEconomyHost {
  std::function<std::int64_t()> now = nullptr;  // the schedule's clock, Unix seconds
  std::function<std::int64_t(const std::string& key)> window_end = nullptr;  // 0: none
  // The current window is active, the player joined it and the run belongs to it.
  std::function<bool()> boosts_usable = nullptr;
  std::function<std::int64_t()> gems = nullptr;
  std::function<bool(std::int64_t amount, const std::string& sink)> spend_gems = nullptr;
  std::function<double()> prestige_multiplier = nullptr;  // of the owned bundles
  std::function<void(const IdleTracked&)> track = nullptr;
};

// How a mode's run differs where the idle modes differ by a value.
struct IdleRunParams {
  const char* credit_unit = "CR";         // after the amount: "1.50K CR"
  const char* sink_prefix = "idle";       // gem sinks "<prefix>_boost_x2", "<prefix>_boost_x5"
  const char* generator_bought = "generator_bought";  // the analytics event of a level bought
  // The upgrade kinds' values of the common effects.
  std::int32_t output_kind = 2, storage_kind = 3, speed_kind = 4;
  // The score: the points the run's prestiges paid and one would pay now; else the credits the
  // run earned (a mode without a prestige).
  bool score_is_prestige = true;
  // Boosts are paid with the run's points rather than the main game's gems, and a running boost
  // cannot be bought again (its time does not stack).
  bool boosts_paid_in_points = false;
  bool boosts_stack = true;
};

// The run's numbers that are not tables.
struct IdleRunTuning {
  double storage_base_hours = 0;
  double boost_x2_multiplier = 2, boost_x5_multiplier = 5;
  std::int32_t boost_x2_seconds = 0, boost_x5_seconds = 0;
  std::int32_t boost_x2_cost = 0, boost_x5_cost = 0;
};

class IdleRunEconomy {
 public:
  IdleRunEconomy(const IdleRunEconomy&) = delete;
  IdleRunEconomy& operator=(const IdleRunEconomy&) = delete;
  virtual ~IdleRunEconomy() = default;

  const IdleRunParams& params() const { return params_; }
  std::int64_t Now() const;

  // --- The frame (the event system calls it) ---
  // Inside the event and not paused: boosts count down, then the generators pay.
  void Tick(float dt);
  // The score the run reports (see `IdleRunParams::score_is_prestige`), floored.
  double Score() const;

  // --- Credits ---
  BigDouble Credits() const;
  BigDouble CreditsThisEvent() const;
  void EarnCredits(const BigDouble& amount);
  bool CanAffordCredits(const BigDouble& cost) const { return !(cost > Credits()); }
  bool TrySpendCredits(const BigDouble& cost);
  static std::string FormatAmount(const BigDouble& amount, const char* unit);  // "1.50K DCR"

  // --- Points ---
  BigDouble Points() const;
  void AddPoints(const BigDouble& amount);
  bool CanAffordPoints(const BigDouble& cost) const { return !(cost > Points()); }
  bool TrySpendPoints(const BigDouble& cost);
  static std::string FormatPoints(const BigDouble& amount);  // "<sprite=0>12"

  // --- Generators ---
  virtual std::int32_t GeneratorCount() const = 0;
  std::int32_t Level(std::int32_t index) const;
  bool IsBuilt(std::int32_t index) const { return Level(index) > 0; }
  std::int32_t GeneratorsBuilt() const;
  // The generator exists and may be bought; the mode narrows which are open.
  virtual bool IsUnlocked(std::int32_t index) const;
  // The most levels a generator takes (a mode may cap each); no level past it is sold.
  virtual std::int32_t LevelCap(std::int32_t index) const;
  bool IsAtCap(std::int32_t index) const { return Level(index) >= LevelCap(index); }
  BigDouble CostAt(std::int32_t index, std::int32_t level) const { return Ladder().CostAt(index, level); }
  BigDouble CostOf(std::int32_t index, std::int32_t levels) const;
  // The most levels the balance buys now, up to the cap (0 when locked or not even one).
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
  // Generator 0 back at level 1 when it has none (a run's start, an entry, after a prestige).
  void ResetToStart();

  // --- Upgrades ---
  // The output and speed upgrades' effects; a mode multiplies in its own sources (its store, an
  // ad boost) or reads its own curves.
  virtual double OutputMultiplier() const;
  virtual double SpeedMultiplier() const;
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

  // Generators' per-tick payouts (index, amount), for payout texts.
  Signal<std::int32_t, const BigDouble&> Paid;
  Signal<> CreditsChanged, PointsChanged, GeneratorsChanged, UpgradesChanged, BoostsChanged, StorageChanged;
  Signal<> PrestigePerformed;

 protected:
  IdleRunEconomy(IdleRunState& state, IdleEconomyHost host, IdleRunParams params);

  // The mode's tables.
  virtual const GeneratorLadder& Ladder() const = 0;
  // None: the mode has no prestige (nothing to gain).
  virtual std::optional<PrestigeCurve> Prestige() const = 0;
  // The ladder of an upgrade kind's value; none without a definition.
  virtual std::optional<UpgradeLadder> UpgradeRule(std::int32_t kind) const = 0;
  virtual IdleRunTuning Tuning() const = 0;
  virtual std::string KindName(std::int32_t kind) const = 0;

  // Upgrades by the kind's value. A mode's own kinds override the price, the cap and the purchase;
  // the rest are ladders (no definition: no price, no cap, a step of 1).
  std::int32_t KindLevel(std::int32_t kind) const { return st_.UpgradeLevel(kind); }
  double KindStep(std::int32_t kind) const;
  UpgradeLadder LadderOf(std::int32_t kind) const;
  virtual bool KindMaxed(std::int32_t kind) const;
  virtual BigDouble KindCost(std::int32_t kind) const;
  bool KindAffordable(std::int32_t kind) const { return !KindMaxed(kind) && CanAffordPoints(KindCost(kind)); }
  virtual bool KindBuy(std::int32_t kind);
  // Spends the kind's price and raises its level by one (its analytics and signal); false when short.
  bool PayForLevel(std::int32_t kind);
  // A tick's payouts before they are paid: a mode may add its own (extra or doubled cycles).
  virtual void AdjustPaid(std::vector<CyclePayout>&) {}

  IdleRunState& St() const { return st_; }
  const IdleEconomyHost& host() const { return host_; }
  void Track(std::string event, std::vector<std::variant<std::int64_t, double, std::string>> values) const;

 private:
  double PrestigeMultiplier() const;

  IdleRunState& st_;
  IdleEconomyHost host_;
  IdleRunParams params_;
  AwayStorage storage_;
  std::vector<CyclePayout> paid_;  // reused by Tick
};

// A mode's run on its configuration C, state S and upgrade kind K. Traits give: `Config`,
// `State`, `Kind`, `static constexpr IdleRunParams kParams` and `static const char*
// KindName(Kind)`. C gives `GeneratorCount()`, `Ladder()`, `Prestige()`, `Upgrade(std::int32_t)`,
// `static AbsentData()` (read without a stored configuration) and `data()` with the tuning
// members every idle mode has.
template <class Traits>
class IdleEconomyOf : public IdleRunEconomy {
 public:
  using Config = typename Traits::Config;
  using State = typename Traits::State;
  using Kind = typename Traits::Kind;

  // `config` null: the mode's absent configuration (no generators, no upgrade definitions).
  IdleEconomyOf(const Config* config, State& state, IdleEconomyHost host)
      : IdleRunEconomy(state, std::move(host), Traits::kParams), config_(Or(config)), state_(state) {}

  void SetConfig(const Config* config) { config_ = Or(config); }
  const Config& config() const { return *config_; }
  State& state() { return state_; }
  static std::string FormatCredits(const BigDouble& amount) { return FormatAmount(amount, Traits::kParams.credit_unit); }

  std::int32_t GeneratorCount() const override { return config_->GeneratorCount(); }

  const auto* UpgradeDef(Kind kind) const { return config_->Upgrade(kind); }
  std::int32_t UpgradeLevel(Kind kind) const { return KindLevel(Value(kind)); }
  double Step(Kind kind) const { return KindStep(Value(kind)); }
  bool IsMaxed(Kind kind) const { return KindMaxed(Value(kind)); }
  // In points.
  BigDouble UpgradeCost(Kind kind) const { return KindCost(Value(kind)); }
  bool CanAffordUpgrade(Kind kind) const { return KindAffordable(Value(kind)); }
  bool TryBuyUpgrade(Kind kind) { return KindBuy(Value(kind)); }

 protected:
  static constexpr std::int32_t Value(Kind kind) { return static_cast<std::int32_t>(kind); }
  // The mode's own state from its const readers (the state is not the economy's).
  State& ModeState() const { return state_; }
  const GeneratorLadder& Ladder() const override { return config_->Ladder(); }
  std::optional<PrestigeCurve> Prestige() const override { return config_->Prestige(); }
  std::optional<UpgradeLadder> UpgradeRule(std::int32_t kind) const override {
    const auto* d = config_->Upgrade(kind);
    if (!d) return std::nullopt;
    return UpgradeLadder{d->BaseCost, d->CostGrowth, d->Step, d->MaxLevel};
  }
  IdleRunTuning Tuning() const override {
    const auto& d = config_->data();
    return {d.StorageBaseHours, d.BoostX2Multiplier, d.BoostX5Multiplier, d.BoostX2Seconds,
            d.BoostX5Seconds,   d.BoostX2GemCost,    d.BoostX5GemCost};
  }
  std::string KindName(std::int32_t kind) const override { return Traits::KindName(static_cast<Kind>(kind)); }

 private:
  static const Config* Or(const Config* config) {
    static const Config absent(Config::AbsentData());
    return config ? config : &absent;
  }
  const Config* config_;
  State& state_;
};

}  // namespace orv::events
