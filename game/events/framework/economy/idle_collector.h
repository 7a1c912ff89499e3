#pragma once
// An idle collector: whole units (event gems) accrue one per interval on the server clock, in or
// out of the event, up to a cap; collecting pays the whole units and keeps the fraction. The
// values live in the mode's record (`CollectorStore`); settle before the interval or the cap
// changes so that what accrued so far counts at the old rate.
#include <cstdint>

namespace orv::events {

struct CollectorStore {
  bool Started = false;
  double Stored = 0;        // units accrued up to the anchor
  std::int64_t Anchor = 0;  // Unix seconds
};

struct IdleCollector {
  double IntervalSeconds = 360;  // below 1 counts as 1
  double Cap = 40;               // below 0 counts as 0

  // min(cap, max(0, stored) + max(0, now - anchor) / interval); a clock that went back adds nothing.
  double Accrue(double stored, std::int64_t anchor, std::int64_t now) const;
  double Stored(const CollectorStore& s, std::int64_t now) const;
  std::int64_t StoredWhole(const CollectorStore& s, std::int64_t now) const;
  bool IsFull(const CollectorStore& s, std::int64_t now) const;
  double SecondsUntilFull(const CollectorStore& s, std::int64_t now) const;
  // Each returns false when nothing changed; otherwise `s` holds the new values for the mode to save.
  static bool Start(CollectorStore& s, std::int64_t now);
  bool Settle(CollectorStore& s, std::int64_t now) const;
  // The whole units paid (0: nothing changes); the fraction stays accruing from now.
  std::int64_t Collect(CollectorStore& s, std::int64_t now) const;
  // Bounds a stored collector: a negative or non-finite amount reads as 0.
  static void Normalise(CollectorStore& s);
};

}  // namespace orv::events
