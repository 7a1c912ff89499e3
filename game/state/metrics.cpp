/*
 * Keeps named statistics in one cached record of parallel key and value lists, with a hash index
 * from key to position for each list. The record is loaded on first use; the kind registered for a
 * key then decides which list Add and Observe touch, and whether an amount is summed, compared
 * with a maximum or ignored. A changed value sets a dirty flag, which Tick turns into a pending
 * write and a Changed signal; WritePendingToPrefs later writes the record. Handles remember a
 * position, tied by a generation count to the load it came from. The shared state has no lock, so
 * calls must not overlap between threads.
 */
#include "game/state/metrics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "game/core/server_clock.h"
#include "game/state/save_scheduler.h"
#include "game/state/stored_record.h"

namespace orv {
namespace {

// Together with std::equal_to<> in KeyMap, is_transparent lets find take a string_view without
// building a std::string for each lookup.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
template <typename V>
using KeyMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

constexpr std::string_view kTodayPrefix = "today_";

// Built on the first call in a function-local static, so a MetricHandle constructed during another
// file's static initialisation still finds it filled. A key missing here is treated as
// Accumulator, so a key of any other kind must be listed or its amounts go to the wrong list.
const KeyMap<MetricKind>& Registry() {
  static const KeyMap<MetricKind> map = [] {
    KeyMap<MetricKind> m;
    for (const char* k : {"today_login", "today_playtime_sec", "today_blocks_destroyed", "today_damage_dealt",
                          "today_credits_earned", "today_credits_spent", "today_weapon_upgrades",
                          "today_weapons_unlocked", "today_skills_bought", "today_skills_activated",
                          "today_planets_completed", "today_chests_opened", "today_items_salvaged",
                          "today_prestige_count", "today_gems_spent", "today_ads_watched", "today_boosts_activated",
                          "lifetime_playtime_sec", "lifetime_blocks_destroyed", "lifetime_gold_blocks",
                          "lifetime_energy_blocks", "lifetime_explosive_blocks", "lifetime_damage_dealt",
                          "lifetime_chests_opened", "lifetime_large_chests_opened", "lifetime_skills_activated",
                          "lifetime_weapon_upgrades", "lifetime_weapon_stars", "lifetime_planets_completed",
                          "lifetime_prestige_count", "lifetime_prestige_points", "lifetime_gems_earned",
                          "lifetime_gems_spent", "lifetime_energy_spent", "lifetime_ads_watched", "lifetime_iap_count",
                          "legendary_items_looted", "lifetime_daily_tasks_completed", "login_streak_days",
                          "distinct_days_played", "perfect_days"})
      m.emplace(k, MetricKind::Accumulator);
    m.emplace("lifetime_credits_earned", MetricKind::AccumulatorBig);
    for (const char* k : {"max_prestige_single", "peak_gems_held", "combo_peak", "combo_cap_hit", "max_weapon_level"})
      m.emplace(k, MetricKind::HighWater);
    for (const char* k : {"peak_credit_balance", "max_credits_single_planet"}) m.emplace(k, MetricKind::HighWaterBig);
    for (const char* k : {"distinct_block_kinds_destroyed", "distinct_weapons_unlocked"})
      m.emplace(k, MetricKind::Collection);
    for (const char* k : {"skills_owned", "skills_equipped", "skills_at_legendary", "max_skill_rarity", "weapons_owned",
                          "max_item_level", "max_energy_capacity", "equipped_item_slots", "equipped_legendary_slots",
                          "distinct_item_rarities_owned", "prestige_upgrades_revealed", "maxed_general_upgrades",
                          "weapon_meta_unlocked"})
      m.emplace(k, MetricKind::LiveState);
    // These keys come from MetricKeys, so the registry and the callers share one spelling.
    for (AttackKind kind : kAllAttackKinds) {
      m.emplace(MetricKeys::WeaponLifetimeDamage(kind), MetricKind::AccumulatorBig);
      m.emplace(MetricKeys::WeaponBestHit(kind), MetricKind::HighWaterBig);
      m.emplace(MetricKeys::WeaponBlocksDestroyed(kind), MetricKind::Accumulator);
    }
    // The fleets beside the ship keep their damage under their own source.
    for (const char* fleet : {"drones", "satellites"}) {
      m.emplace(std::string("fleet_lifetime_damage_") + fleet, MetricKind::AccumulatorBig);
      m.emplace(std::string("fleet_best_hit_") + fleet, MetricKind::HighWaterBig);
      m.emplace(std::string("fleet_blocks_destroyed_") + fleet, MetricKind::Accumulator);
    }
    return m;
  }();
  return map;
}

using KeyFamily = std::array<std::string, kMaxAttackKindValue + 1>;

// Keys are placed by enum value, not by their order in kAllAttackKinds: a kind with value 3 lands
// at index 3 and ends in "3". A value the enumeration skips keeps an empty string.
KeyFamily BuildFamily(const char* prefix) {
  KeyFamily keys;
  for (AttackKind k : kAllAttackKinds) {
    const auto v = static_cast<std::int32_t>(k);
    keys[static_cast<std::size_t>(v)] = prefix + std::to_string(v);
  }
  return keys;
}

// The result is a reference, so the fallback for an out-of-range kind has to be a static string
// that outlives the call.
const std::string& FamilyEntry(const KeyFamily& family, AttackKind kind) {
  static const std::string empty;
  const auto v = static_cast<std::int32_t>(kind);
  if (v < 0 || v > kMaxAttackKindValue) return empty;
  return family[static_cast<std::size_t>(v)];
}

struct MetricsState {
  StoredRecord<MetricsDto> dto{Metrics::kKey, "Metrics"};
  bool loaded = false;
  // Set when a value changes or the cache is dropped; Tick clears it and sets persist_pending
  // instead. The two flags are separate so that listeners can be told at once while the write
  // waits for the scheduler.
  bool dirty = false;
  bool persist_pending = false;
  std::string today;
  // The lowest value means no day is known yet. Load puts in the current day number, so that Tick
  // can compare integers rather than build a date string each frame.
  std::int64_t today_day = std::numeric_limits<std::int64_t>::min();
  KeyMap<std::size_t> num_index, big_index, col_index;
  // Kept outside the saved record, so registrations survive DropCache.
  KeyMap<std::function<double()>> providers;
  // Counts the record's loads and drops: a handle's slot is good for the load it was found in.
  std::uint64_t generation = 1;
};

// Inline, with the record's load below out of line: a destroyed cell and a payment write several
// statistics, each reaching the state three or four times, and a call per reach cost more than
// the writes.
[[gnu::always_inline]] inline MetricsState& M() {
  static MetricsState s;
  return s;
}

// Three keys with two stored values gain a third value of zero, while surplus values are cut off.
// An empty key keeps its position, so later entries do not shift, but the index does not lead to
// it.
template <typename V>
void BuildIndex(std::vector<std::string>& keys, std::vector<V>& values, KeyMap<std::size_t>& index) {
  // Keep the lists parallel so a later append lands at matching positions.
  values.resize(keys.size(), V{});
  index.clear();
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!keys[i].empty()) index.emplace(keys[i], i);  // the first position wins
}

// Values are zeroed in place and the keys stay, so index positions and handle slots remain good
// across a day change. The lists must already be of equal length, which BuildIndex ensures.
// Collection masks are not reset here.
void ZeroToday(MetricsDto& d) {
  for (std::size_t i = 0; i < d.NumKeys.size(); ++i)
    if (d.NumKeys[i].starts_with(kTodayPrefix)) d.NumValues[i] = 0;
  for (std::size_t i = 0; i < d.BigKeys.size(); ++i)
    if (d.BigKeys[i].starts_with(kTodayPrefix)) d.BigValues[i] = BigDouble::Zero();
}

void WriteNow() {
  M().dto.Save();
}

[[gnu::noinline]] void Load() {
  auto& s = M();
  s.loaded = true;
  // Makes the positions cached in handles stale, since the loaded lists may hold the keys in
  // another order.
  ++s.generation;
  s.dto.Load();
  auto& d = *s.dto;
  BuildIndex(d.NumKeys, d.NumValues, s.num_index);
  BuildIndex(d.BigKeys, d.BigValues, s.big_index);
  BuildIndex(d.ColKeys, d.ColMasks, s.col_index);
  const std::int64_t now = ServerClock::NowUnixSeconds();
  s.today = clock::IsoDate(now);
  s.today_day = clock::DayNumber(now);
  // The indexes are built first because that step also evens out the list lengths ZeroToday relies
  // on. A day change found here does not raise DailyRolledOver: today_day is already current, so
  // the following Tick sees no change.
  if (d.DateUtc != s.today) {
    ZeroToday(d);
    d.DateUtc = s.today;
    WriteNow();
  }
}

// The indexes in M() are empty until a load fills them, so callers go through here before they use
// one.
[[gnu::always_inline]] inline MetricsDto& LoadedDto() {
  MetricsState& s = M();
  if (!s.loaded) [[unlikely]] Load();
  return *s.dto;
}

// The pointer leads into the vector, so it holds only until an append to the same list moves the
// values.
template <typename V>
V* Find(std::vector<V>& values, const KeyMap<std::size_t>& index, std::string_view key) {
  auto it = index.find(key);
  return it == index.end() ? nullptr : &values[it->second];
}

// Key, value and index entry are added together; leaving one out would shift later keys onto the
// wrong values. The returned reference is good until the next append to that list.
template <typename V>
V& Slot(std::vector<std::string>& keys, std::vector<V>& values, KeyMap<std::size_t>& index, std::string_view key) {
  if (V* v = Find(values, index, key)) return *v;
  keys.emplace_back(key);
  values.push_back(V{});
  index.emplace(std::string(key), keys.size() - 1);
  return values.back();
}

double StoredNumber(std::string_view key) {
  auto& d = LoadedDto();
  const double* v = Find(d.NumValues, M().num_index, key);
  return v ? *v : 0.0;
}

// The record's JSON has no form for NaN or infinity (they would be written as null and the whole
// record would fail to read back), so a sum past the double range saturates and NaN is dropped.
bool Storable(double& value) {
  if (std::isnan(value)) return false;
  // For example, 1.7e308 + 1.7e308 overflows to infinity and is stored as the largest finite
  // double, about 1.8e308.
  value = std::clamp(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
  return true;
}

// NaN is turned away before Slot runs, so it neither creates an entry nor marks the record dirty.
void StoreNumber(std::string_view key, double value) {
  if (!Storable(value)) return;
  auto& d = LoadedDto();
  Slot(d.NumKeys, d.NumValues, M().num_index, key) = value;
  M().dirty = true;
}

// The handle's value in the record loaded now, found (or, with `create`, added) on first use of
// each load; null when absent and not created.
template <typename V>
[[gnu::always_inline]] inline V* HandleSlot(const MetricHandle& h, std::uint64_t& generation, std::size_t& slot,
                                            std::vector<std::string>& keys, std::vector<V>& values,
                                            KeyMap<std::size_t>& index, bool create) {
  // Lists only grow within one load, so a position found in it stays right. A position is kept
  // rather than a pointer because an append may reallocate the values. A new handle has generation
  // 0 while the state starts at 1, so its first use takes the lookup.
  if (generation == M().generation) [[likely]] return &values[slot];
  V* v = create ? &Slot(keys, values, index, h.key()) : Find(values, index, h.key());
  // A miss leaves the handle's generation stale, so the lookup is repeated until a write, by
  // handle or by key, has created the entry.
  if (v) {
    generation = M().generation;
    slot = static_cast<std::size_t>(v - values.data());
  }
  return v;
}

void StoreBig(std::string_view key, const BigDouble& value) {
  auto& d = LoadedDto();
  Slot(d.BigKeys, d.BigValues, M().big_index, key) = value;
  M().dirty = true;
}

}  // namespace

MetricKind MetricRegistry::KindOf(std::string_view key) {
  if (key.empty()) return MetricKind::Accumulator;
  const auto& r = Registry();
  auto it = r.find(key);
  return it == r.end() ? MetricKind::Accumulator : it->second;
}

bool MetricRegistry::IsBig(std::string_view key) {
  const MetricKind k = KindOf(key);
  return k == MetricKind::AccumulatorBig || k == MetricKind::HighWaterBig;
}

bool MetricRegistry::IsHighWater(std::string_view key) {
  const MetricKind k = KindOf(key);
  return k == MetricKind::HighWater || k == MetricKind::HighWaterBig;
}

const std::string& MetricKeys::WeaponLifetimeDamage(AttackKind kind) {
  static const KeyFamily family = BuildFamily("weapon_lifetime_damage_");
  return FamilyEntry(family, kind);
}

const std::string& MetricKeys::WeaponBestHit(AttackKind kind) {
  static const KeyFamily family = BuildFamily("weapon_best_hit_");
  return FamilyEntry(family, kind);
}

const std::string& MetricKeys::WeaponBlocksDestroyed(AttackKind kind) {
  static const KeyFamily family = BuildFamily("weapon_blocks_destroyed_");
  return FamilyEntry(family, kind);
}

// Live values come from their provider and a collection is read as the number of its set bits;
// neither is taken from the number lists.
double Metrics::Get(std::string_view key) {
  auto& d = LoadedDto();
  switch (MetricRegistry::KindOf(key)) {
    case MetricKind::AccumulatorBig:
    case MetricKind::HighWaterBig:
      return GetBig(key).ToDouble();
    case MetricKind::LiveState: {
      auto it = M().providers.find(key);
      if (it == M().providers.end()) return 0;
      try {
        // A provider may be missing or may throw; both read as 0, so a failing one does not reach
        // the caller.
        return it->second();
      } catch (...) {
        return 0;
      }
    }
    case MetricKind::Collection: {
      const std::int64_t* mask = Find(d.ColMasks, M().col_index, key);
      // A mask of binary 1011 gives 3. std::popcount takes unsigned types only, and the cast keeps
      // bit 63 countable.
      return mask ? std::popcount(static_cast<std::uint64_t>(*mask)) : 0;
    }
    default:
      return StoredNumber(key);
  }
}

// Only the big-number list is searched, without a look at the kind, so a key kept as a plain
// number gives zero here.
BigDouble Metrics::GetBig(std::string_view key) {
  auto& d = LoadedDto();
  const BigDouble* v = Find(d.BigValues, M().big_index, key);
  return v ? *v : BigDouble::Zero();
}

// For a high-water key the amount is a candidate maximum, not an increment: with 8 stored for
// "combo_peak", adding 5 leaves 8 and adding 12 gives 12. Live and collection keys ignore the
// call.
void Metrics::Add(std::string_view key, double amount) {
  if (amount == 0) return;
  switch (MetricRegistry::KindOf(key)) {
    case MetricKind::AccumulatorBig: AddBig(key, BigDouble(amount)); break;
    case MetricKind::HighWater: Observe(key, amount); break;
    case MetricKind::HighWaterBig: ObserveBig(key, BigDouble(amount)); break;
    case MetricKind::LiveState:
    case MetricKind::Collection: break;
    default: StoreNumber(key, StoredNumber(key) + amount); break;
  }
}

void Metrics::AddBig(std::string_view key, const BigDouble& amount) {
  switch (MetricRegistry::KindOf(key)) {
    case MetricKind::HighWater:
    case MetricKind::HighWaterBig: ObserveBig(key, amount); break;
    case MetricKind::AccumulatorBig: StoreBig(key, GetBig(key) + amount); break;
    case MetricKind::LiveState:
    case MetricKind::Collection: break;
    default: StoreNumber(key, StoredNumber(key) + amount.ToDouble()); break;
  }
}

// An absent key counts as 0, so a zero or negative value is not recorded, and NaN fails the
// comparison. Observe and ObserveBig hand over to each other by the same IsBig test, so a call is
// passed on at most once.
void Metrics::Observe(std::string_view key, double value) {
  if (MetricRegistry::IsBig(key)) {
    ObserveBig(key, BigDouble(value));
    return;
  }
  if (value > StoredNumber(key)) StoreNumber(key, value);
}

void Metrics::ObserveBig(std::string_view key, const BigDouble& value) {
  if (!MetricRegistry::IsBig(key)) {
    Observe(key, value.ToDouble());
    return;
  }
  if (value > GetBig(key)) StoreBig(key, value);
}

// kind_ is declared after key_, so KindOf reads the member already filled, not the moved-from
// argument. The kind stays valid for the handle's lifetime because the registry does not change
// once built.
MetricHandle::MetricHandle(std::string key) : key_(std::move(key)), kind_(MetricRegistry::KindOf(key_)) {}

namespace {
bool IsBigKind(MetricKind k) { return k == MetricKind::AccumulatorBig || k == MetricKind::HighWaterBig; }

[[gnu::always_inline]] inline double* NumberOf(const MetricHandle& h, std::uint64_t& generation, std::size_t& slot,
                                               bool create) {
  auto& d = LoadedDto();
  return HandleSlot(h, generation, slot, d.NumKeys, d.NumValues, M().num_index, create);
}

[[gnu::always_inline]] inline BigDouble* BigOf(const MetricHandle& h, std::uint64_t& generation, std::size_t& slot,
                                               bool create) {
  auto& d = LoadedDto();
  return HandleSlot(h, generation, slot, d.BigKeys, d.BigValues, M().big_index, create);
}

// Adds into the number kept under the handle (a zero amount still stores, as by key).
void AddNumber(const MetricHandle& h, std::uint64_t& generation, std::size_t& slot, double amount) {
  // Reads without creating, so a NaN sum is dropped before an entry for it can appear in the
  // record.
  const double* now = NumberOf(h, generation, slot, false);
  double value = (now ? *now : 0.0) + amount;
  if (!Storable(value)) return;
  *NumberOf(h, generation, slot, true) = value;
  M().dirty = true;
}
}  // namespace

// Plain numbers are served from the cached slot; the other kinds fall back to the lookup by key.
double Metrics::Get(const MetricHandle& h) {
  switch (h.kind_) {
    case MetricKind::Accumulator:
    case MetricKind::HighWater: {
      const double* v = NumberOf(h, h.generation_, h.slot_, false);
      return v ? *v : 0.0;
    }
    default: return Get(h.key_);
  }
}

void Metrics::Add(const MetricHandle& h, double amount) {
  if (amount == 0) return;
  switch (h.kind_) {
    case MetricKind::AccumulatorBig: AddBig(h, BigDouble(amount)); break;
    case MetricKind::HighWater: Observe(h.key_, amount); break;
    case MetricKind::HighWaterBig: ObserveBig(h, BigDouble(amount)); break;
    case MetricKind::LiveState:
    case MetricKind::Collection: break;
    default: AddNumber(h, h.generation_, h.slot_, amount); break;
  }
}

void Metrics::AddBig(const MetricHandle& h, const BigDouble& amount) {
  switch (h.kind_) {
    case MetricKind::HighWater:
    case MetricKind::HighWaterBig: ObserveBig(h, amount); break;
    case MetricKind::AccumulatorBig: {
      const BigDouble* now = BigOf(h, h.generation_, h.slot_, false);
      const BigDouble value = (now ? *now : BigDouble::Zero()) + amount;
      *BigOf(h, h.generation_, h.slot_, true) = value;
      M().dirty = true;
      break;
    }
    case MetricKind::LiveState:
    case MetricKind::Collection: break;
    default: AddNumber(h, h.generation_, h.slot_, amount.ToDouble()); break;
  }
}

void Metrics::ObserveBig(const MetricHandle& h, const BigDouble& value) {
  if (!IsBigKind(h.kind_)) {
    Observe(h.key_, value.ToDouble());
    return;
  }
  const BigDouble* now = BigOf(h, h.generation_, h.slot_, false);
  // Written as a negated comparison so that anything not strictly greater returns before an entry
  // is created or the record is marked dirty.
  if (!(value > (now ? *now : BigDouble::Zero()))) return;
  *BigOf(h, h.generation_, h.slot_, true) = value;
  M().dirty = true;
}

// Replaces the value, even with a lower one, and writes the plain number list whatever the kind.
// Get reads that list back only for kinds other than big, live and collection.
void Metrics::SetValue(std::string_view key, double value) { StoreNumber(key, value); }

namespace {
// A bit already set leaves the record clean.
void MarkBit(std::int64_t& mask, std::int32_t index) {
  // With mask 5 (bits 0 and 2), index 1 gives 7 and the count goes from 2 to 3, while index 2
  // changes nothing. The work is done unsigned because index 63 reaches the sign bit.
  const std::uint64_t bit = 1ull << index;
  if ((static_cast<std::uint64_t>(mask) & bit) != 0) return;
  mask = static_cast<std::int64_t>(static_cast<std::uint64_t>(mask) | bit);
  M().dirty = true;
}
}  // namespace

void Metrics::MarkDistinct(const MetricHandle& h, std::int32_t index) {
  // A shift by 64 or more, or by a negative count, is undefined, so such an index is dropped
  // before an entry is created.
  if (index < 0 || index > 63) return;
  auto& d = LoadedDto();
  MarkBit(*HandleSlot(h, h.generation_, h.slot_, d.ColKeys, d.ColMasks, M().col_index, true), index);
}

void Metrics::MarkDistinct(std::string_view key, std::int32_t index) {
  if (index < 0 || index > 63) return;
  auto& d = LoadedDto();
  MarkBit(Slot(d.ColKeys, d.ColMasks, M().col_index, key), index);
}

void Metrics::RegisterLiveProvider(const std::string& key, std::function<double()> provider) {
  // An empty function is refused, as calling it would throw. A later registration for the same key
  // replaces the earlier one.
  if (key.empty() || !provider) return;
  M().providers[key] = std::move(provider);
}

// Loading comes first, so after DropCache the record is already back when the signals below reach
// their listeners.
void Metrics::Tick() {
  auto& d = LoadedDto();
  auto& s = M();
  const std::int64_t now = ServerClock::NowUnixSeconds();
  const std::int64_t day = clock::DayNumber(now);
  // Any difference counts, so a server clock that moves back over midnight also resets the daily
  // keys.
  if (day != s.today_day) {
    s.today_day = day;
    const std::string today = clock::IsoDate(now);
    if (today != d.DateUtc) {
      ZeroToday(d);
      d.DateUtc = today;
      s.today = today;
      WriteNow();
      // Set before the signal so that the block below runs in this same tick: the reset and
      // whatever the DailyRolledOver listeners write are announced by one Changed.
      s.dirty = true;
      DailyRolledOver.Emit();
    }
  }
  if (s.dirty) {
    // Cleared before Changed is raised, so a statistic written by a listener marks the record
    // dirty again and is handled on the next tick.
    s.dirty = false;
    s.persist_pending = true;
    SaveScheduler::MarkDirty();
    Changed.Emit();
  }
}

std::string Metrics::UtcDay() { return ServerClock::UtcDate(); }

// Returns true only when a write was handed on. Changes made since the last Tick do not count as
// pending by themselves, but they go out with the record if a write is due.
bool Metrics::WritePendingToPrefs() {
  auto& s = M();
  if (!s.persist_pending || !s.loaded || !s.dto) return false;
  s.persist_pending = false;
  s.dto.Write();
  return true;
}

void Metrics::DropCache() {
  auto& s = M();
  s.dto.reset();
  s.loaded = false;
  ++s.generation;
  // Unsaved values are discarded with the record, so no write may stay pending for them.
  s.persist_pending = false;
  // Makes the next Tick raise Changed although no value was written, so listeners read the
  // reloaded statistics.
  s.dirty = true;
  s.num_index.clear();
  s.big_index.clear();
  s.col_index.clear();
  s.today_day = std::numeric_limits<std::int64_t>::min();
}

bool Metrics::IsLoaded() { return M().loaded; }
bool Metrics::IsDirty() { return M().dirty; }
bool Metrics::HasPendingPersist() { return M().persist_pending; }
const MetricsDto& Metrics::Record() { return LoadedDto(); }

}  // namespace orv
