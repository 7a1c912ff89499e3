#pragma once
// The idle generator economy's ladder: generators that pay credits each completed cycle of one
// shared clock, each with its level, base price and price growth, base payout and cycle. The
// rules are data (the mode's configuration fills `GeneratorParams`s and `LadderRules`); the levels
// and the clock live in the mode's saved state and are passed in. Headless, main thread.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/platform/bignum.h"

namespace orv::events {

struct GeneratorParams {
  double BaseCost = 4;       // credit price of the first level
  double CostGrowth = 1.07;  // price factor per level
  double BasePayout = 1;     // credits per cycle per level
  double CycleSeconds = 1;   // one cycle on the shared clock (at speed 1)
};

struct LadderRules {
  std::int32_t DoublingEvery = 25;   // payout doubles every this many levels; below 2 counts as 1
  double FastCycleSeconds = 0.5;     // a shorter cycle is shown as a full bar
};

// What one generator paid in one clock advance.
struct CyclePayout {
  std::int32_t index = 0;
  double cycles = 0;
  BigDouble amount;
};

// A mode whose prices or payouts follow other curves derives and overrides CostAt, CostOf and
// Payout; buy-max, income and the clock's payouts go through them.
class GeneratorLadder {
 public:
  GeneratorLadder() = default;
  GeneratorLadder(std::vector<GeneratorParams> params, LadderRules rules);
  GeneratorLadder(const GeneratorLadder&) = default;
  GeneratorLadder& operator=(const GeneratorLadder&) = default;
  virtual ~GeneratorLadder() = default;

  std::int32_t Count() const { return static_cast<std::int32_t>(params_.size()); }
  const GeneratorParams* Params(std::int32_t index) const;
  std::int32_t DoublingEvery() const { return rules_.DoublingEvery < 2 ? 1 : rules_.DoublingEvery; }
  std::int32_t Doublings(std::int32_t level) const { return level < 1 ? 0 : level / DoublingEvery(); }
  std::int32_t NextDoublingLevel(std::int32_t level) const { return DoublingEvery() * (Doublings(level) + 1); }

  // Price of level `level` + 1 (a negative level counts as 0), unrounded; zero without a parameters.
  virtual BigDouble CostAt(std::int32_t index, std::int32_t level) const;
  // Price of `levels` levels bought from `from`: the geometric sum of their prices.
  virtual BigDouble CostOf(std::int32_t index, std::int32_t from, std::int32_t levels) const;
  // The most levels from `from` that `budget` pays for (0 when not even one), at most `cap`.
  std::int32_t MaxAffordable(std::int32_t index, std::int32_t from, const BigDouble& budget,
                             std::int32_t cap = 1'000'000) const;

  // Credits of one cycle at `level`, times the mode's multiplier (output, boosts).
  virtual BigDouble Payout(std::int32_t index, std::int32_t level, double multiplier) const;
  // The cycle the player sees: the parameters's cycle divided by the speed (speed below or at 0 reads 1).
  double CycleSeconds(std::int32_t index, double speed) const;
  bool IsFast(std::int32_t index, double speed) const;
  BigDouble PerSecond(std::int32_t index, std::int32_t level, double multiplier, double speed) const;
  // The sum of PerSecond over the levels given (an index past the levels reads level 0).
  BigDouble IncomePerSecond(std::span<const std::int32_t> levels, double multiplier, double speed) const;
  // The fill of a generator's bar: 0 below level 1, 1 when fast, else the clock's fraction of a cycle.
  float Progress01(std::int32_t index, std::int32_t level, double clock, double speed) const;

  // Advances the shared clock by speed x dt and appends what each generator with a level pays for
  // the cycles it completed; the cycles are counted on the params' own cycle lengths, so a speed
  // change applies from the clock's position and partial cycles keep their progress. Returns the
  // new clock (dt at or below 0, or a non-finite value: the clock unchanged, nothing paid).
  double Advance(double clock, double speed, double dt, std::span<const std::int32_t> levels, double multiplier,
                 std::vector<CyclePayout>& paid) const;

 private:
  std::vector<GeneratorParams> params_;
  LadderRules rules_;
};

}  // namespace orv::events
