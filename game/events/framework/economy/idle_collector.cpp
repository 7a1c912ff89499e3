/*
 * Derives an accruing amount from a stored amount and its anchor time, so nothing has to tick.
 * Reads leave the record alone; settling and collecting write the amount back and move the anchor
 * to now. The two must change together, or elapsed time would count twice or be lost.
 */
#include "game/events/framework/economy/idle_collector.h"

#include <algorithm>
#include <cmath>

namespace orv::events {
namespace {

double NonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

}  // namespace

double IdleCollector::Accrue(double stored, std::int64_t anchor, std::int64_t now) const {
  const double interval = std::isfinite(IntervalSeconds) && IntervalSeconds >= 1 ? IntervalSeconds : 1;
  const double elapsed = now > anchor ? static_cast<double>(now - anchor) : 0;
  // With 1.5 stored, 900 s elapsed and an interval of 360 this is 1.5 + 2.5 = 4, if the cap allows
  // it.
  return std::min(NonNegative(Cap), NonNegative(stored) + elapsed / interval);
}

double IdleCollector::Stored(const CollectorStore& s, std::int64_t now) const {
  return s.Started ? Accrue(s.Stored, s.Anchor, now) : 0;
}

std::int64_t IdleCollector::StoredWhole(const CollectorStore& s, std::int64_t now) const {
  // The small addition lets a sum that rounding left just under a whole unit count as that unit.
  return static_cast<std::int64_t>(std::floor(Stored(s, now) + 1e-9));
}

bool IdleCollector::IsFull(const CollectorStore& s, std::int64_t now) const {
  return s.Started && Stored(s, now) >= NonNegative(Cap) - 1e-9;
}

double IdleCollector::SecondsUntilFull(const CollectorStore& s, std::int64_t now) const {
  if (!s.Started || IsFull(s, now)) return 0;
  const double interval = std::isfinite(IntervalSeconds) && IntervalSeconds >= 1 ? IntervalSeconds : 1;
  return (NonNegative(Cap) - Stored(s, now)) * interval;
}

bool IdleCollector::Start(CollectorStore& s, std::int64_t now) {
  if (s.Started) return false;
  s = {true, 0, now};
  return true;
}

bool IdleCollector::Settle(CollectorStore& s, std::int64_t now) const {
  if (!s.Started) return false;
  s = {true, Stored(s, now), now};
  return true;
}

std::int64_t IdleCollector::Collect(CollectorStore& s, std::int64_t now) const {
  if (!s.Started) return 0;
  const std::int64_t whole = StoredWhole(s, now);
  if (whole <= 0) return 0;
  // The whole count may have been rounded up, so the remainder is held at 0 or above.
  s = {true, std::max(0.0, Stored(s, now) - static_cast<double>(whole)), now};
  return whole;
}

void IdleCollector::Normalise(CollectorStore& s) { s.Stored = NonNegative(s.Stored); }

}  // namespace orv::events
