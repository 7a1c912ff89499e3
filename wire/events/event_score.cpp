/*
 * Builds, orders and judges event scores held as a mantissa and a decimal exponent. A report goes
 * through Judge, which checks its form with WellFormed, compares it with the stored best, and then
 * holds its Measure against the level step and the time-dependent Ceiling, each where the rules
 * set it. Both sides of that last test are in Measure's unit, so the two must change together.
 */
#include "wire/events/event_score.h"

#include <algorithm>
#include <cmath>

namespace orv::events {

EventScore EventScore::From(const BigDouble& v) {
  if (v.Sign() <= 0) return None();
  return {v.mantissa(), v.exponent()};
}

EventScore EventScore::FromValue(double v) {
  if (!std::isfinite(v) || v <= 0) return None();
  return From(BigDouble(v));
}

BigDouble EventScore::ToBigDouble() const {
  if (!HasScore()) return BigDouble::Zero();
  return BigDouble::FromParts(sm, se);
}

double EventScore::Value() const {
  if (!HasScore()) return 0;
  const double v = ToBigDouble().ToDouble();
  // Whole numbers survive the round trip through mantissa and exponent up to 2^53.
  return std::abs(v) < 9007199254740992.0 ? std::round(v) : v;
}

int EventScore::Compare(const EventScore& a, const EventScore& b) {
  const bool ha = a.HasScore(), hb = b.HasScore();
  if (!ha || !hb) return ha == hb ? 0 : (ha ? 1 : -1);
  // Comparing exponents first is right only while mantissas stay in [1, 10): 2 with exponent 3
  // then beats 9 with exponent 2.
  if (a.se != b.se) return a.se < b.se ? -1 : 1;
  if (a.sm != b.sm) return a.sm < b.sm ? -1 : 1;
  return 0;
}

namespace {
// Whole within the rounding of a mantissa times a power of ten.
bool Whole(double sm, std::int64_t se) {
  // The tolerance is relative: 1.23 with exponent 2 gives about 123 and passes, while 1.234 gives
  // 123.4 and fails.
  const double raw = sm * std::pow(10.0, static_cast<double>(se));
  return std::isfinite(raw) && std::abs(raw - std::round(raw)) <= 1e-9 * std::max(1.0, raw);
}
}  // namespace

bool ScoreRules::WellFormed(double sm, std::int64_t se) const {
  if (!std::isfinite(sm) || sm < 1 || sm >= 10) return false;
  switch (model) {
    case ScoreModel::BigNumber: return se >= -max_exponent && se <= max_exponent;
    case ScoreModel::Points: {
      return se >= 0 && se <= 308 && Whole(sm, se);
    }
    case ScoreModel::Level: {
      return se >= 0 && se <= 9 && Whole(sm, se) && EventScore{sm, se}.Value() <= static_cast<double>(max_level);
    }
  }
  return false;
}

double ScoreRules::Measure(const EventScore& s) const {
  if (!s.HasScore()) return 0;
  if (model == ScoreModel::Level) return s.Value();
  return static_cast<double>(s.se) + std::log10(s.sm);
}

double ScoreRules::Ceiling(std::int64_t since_ms, std::int64_t now_ms, const EventScore& progress) const {
  const double hours = static_cast<double>(std::max<std::int64_t>(0, now_ms - since_ms)) / 3'600'000.0;
  // A standing below one unit lowers no bound.
  const double from = growth.from_progress ? std::max(0.0, Measure(progress)) : 0.0;
  // With a start of 12 and 60 an hour, half an hour allows 42; a further line of 20 plus 10 an
  // hour gives 25 and wins.
  double lowest = (growth.first_slack >= 0 ? growth.first_slack : growth.slack) + growth.per_hour * hours;
  for (const GrowthLine& line : growth.lines) lowest = std::min(lowest, line.start + line.per_hour * hours);
  return from + lowest + std::max(0.0, lift);
}

ScoreVerdict ScoreRules::Judge(const EventScore& next, const EventScore& best, std::int64_t since_ms,
                               std::int64_t now_ms, const EventScore& progress) const {
  if (!next.HasScore() || !WellFormed(next.sm, next.se)) return ScoreVerdict::Malformed;
  // An equal score is no new best, and without a stored best any well-formed one is higher.
  if (EventScore::Compare(next, best) <= 0) return ScoreVerdict::NotHigher;
  if (model == ScoreModel::Level && max_step > 0 && Measure(next) - Measure(best) > static_cast<double>(max_step))
    return ScoreVerdict::TooHigh;
  if (!growth.bound_first) return ScoreVerdict::Ok;
  return Measure(next) <= Ceiling(since_ms, now_ms, progress) ? ScoreVerdict::Ok : ScoreVerdict::TooHigh;
}

}  // namespace orv::events
