#pragma once
// The saved run of an idle event mode (credits and points wallets, prestige sums, generator levels
// on one cycle clock, upgrade levels, away storage, boosts, bundles, entries) as one set of
// operations over the fields of the mode's run record. Each mode's record has always kept these
// members under its own names and in its own order, and a save's bytes must not move, so the run
// points at them with `IdleRunFields IdleFields()`. Membership, purchases and level changes are
// written and flushed at once; per-frame changes (earnings, the clock, boost countdowns) only
// mark the record dirty.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/bignum.h"
#include "game/events/framework/economy/away_storage.h"
#include "game/events/framework/economy/timed_boosts.h"
#include "game/events/framework/event_state.h"

namespace orv::events {

// Every member must point into the run record.
struct IdleRunFields {
  std::string* run_key;
  std::int32_t* seat;
  std::int64_t* joined_at;
  double* reported_points;
  BigDouble* credits;
  BigDouble* credits_this_run;
  BigDouble* credits_total;
  BigDouble* prestige_claimed;  // base gains of the run's prestiges
  BigDouble* prestige_paid;     // what they paid after the multiplier
  BigDouble* points;
  std::int32_t* prestige_count;
  bool* prestige_badge_seen;
  std::vector<std::int32_t>* generator_levels;
  double* generator_clock;
  std::vector<BigDouble>* generator_earned;
  std::vector<double>* generator_cycles;
  std::vector<std::int32_t>* upgrade_levels;  // by the upgrade kind's value
  bool* storage_started;
  bool* away;
  BigDouble* storage_stored;
  std::int64_t* storage_anchor;
  BigDouble* storage_rate;
  float* boost_x2_seconds;
  float* boost_x5_seconds;
  std::int32_t* free_boost_x2;
  std::int32_t* free_boost_x5;
  std::int32_t* purchase_count;
  bool* bundle_a;
  bool* bundle_b;
  std::int32_t* entries;
};

// The members every idle mode's run record has under the same names; a mode's record derives from
// it and adds its wallets (their names are the mode's) and its own members. The record's reading
// lists the members in the mode's own order, so inheriting them moves no saved byte.
struct IdleRunRecord {
  std::string RunKey;  // the window this run belongs to
  std::int32_t Seat = -1;
  std::int64_t JoinedAt = 0;
  double ReportedPoints = 0;
  std::int32_t MemberCount = 0;
  std::int32_t LastRank = 0;
  std::int32_t PrestigeCount = 0;
  bool PrestigeBadgeSeen = false;
  std::vector<std::int32_t> GeneratorLevels;
  double GeneratorClock = 0;
  std::vector<BigDouble> GeneratorEarned;
  std::vector<double> GeneratorCycles;
  std::vector<std::int32_t> UpgradeLevels;  // by the upgrade kind's value
  bool StorageStarted = false;
  bool Away = false;
  BigDouble StorageStored;
  std::int64_t StorageAnchor = 0;
  BigDouble StorageRate;
  float BoostX2Seconds = 0, BoostX5Seconds = 0;
  std::int32_t FreeBoostX2 = 0, FreeBoostX5 = 0;
  std::int32_t PurchaseCount = 0;
  bool BundleA = false, BundleB = false;
  std::int32_t Entries = 0;

  // The fields with the mode's wallets: credits (on hand, this prestige run, the whole run), the
  // prestige sums (claimed, paid) and points.
  IdleRunFields FieldsWith(BigDouble* credits, BigDouble* credits_this_run, BigDouble* credits_total,
                           BigDouble* prestige_claimed, BigDouble* prestige_paid, BigDouble* points) {
    return {&RunKey,        &Seat,          &JoinedAt,       &ReportedPoints,   credits,
            credits_this_run, credits_total, prestige_claimed, prestige_paid,   points,
            &PrestigeCount, &PrestigeBadgeSeen, &GeneratorLevels, &GeneratorClock, &GeneratorEarned,
            &GeneratorCycles, &UpgradeLevels, &StorageStarted, &Away,          &StorageStored,
            &StorageAnchor, &StorageRate,   &BoostX2Seconds, &BoostX5Seconds,   &FreeBoostX2,
            &FreeBoostX5,   &PurchaseCount, &BundleA,        &BundleB,          &Entries};
  }
};

// Lists and levels longer or larger than any configuration reaches are damaged saves.
inline constexpr std::size_t kIdleRunMaxList = 64;
inline constexpr std::int32_t kIdleRunMaxLevel = 1'000'000;

// Stored values are outside input: lists and levels bounded, negatives and non-finite numbers
// read as zero (a seat as -1), a store that never started is not away.
void NormaliseIdleRun(const IdleRunFields& f);

class IdleRunState {
 public:
  virtual ~IdleRunState() = default;
  virtual IdleRunFields RunFields() = 0;
  // The framework layer the run's record is saved through.
  virtual EventState& Events() = 0;

  const std::string& RunKey() { return *RunFields().run_key; }

  // Merges the seat of a board answer's player row (not joined: the joined key is cleared). When
  // joined, `merge_own` merges the mode's own members and says whether one differed; the record
  // is written only when something differs.
  void MergeSeatRow(const std::string& key, bool joined, std::int32_t seat, std::int64_t joined_at, double points,
                    const std::function<bool()>& merge_own);

  bool HasBundle(bool second);
  void SetBundleOwned(bool second);
  std::int32_t CountEntry();
  void MarkPrestigeBadgeSeen();

  // Credits and points.
  void EarnCredits(const BigDouble& amount);  // deferred
  void SetCredits(const BigDouble& amount);
  void SetPoints(const BigDouble& amount);
  // The run's credits and generators start over; the prestige sums grow by what it claimed and paid.
  void ResetForPrestige(const BigDouble& claimed, const BigDouble& paid);

  // Generators and upgrades.
  std::int32_t GeneratorLevel(std::int32_t index);
  std::int32_t UpgradeLevel(std::int32_t kind);
  void SetGeneratorLevel(std::int32_t index, std::int32_t level);
  void SetUpgradeLevel(std::int32_t kind, std::int32_t level);
  void SetGeneratorClock(double seconds);  // deferred
  void AddGeneratorPayout(std::int32_t index, double cycles, const BigDouble& amount);  // deferred
  BigDouble GeneratorEarned(std::int32_t index);
  double GeneratorCycles(std::int32_t index);

  // Storage, in the economy block's form.
  AwayStore Storage();
  void SetStorage(const AwayStore& s);

  // Boosts.
  BoostTimers Boosts();
  void AddFreeBoosts(std::int32_t x2, std::int32_t x5);
  void AddBoostSeconds(bool x5, float seconds);
  // Running timers lose dt; true (saved at once) when one ran out, else marked dirty while one runs.
  bool TickBoosts(float dt);
};

// A mode's record R (`EventRecord Event`, a `Run` with its `RunKey` and `IdleRunFields
// IdleFields()`) under its saved key, with the run's operations.
template <typename R>
class StoredIdleRunState : public StoredEventState<R>, public IdleRunState {
 public:
  using StoredEventState<R>::StoredEventState;
  using IdleRunState::RunKey;

  auto& Run() { return this->Record().Run; }
  IdleRunFields RunFields() override { return Run().IdleFields(); }
  EventState& Events() override { return *this; }
};

}  // namespace orv::events
