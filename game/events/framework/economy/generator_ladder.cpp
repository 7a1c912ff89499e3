/*
 * Prices, payouts and timing for a row of generators, computed from fixed parameters without
 * storing levels or clocks. The caller passes those in and keeps the clock that Advance returns.
 * One clock serves all generators, and speed moves that clock faster rather than shortening the
 * cycles measured on it.
 */
#include "game/events/framework/economy/generator_ladder.h"

#include <algorithm>
#include <cmath>

namespace orv::events {
namespace {

double Cycle(const GeneratorParams* s) {
  return s && std::isfinite(s->CycleSeconds) && s->CycleSeconds > 0 ? s->CycleSeconds : 1.0;
}
// A speed that is not finite or not positive counts as 1, so dividing by it is always defined.
double Speed(double speed) { return std::isfinite(speed) && speed > 0 ? speed : 1.0; }

}  // namespace

GeneratorLadder::GeneratorLadder(std::vector<GeneratorParams> params, LadderRules rules)
    : params_(std::move(params)), rules_(rules) {}

const GeneratorParams* GeneratorLadder::Params(std::int32_t index) const {
  return index >= 0 && index < Count() ? &params_[index] : nullptr;
}

BigDouble GeneratorLadder::CostAt(std::int32_t index, std::int32_t level) const {
  const GeneratorParams* s = Params(index);
  if (!s) return {};
  return BigDouble(s->BaseCost) * BigDouble(s->CostGrowth).Pow(std::max(0, level));
}

BigDouble GeneratorLadder::CostOf(std::int32_t index, std::int32_t from, std::int32_t levels) const {
  const GeneratorParams* s = Params(index);
  if (!s || levels <= 0) return {};
  const BigDouble c = CostAt(index, from);
  const double g = s->CostGrowth;
  // The closed form below would divide by zero at a growth of 1, so growth not above 1 is charged
  // flat. Otherwise, a first price of 10 with growth 1.5 over 3 levels gives 10 * (3.375 - 1) /
  // 0.5 = 47.5, the sum of 10, 15 and 22.5.
  if (!(g > 1)) return c * BigDouble(levels);
  return c * (BigDouble(g).Pow(levels) - BigDouble(1)) / BigDouble(g - 1);
}

// If 13 levels are affordable and cap is 100, the count goes 1, 2, 4, 8, fails at 16, then tries
// 12, 14 and 13. Comparing with cap / 2 keeps the doubling from overflowing or passing cap.
std::int32_t GeneratorLadder::MaxAffordable(std::int32_t index, std::int32_t from, const BigDouble& budget,
                                            std::int32_t cap) const {
  const GeneratorParams* s = Params(index);
  if (!s || cap < 1 || CostOf(index, from, 1) > budget) return 0;
  // Prices only rise with the count: double while affordable, then halve the gap.
  std::int32_t lo = 1;
  while (lo < cap) {
    const std::int32_t next = lo > cap / 2 ? cap : lo * 2;
    if (!(CostOf(index, from, next) <= budget)) {
      std::int32_t hi = next;
      while (hi - lo > 1) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        (CostOf(index, from, mid) <= budget ? lo : hi) = mid;
      }
      return lo;
    }
    lo = next;
  }
  return lo;
}

BigDouble GeneratorLadder::Payout(std::int32_t index, std::int32_t level, double multiplier) const {
  const GeneratorParams* s = Params(index);
  if (!s || level < 1) return {};
  return BigDouble(s->BasePayout) * BigDouble(level) * BigDouble(2).Pow(Doublings(level)) * BigDouble(multiplier);
}

double GeneratorLadder::CycleSeconds(std::int32_t index, double speed) const {
  return Cycle(Params(index)) / Speed(speed);
}

bool GeneratorLadder::IsFast(std::int32_t index, double speed) const {
  // The small margin keeps a cycle that equals the threshold, give or take rounding, from counting
  // as fast.
  return CycleSeconds(index, speed) < rules_.FastCycleSeconds - 1e-9;
}

BigDouble GeneratorLadder::PerSecond(std::int32_t index, std::int32_t level, double multiplier, double speed) const {
  if (level < 1) return {};
  return Payout(index, level, multiplier) / BigDouble(CycleSeconds(index, speed));
}

BigDouble GeneratorLadder::IncomePerSecond(std::span<const std::int32_t> levels, double multiplier,
                                           double speed) const {
  BigDouble sum;
  const std::size_t n = std::min(levels.size(), params_.size());
  for (std::size_t i = 0; i < n; ++i) sum += PerSecond(static_cast<std::int32_t>(i), levels[i], multiplier, speed);
  return sum;
}

float GeneratorLadder::Progress01(std::int32_t index, std::int32_t level, double clock, double speed) const {
  if (level < 1) return 0;
  if (IsFast(index, speed)) return 1;
  // Divided by the unsped cycle, because the clock already carries the speed.
  const double t = clock / Cycle(Params(index));
  return std::isfinite(t) ? static_cast<float>(t - std::floor(t)) : 0.f;
}

double GeneratorLadder::Advance(double clock, double speed, double dt, std::span<const std::int32_t> levels,
                                double multiplier, std::vector<CyclePayout>& paid) const {
  if (!(dt > 0) || !std::isfinite(dt)) return clock;
  const double c0 = std::isfinite(clock) && clock > 0 ? clock : 0;
  const double c1 = c0 + Speed(speed) * dt;
  const std::size_t n = std::min(levels.size(), params_.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (levels[i] < 1) continue;
    const double t = Cycle(&params_[i]);
    // Counts the cycle ends passed. With a 4 second cycle, speed 2 and clock 3, a dt of 3 moves
    // the clock to 9 and pays 2 cycles. Several cycles in one long step become one entry, and
    // entries are appended to whatever paid already holds.
    const double cycles = std::floor(c1 / t) - std::floor(c0 / t);
    if (cycles > 0) {
      const auto index = static_cast<std::int32_t>(i);
      paid.push_back({index, cycles, Payout(index, levels[i], multiplier) * BigDouble(cycles)});
    }
  }
  return c1;
}

}  // namespace orv::events
