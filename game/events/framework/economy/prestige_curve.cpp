/*
 * Converts lifetime credits to points on a power curve, replacing unusable settings with 1 and
 * holding gains at zero or above.
 */
#include "game/events/framework/economy/prestige_curve.h"

#include <cmath>

namespace orv::events {

BigDouble PrestigeCurve::Total(const BigDouble& lifetime) const {
  if (lifetime.Sign() <= 0) return {};
  const double s = std::isfinite(Scaler) && Scaler >= 1 ? Scaler : 1;
  const double e = std::isfinite(Exponent) && Exponent > 0 ? Exponent : 1;
  // Credits of 10000 with scaler 100 and exponent 0.46 give 100^0.46, about 8.3, so 8 points.
  return (lifetime / BigDouble(s)).Pow(e).Floor();
}

BigDouble PrestigeCurve::BaseGain(const BigDouble& lifetime, const BigDouble& claimed) const {
  return BigDouble::Max(BigDouble(), Total(lifetime) - claimed);
}

BigDouble PrestigeCurve::Gain(const BigDouble& base, double multiplier) {
  const double m = std::isfinite(multiplier) && multiplier >= 1 ? multiplier : 1;
  return BigDouble::Max(BigDouble(), (base * BigDouble(m)).Floor());
}

}  // namespace orv::events
