/*
 * Works on an idle mode's run through the pointers of IdleRunFields, so one set of code serves
 * records with different layouts. An operation asks RunFields() for the pointers, brings most new
 * values into range and writes them in place. Such a write tells the event layer nothing, so each
 * change has to be followed by Save() or MarkDirty(). NormaliseIdleRun applies the same kind of
 * limits to stored values, which lets most getters return a field as it is.
 */
#include "game/events/framework/idle_run_state.h"

#include <algorithm>
#include <climits>

#include "game/events/framework/input_bounds.h"

namespace orv::events {
namespace {

using bounds::Cap;
using bounds::Finite0;
using bounds::Grow;
using bounds::Positive;

// An index outside the list reads as T{}. A generator or upgrade whose level was never set
// therefore has level 0, and reading never grows a list.
template <typename T>
T At(const std::vector<T>& v, std::int32_t i) {
  return i >= 0 && i < static_cast<std::int32_t>(v.size()) ? v[i] : T{};
}

// Stops at INT32_MAX, because signed overflow is undefined.
std::int32_t Bump(std::int32_t n) { return n < INT32_MAX ? n + 1 : INT32_MAX; }

// A level of a list by index, the list grown to it; false for an index no list reaches.
bool SetLevelIn(std::vector<std::int32_t>& v, std::int32_t i, std::int32_t level) {
  // Indexes 0 to 63 pass. The check comes before Grow, which must not get a negative index and
  // would resize the list to whatever size the index asks for.
  if (i < 0 || i >= static_cast<std::int32_t>(kIdleRunMaxList)) return false;
  Grow(v, i);
  // A level of -3 is stored as 0 and one of 2,000,000 as 1,000,000. Both still return true, so the
  // caller saves.
  v[i] = std::clamp(level, 0, kIdleRunMaxLevel);
  return true;
}

}  // namespace

void NormaliseIdleRun(const IdleRunFields& f) {
  *f.seat = std::max(-1, *f.seat);
  for (auto* v : {f.joined_at, f.storage_anchor}) *v = std::max<std::int64_t>(0, *v);
  *f.reported_points = Finite0(*f.reported_points);
  for (auto* v : {f.prestige_count, f.free_boost_x2, f.free_boost_x5, f.purchase_count, f.entries})
    *v = std::max(0, *v);
  for (auto* b : {f.credits, f.credits_this_run, f.credits_total, f.prestige_claimed, f.prestige_paid, f.points,
                  f.storage_stored, f.storage_rate})
    *b = Positive(*b);
  for (auto* v : {f.generator_levels, f.upgrade_levels}) {
    // Cutting the list first keeps the loop to 64 entries, however long the stored list was.
    Cap(*v, kIdleRunMaxList);
    for (auto& x : *v) x = std::clamp(x, 0, kIdleRunMaxLevel);
  }
  Cap(*f.generator_earned, kIdleRunMaxList);
  for (auto& b : *f.generator_earned) b = Positive(b);
  Cap(*f.generator_cycles, kIdleRunMaxList);
  for (auto& c : *f.generator_cycles) c = Finite0(c);
  *f.generator_clock = Finite0(*f.generator_clock);
  *f.boost_x2_seconds = Finite0(*f.boost_x2_seconds);
  *f.boost_x5_seconds = Finite0(*f.boost_x5_seconds);
  if (!*f.storage_started) *f.away = false;
}

// Compares the row with the stored run before overwriting it, so an answer that repeats known
// values need not cause a save. An empty key counts as not joined. In that case only JoinedKey is
// cleared, while the seat, the points and LastJoinedKey stay as they were.
void IdleRunState::MergeSeatRow(const std::string& key, bool joined, std::int32_t seat, std::int64_t joined_at,
                                double points, const std::function<bool()>& merge_own) {
  EventRecord& layer = Events().Layer();
  const std::string joined_key = joined && !key.empty() ? key : std::string();
  const bool key_changed = joined_key != layer.JoinedKey;
  layer.JoinedKey = joined_key;
  if (joined_key.empty()) {
    if (key_changed) Events().Save();
    return;
  }
  const IdleRunFields f = RunFields();
  // The values are normalised before they are compared. A NaN differs from everything, itself
  // included, and a seat of -5 would never match the stored -1, so either would force a save on
  // every answer.
  seat = std::max(-1, seat);
  joined_at = std::max<std::int64_t>(0, joined_at);
  points = Finite0(points);
  bool write = layer.LastJoinedKey != key || key_changed || *f.seat != seat || *f.joined_at != joined_at ||
               *f.reported_points != points;
  // Called even when write is already true, since the call also does the merging of the mode's own
  // members.
  if (merge_own && merge_own()) write = true;
  layer.LastJoinedKey = key;
  *f.seat = seat;
  *f.joined_at = joined_at;
  *f.reported_points = points;
  if (write) Events().Save();
}

bool IdleRunState::HasBundle(bool second) {
  const IdleRunFields f = RunFields();
  return second ? *f.bundle_b : *f.bundle_a;
}

void IdleRunState::SetBundleOwned(bool second) {
  const IdleRunFields f = RunFields();
  *(second ? f.bundle_b : f.bundle_a) = true;
  Events().Save();
}

std::int32_t IdleRunState::CountEntry() {
  std::int32_t& e = *RunFields().entries;
  // A negative stored count starts again at 1.
  e = e < 0 ? 1 : Bump(e);
  Events().Save();
  return e;
}

void IdleRunState::MarkPrestigeBadgeSeen() {
  bool& seen = *RunFields().prestige_badge_seen;
  if (seen) return;
  seen = true;
  Events().Save();
}

// The three sums grow together here, while SetCredits replaces only the balance on hand. Lowering
// that balance therefore leaves the run and total earnings alone.
void IdleRunState::EarnCredits(const BigDouble& amount) {
  if (amount.Sign() <= 0) return;
  const IdleRunFields f = RunFields();
  *f.credits += amount;
  *f.credits_this_run += amount;
  *f.credits_total += amount;
  Events().MarkDirty();
}

void IdleRunState::SetCredits(const BigDouble& amount) {
  *RunFields().credits = Positive(amount);
  Events().Save();
}

void IdleRunState::SetPoints(const BigDouble& amount) {
  *RunFields().points = Positive(amount);
  Events().Save();
}

// Points, credits_total, the upgrade levels and the earned and cycle sums of the generators
// survive the reset. Neither argument may refer to a wallet cleared here, because both are read
// after the clearing.
void IdleRunState::ResetForPrestige(const BigDouble& claimed, const BigDouble& paid) {
  const IdleRunFields f = RunFields();
  *f.credits = {};
  *f.credits_this_run = {};
  // With the list empty, GeneratorLevel reads 0 for every index.
  f.generator_levels->clear();
  *f.generator_clock = 0;
  *f.prestige_claimed += Positive(claimed);
  *f.prestige_paid += Positive(paid);
  *f.prestige_count = Bump(*f.prestige_count);
  *f.prestige_badge_seen = false;
  Events().Save();
}

std::int32_t IdleRunState::GeneratorLevel(std::int32_t index) {
  return std::max(0, At(*RunFields().generator_levels, index));
}

std::int32_t IdleRunState::UpgradeLevel(std::int32_t kind) { return std::max(0, At(*RunFields().upgrade_levels, kind)); }

void IdleRunState::SetGeneratorLevel(std::int32_t index, std::int32_t level) {
  if (SetLevelIn(*RunFields().generator_levels, index, level)) Events().Save();
}

void IdleRunState::SetUpgradeLevel(std::int32_t kind, std::int32_t level) {
  if (SetLevelIn(*RunFields().upgrade_levels, kind, level)) Events().Save();
}

void IdleRunState::SetGeneratorClock(double seconds) {
  *RunFields().generator_clock = Finite0(seconds);
  Events().MarkDirty();
}

// Index 5 on empty lists grows both to six entries, the first five of them zero. A negative amount
// or a cycle count that is not finite adds nothing, so neither sum can fall.
void IdleRunState::AddGeneratorPayout(std::int32_t index, double cycles, const BigDouble& amount) {
  if (index < 0 || index >= static_cast<std::int32_t>(kIdleRunMaxList)) return;
  const IdleRunFields f = RunFields();
  Grow(*f.generator_earned, index);
  Grow(*f.generator_cycles, index);
  (*f.generator_earned)[index] += Positive(amount);
  (*f.generator_cycles)[index] += Finite0(cycles);
  Events().MarkDirty();
}

BigDouble IdleRunState::GeneratorEarned(std::int32_t index) { return At(*RunFields().generator_earned, index); }

double IdleRunState::GeneratorCycles(std::int32_t index) { return At(*RunFields().generator_cycles, index); }

AwayStore IdleRunState::Storage() {
  const IdleRunFields f = RunFields();
  // The values are matched by position, so their order must follow that of AwayStore.
  return {*f.storage_started, *f.away, *f.storage_stored, *f.storage_anchor, *f.storage_rate};
}

// Storing also marks the storage as started. Without that, NormaliseIdleRun would drop the away
// flag.
void IdleRunState::SetStorage(const AwayStore& s) {
  const IdleRunFields f = RunFields();
  *f.storage_started = true;
  *f.away = s.Away;
  *f.storage_stored = Positive(s.Stored);
  *f.storage_anchor = s.Anchor;
  *f.storage_rate = Positive(s.Rate);
  Events().Save();
}

BoostTimers IdleRunState::Boosts() {
  const IdleRunFields f = RunFields();
  return {*f.boost_x2_seconds, *f.boost_x5_seconds};
}

// Negative amounts take boosts away, but not below 0: a count of 2 with -3 added gives 0. The sum
// is made in 64 bits, so INT32_MAX plus 1 is clamped instead of overflowing.
void IdleRunState::AddFreeBoosts(std::int32_t x2, std::int32_t x5) {
  const auto add = [](std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{a} + b, 0, INT32_MAX));
  };
  const IdleRunFields f = RunFields();
  *f.free_boost_x2 = add(*f.free_boost_x2, x2);
  *f.free_boost_x5 = add(*f.free_boost_x5, x5);
  Events().Save();
}

// Both timers are written back whichever one x5 selects, and purchase_count rises by one per call
// whatever the number of seconds.
void IdleRunState::AddBoostSeconds(bool x5, float seconds) {
  const IdleRunFields f = RunFields();
  BoostTimers t = Boosts();
  t.Add(x5, seconds);
  *f.boost_x2_seconds = t.X2Seconds;
  *f.boost_x5_seconds = t.X5Seconds;
  *f.purchase_count = Bump(*f.purchase_count);
  Events().Save();
}

bool IdleRunState::TickBoosts(float dt) {
  BoostTimers t = Boosts();
  // With no timer running the record is not marked dirty, so such frames cause no write.
  if (!t.AnyActive()) return false;
  const bool ended = t.Tick(dt);
  const IdleRunFields f = RunFields();
  *f.boost_x2_seconds = t.X2Seconds;
  *f.boost_x5_seconds = t.X5Seconds;
  if (ended) {
    Events().Save();
    return true;
  }
  Events().MarkDirty();
  return false;
}

}  // namespace orv::events
