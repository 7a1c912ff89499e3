/*
 * Computes the store's contents on demand from bank, rate and anchor, so nothing has to tick while
 * the player is away. Leaving, returning and collecting each work out the held amount first, then
 * write a new record anchored at now.
 */
#include "game/events/framework/economy/away_storage.h"

#include <cmath>

namespace orv::events {
namespace {

BigDouble Positive(const BigDouble& b) { return b.Sign() > 0 ? b : BigDouble(); }

}  // namespace

BigDouble AwayStorage::Cap(const BigDouble& rate, double hours) {
  const double h = std::isfinite(hours) && hours > 0 ? hours : 0;
  return Positive(rate) * BigDouble(h * 3600.0);
}

BigDouble AwayStorage::StoredAt(const AwayStore& s, std::int64_t now, const BigDouble& cap) {
  if (!s.Started) return {};
  const BigDouble bank = Positive(s.Stored);
  if (!s.Away) return bank;
  const std::int64_t elapsed = now > s.Anchor ? SaturatingSub(now, s.Anchor) : 0;
  const BigDouble grown = bank + Positive(s.Rate) * BigDouble(static_cast<double>(elapsed));
  // With a cap of 250 and a rate of 2, a bank of 100 after 100 seconds would reach 300 and is held
  // to 250; a bank of 400 stays 400.
  return grown > cap ? BigDouble::Max(cap, bank) : grown;
}

bool AwayStorage::IsFull(const AwayStore& s, std::int64_t now, const BigDouble& cap) {
  return s.Away && Positive(s.Rate).Sign() > 0 && StoredAt(s, now, cap) >= cap;
}

bool AwayStorage::BeginAway(AwayStore& s, std::int64_t now, double hours, const BigDouble& rate) {
  if (s.Away) return false;
  // Capped by the old rate, under which it was banked, before the record takes the new one.
  const BigDouble held = StoredAt(s, now, Cap(s.Rate, hours));
  carried_ = held.Sign() > 0 ? away_seconds_ : 0;
  s = AwayStore{.Started = true, .Away = true, .Stored = held, .Anchor = now, .Rate = Positive(rate)};
  return true;
}

bool AwayStorage::EndAway(AwayStore& s, std::int64_t now, double hours) {
  if (!s.Away) return false;
  const std::int64_t elapsed = now > s.Anchor ? SaturatingSub(now, s.Anchor) : 0;
  away_seconds_ = SaturatingAdd(carried_, elapsed);
  carried_ = 0;
  const BigDouble held = StoredAt(s, now, Cap(s.Rate, hours));
  s = AwayStore{.Started = true, .Away = false, .Stored = held, .Anchor = now, .Rate = Positive(s.Rate)};
  return true;
}

BigDouble AwayStorage::Collect(AwayStore& s, std::int64_t now, double hours) {
  const BigDouble held = StoredAt(s, now, Cap(s.Rate, hours));
  if (held.Sign() <= 0) return {};
  away_seconds_ = 0;
  // Away is kept, so a store collected during an absence starts filling again from now.
  s = AwayStore{.Started = true, .Away = s.Away, .Stored = {}, .Anchor = now, .Rate = Positive(s.Rate)};
  return held;
}

void AwayStorage::Normalise(AwayStore& s) {
  s.Stored = Positive(s.Stored);
  s.Rate = Positive(s.Rate);
  if (!s.Started) s.Away = false;
}

}  // namespace orv::events
