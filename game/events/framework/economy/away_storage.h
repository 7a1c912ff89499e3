#pragma once
// Away storage: while the player is out of the event's scene the generators do not run; a store
// fills instead at the unboosted income of the moment of leaving, up to a number of hours of that
// income, and is paid out on return. The store's values live in the mode's saved record
// (`AwayStore`); this block holds the rules and the process-lifetime seconds of the last absence
// (and of earlier absences whose store was not collected in between), which are not saved.
#include <cstdint>

#include "engine/platform/bignum.h"

namespace orv::events {

struct AwayStore {
  bool Started = false;
  bool Away = false;
  BigDouble Stored;        // credits banked at the anchor
  std::int64_t Anchor = 0;  // Unix seconds
  BigDouble Rate;          // credits per second while away
};

class AwayStorage {
 public:
  // Hours of income at `rate`; hours not finite or below 0 count as 0.
  static BigDouble Cap(const BigDouble& rate, double hours);
  // What the store holds at `now`: the bank, and while away the fill since the anchor, held to
  // the cap (a bank already above the cap is not cut down). A clock that went back fills nothing.
  static BigDouble StoredAt(const AwayStore& s, std::int64_t now, const BigDouble& cap);
  static bool IsFull(const AwayStore& s, std::int64_t now, const BigDouble& cap);

  // Each returns false when nothing changed; otherwise `s` holds the new store for the mode to save.
  // Leaving: the store grows from what it holds at `rate` (the unboosted income now).
  bool BeginAway(AwayStore& s, std::int64_t now, double hours, const BigDouble& rate);
  // Returning: the store stops growing at what it holds; AwaySeconds covers this absence and any
  // uncollected earlier ones.
  bool EndAway(AwayStore& s, std::int64_t now, double hours);
  // Paying out: the amount the store held (zero: nothing changes); the store is emptied.
  BigDouble Collect(AwayStore& s, std::int64_t now, double hours);

  std::int64_t AwaySeconds() const { return away_seconds_; }
  void SetAwaySeconds(std::int64_t s) { away_seconds_ = s < 0 ? 0 : s; }
  // The process forgot its absences (a save replaced).
  void Forget() { away_seconds_ = carried_ = 0; }

  // Bounds a stored store: negative or malformed amounts and rates read as zero.
  static void Normalise(AwayStore& s);

 private:
  std::int64_t away_seconds_ = 0;
  std::int64_t carried_ = 0;
};

}  // namespace orv::events
