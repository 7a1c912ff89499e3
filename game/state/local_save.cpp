/*
 * Copies saved progress out of the preferences store, hashes and encodes it, and replaces or wipes
 * it. Freeze gathers everything that needs the live game; Read then works from the frozen copy
 * alone, which lets PrepareAsync and HashAsync do the heavy part on a worker. Apply puts an
 * incoming save in place of the local one but carries over what today's local play has already
 * used up. Apply and Wipe both save the store, then drop the caches, then emit Replaced, so
 * listeners read the new values.
 */
#include "game/state/local_save.h"

#include <algorithm>
#include <map>
#include <limits>

#include "engine/platform/log.h"
#include "engine/platform/prefs.h"
#include "engine/platform/stored_text.h"
#include "engine/platform/task.h"
#include "engine/platform/utf.h"
#include "game/core/server_clock.h"
#include "game/seams/online_hooks.h"
#include "game/seams/progression_hooks.h"
#include "game/seams/run_hooks.h"
#include "game/seams/supernova_hooks.h"
#include "game/state/metrics.h"
#include "game/state/player_data.h"
#include "game/state/save_scheduler.h"
#include "wire/save/saved_keys.h"

namespace orv {
namespace {

// A function-local static exists from its first use, so registration works even during static
// initialization. The map's key order is the order in which RunDroppers works.
std::map<int, std::function<void()>>& Droppers() {
  static std::map<int, std::function<void()>> droppers;
  return droppers;
}

// DropCaches clears these positions by direct calls, so RunDroppers skips a function registered at
// one of them.
bool IsBuiltInCache(int slot) {
  return slot == LocalSave::kSaveSchedulerCache || slot == LocalSave::kPlayerDataCache ||
         slot == LocalSave::kMetricsCache ||
         (slot >= LocalSave::kPrestigeEffectsCache && slot <= LocalSave::kExoticWeaponCache);
}

// The registered drops above `after` and up to `last`, in ascending position. Read one at a time,
// as a drop may register or remove another.
void RunDroppers(int after, int last) {
  for (;;) {
    auto& droppers = Droppers();
    auto it = droppers.upper_bound(after);
    if (it == droppers.end() || it->first > last) return;
    after = it->first;
    if (IsBuiltInCache(after) || !it->second) continue;
    // Called through a copy, because a drop that removes or replaces its own entry would otherwise
    // destroy the function while it runs.
    const std::function<void()> drop = it->second;
    drop();
  }
}

bool InList(const std::vector<std::string>& list, std::string_view key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

// The registry fixes which keys hold texts and which hold integers; an entry of the other type
// would leave the key unreadable for its owner, so it is not written.
bool TypeMatchesRegistry(const LocalSaveEntry& e) {
  if (InList(SaveKeyRegistry::StringKeys(), e.Key)) return !e.IsInt;
  return e.IsInt;  // integer keys and galaxy records
}

// The negated test also sends NaN to 0. Both bounds are needed because casting a double outside
// the integer's range is undefined.
std::int32_t ToInt(double v) {
  if (!(v > 0)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  return static_cast<std::int32_t>(v);
}

// Takes the larger of the two keys, so a current galaxy above the stored highest still counts. The
// cap bounds the loops and key lists built from the result.
std::int32_t HighestGalaxyOf(const PreferenceReader& prefs) {
  const std::int32_t highest = std::max(SavedInts::kHighestGalaxy.Get(prefs), SavedInts::kGalaxy.Get(prefs));
  return std::min(highest, SaveKeyRegistry::kMaxGalaxyNumber);
}

// The registry's keys present in `prefs`, in key order; the nickname is left to the caller.
LocalSaveSnapshot ReadEntries(const PreferenceReader& prefs) {
  LocalSaveSnapshot snapshot;
  for (const auto& key : SaveKeyRegistry::StringKeys())
    if (prefs.HasKey(key)) snapshot.Entries.push_back(LocalSaveEntry::String(key, prefs.GetString(key)));
  for (const auto& key : SaveKeyRegistry::IntKeys())
    if (prefs.HasKey(key)) snapshot.Entries.push_back(LocalSaveEntry::Int(key, prefs.GetInt(key)));
  // One key buffer and, for the galaxies that hold a record, one lookup: a save can hold thousands.
  std::string key(SaveKeyRegistry::kGalaxyRecordPrefix);
  const std::size_t prefix = key.size();
  constexpr std::int32_t kAbsent = std::numeric_limits<std::int32_t>::min();
  // Reads one galaxy past the highest, and at least galaxy 2: a highest of 5 covers 2 to 6, a
  // highest of 0 covers 2 alone. Capping before the + 1 keeps the last one within
  // kMaxGalaxyNumber.
  const std::int32_t last = std::max(2, std::min(HighestGalaxyOf(prefs), SaveKeyRegistry::kMaxGalaxyNumber - 1) + 1);
  for (std::int32_t g = 2; g <= last; ++g) {
    key.resize(prefix);
    key += std::to_string(g);
    // The smallest integer stands for a missing key. If it comes back, HasKey decides whether that
    // value is really stored.
    const std::int32_t value = prefs.GetInt(key, kAbsent);
    if (value != kAbsent) snapshot.Entries.push_back(LocalSaveEntry::Int(key, value));
    else if (prefs.HasKey(key)) snapshot.Entries.push_back(LocalSaveEntry::Int(key, prefs.GetInt(key)));
  }
  LocalSave::SortEntries(snapshot);
  return snapshot;
}

}  // namespace

// An empty function removes the entry, and registering a slot again replaces its earlier function.
void LocalSave::RegisterCacheDropper(CacheSlot slot, std::function<void()> drop) {
  if (slot < 1) return;
  if (drop) Droppers()[slot] = std::move(drop);
  else Droppers().erase(slot);
}

void LocalSave::UnregisterCacheDropper(CacheSlot slot) { Droppers().erase(slot); }

std::int32_t LocalSave::LocalHighestGalaxy() { return HighestGalaxyOf(Prefs()); }

LocalSaveSnapshot LocalSave::Capture(bool capture_live_run) { return Read(Freeze(capture_live_run)); }

LocalSave::Frozen LocalSave::Freeze(bool capture_live_run) {
  // The order matters: the live run hands over its state first, the flush then writes what is
  // pending, and only after that is the store copied. Copied earlier, the snapshot would miss the
  // latest progress.
  if (capture_live_run && LiveRunHooks::CaptureRunStateHandler) LiveRunHooks::CaptureRunStateHandler();
  SaveScheduler::Flush();
  Frozen frozen;
  frozen.values = Prefs().Snapshot();
  if (UserController::IsUserLoaded()) frozen.nickname = UserController::GetNickname();
  return frozen;
}

// Touches only its argument, never the live store, so it can run on a worker. Without frozen
// values the entries stay empty but the nickname is still carried.
LocalSaveSnapshot LocalSave::Read(const Frozen& frozen) {
  LocalSaveSnapshot snapshot = frozen.values ? ReadEntries(*frozen.values) : LocalSaveSnapshot{};
  snapshot.Nickname = frozen.nickname;
  return snapshot;
}

void LocalSave::SortEntries(LocalSaveSnapshot& snapshot) {
  // Ordinal comparison keeps the order independent of locale. The stable sort leaves entries with
  // the same key in their given order, so the last of them remains the one that counts in Apply.
  std::stable_sort(snapshot.Entries.begin(), snapshot.Entries.end(), [](const LocalSaveEntry& a, const LocalSaveEntry& b) {
    return utf::CompareOrdinal(a.Key, b.Key) < 0;
  });
}

void LocalSave::PrepareAsync(Frozen frozen, std::string unchanged_if, std::function<void(Prepared)> done) {
  RunWorker<Prepared>(
      [frozen = std::move(frozen), unchanged_if = std::move(unchanged_if)]() {
        const LocalSaveSnapshot snapshot = Read(frozen);
        Prepared out;
        out.hash = Hash(snapshot);
        // An empty `unchanged_if` never matches, so the payload is then always encoded.
        out.unchanged = !unchanged_if.empty() && out.hash == unchanged_if;
        // A save that fails to encode keeps its hash: the caller tells the failure by the payload.
        if (!out.unchanged) {
          try {
            out.payload = SavePayload::Encode(snapshot);
          } catch (const std::exception& e) {
            log::Error("CloudSave", std::string("Encoding the save failed: ") + e.what());
          }
        }
        return out;
      },
      [done = std::move(done)](std::optional<Prepared> prepared, std::string error) {
        if (!prepared) log::Error("CloudSave", "Preparing the save failed: " + error);
        // A failed worker still calls `done`, with a default Prepared, so the caller isn't left
        // waiting.
        if (done) done(prepared ? std::move(*prepared) : Prepared{});
      });
}

void LocalSave::HashAsync(Frozen frozen, std::function<void(std::string)> done) {
  RunWorker<std::string>([frozen = std::move(frozen)]() { return Hash(Read(frozen)); },
                         [done = std::move(done)](std::optional<std::string> hash, std::string error) {
                           if (!hash) log::Error("CloudSave", "Hashing the save failed: " + error);
                           // An empty string tells the caller that hashing failed.
                           if (done) done(hash ? std::move(*hash) : std::string());
                         });
}

// Galaxy record keys are built from `highest`, not listed from the store, so it must cover every
// galaxy that may hold a record; a record beyond it would survive.
void LocalSave::DeleteEntries(std::int32_t highest) {
  auto& prefs = Prefs();
  // The copies kept aside go too: a later load would take an older copy back in place of the save
  // that replaced them.
  for (const auto& key : KnownKeys()) EraseStored(prefs, key);
  for (const auto& key : GalaxyRecordKeys(highest)) EraseStored(prefs, key);
}

void LocalSave::SetNickname(const std::string& nickname) {
  if (!UserController::IsUserLoaded()) return;
  if (UserController::GetNickname() != nickname) UserController::SetNickname(nickname);
}

// Runs in fixed phases: read the local values that have a keep rule, delete the local entries,
// write the incoming ones, then lay the kept values over them. Any local value needed later must
// be read before DeleteEntries.
void LocalSave::Apply(const LocalSaveSnapshot& incoming) {
  auto& prefs = Prefs();
  const std::string today = ServerClock::UtcDate();
  const std::string today_key = ServerClock::UtcDateKey();
  // Read before the store is replaced and stamped again after the caches are dropped, so the local
  // last-seen time outlasts the restore.
  const std::int64_t last_seen = PlayerData::OfflineLastSeenUnix();

  // What today's local play holds under the keys whose owners keep it over a restore, read before
  // the local save is replaced.
  struct Kept {
    const SavedKey* key;
    std::string local_text;
    std::int32_t local_count = 0;
  };
  std::vector<Kept> kept;
  for (const SavedKey& k : SaveKeyRegistry::Table().All()) {
    // Only keys that travel with a save and have a daily or merge rule need their local value; the
    // rest simply take the incoming one.
    if (!k.travels() || (k.daily == DailyRule::kNone && !k.merge)) continue;
    Kept& e = kept.emplace_back(Kept{&k, {}});
    if (k.is_int) e.local_count = k.Int().Get(prefs);
    else e.local_text = prefs.GetString(k.key, "");
  }
  // Valid only until DeleteEntries runs, since the fallback reads the store.
  const auto local_text = [&](const std::string& key) {
    for (const Kept& e : kept)
      if (e.key->key == key) return e.local_text;
    return prefs.GetString(key, "");  // a day key no rule keeps was not replaced yet
  };
  // Both lists get one element per kTodaysCount key, in the order of `kept`; the counting loop
  // further down relies on that to match them by index.
  std::vector<std::string> day_keys;
  std::vector<std::string> local_days;
  for (const Kept& e : kept)
    if (e.key->daily == DailyRule::kTodaysCount) {
      day_keys.push_back(e.key->day_key);
      local_days.push_back(local_text(e.key->day_key));
    }

  // Uses the larger highest galaxy of the two saves: with 12 local and 7 incoming, local records
  // above 7 must go too, or they would mix into the restored progress.
  DeleteEntries(std::max(LocalHighestGalaxy(), HighestGalaxyIn(incoming)));

  // The last entry of a key counts, as the store keeps the last write.
  std::map<std::string, std::string, std::less<>> incoming_texts;
  std::map<std::string, std::int32_t, std::less<>> incoming_ints;
  for (const auto& e : incoming.Entries) {
    if (!IsProgressKey(e.Key) || !TypeMatchesRegistry(e)) continue;
    if (e.IsInt) {
      // The bounded value is also the one remembered, so the daily count comparison below can't
      // bring an out-of-range number back.
      const std::int32_t value = SaveKeyRegistry::Bounded(e.Key, e.IntValue);
      prefs.SetInt(e.Key, value);
      incoming_ints[e.Key] = value;
      continue;
    }
    // Remembers the text as received, before any merge, because the day check below must see the
    // date the incoming save carried.
    incoming_texts[e.Key] = e.StringValue;
    const SavedKey* k = SaveKeyRegistry::Find(e.Key);
    if (k && k->merge) {
      const Kept* local = nullptr;
      // Compares addresses, which relies on Find returning entries of the same table that `kept`
      // points into.
      for (const Kept& c : kept)
        if (c.key == k) local = &c;
      prefs.SetString(e.Key, k->merge(e.StringValue, local ? local->local_text : std::string(), today));
      continue;
    }
    prefs.SetString(e.Key, e.StringValue);
  }
  for (const Kept& e : kept) {
    const SavedKey& k = *e.key;
    if (k.merge && !prefs.HasKey(k.key) && !e.local_text.empty()) {
      // A cloud save without the record keeps today's local claims through a merge with nothing.
      const std::string merged = k.merge("", e.local_text, today);
      if (!merged.empty()) prefs.SetString(k.key, merged);
    }
    // A local date of today wins over the incoming one, so what was done today stays marked as
    // done. With an older local date the incoming value stands.
    if (k.daily == DailyRule::kKeepTodaysDate && e.local_text == today_key) prefs.SetString(k.key, e.local_text);
  }
  std::size_t day = 0;
  for (const Kept& e : kept) {
    if (e.key->daily != DailyRule::kTodaysCount) continue;
    const std::string& day_key = day_keys[day];
    // The index advances before the `continue`, or later keys would be paired with the wrong day.
    const bool local_today = local_days[day++] == today_key;
    if (!local_today) continue;
    prefs.SetString(day_key, today_key);
    const auto in_day = incoming_texts.find(day_key);
    const auto in_count = incoming_ints.find(e.key->key);
    // Checks the remembered incoming date, not the store: the day key has just been set to today
    // there, which would make an old count look current.
    const bool cloud_today = in_day != incoming_texts.end() && in_day->second == today_key;
    const std::int32_t cloud_count = cloud_today && in_count != incoming_ints.end() ? in_count->second : 0;
    // The higher of today's counts wins: 3 local and 5 incoming give 5, but if the incoming 5 is
    // from another day it counts as 0 and 3 stays.
    e.key->Int().Set(prefs, std::max(e.local_count, cloud_count));
  }
  SetNickname(incoming.Nickname);
  prefs.Save();
  DropCaches();
  if (last_seen > 0) PlayerData::StampOfflineLastSeen(last_seen, true);
  Replaced.Emit();
}

// Unlike Apply, keeps nothing: daily records and the last-seen time are not carried over.
void LocalSave::Wipe() {
  DeleteEntries(LocalHighestGalaxy());
  SetNickname("");
  Prefs().Save();
  DropCaches();
  Replaced.Emit();
}

void LocalSave::DropCaches() {
  // Comes first, because writes still pending belong to the replaced save and would overwrite the
  // new values if flushed later.
  SaveScheduler::Discard();
  PlayerData::DropCache();
  // The range excludes its first slot and includes its last, so a registered drop runs after the
  // built-in cache below it and before the one above. A cache that depends on another can thus be
  // placed after it.
  RunDroppers(kPlayerDataCache, kMetricsCache - 1);
  Metrics::DropCache();
  RunDroppers(kMetricsCache, kPrestigeEffectsCache - 1);
  PrestigeEffects::Invalidate();
  PrestigeWeaponEffects::Invalidate();
  SupernovaEffectHooks::Invalidate();
  ExoticHooks::NotifyChanged();
  RunDroppers(kExoticWeaponCache, std::numeric_limits<int>::max());
}

CloudSaveSummary LocalSave::CurrentSummary() {
  CloudSaveSummary s;
  s.galaxy = SectorProgressHooks::Galaxy();
  s.planet = SectorProgressHooks::CurrentPlanet();
  s.highestGalaxy = SectorProgressHooks::HighestGalaxy();
  std::int64_t cleared = 0;
  const std::int32_t last = std::min(s.highestGalaxy, SaveKeyRegistry::kMaxGalaxyNumber);
  // Negative bests count as 0, so bests of 10, -1 and 4 add up to 14. The sum is kept in 64 bits
  // and clamped only when stored.
  for (std::int32_t g = 1; g <= last; ++g) cleared += std::max(0, SectorProgressHooks::BestSector(g));
  s.planetsCleared = static_cast<std::int32_t>(std::min<std::int64_t>(cleared, 2147483647));
  s.lifetimePlanets = ToInt(Metrics::Get("lifetime_planets_completed"));
  s.prestiges = ToInt(Metrics::Get("lifetime_prestige_count"));
  const double playtime = Metrics::Get("lifetime_playtime_sec");
  // The limit lies just under the 64-bit maximum, since casting a larger double is undefined. NaN
  // fails the first comparison and gives 0.
  s.playtimeSec = playtime > 0 ? (playtime >= 9.2e18 ? 9200000000000000000LL : static_cast<std::int64_t>(playtime)) : 0;
  s.gems = std::max<std::int64_t>(0, PlayerData::Gems());
  s.hasPurchases = Metrics::Get("lifetime_iap_count") > 0;
  if (UserController::IsUserLoaded()) s.nickname = UserController::GetNickname();
  return s;
}

// A single sign of progress is enough to return false. Planet and highest galaxy may be 0 or 1, as
// both mean no advance; gems, playtime and nickname are not considered.
bool LocalSave::IsDefinitelyFresh() {
  const CloudSaveSummary s = CurrentSummary();
  return s.planetsCleared == 0 && s.lifetimePlanets == 0 && s.highestGalaxy <= 1 && s.prestiges == 0 &&
         !s.hasPurchases && s.planet <= 1 && PlayerData::Prestige() < 1;
}

}  // namespace orv
