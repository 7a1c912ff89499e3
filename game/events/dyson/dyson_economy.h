#pragma once
// The Dyson run's idle economy: the framework's idle run configured with DCR credits from ten
// generators and DP points, plus what is the ring's own: generators unlock by the ring's cell
// count, the Expand upgrade buys one more cell at its generator band's points price, and the
// owned cells drain the star (anchored, frozen at the window's end, reported with the cells).
// Main thread only; signals are raised synchronously.
#include <cstdint>

#include "engine/core/signal.h"
#include "game/events/dyson/dyson_config.h"
#include "game/events/dyson/dyson_state.h"
#include "game/events/framework/idle_run_economy.h"

namespace orv::events {

using DysonTracked = IdleTracked;
using DysonEconomyHost = IdleEconomyHost;

struct DysonEconomyTraits {
  using Config = DysonEventConfig;
  using State = DysonEventState;
  using Kind = DysonUpgradeKind;
  static constexpr IdleRunParams kParams{.credit_unit = "DCR", .sink_prefix = "dyson"};
  static const char* KindName(Kind kind) { return DysonUpgradeKindName(kind); }
};

class DysonEconomy : public IdleEconomyOf<DysonEconomyTraits> {
 public:
  using IdleEconomyOf::IdleEconomyOf;

  // --- Entering and leaving (the event system calls these) ---
  // The player came into the scene of the run: the absence ends, the first generator is owned,
  // the drain starts on the run's first entry. Returns the seconds of the absence that ended.
  std::int64_t Enter();
  // The player left the scene (or the app paused inside it): storage starts filling.
  void Leave();

  // --- Generators by the ring ---
  std::int32_t CellsMissing(std::int32_t index) const;
  bool IsUnlocked(std::int32_t index) const override;
  std::int32_t NextLocked() const;
  // The points price of the n-th ring cell, from the generators' bands.
  double CellPrice(std::int32_t cell) const;
  std::int32_t Cells() const;
  // One more ring cell (the event system's expand and claim flows); TryBuyUpgrade refuses Expand.
  bool BuyExpand();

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

  Signal<> DrainRateChanged;

 protected:
  BigDouble KindCost(std::int32_t kind) const override;
  bool KindBuy(std::int32_t kind) override;

 private:
  DysonRunRecord& Run() const { return ModeState().Run(); }
};

}  // namespace orv::events
