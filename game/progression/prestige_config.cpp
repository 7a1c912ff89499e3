/*
 * Turns levels and counts into effect values and whole prices, with no state of its own. An effect
 * goes from an upgrade definition into a curve, which maps the level to a position between two end
 * values. A price comes from a growth formula or from a trend fitted to authored prices. Doubles
 * are range-checked before they become integers, since casting an out-of-range double is
 * undefined.
 */
#include "game/progression/prestige_config.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace orv {
namespace {

// 2^63 is exact as a double while the int64 maximum is not, so overflow tests compare against this
// with >=.
constexpr double kTwo63 = 9223372036854775808.0;
constexpr std::int64_t kMaxPrice = std::numeric_limits<std::int64_t>::max();

double Linear(const PrestigeCurveParams& c, double t) { return c.MinValue + t * (c.MaxValue - c.MinValue); }

// A price is at least 1 and NaN also reads 1; the saturation test comes before the rounding.
std::int64_t WholePrice(double v) {
  if (std::isnan(v)) return 1;
  if (!std::isfinite(v) || v >= kTwo63) return kMaxPrice;
  const std::int64_t r = RoundHalfEvenToInt64(v);
  return r < 2 ? 1 : r;
}

}  // namespace

std::int64_t RoundHalfEvenToInt64(double v) {
  if (std::isnan(v)) return 0;
  // nearbyint follows the current rounding mode, which by default sends 2.5 to 2 and 3.5 to 4.
  const double r = std::nearbyint(v);
  if (r >= kTwo63) return kMaxPrice;
  if (r < -kTwo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::int32_t RoundHalfEvenToInt32(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::nearbyint(v);
  if (r >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

// The cases are raw effect ids, so a new multiplying effect must be added here or its values are
// summed from 0.
bool IsMultiplicativeEffect(std::int32_t id) {
  switch (id) {
    case 2: case 3: case 6: case 7: case 9: case 10: case 11: case 16: return true;
    default: return false;
  }
}

double PrestigeCurve::Value(const PrestigeCurveParams& c, std::int32_t level, std::int32_t max_level) {
  const std::int32_t m = std::max(max_level, 1);
  double t = 1.0;
  // Level 1 maps to 0 and the last level to 1; level 3 of 5 gives 0.5. A one-level upgrade keeps t
  // at 1, which also avoids dividing by zero.
  if (m >= 2) t = level <= 0 ? 0.0 : static_cast<double>(std::min(level, m) - 1) / static_cast<double>(m - 1);
  const double d = c.MaxValue - c.MinValue;
  switch (c.Shape) {
    // From 0 to 100, t = 0.5 gives 25 here and 75 in the next case.
    case CurveShape::QuadraticFrontLoaded: return c.MinValue + t * t * d;
    case CurveShape::QuadraticBackLoaded: return c.MinValue + d * (1.0 - (1.0 - t) * (1.0 - t));
    case CurveShape::Exponential:
      // Interpolates by ratio: 1 to 16 at t = 0.5 gives 4. Both ends must be positive, otherwise
      // the linear form is used.
      if (c.MinValue > 0.0 && c.MaxValue > 0.0) return c.MinValue * std::pow(c.MaxValue / c.MinValue, t);
      return Linear(c, t);
    default: return Linear(c, t);
  }
}

double PrestigeCurve::ValueUncapped(const PrestigeCurveParams& c, std::int32_t level, std::int32_t max_level) {
  const std::int32_t m = std::max(max_level, 1);
  if (level <= m) return Value(c, level, m);
  const double top = Value(c, m, m);
  // Linear 10 to 50 over 5 levels has 40 before the top, so level 7 gives 50 + 2 * 10 = 70. With
  // one level both values are equal and the effect stays flat.
  const double previous = Value(c, m - 1, m);
  const double k = static_cast<double>(level) - m;
  if (c.Shape == CurveShape::Exponential && top > 0.0 && previous > 0.0) return top * std::pow(top / previous, k);
  return top + (top - previous) * k;
}

double PrestigeConfig::UpgradeDef::EffectAt(std::int32_t level) const {
  const std::int32_t m = std::max(1, MaxLevel);
  return Uncapped ? PrestigeCurve::ValueUncapped(EffectCurve, level, m) : PrestigeCurve::Value(EffectCurve, level, m);
}

std::int64_t PrestigeConfig::UpgradeDef::OverflowLevelCost(std::int32_t level) const {
  return FittedOverflowCost(LevelCosts, level);
}

// Inputs below their floors are raised, so more steps never lower the price. 47 at 1.12 for 2
// steps is 58.96, which gives 59.
std::int64_t PrestigeConfig::Geo(double base, double growth, std::int32_t steps) {
  return WholePrice(std::max(base, 1.0) * std::pow(std::max(growth, 1.0), std::max(steps, 0)));
}

std::int64_t PrestigeConfig::Geo2(double base, double track_growth, std::int32_t track_index, double step_growth,
                                  std::int32_t step) {
  return WholePrice(std::max(base, 1.0) * std::pow(std::max(track_growth, 1.0), std::max(track_index, 0)) *
                    std::pow(std::max(step_growth, 1.0), std::max(step, 0)));
}

std::int64_t PrestigeConfig::RoundCost(double c) {
  if (std::isnan(c)) return 10;
  if (!std::isfinite(c) || c >= kTwo63) return c > 0 ? kMaxPrice : 10;
  double result = std::max(10.0, std::floor(c / 10.0 + 0.5) * 10.0);
  // 1234 starts as 1230, accepts 1200 (off by 34, limit 61.7) and rejects 1000 (off by 234).
  for (double step = 100.0; 2.0 * c >= step; step *= 10.0) {
    const double v = step * std::floor(c / step + 0.5);
    if (v <= 0.0 || std::fabs(v - c) > 0.05 * c) break;
    result = v;
  }
  return result >= kTwo63 ? kMaxPrice : static_cast<std::int64_t>(result);
}

std::int64_t PrestigeConfig::FittedOverflowCost(const std::vector<std::int64_t>& costs, std::int32_t level) {
  const auto count = static_cast<std::int64_t>(costs.size());
  if (count >= level || count <= 1 || costs.back() <= 0) return 0;
  double n = 0, sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (std::int64_t i = 0; i < count; ++i) {
    // Unset prices are left out of the fit, but the others keep their true level as x.
    if (costs[static_cast<std::size_t>(i)] <= 0) continue;
    const double x = static_cast<double>(i + 1);
    const double y = std::log(static_cast<double>(costs[static_cast<std::size_t>(i)]));
    n += 1; sx += x; sy += y; sxy += x * y; sxx += x * x;
  }
  if (n <= 1) return 0;
  // Least-squares slope of ln(price) over level. Prices 100, 200, 400 give a growth of 2, so level
  // 5 costs 400 * 2^2 = 1600.
  const double slope = (n * sxy - sy * sx) / (n * sxx - sx * sx);
  // A falling table continues flat instead of getting cheaper.
  const double g = std::max(1.0, std::exp(slope));
  const double v = static_cast<double>(costs.back()) * std::pow(g, static_cast<double>(level - count));
  if (!std::isfinite(v) || v >= kTwo63) return kMaxPrice;
  return RoundCost(v);
}

// An unlisted kind shares index 0 with the first entry, so the result alone does not prove that
// the kind is listed.
std::int32_t WeaponOrderIndexOf(std::int32_t kind) {
  for (std::size_t i = 0; i < kPrestigeWeaponOrder.size(); ++i)
    if (kPrestigeWeaponOrder[i] == kind) return static_cast<std::int32_t>(i);
  return 0;
}

}  // namespace orv
