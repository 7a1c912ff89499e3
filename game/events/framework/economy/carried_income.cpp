/*
 * Splits an income into whole units to pay and a fraction for the caller to store; Preview runs
 * the same Award, so the two cannot disagree.
 */
#include "game/events/framework/economy/carried_income.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::events {
namespace {

// Far beyond any income; keeps the whole part inside int64.
constexpr double kMaxWhole = 1e18;

}  // namespace

double CarriedIncome::Clean(double fraction) {
  if (!std::isfinite(fraction) || fraction <= 0) return 0;
  return fraction - std::floor(fraction);
}

double CarriedIncome::Total(double base, double multiplier, double fraction) {
  const double m = std::isfinite(multiplier) ? std::max(1.0, multiplier) : 1.0;
  return (std::isfinite(base) ? base : 0) * m + Clean(fraction);
}

CarriedIncome::Paid CarriedIncome::Award(double base, double multiplier, double fraction) {
  if (!(base > 0) || !std::isfinite(base)) return {0, Clean(fraction)};
  // The bound also catches a product that overflowed to infinity, keeping the cast valid. A total
  // of 2.9999999999 pays 3, and its slightly negative remainder becomes 0.
  const double total = std::min(Total(base, multiplier, fraction), kMaxWhole);
  const double whole = std::floor(total + kTolerance);
  return {static_cast<std::int64_t>(whole), std::max(0.0, total - whole)};
}

std::int64_t CarriedIncome::Preview(double base, double multiplier, double fraction) {
  return Award(base, multiplier, fraction).whole;
}

}  // namespace orv::events
